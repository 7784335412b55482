// How much a simulated device costs: answering requests, running its process, starting up, and
// a round trip over loopback TCP.

#include "tools/gcsim/SimDevice.h"
#include "tools/gcsim/SimMatrix.h"
#include "tools/gcsim/SimServer.h"

#include "core/comm/ModbusFrame.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

using namespace qrn;
using namespace qrn::sim;

namespace {

// This is the layout version every SimDevice here is built with.
constexpr int kVersion = 310;

// Loads the staged matrix once, on first use. A non-empty result from either load or layout counts
// as failure and ends the process with exit code 1 before any benchmark runs.
const std::vector<SimVariable>& shippedLayout()
{
    static const std::vector<SimVariable> layout = [] {
        SimMatrix matrix;
        std::vector<SimVariable> out;
        if (!matrix.load(std::string(QRN_BINARY_DIR) + "/stage").empty() || !matrix.layout(kVersion, out).empty()) {
            std::fprintf(stderr, "bench_gcsim: the staged matrix is missing; build qrn_matrix_data first\n");
            std::exit(1);
        }
        return out;
    }();
    return layout;
}

void BM_ReadRequest(benchmark::State& state)
{
    SimDevice device({}, shippedLayout(), kVersion);
    // Registers 1100..1161 hold the results of stream 1: blocks the master merges from them.
    const auto count = static_cast<std::uint16_t>(state.range(0));
    // The request is built once outside the loop. Args 2, 22 and 62 set the register count, and
    // bytes are two per register, so 62 registers give 124.
    const auto request = modbus::BuildReadRequest(1, 1100, count);
    for (auto _ : state) {
        SimReply reply = device.handleRequest(request.data(), request.size());
        benchmark::DoNotOptimize(reply.pdu.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 2 * count);
}
BENCHMARK(BM_ReadRequest)->Arg(2)->Arg(22)->Arg(62);

void BM_WriteRequest(benchmark::State& state)
{
    SimDevice device({}, shippedLayout(), kVersion);
    // "SetColumnTemp_0" (610) := 80.0
    const std::vector<std::uint8_t> data{0x42, 0xA0, 0x00, 0x00};
    // Writes two registers at 610 with the four data bytes. The request is built once, so only
    // handleRequest is timed.
    const auto request = modbus::BuildWriteRequest(1, 610, 2, data);
    for (auto _ : state) {
        SimReply reply = device.handleRequest(request.data(), request.size());
        benchmark::DoNotOptimize(reply.pdu.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteRequest);

void BM_ProcessSecond(benchmark::State& state)
{
    SimDevice device({}, shippedLayout(), kVersion);
    // Each iteration advances the simulated process by one second, so the reported item rate is
    // simulated seconds per wall second.
    for (auto _ : state)
        device.advance(1);
    state.SetItemsProcessed(state.iterations()); // simulated seconds
}
BENCHMARK(BM_ProcessSecond);

// The layout is fetched before the loop, so its one-time load is never inside a timed
// construction.
void BM_DeviceStart(benchmark::State& state)
{
    const auto& layout = shippedLayout();
    for (auto _ : state) {
        SimDevice device({}, layout, kVersion);
        benchmark::DoNotOptimize(&device);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeviceStart);

// One request and its answer over a loopback TCP connection.
void BM_TcpRoundTrip(benchmark::State& state)
{
    SimServer server;
    // The device is added with port 0, and the client then reads the port actually used from
    // endpoints()[0].
    server.addTcpDevice(std::make_shared<SimDevice>(SimDeviceConfig{}, shippedLayout(), kVersion), "127.0.0.1", 0);
    server.start();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // TCP_NODELAY turns off Nagle's algorithm, so each small request is sent at once instead of
    // waiting to be coalesced.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server.endpoints()[0].port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    const auto request = modbus::EncodeTcpFrame(modbus::BuildReadRequest(1, 1100, 62));
    std::vector<std::uint8_t> answer(512);
    // Reads exactly `size` bytes into the start of `answer`, looping over partial recv calls. It
    // returns false on close or error, and each call overwrites what the previous one read.
    auto receive = [&](std::size_t size) {
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::recv(fd, answer.data() + got, size - got, 0);
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    };
    for (auto _ : state) {
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        // First reads the 6-byte frame header, then the remaining length from its big-endian bytes
        // 4 and 5. If the peer closes, the loop stops with an error.
        if (!receive(6) || !receive((answer[4] << 8 | answer[5]))) {
            state.SkipWithError("connection ended");
            break;
        }
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
    // The 124 bytes are the payload of the 62 registers read, the same as BM_ReadRequest at Arg
    // 62.
    state.SetBytesProcessed(state.iterations() * 124);
}
BENCHMARK(BM_TcpRoundTrip)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
