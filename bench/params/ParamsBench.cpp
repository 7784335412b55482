// Reading all parameters of the simulated analyser and writing them back, with the master's
// default pauses: requests per polling cycle against the merge rule's minimum, and the time of a
// read-out and of a write-back.

#include "bench/support/LiveBenchDevice.h"

#include "core/base/AtomicFile.h"
#include "core/params/CParReader.h"
#include "core/params/CParWriter.h"
#include "core/params/ParamClass.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace qrn;
using Clock = std::chrono::steady_clock;

// A device of the simulator's newest version with only the parameter reader's blocks registered
// (no device reader), so that every request counted is one of the read-out.
struct ParamsBenchDevice {
    // Starts a simulator server on loopback port 0 and points the master at the port actually
    // bound, read back from the first endpoint. Byte order and text mode are copied from the
    // simulator's coding, so the device decodes registers as the peer encodes them.
    ParamsBenchDevice(int mask) : model(bench::shippedMatrix()), device("GC1", 0, 0, model, messages, events)
    {
        sim::SimMatrix simMatrix;
        simMatrix.load(bench::stagedProgramFolder());
        std::vector<sim::SimVariable> layout;
        simMatrix.layout(simMatrix.newestVersion(), layout);
        sim::SimDeviceConfig config;
        config.process.calibrationSwitchOpen = true;
        config.process.eventPeriodSeconds = 0;
        peer = std::make_shared<sim::SimDevice>(config, layout, simMatrix.newestVersion());
        server.addTcpDevice(peer, "127.0.0.1", 0);
        server.start();
        sModbusSettings settings;
        settings.ipAddress = "127.0.0.1";
        settings.tcpPort = server.endpoints().at(0).port;
        device.Master().SetSettings(settings);
        device.SelectMatrixVersion(simMatrix.newestVersion());
        device.Identity().byteOrder = peer->coding().byteOrder == sim::ByteOrder::HighWordFirst ? kHighWordFirst : kLowWordFirst;
        device.Identity().textMode = peer->coding().textMode == sim::TextMode::Utf16 ? kTextUtf16 : kTextCodePage437;
        device.Master().Start(); // default timings: 50 ms pause after each response
        this->mask = mask;
    }
    // Stops the master before the server, so polling ends before its peer goes away.
    ~ParamsBenchDevice()
    {
        device.Master().Stop();
        server.stop();
    }

    // Read by BM_ReadAllParameters as the class mask to subscribe.
    int mask;
    sim::SimServer server{1.0};
    std::shared_ptr<sim::SimDevice> peer;
    CMessageLists messages;
    CDeviceEvents events;
    // Declared after messages and events and before device, which is built with references to all
    // three.
    CValueModel model;
    CDevice device;
};

void BM_ReadAllParameters(benchmark::State& state)
{
    ParamsBenchDevice s(static_cast<int>(state.range(0)));
    double seconds = 0, perCycle = 0, minimum = 0, blocks = 0, perRequest = 0;
    // Each iteration uses a fresh reader. Only the span from Subscribe until all values are valid
    // is timed, and it is handed over as manual time.
    for (auto _ : state) {
        CParReader reader(s.model, s.device);
        const auto start = Clock::now();
        reader.Subscribe(s.mask);
        std::atomic<bool> cancel{false};
        if (!reader.WaitAllValid(cancel, 100000, std::chrono::milliseconds(1))) {
            state.SkipWithError("read-out failed");
            return;
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Requests of whole cycles while only the read-out's blocks are registered.
        const std::uint64_t cycles0 = s.device.Master().CompletedCycles();
        // Waits for the running cycle to finish, so the count below starts at a cycle boundary.
        while (s.device.Master().CompletedCycles() == cycles0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::uint64_t c1 = s.device.Master().CompletedCycles(), r1 = s.device.Master().ReadRequestsSent();
        const auto cyclesStart = Clock::now();
        while (s.device.Master().CompletedCycles() < c1 + 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double cyclesSeconds = std::chrono::duration<double>(Clock::now() - cyclesStart).count();
        const double requests = static_cast<double>(s.device.Master().ReadRequestsSent() - r1);
        // Example: 12 requests over 3 cycles give 4 per cycle; if those cycles took 0.66 s, each
        // request costs 0.055 s.
        perCycle = requests / static_cast<double>(s.device.Master().CompletedCycles() - c1);
        // One request costs the master's pause after the response plus the round trip.
        perRequest = requests > 0 ? cyclesSeconds / requests : 0;
        // The fewest requests the merge rule allows for the reader's blocks.
        minimum = MergedRequestCount(reader.Blocks());
        blocks = reader.Total();
        state.SetIterationTime(seconds);
    }
    // These counters hold the values of the last iteration.
    state.counters["blocks"] = blocks;
    state.counters["requests_per_cycle"] = perCycle;
    state.counters["merge_minimum"] = minimum;
    // Example: 6 requests per cycle against a minimum of 4 gives 1.5.
    state.counters["requests_over_minimum"] = minimum > 0 ? perCycle / minimum : 0;
    state.counters["readout_s"] = seconds;
    // The bound of a read-out: its requests, each one pause plus one round trip.
    const double bound = minimum * perRequest;
    state.counters["request_s"] = perRequest;
    state.counters["bound_s"] = bound;
    // Values above 1 mean the read-out took longer than its requests alone; for example, a bound
    // of 0.22 s and a read-out of 0.33 s give 1.5.
    state.counters["readout_over_bound"] = bound > 0 ? seconds / bound : 0;
}
BENCHMARK(BM_ReadAllParameters)->Arg(kParMaskParameters)->Arg(kParMaskAll)->UseManualTime()->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Reads the parameters once, writes them to a CSV file and reads the file back into a set. The
// timed loop therefore covers only writing that set to the device.
void BM_WriteAllParametersBack(benchmark::State& state)
{
    ParamsBenchDevice s(kParMaskParameters);
    const auto folder = std::filesystem::temp_directory_path() / "qrn-bench-params";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "p.csv").string();
    {
        CParReader reader(s.model, s.device);
        reader.Subscribe(kParMaskParameters);
        std::atomic<bool> cancel{false};
        if (!reader.WaitAllValid(cancel, 100000, std::chrono::milliseconds(1))
            || !WriteParameterFile(reader, path, {';', '.', s.device.Identity().matrixVersionNumber, 0}, false).empty()) {
            state.SkipWithError("read-out failed");
            return;
        }
    }
    sParSet set;
    const sParContext context{&s.model.Matrix(), s.device.MatrixDevice(), s.model.CodingFor(s.device), 0};
    if (!ReadParameterFile(context, path, set, false).ok) {
        state.SkipWithError("file not read");
        return;
    }
    int written = 0;
    double seconds = 0;
    for (auto _ : state) {
        // A fresh writer is made for each iteration and run against the device with ten seconds
        // given; Written reports the write requests it sent.
        CParWriter writer(set, {}, {});
        const auto start = Clock::now();
        RunParWriter(writer, s.device, std::chrono::seconds(10));
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        written = writer.Written();
        state.SetIterationTime(seconds);
    }
    state.counters["entries"] = static_cast<double>(set.size());
    state.counters["write_requests"] = written;
    state.counters["writeback_s"] = seconds;
    // Example: 2 s for 40 writes gives 50 ms.
    state.counters["ms_per_write"] = written ? 1000 * seconds / written : 0;
}
BENCHMARK(BM_WriteAllParametersBack)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
