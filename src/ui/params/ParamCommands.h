#pragma once

#include "ui/shell/ShellTypes.h"

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace qrn {
class CAppSettings;
class CDevice;
class CParReader;
class ICustomLists;
} // namespace qrn

namespace qrn::ui {

class CDlgParProt;
class CDlgParWriter;
class CShellContext;

// Formats of a parameter protocol, in the order of the file dialog's filter.
enum class EParProtFormat : int { Html = 0, Pdf = 1, ParameterFile = 2 };

// What the parameter commands need from the rest of the program.
struct sParamServices {
    qrn::CAppSettings* settings = nullptr;       // CSV separator and decimal character, "ParProtDir"
    const qrn::ICustomLists* lists = nullptr;    // the blacklists of the writer
    std::function<void(const std::string& device, const std::string& line)> history; // "gchist.csv"
    // Renders the HTML or PDF protocol of a complete read set; unset: only the parameter file
    // (CSV) is offered as available.
    std::function<bool(QWidget* parent, qrn::CDevice& device, qrn::CParReader& readSet, EParProtFormat format,
                       const std::string& path)>
        renderProtocol;
    EParProtFormat lastFormat = EParProtFormat::Html; // remembered until the program ends

    // Seams for tests; unset they show the dialogs and boxes to the user.
    std::function<bool(CDlgParProt& dialog)> runFileDialog;  // true when a file was chosen
    std::function<void(CDlgParWriter& dialog)> runWriter;     // the writer dialog, modal
    std::function<void(QWidget* parent, const QString& text)> inform;
    std::function<void(const QString& path)> openDocument;    // a PDF with its registered program
};

// "Parameterprotokoll" (mask 2), "Parameterprotokoll (inkl. Version Info)" (mask 6) and
// "<DEVICE_NAME> parametrieren" (from access level 2).
void registerParamCommands(CShellContext& shell, sParamServices& services);

// The commands' bodies: the protocol of a device chosen in the save dialog, and the parameter
// writer with its preparation (file, calibration switch, rejected lines).
void runParameterProtocol(CShellContext& shell, sParamServices& services, QWidget* parent, DeviceHandle current,
                          int mask);
void runParameterWriter(CShellContext& shell, sParamServices& services, QWidget* parent, DeviceHandle current);

} // namespace qrn::ui
