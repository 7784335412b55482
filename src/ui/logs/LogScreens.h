#pragma once

#include "core/app/CHistoryLog.h"
#include "core/base/CMessageLists.h"
#include "core/errors/CLog_Base.h"
#include "ui/shell/ShellTypes.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace qrn::ui {

class CShellContext;

// What the log screen takes from the program: the history log and the message log of the
// application, where a device's archives are, and the variable names of a device's registers.
// The user-facing steps (password prompt, file dialog, opening a file) have defaults that tests
// replace.
struct sLogScreenServices {
    std::function<std::vector<qrn::sHistoryEntry>()> readHistory;
    std::function<std::string()> deleteHistory; // moves the file to the trash; empty text on success
    std::function<std::vector<qrn::sMessageEntry>()> readMessages;
    std::function<qrn::sArchiveSource(DeviceHandle)> archiveSource;
    std::function<qrn::CParLog::RegisterLookup(DeviceHandle)> registerLookup;
    std::string logoJpeg; // logo of the history PDF (may be empty)

    std::function<std::optional<std::string>(QWidget* parent)> askPassword;
    // A save-file dialog; `selectedFilter` in: the filter to preselect, out: the chosen one.
    std::function<QString(QWidget* parent, const QString& title, const QString& filters, QString* selectedFilter)>
        saveFileName;
    std::function<void(const QString& path)> openFile;
};

// Fills the defaults of the user-facing steps that are unset.
void completeLogScreenServices(sLogScreenServices& services);

// Sets the factory of the log screen (index 6) and the menu command that opens the device's
// error log page in the desktop's browser.
void registerLogScreens(CShellContext& shell, sLogScreenServices& services);

} // namespace qrn::ui
