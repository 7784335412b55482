#pragma once

#include "ui/overview/OverviewServices.h"
#include "ui/shell/CScreen.h"

namespace qrn::ui {

class CWidgetSiteContent;

// Screen 0, "Übersicht Anlage": the site's client and location and the device table; a click
// on a device's row opens it on the dashboard.
class CScreenSite : public CScreen {
    Q_OBJECT
public:
    CScreenSite(const sOverviewServices& services, QWidget* parent = nullptr);

    CWidgetSiteContent& content() const { return *m_content; }
    QString title() const;

    void layoutChildren() override;
    void retranslate() override;
    void deviceListChanged() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openOnDashboard(DeviceHandle device);

    sOverviewServices m_services;
    CWidgetSiteContent* m_content = nullptr;
};

} // namespace qrn::ui
