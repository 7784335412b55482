// The value grid's one-second tick with many rows: value and unit texts from the register cache
// of a simulated analyser on loopback, with and without a CSV recording line per tick.

#include "core/app/CMessageLists.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceEvents.h"
#include "core/device/CValueModel.h"
#include "core/device/sDeviceReader.h"
#include "core/matrix/CTreeItem.h"
#include "core/matrix/CVariableMatrix.h"
#include "tools/gcsim/SimMatrix.h"
#include "tools/gcsim/SimServer.h"
#include "ui/values/CGridValues.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace qrn;

const std::string kStage = std::string(QRN_BINARY_DIR) + "/stage";
const std::filesystem::path kScratch = std::filesystem::temp_directory_path() / "qrn-values-bench";

struct LiveSetup {
    LiveSetup() : model(matrix), device("GC1", 0, 0, model, messages, events)
    {
        std::filesystem::create_directories(kScratch);
        matrix.load(sMatrixFolders{kStage, kScratch.string()});
        sim::SimMatrix simMatrix;
        simMatrix.load(kStage);
        std::vector<sim::SimVariable> layout;
        simMatrix.layout(simMatrix.newestVersion(), layout);
        peer = std::make_shared<sim::SimDevice>(sim::SimDeviceConfig{}, layout, simMatrix.newestVersion());
        server.addTcpDevice(peer, "127.0.0.1", 0);
        server.start();
        sModbusSettings settings;
        settings.ipAddress = "127.0.0.1";
        settings.tcpPort = server.endpoints().at(0).port;
        device.Master().SetSettings(settings);
        sModbusTimings timings;
        timings.pauseAfterTcpResponseMs = 1;
        timings.idlePauseMs = 5;
        device.Master().SetTimings(timings);
        device.Master().Start();
        device.Reader().now = [this] { return ++clock; };
        device.Reader().Start();
        for (int i = 0; i < 1000 && !device.Reader().Ready(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            device.Reader().Step();
        }
    }
    ~LiveSetup() { server.stop(); }

    sim::SimServer server{1.0};
    std::shared_ptr<sim::SimDevice> peer;
    CVariableMatrix matrix;
    CMessageLists messages;
    CDeviceEvents events;
    CValueModel model;
    CDevice device;
    std::int64_t clock = 1000;
};

LiveSetup& live()
{
    static LiveSetup setup;
    return setup;
}

// A menu of `rows` variables of the device's version (repeating them when the version has fewer).
CTreeItem bigMenu(const CDevice& device, int rows)
{
    CTreeItem menu;
    const CDeviceWerte& version = *device.Identity().matrixVersion;
    std::vector<const CDeviceValue*> usable;
    for (const CDeviceValue* v : version.descriptors)
        if (v->type != EValueType::Head && v->registerCount > 0)
            usable.push_back(v);
    for (int i = 0; i < rows; ++i)
        menu.members.push_back(usable[static_cast<std::size_t>(i) % usable.size()]);
    return menu;
}

void refreshGrid(benchmark::State& state, bool record)
{
    LiveSetup& s = live();
    if (!s.device.Reader().Ready()) {
        state.SkipWithError("device not identified");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    ui::CGridValues grid;
    grid.setTimerRunning(false);
    grid.resize(1000, 600);
    const CTreeItem menu = bigMenu(s.device, rows);
    grid.fillFromMenu(s.device, menu, QStringLiteral("GC1: bench"));
    std::time_t clock = 1765540800;
    grid.setClock([&] { return ++clock; });
    const std::string path = (kScratch / "bench.csv").string();
    if (record && !grid.startRecording(QString::fromStdString(path), 1).isEmpty()) {
        state.SkipWithError("cannot record");
        return;
    }
    for (int i = 0; i < 300; ++i) {
        grid.refresh();
        if (grid.model().rows().front().value != QStringLiteral("???"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (auto _ : state)
        grid.refresh();
    grid.stopRecording(false);
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
}

// One tick of a grid of N rows; the time per iteration is the share of each second it costs.
void BM_GridRefresh(benchmark::State& state)
{
    refreshGrid(state, false);
}
BENCHMARK(BM_GridRefresh)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The same tick while recording: one CSV line of N values per tick (interval 1 s).
void BM_GridRefreshRecording(benchmark::State& state)
{
    refreshGrid(state, true);
}
BENCHMARK(BM_GridRefreshRecording)->Arg(500)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
