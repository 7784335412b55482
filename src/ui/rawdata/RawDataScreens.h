#pragma once

#include "core/plots/CRawPathChannel.h"
#include "core/plots/RawDataAutosave.h"
#include "ui/shell/ShellTypes.h"

#include <QColor>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace qrn {
class CAppSettings;
}

namespace qrn::ui {

class CShellContext;
class CWidgetPERawData;

// One curve's look as the attributes dialog edits it.
struct sRawCurveAttribs {
    QString name;   // "Pfad 1.1"
    int subset = 0; // 2p + d
    QColor colour;
    int width = 1;
};

// What the raw-data screen takes from the program. The user-facing steps (file dialogs, the
// autosave and attribute dialogs, printing, opening a file) have defaults that tests replace.
struct sRawDataServices {
    // Where a device serves its raw path records (no address: a serial device, no channel).
    std::function<qrn::sRawPathSource(DeviceHandle)> rawPathSource;
    // The devices' request queues, shared by all windows.
    std::shared_ptr<qrn::CRawPathChannels> channels = std::make_shared<qrn::CRawPathChannels>();
    qrn::CAppSettings* settings = nullptr; // raw data recording and the dialogs' last folders

    // File dialogs: `dialogName` is the last-folders key ("RawDataBin", "RawDataPdf", ...).
    std::function<QString(QWidget* parent, const QString& title, const QString& filter, const QString& dialogName,
                          const QString& proposedName)>
        saveFileName;
    std::function<QString(QWidget* parent, const QString& title, const QString& filter, const QString& dialogName)>
        openFileName;
    std::function<void(const QString& path)> openFile;
    // The autosave dialog; false: cancelled.
    std::function<bool(QWidget* parent, qrn::sRawAutosaveSettings& settings, const QString& deviceName)> askAutosave;
    // The colour and width dialog; false: cancelled.
    std::function<bool(QWidget* parent, std::vector<sRawCurveAttribs>& curves)> askAttribs;
    // Prints the chart under a title; false when nothing was printed.
    std::function<bool(QWidget* parent, CWidgetPERawData& chart, const QString& title)> print;
    // The selector that takes the path selector's place for a device (a gas chromatograph's
    // chromatogram selector), made for the chart; null keeps the path selector.
    std::function<QWidget*(CWidgetPERawData& chart, DeviceHandle device, QWidget* parent)> chromSelector;
};

void completeRawDataServices(sRawDataServices& services);

// Sets the factory of the raw-data screen (index 5).
void registerRawDataScreens(CShellContext& shell, sRawDataServices& services);

} // namespace qrn::ui
