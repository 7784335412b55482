/*
 * Loads the matrix files of the staged program tree once per suite and drives SimDevice objects
 * built from their layouts with raw request bytes. The tests check that every variable of every
 * version is served at its register and that the simulated process fills the driven variables.
 * They also check that a variable's access kind decides whether a write is accepted, and that
 * startLoopbackDevice serves a shipped device over TCP.
 */
#include "SimTestSupport.h"

#include "tools/gcsim/SimLoopback.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qrn::sim::test {
namespace {

// The staged program tree holds the matrix files the program ships.
const std::string kStage = std::string(QRN_BINARY_DIR) + "/stage";

class ShippedMatrix : public ::testing::Test {
protected:
    // Loaded once for the whole suite. A load error is stored, not asserted, so each test checks
    // s_error first.
    static void SetUpTestSuite()
    {
        s_matrix = std::make_unique<SimMatrix>();
        s_error = s_matrix->load(kStage);
    }
    static void TearDownTestSuite() { s_matrix.reset(); }

    // An empty string from layout means the version was found.
    std::shared_ptr<SimDevice> device(int version, SimDeviceConfig config = {})
    {
        std::vector<SimVariable> layout;
        EXPECT_EQ(s_matrix->layout(version, layout), "");
        return std::make_shared<SimDevice>(config, std::move(layout), version);
    }

    static std::unique_ptr<SimMatrix> s_matrix;
    static std::string s_error;
};

std::unique_ptr<SimMatrix> ShippedMatrix::s_matrix;
std::string ShippedMatrix::s_error;

TEST_F(ShippedMatrix, EveryVariableOfEveryVersionIsServed)
{
    ASSERT_EQ(s_error, "");
    ASSERT_EQ(s_matrix->versionNumbers(), (std::vector<int>{12, 300, 310}));
    for (int version : s_matrix->versionNumbers()) {
        std::vector<SimVariable> layout;
        ASSERT_EQ(s_matrix->layout(version, layout), "");
        auto gc = device(version);
        for (const SimVariable& variable : layout) {
            // Request: unit 1, function 0x43, start register high then low, count high (0) then
            // low. A full reply is unit, function, byte count and then two bytes per register, so
            // it is 3 + 2*count long.
            const std::vector<std::uint8_t> read{1, 0x43, static_cast<std::uint8_t>(variable.reg >> 8),
                                                 static_cast<std::uint8_t>(variable.reg), 0,
                                                 static_cast<std::uint8_t>(variable.count)};
            const SimReply reply = gc->handleRequest(read.data(), read.size());
            ASSERT_EQ(reply.pdu.size(), 3u + 2u * static_cast<std::size_t>(variable.count))
                << "version " << version << " " << variable.macro;
        }
        // Register 0x00C8 is 200, which must hold the matrix version.
        const std::vector<std::uint8_t> version200{1, 0x43, 0x00, 0xC8, 0x00, 0x01};
        EXPECT_EQ(gc->handleRequest(version200.data(), version200.size()).pdu,
                  (std::vector<std::uint8_t>{1, 0x43, 2, static_cast<std::uint8_t>(version >> 8),
                                             static_cast<std::uint8_t>(version)}));
    }
}

TEST_F(ShippedMatrix, TheProcessDrivesTheShippedVariables)
{
    ASSERT_EQ(s_error, "");
    const char* driven[] = {"CurrentRunningTime", "StreamNo_ALL", "Ho_S1", "Conc_C1_1", "Conc_CO2_6", "Density_S2",
                            "ColumnTemp_0", "InjectorTemp_2", "ColumnPressure_1", "CarrierGas_0", "SampleGas",
                            "ErrorTab_0", "WarnStatus", "GC5820Status", "GasAnalyzerNo", "GCVariante",
                            "MatrixVersion", "ModbusTcpByteOrder", "ModbusTcpTextMode", "DiWarnText_0"};
    auto gc = device(310);
    for (const char* macro : driven)
        EXPECT_TRUE(gc->value(macro).has_value()) << macro;
    // After the process has run, the concentrations of stream 1 must add up to 100 and the column
    // temperature must be near its set point.
    gc->advance(400);
    double sum = 0;
    for (const char* component : {"C1", "C2", "C3", "iC4", "nC4", "neoC5", "iC5", "nC5", "C6plus", "N2", "CO2"})
        sum += gc->value(std::string("Conc_") + component + "_1")->number;
    EXPECT_NEAR(sum, 100.0, 1e-3);
    EXPECT_NEAR(gc->value("ColumnTemp_0")->number, gc->value("SetColumnTemp_0")->number, 0.5);
    EXPECT_EQ(gc->value("SetColumnTemp_0")->number, 80.0) << "start value from the matrix";
    EXPECT_EQ(gc->value("StreamName_S2")->text, "Pfad 2");
}

TEST_F(ShippedMatrix, AccessKindsDecideWhatAMasterMayWrite)
{
    ASSERT_EQ(s_error, "");
    // "SetColumnTemp_0" (610) is E on an analyser and A (read-only) on a gateway.
    const std::vector<std::uint8_t> write{1, 0x50, 0x02, 0x62, 0x00, 0x02, 0x04, 0x42, 0xA0, 0x00, 0x00};
    EXPECT_EQ(device(310)->handleRequest(write.data(), write.size()).pdu,
              (std::vector<std::uint8_t>{1, 0x50, 0x02, 0x62, 0x00, 0x02}));
    SimDeviceConfig gateway;
    gateway.variant = 1;
    EXPECT_EQ(device(310, gateway)->handleRequest(write.data(), write.size()).pdu,
              (std::vector<std::uint8_t>{1, 0xD0, 3}));
}

TEST(SimLoopback, StartsAShippedDeviceForOtherTests)
{
    SimDeviceConfig config;
    config.measuringUnitNo = 815;
    auto gc = startLoopbackDevice(kStage, config, 300);
    ASSERT_EQ(gc.error, "");
    EXPECT_EQ(gc.matrixVersion, 300);
    auto client = connectTcp(gc.port);
    std::uint16_t registers[2] = {};
    // Registers 359 and 360; the second holds measuringUnitNo 815.
    ASSERT_EQ(modbus_read_registers(client.get(), 359, 2, registers), 2); // "GasAnalyzerNo"
    EXPECT_EQ(registers[1], 815);
    EXPECT_EQ(gc.device().value("MatrixVersion")->number, 300);
    // A version not in the staged matrix files gives an error instead of a device.
    EXPECT_NE(startLoopbackDevice(kStage, {}, 99).error.find("matrix version 99 is not installed"), std::string::npos);
}

} // namespace
} // namespace qrn::sim::test
