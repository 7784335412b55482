#pragma once

namespace qrn::ui {

class CListsNotifier;
class CShellContext;

// What the lists screen takes from the program: the collection of custom lists (through its
// notifier, which every screen listens to).
struct sListScreenServices {
    CListsNotifier* notifier = nullptr;
};

// Sets the factory of the lists screen (index 3).
void registerListScreens(CShellContext& shell, sListScreenServices& services);

} // namespace qrn::ui
