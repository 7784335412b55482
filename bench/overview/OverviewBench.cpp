// The overview views' work per second: the dashboard's refresh with the history charts taken
// from status table rings of growing fill (one minute, one hour, four hours), and the site
// table's repaint for a growing number of devices.
#include "core/base/CMessageLists.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceEvents.h"
#include "core/device/CValueModel.h"
#include "core/device/sDeviceReader.h"
#include "core/matrix/CVariableMatrix.h"
#include "ui/devices/DeviceHandles.h"
#include "ui/overview/CScreenDashboard.h"
#include "ui/overview/CWidgetSiteContent.h"
#include "ui/overview/SiteRows.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

using namespace qrn;

namespace {

// Gives every device event callback an empty body and always answers an unexpected Messwerk number
// with CannotBe, so the benchmark devices run with no handler acting on their events.
class QuietEvents : public CDeviceEvents {
public:
    void Warning(const CDevice&, const std::string&) override {}
    void Information(const CDevice&, const std::string&) override {}
    void MatrixVersionChanged(CDevice&) override {}
    void MesswerkNrChanged(CDevice&, bool) override {}
    EMesswerkChoice AskUnexpectedMesswerkNr(CDevice&, std::uint32_t, std::uint32_t) override
    {
        return EMesswerkChoice::CannotBe;
    }
    void History(const CDevice&, const std::string&) override {}
};

// Shared setup for all devices of this program: the matrix is loaded from the staged program
// folder, with a fresh temporary directory as its app data folder. Members are built in
// declaration order, so matrix exists before model is bound to it.
struct World {
    World()
    {
        matrix.load(sMatrixFolders{std::string(QRN_BINARY_DIR) + "/stage", appData.path().toStdString()});
    }
    QTemporaryDir appData;
    CVariableMatrix matrix;
    CValueModel model{matrix};
    CMessageLists messages;
    QuietEvents events;
};

// Function-local static that is built on the first call and kept, with its temporary directory,
// until the program ends.
World& world()
{
    static World w;
    return w;
}

// Owns the devices. A handle is made from the raw pointer held by the unique_ptr, so handles stay
// valid as long as the list and its entries live. Every device reports a default connection state.
class BenchDeviceList : public ui::IDeviceList {
public:
    int count() const override { return static_cast<int>(devices.size()); }
    ui::DeviceHandle deviceAt(int i) const override { return ui::handleOf(devices[static_cast<std::size_t>(i)].get()); }
    QString name(ui::DeviceHandle d) const override { return QString::fromStdString(ui::deviceOf(d)->Name()); }
    ui::sConnectionState connectionState(ui::DeviceHandle) const override { return {}; }
    std::vector<std::unique_ptr<CDevice>> devices;
};

// A device of the newest installed version whose status table rings hold `fill` samples.
std::unique_ptr<CDevice> deviceWithHistory(const std::string& name, int fill)
{
    World& w = world();
    auto device = std::make_unique<CDevice>(name, 4711, 1, w.model, w.messages, w.events);
    // Selects the last entry of the matrix's version list, which needs at least one loaded
    // version.
    device->SelectMatrixVersion(w.matrix.versionAt(w.matrix.versionCount() - 1).versionNumber);
    CDeviceStatusTable& table = device->Reader().Table();
    // The table is set up before any of its slots is touched.
    table.SetUp();
    for (int i = 0; i < CDeviceStatusTable::kEntryCount; ++i) {
        sStatusSlot& slot = table.Slot(i);
        if (!slot.hasHistory)
            continue;
        for (int k = 0; k < fill; ++k)
            slot.history->Push(80.0 + std::sin(k * 0.01 + i));
    }
    return device;
}

void BM_DashboardRefresh(benchmark::State& state)
{
    const int fill = static_cast<int>(state.range(0));
    BenchDeviceList list;
    list.devices.push_back(deviceWithHistory("GC-Nord", fill));
    ui::sOverviewServices services;
    services.devices = &list;
    ui::CScreenDashboard screen(services);
    screen.resize(1360, 820);
    screen.setDevice(list.deviceAt(0));
    for (auto _ : state)
        screen.tick();
    // Twelve curves at most: six temperatures and six pressures.
    state.SetItemsProcessed(state.iterations() * 12 * static_cast<int64_t>(fill));
    state.SetLabel(std::to_string(fill) + " samples per ring");
}
BENCHMARK(BM_DashboardRefresh)->Arg(60)->Arg(3600)->Arg(14400)->Unit(benchmark::kMillisecond);

void BM_SiteTablePaint(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    BenchDeviceList list;
    for (int i = 0; i < devices; ++i)
        list.devices.push_back(deviceWithHistory("GC" + std::to_string(i + 1), 1));
    ui::CWidgetSiteContent table(list, [](ui::DeviceHandle h) { return ui::siteRowOf(*ui::deviceOf(h)); });
    // Forty pixels per device plus one more band: 30 devices give a 1200 × 1240 widget.
    table.resize(1200, 40 * (devices + 1));
    // The image is made once, and each iteration renders over it.
    QImage image(table.size(), QImage::Format_RGB32);
    for (auto _ : state)
        table.render(&image);
    state.SetItemsProcessed(state.iterations() * devices);
}
BENCHMARK(BM_SiteTablePaint)->Arg(3)->Arg(30)->Unit(benchmark::kMillisecond);

} // namespace
