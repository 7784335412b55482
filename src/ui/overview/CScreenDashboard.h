#pragma once

#include "core/comm/CMbId.h"
#include "ui/overview/CDashboardData.h"
#include "ui/overview/DashboardLamps.h"
#include "ui/overview/OverviewServices.h"
#include "ui/shell/CScreen.h"

#include <QLabel>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

namespace qrn {
class CFehReader;
}

namespace qrn::ui {

class CChart;
class CDashboardPicture;
class CWidgetLamps;
class CWidgetValueTable;

// Screen 1, the dashboard of one device. The analyser form shows the lamps, the analyser picture
// with its six streams, the column, stream and gas tables, location, serial number and state,
// and the four-hour history of temperatures and pressures from the device's status table; the
// gateway form ("GCVariante" 1) shows only the lamps and its label. Values come through the
// screen's own subscriber and are read once a second.
class CScreenDashboard : public CScreen {
    Q_OBJECT
public:
    // Well-known errors the lamps and the gas table look at.
    static constexpr const char* kErrSampleAtInj = "ERR_SAMPLE_GAS_PRESSURE_AT_INJ";
    static constexpr const char* kErrSampleAtStart = "ERR_SAMPLE_GAS_PRESSURE_AT_START";
    static constexpr const char* kErrCarrier1 = "ERR_CARRIER_GAS_1";
    static constexpr const char* kErrCarrier2 = "ERR_CARRIER_GAS_2";
    static constexpr const char* kErrGatewayTimeout = "ERR_GCPROT_TIMEOUT";

    CScreenDashboard(const sOverviewServices& services, QWidget* parent = nullptr);
    ~CScreenDashboard() override;

    // Shows a device (kNoDevice: none) and rebuilds the registrations.
    void setDevice(DeviceHandle device);
    DeviceHandle device() const { return m_handle; }
    bool gatewayForm() const { return m_gateway; }

    // One refresh, as the one-second timer does it.
    void tick();
    // Clock for the blink phase (seconds); tests fix it.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    const sLamps& lamps() const { return m_lamps; }
    const CDashboardData& data() const { return m_data; }
    CDashboardPicture& picture() const { return *m_picture; }
    CWidgetValueTable& temperatureTable() const { return *m_temperatures; }
    CWidgetValueTable& streamTable() const { return *m_streams; }
    CWidgetValueTable& gasTable() const { return *m_gases; }
    CChart& temperatureChart() const { return *m_temperatureChart; }
    CChart& pressureChart() const { return *m_pressureChart; }
    QString locationText() const { return m_location->text(); }
    QString serialText() const { return m_serial->text(); }
    QString stateText() const { return m_state->text(); }
    QString title() const;
    QSize minimumSizeHint() const override;

    void layoutChildren() override;
    void deviceChosen(DeviceHandle device) override;
    void deviceListChanged() override;
    void retranslate() override;

signals:
    // Lamps 1 to 4 for the remote-control screen.
    void lampsChanged(const qrn::ui::sLamps& lamps);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();
    void showForm();
    void fillTables();
    void fillPicture();
    void fillCharts();
    qrn::CDevice* currentDevice() const;
    bool errorActive(int number) const;
    int lampsWidth() const;
    int tablesMinimumWidth() const;

    sOverviewServices m_services;
    DeviceHandle m_handle = kNoDevice;
    bool m_gateway = false;
    int m_openedVersion = -1; // matrix version the registrations were made for
    qrn::CMbId m_subscriber;
    CDashboardData m_data;
    std::unique_ptr<qrn::CFehReader> m_feh;
    std::array<int, 5> m_knownErrors{-1, -1, -1, -1, -1};
    sLamps m_lamps;
    std::function<qint64()> m_clock;
    QTimer m_timer;

    CDashboardPicture* m_picture = nullptr;
    CWidgetLamps* m_lampWidget = nullptr;
    CWidgetValueTable* m_temperatures = nullptr;
    CWidgetValueTable* m_streams = nullptr;
    CWidgetValueTable* m_gases = nullptr;
    QLabel* m_location = nullptr;
    QLabel* m_serial = nullptr;
    QLabel* m_state = nullptr;
    CChart* m_temperatureChart = nullptr;
    CChart* m_pressureChart = nullptr;
};

} // namespace qrn::ui
