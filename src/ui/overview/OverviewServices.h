#pragma once

#include "core/errors/CReportedFiles.h"
#include "ui/devices/DeviceHandles.h"
#include "ui/shell/IDeviceList.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace qrn {
class CDevice;
}

namespace qrn::ui {

// The site's descriptive texts shown at the top right of the site overview.
struct sSiteTexts {
    QString name;
    QString client;
    QString location;
    QString country;
    bool operator==(const sSiteTexts&) const = default;
};

// What the overview views take from the program.
struct sOverviewServices {
    IDeviceList* devices = nullptr;
    // The device object behind a window's handle (null when it left the site).
    std::function<qrn::CDevice*(DeviceHandle)> device = [](DeviceHandle h) { return deviceOf(h); };
    std::function<sSiteTexts()> siteTexts;
    // The data folder's "gcfeh.csv" that the dashboard's error reader loads.
    std::string errorTablePath;
    // Broken error tables already shown in this run, shared by every dashboard.
    std::shared_ptr<qrn::CReportedFiles> reportedFiles = std::make_shared<qrn::CReportedFiles>();
    // Shows a warning to the user (a message box in the program); unset: not shown.
    std::function<void(QWidget* parent, const QString& text)> warn;
};

} // namespace qrn::ui
