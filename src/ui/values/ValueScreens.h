#pragma once

namespace qrn::ui {

class CShellContext;

// What the value screen takes from the program besides the shell: nothing yet. The screen reads
// the access level, the settings ("Tooltips", "ModbusColumn", "UseMacroForFiltering", the CSV
// separator, the "RecordCsv" folder) and the folders from the shell, and each device's value
// model from the device; the CSV decimal mark is the value model's "csvDecimalComma".
struct sValueScreenServices {
};

// Sets the factory of the value screen (index 2).
void registerValueScreens(CShellContext& shell, sValueScreenServices& services);

} // namespace qrn::ui
