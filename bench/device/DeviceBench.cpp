#include "core/app/CMessageLists.h"
#include "core/comm/CMbId.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceEvents.h"
#include "core/device/CValueModel.h"
#include "core/device/sDeviceReader.h"
#include "core/matrix/CVariableMatrix.h"
#include "tools/gcsim/SimMatrix.h"
#include "tools/gcsim/SimServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace qrn;

const std::string kStage = std::string(QRN_BINARY_DIR) + "/stage";

CVariableMatrix& matrix()
{
    static CVariableMatrix m;
    static bool loaded = [] {
        const auto appData = std::filesystem::temp_directory_path() / "qrn-device-bench";
        std::filesystem::create_directories(appData);
        m.load(sMatrixFolders{kStage, appData.string()});
        return true;
    }();
    (void)loaded;
    return m;
}

// One simulated device on loopback and the program's device, identified and with its status
// table registered and read.
struct LiveSetup {
    LiveSetup() : model(matrix()), device("GC1", 0, 0, model, messages, events)
    {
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

// One sample of the 176 entries; the reader takes one per second of wall clock, so the time per
// iteration is the share of each second a device's table costs.
void BM_StatusTableSample(benchmark::State& state)
{
    LiveSetup& s = live();
    if (!s.device.Reader().Ready()) {
        state.SkipWithError("device not identified");
        return;
    }
    CDeviceStatusTable& table = s.device.Reader().Table();
    std::int64_t now = table.LastSampleTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(table.Sample(++now));
    state.SetItemsProcessed(state.iterations() * CDeviceStatusTable::kEntryCount);
    state.counters["ring_bytes_per_device"] = static_cast<double>(table.HistoryBytes());
}
BENCHMARK(BM_StatusTableSample)->Unit(benchmark::kMicrosecond);

// Value texts of the variables of the device's version, read through the master's block cache
// and formatted, 1000 per iteration.
void BM_ValueTextThroughCache(benchmark::State& state)
{
    LiveSetup& s = live();
    const CDeviceWerte& version = *s.device.Identity().matrixVersion;
    std::vector<const CDeviceValue*> values;
    CMbId subscriber;
    for (const CDeviceValue* v : version.descriptors)
        if (v->type != EValueType::Head && v->registerCount > 0 && values.size() < 1000
            && s.model.Subscribe(subscriber, v, s.device))
            values.push_back(v);
    for (int i = 0; i < 500 && !subscriber.AllValid(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::size_t n = values.size();
    for (auto _ : state)
        for (std::size_t i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(s.model.ValueAsText(values[i % n], s.device));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ValueTextThroughCache)->Unit(benchmark::kMicrosecond);

// The conversion alone: reorder and format 1000 buffers, by type.
void BM_ConvertAndFormat(benchmark::State& state)
{
    CDeviceValue v;
    v.type = static_cast<EValueType>(state.range(0));
    v.registerCount = v.type == EValueType::Double ? 4 : v.type == EValueType::Text ? 10 : v.type == EValueType::Integer ? 1 : 2;
    v.format = v.type == EValueType::Integer ? "%04X" : "%.3f";
    v.isUnsigned = v.isHexadecimal = v.type == EValueType::Integer;
    const sValueCoding coding{kHighWordFirst, kTextCodePage437};
    std::vector<std::uint8_t> wire(static_cast<std::size_t>(v.registerCount) * 2, 0x41);
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            buffer = wire;
            ConvertRegisters(v.type, buffer.data(), buffer.size(), coding);
            benchmark::DoNotOptimize(FormatConverted(v, buffer.data(), buffer.size(), coding, {}));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetLabel(valueTypeName(static_cast<int>(v.type)));
}
BENCHMARK(BM_ConvertAndFormat)
    ->Arg(static_cast<int>(EValueType::Float))
    ->Arg(static_cast<int>(EValueType::Double))
    ->Arg(static_cast<int>(EValueType::Integer))
    ->Arg(static_cast<int>(EValueType::Text))
    ->Unit(benchmark::kMicrosecond);

// Setting up the table of one more device: the rings of 14400 samples (about 20 MB).
void BM_StatusTableSetUp(benchmark::State& state)
{
    CMessageLists messages;
    CDeviceEvents events;
    CValueModel model(matrix());
    std::size_t bytes = 0;
    for (auto _ : state) {
        CDevice device("GC", 0, 0, model, messages, events);
        device.SelectMatrixVersion(matrix().versionAt(matrix().versionCount() - 1).versionNumber);
        device.Reader().Table().SetUp();
        bytes = device.Reader().Table().HistoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["ring_bytes_per_device"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StatusTableSetUp)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
