/*
 * Runs a Modbus master against an in-process loopback TCP device and measures several costs. It
 * times a full polling cycle and compares the read requests sent per cycle with the count the
 * block cache forms on its own. It also measures the CPU an idle or refused worker uses, the heap
 * per started master, and the merge walk and CRC alone. The live benchmarks start masters through
 * startedMaster, register blocks, and then synchronise on the master's CompletedCycles counter.
 */
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/base/CMessageLists.h"
#include "core/comm/CBlockCache.h"
#include "core/comm/CModbusMaster.h"
#include "core/comm/ModbusFrame.h"
#include "LoopbackModbus.h"

using namespace qrn;

namespace {

// A loopback device that answers reads and writes of 4000 registers (all zero) at once.
class LoopbackDevice {
public:
    // The server callback answers each request PDU from m_registers and wraps the answer in a TCP
    // frame. m_registers is declared first, so it is built before the server and destroyed after
    // it.
    LoopbackDevice()
        : m_server([this](const test::Bytes& pdu) { return test::Reply{modbus::EncodeTcpFrame(m_registers.Answer(pdu))}; })
    {
    }
    int Port() const { return m_server.Port(); }

private:
    test::RegisterDevice m_registers;
    test::ScriptedTcpServer m_server;
};

// 500 variables of 2 registers, one every 6 registers: 3000 registers in all.
constexpr int kVariables = 500;
constexpr int kSpacing = 6;

std::unique_ptr<CModbusMaster> startedMaster(CMessageLists& lists, int port, int pauseMs)
{
    auto master = std::make_unique<CModbusMaster>(lists, "GC1");
    sModbusSettings settings;
    settings.ipAddress = "127.0.0.1";
    settings.tcpPort = port;
    master->SetSettings(settings);
    sModbusTimings timings;
    timings.pauseAfterTcpResponseMs = pauseMs;
    master->SetTimings(timings);
    master->Start();
    return master;
}

// Sleeps 50 µs at a time until the completed-cycle count exceeds `after`. Passing the current
// count therefore waits for the next full cycle to end.
void waitForCycle(const CModbusMaster& master, std::uint64_t after)
{
    while (master.CompletedCycles() <= after)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// The lower bound of requests: the registers spanned, 100 to a request.
int minimumRequests()
{
    // Registers the same 500 blocks in a standalone cache. It then counts the requests NextRequest
    // forms, each call continuing from the previous request, until one comes back with count 0.
    CBlockCache cache;
    for (int i = 0; i < kVariables; ++i)
        cache.Add(i * kSpacing, 2);
    int requests = 0;
    sReadRequest request;
    while ((request = cache.NextRequest(request)).count > 0)
        ++requests;
    return requests;
}

// One polling cycle over 500 variables against a loopback device, without the 50 ms pause the
// device needs after each answer (that pause adds 50 ms per request on top).
void BM_PollingCycle(benchmark::State& state)
{
    LoopbackDevice device;
    CMessageLists lists;
    auto master = startedMaster(lists, device.Port(), 0);
    CMbId id;
    for (int i = 0; i < kVariables; ++i)
        master->AddBlock(id, i * kSpacing, 2);
    // Waits until all blocks have valid values and no error is reported, then one more full cycle.
    // This makes the timed loop begin on a cycle boundary.
    while (!id.AllValid() || master->ErrorState())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    waitForCycle(*master, master->CompletedCycles());

    // The counters are read before and after the loop, so requests_per_cycle covers only the timed
    // cycles. Each iteration waits for exactly one cycle.
    std::uint64_t cycles0 = master->CompletedCycles();
    std::uint64_t requests0 = master->ReadRequestsSent();
    for (auto _ : state)
        waitForCycle(*master, master->CompletedCycles());
    double cycles = static_cast<double>(master->CompletedCycles() - cycles0);
    double requests = static_cast<double>(master->ReadRequestsSent() - requests0);
    state.counters["requests_per_cycle"] = cycles > 0 ? requests / cycles : 0;
    state.counters["minimum_requests"] = minimumRequests();
    // kIsRate combined with kInvert reports time per request instead of requests per second.
    state.counters["us_per_request"] =
        benchmark::Counter(requests, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<std::int64_t>(requests));
}
BENCHMARK(BM_PollingCycle)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

double processCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// CPU used by a connected worker with nothing to read (and by one whose device is unreachable),
// as a fraction of wall time.
void BM_IdleWorkerCpu(benchmark::State& state)
{
    LoopbackDevice device;
    CMessageLists lists;
    int port = device.Port();
    test::RefusingPort refusing;
    // With Arg 1, the master targets a port that refuses connections instead of the device.
    if (state.range(0) == 1)
        port = refusing.Port();
    auto master = startedMaster(lists, port, 50);
    // Gives the worker 100 ms to connect or fail before any CPU is sampled.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        double c0 = processCpuSeconds();
        auto w0 = std::chrono::steady_clock::now();
        // Process CPU time counts every thread, including the worker and the loopback server. For
        // example, 10 ms of CPU over four 500 ms windows gives a cpu_fraction of 0.005.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        cpu += processCpuSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    }
    state.counters["cpu_fraction"] = wall > 0 ? cpu / wall : 0;
}
BENCHMARK(BM_IdleWorkerCpu)->Arg(0)->Arg(1)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heap taken by a master with its worker (thread stacks are reserved address space, not heap).
void BM_MemoryPerMaster(benchmark::State& state)
{
    LoopbackDevice device;
    CMessageLists lists;
    const int n = static_cast<int>(state.range(0));
    double bytesPerMaster = 0;
    for (auto _ : state) {
        // uordblks is the heap in use. Its growth after starting n masters, divided by n, is the
        // per-master cost; for example, 400000 bytes over 20 masters is 20000.
        auto before = ::mallinfo2().uordblks;
        std::vector<std::unique_ptr<CModbusMaster>> masters;
        for (int i = 0; i < n; ++i)
            masters.push_back(startedMaster(lists, device.Port(), 50));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto after = ::mallinfo2().uordblks;
        bytesPerMaster = static_cast<double>(after - before) / n;
        masters.clear();
    }
    state.counters["heap_bytes_per_master"] = bytesPerMaster;
    state.counters["sizeof_master"] = sizeof(CModbusMaster);
}
BENCHMARK(BM_MemoryPerMaster)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

// The merge walk itself, per registered block.
void BM_MergeWalk(benchmark::State& state)
{
    CBlockCache cache;
    const int blocks = static_cast<int>(state.range(0));
    for (int i = 0; i < blocks; ++i)
        cache.Add(i * kSpacing, 2);
    // Two bytes per register covers requests of up to 100 registers. Distribute receives this same
    // buffer for every request the walk forms.
    std::vector<std::uint8_t> data(200);
    for (auto _ : state) {
        sReadRequest request;
        while ((request = cache.NextRequest(request)).count > 0)
            cache.Distribute(request, data);
    }
    state.SetItemsProcessed(state.iterations() * blocks);
}
BENCHMARK(BM_MergeWalk)->Arg(50)->Arg(500)->Arg(5000);

void BM_Crc16(benchmark::State& state)
{
    // The frame is range(0) bytes of 0x5A, and bytes processed equals the frame length.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(modbus::Crc16(frame));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc16)->Arg(8)->Arg(256);

} // namespace

BENCHMARK_MAIN();
