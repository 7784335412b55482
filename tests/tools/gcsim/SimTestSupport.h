#pragma once

// Shared pieces of the simulator tests: a small matrix written as real matrix files, a device
// built from it through the matrix loader, and RAII clients (libmodbus and a plain socket).

#include "tools/gcsim/SimDevice.h"
#include "tools/gcsim/SimMatrix.h"

#include <gtest/gtest.h>
#include <modbus.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qrn::sim::test {

// A temporary folder removed with its contents at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Writes "GC_012s.zqx" and "GC_310s.zqx": the variables the tests need, laid out as a device
// has them (version 310 adds the streams 5 and 6 and moves nothing else).
void writeTestMatrix(const std::string& folder);

// The layout of a version of the test matrix, read back through the matrix loader.
std::vector<SimVariable> testLayout(int version = 310);

std::shared_ptr<SimDevice> makeTestDevice(SimDeviceConfig config = {}, int version = 310);

struct ModbusFree {
    void operator()(modbus_t* ctx) const
    {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};
using ModbusClient = std::unique_ptr<modbus_t, ModbusFree>;

// A connected libmodbus TCP client for unit `unit`; fails the test when it cannot connect.
ModbusClient connectTcp(int port, int unit = 1, int timeoutMs = 3000);
ModbusClient connectRtu(const std::string& path, int unit = 1, int timeoutMs = 3000);

// Plain-socket exchange of one Modbus TCP frame: sends `frame`, returns the answer frame
// (MBAP header and PDU), or an empty vector when the connection ends or stays silent for
// `timeoutMs`.
std::vector<std::uint8_t> tcpExchange(int port, const std::vector<std::uint8_t>& frame, int timeoutMs = 3000);

// Reads from `fd` until `size` bytes have come or the line stayed silent for `timeoutMs`.
std::vector<std::uint8_t> readExactly(int fd, std::size_t size, int timeoutMs = 3000);

// Registers of the test matrix.
inline constexpr int kRegMessort = 300;
inline constexpr int kRegSetColumnTemp0 = 400;
inline constexpr int kRegColumnTemp0 = 402;
inline constexpr int kRegRunningTime = 500;
inline constexpr int kRegHoS1 = 510;
inline constexpr int kRegErrorTab0 = 600;
inline constexpr int kRegUnitHs = 800;
inline constexpr int kRegCounter = 900;
inline constexpr int kRegGatewayOnly = 910;
inline constexpr int kRegGapStart = 1000;
inline constexpr int kRegGapEnd = 1005;

} // namespace qrn::sim::test
