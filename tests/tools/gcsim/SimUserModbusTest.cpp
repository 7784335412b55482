// The simulated device's user Modbus list: an uploaded list maps registers whose plain reads
// carry the variables' values in the listed formats; a list the device cannot serve is refused
// and the one in force stays.
#include "SimTestSupport.h"

#include "core/comm/ModbusFrame.h"

#include <gtest/gtest.h>

namespace qrn::sim::test {
namespace {

// Builds a read request as handleRequest takes it: the unit byte 1, the function code, then start
// and count as big-endian words; for example, start 5000 (0x1388) is sent as 0x13, 0x88.
std::vector<std::uint8_t> readRequest(std::uint8_t function, int start, int count)
{
    return {1, function, static_cast<std::uint8_t>(start >> 8), static_cast<std::uint8_t>(start),
            static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
}

// The data of a read, or the exception code as a one-byte vector.
std::vector<std::uint8_t> readFrom(SimDevice& device, std::uint8_t function, int start, int count)
{
    const std::vector<std::uint8_t> request = readRequest(function, start, count);
    // The reply has the same layout as the request: unit at index 0, function at index 1, then
    // either an exception code or a byte count at index 2.
    const SimReply reply = device.handleRequest(request.data(), request.size());
    // A set high bit on the returned function code marks a Modbus exception, and the byte after it
    // is the exception code (0x02 is the standard's illegal data address).
    if (reply.pdu.size() >= 3 && (reply.pdu[1] & 0x80))
        return {reply.pdu[2]};
    // Skips unit, function and byte count, so each register gives two bytes of data.
    return std::vector<std::uint8_t>(reply.pdu.begin() + 3, reply.pdu.end());
}

// Only type and count are set on the shape, and the decoding uses the device's own coding, so the
// bytes are read back in whichever word order the device wrote them. A failed decode is recorded
// but the function still returns the default value.
SimValue decoded(const SimDevice& device, SimType type, int count, const std::vector<std::uint8_t>& wire)
{
    SimVariable shape;
    shape.type = type;
    shape.count = count;
    SimValue value;
    EXPECT_TRUE(RegisterCodec(device.coding()).decode(shape, wire.data(), value));
    return value;
}

// One entry per line: register, variable, format letter, and an optional fourth field.
// SetColumnTemp_0 and Counter each appear twice in different formats. The last entry, 5100, is one
// register, so the list spans 5000 to 5100.
const char* const kList = "5000;SetColumnTemp_0;f;Sollwert\n"
                          "5002;SetColumnTemp_0;i\n"
                          "5003;Total;l\n"
                          "5005;Stamp;Z\n"
                          "5007;Counter;d\n"
                          "5011;UnitHs;M\n"
                          "5012;Messort;S\n"
                          "5032;Counter;C\n"
                          "5100;CurrentRunningTime;i\n";

// Where an entry lies, how many registers it takes, the type to decode them as, and the number or
// text expected back.
struct FormatCase {
    const char* what;
    int reg;
    SimType type;
    int count;
    double number;
    const char* text;
};

// Run once per byte order, so every format is checked with both word orders.
class SimUserModbusFormats : public ::testing::TestWithParam<ByteOrder> {};

TEST_P(SimUserModbusFormats, MappedRegistersCarryTheValuesInTheListedFormats)
{
    SimDeviceConfig config;
    config.coding.byteOrder = GetParam();
    auto device = makeTestDevice(config);
    device->setValue("SetColumnTemp_0", {80.5, ""});
    device->setValue("Total", {-70000, ""});
    device->setValue("Stamp", {1700000000, ""});
    device->setValue("Counter", {1234.5678, ""});
    device->setValue("UnitHs", {2, ""});
    device->setValue("Messort", {0, "Nord"});
    device->setValue("CurrentRunningTime", {123, ""});
    // An empty string from the loader means the list was taken.
    ASSERT_EQ(device->loadUserModbusFile(kList), "");
    // The device hands back the uploaded text exactly as it was given.
    EXPECT_EQ(device->userModbusFile(), kList);

    const std::vector<FormatCase> cases{
        {"a float as itself", 5000, SimType::Float, 2, 80.5, ""},
        {"a float as a rounded word", 5002, SimType::Integer, 1, 81, ""},
        {"a long", 5003, SimType::Long, 2, -70000, ""},
        {"a time", 5005, SimType::Unixtime, 2, 1700000000, ""},
        {"a double", 5007, SimType::Double, 4, 1234.5678, ""},
        {"a menu index", 5011, SimType::Menue, 1, 2, ""},
        {"a text", 5012, SimType::Text, 20, 0, "Nord"},
        {"a number as code text", 5032, SimType::Code, 20, 0, "1234.568"},
        {"an integer", 5100, SimType::Integer, 1, 123, ""},
    };
    // One read over the whole list, gaps included, gives each entry where the list puts it.
    const std::vector<std::uint8_t> all = readFrom(*device, modbus::kFcReadHoldingRegisters, 5000, 101);
    // Registers 5000 to 5100 are 101 registers, or 202 bytes.
    ASSERT_EQ(all.size(), 202u);
    for (const FormatCase& c : cases) {
        // An entry's bytes start at twice its distance from 5000; for example, Messort at 5012
        // takes bytes 24 to 63 (20 registers).
        const std::vector<std::uint8_t> wire(all.begin() + 2 * (c.reg - 5000), all.begin() + 2 * (c.reg - 5000 + c.count));
        const SimValue value = decoded(*device, c.type, c.count, wire);
        EXPECT_DOUBLE_EQ(value.number, c.number) << c.what;
        EXPECT_EQ(value.text, c.text) << c.what;
        // Reading an entry on its own must give the same bytes as the slice of the long read, so
        // the result does not depend on where a read starts.
        EXPECT_EQ(readFrom(*device, modbus::kFcReadHoldingRegisters, c.reg, c.count), wire) << c.what << " read alone";
    }
    // Byte 198 belongs to register 5099, which lies between the code text (5032 to 5051) and entry
    // 5100.
    EXPECT_EQ(all[2 * 99], 0) << "registers between entries read as zero";
}

// The test names come from the parameter's index, so they must follow the order of the Values
// list.
INSTANTIATE_TEST_SUITE_P(ByteOrders, SimUserModbusFormats,
                         ::testing::Values(ByteOrder::HighWordFirst, ByteOrder::LowWordFirst),
                         [](const auto& info) { return info.index == 0 ? std::string("HighWordFirst") : std::string("LowWordFirst"); });

TEST(SimUserModbus, TheProgramsReadsAndUnlistedRegistersKeepTheLayout)
{
    auto device = makeTestDevice();
    // Read before the list is loaded, so the following check compares against the bare layout.
    const std::vector<std::uint8_t> before = readFrom(*device, modbus::kFcReadHoldingRegisters, kRegSetColumnTemp0, 2);
    device->setValue("Total", {4711, ""});
    device->setValue("ColumnTemp_0", {99.5, ""});
    // Register 402 is ColumnTemp_0 in the layout; the list puts Total there as a long.
    ASSERT_EQ(device->loadUserModbusFile("402;Total;l\n5000;SetColumnTemp_0;f\n"), "");
    EXPECT_EQ(readFrom(*device, modbus::kFcReadHoldingRegisters, kRegSetColumnTemp0, 2), before);
    // Function kFcRead goes to the layout, where 5000 holds nothing, so it gets exception 2.
    EXPECT_EQ(readFrom(*device, modbus::kFcRead, 5000, 2), std::vector<std::uint8_t>{0x02})
        << "the program's own function code reads the layout, which has nothing there";
    EXPECT_DOUBLE_EQ(decoded(*device, SimType::Float, 2, readFrom(*device, modbus::kFcRead, kRegColumnTemp0, 2)).number, 99.5);
    EXPECT_DOUBLE_EQ(decoded(*device, SimType::Long, 2, readFrom(*device, modbus::kFcReadHoldingRegisters, kRegColumnTemp0, 2)).number,
                     4711)
        << "a plain read of a listed register gets the list's entry";
    // 4999 is not listed, so a read starting there is refused even though it reaches 5000.
    EXPECT_EQ(readFrom(*device, modbus::kFcReadHoldingRegisters, 4999, 2), std::vector<std::uint8_t>{0x02})
        << "a read that runs into the list must start and end on listed registers";
    // 5001 is the second word of the float at 5000, and a read may not start inside an entry.
    EXPECT_EQ(readFrom(*device, modbus::kFcReadHoldingRegisters, 5001, 2), std::vector<std::uint8_t>{0x02});
}

TEST(SimUserModbus, RefusesListsItCannotServeAndKeepsTheOneInForce)
{
    auto device = makeTestDevice();
    // Counter as a double occupies 5000 to 5003.
    const std::string good = "5000;Counter;d\n";
    ASSERT_EQ(device->loadUserModbusFile(good), "");
    // The entry at 5000 covers 5000 to 5003, so Total at 5003 overlaps it. A float at 65535 would
    // need register 65536.
    const std::vector<std::pair<const char*, std::string>> refused{
        {"a syntax error", "5000;Counter;d\n5004;Total\n"},
        {"an unknown macro", "5000;NoSuchMacro;i\n"},
        {"overlapping entries", "5000;Counter;d\n5003;Total;l\n"},
        {"an unknown type", "5000;Counter;x\n"},
        {"a float past the last register", "65535;Total;f\n"},
    };
    for (const auto& [what, list] : refused) {
        EXPECT_NE(device->loadUserModbusFile(list), "") << what;
        EXPECT_EQ(device->userModbusFile(), good) << what;
        // Four registers (8 bytes) still read, which shows the good list is still mapped.
        EXPECT_EQ(readFrom(*device, modbus::kFcReadHoldingRegisters, 5000, 4).size(), 8u) << what;
    }
    // The empty string counts as a valid list and removes every mapping.
    EXPECT_EQ(device->loadUserModbusFile(""), "") << "an empty list switches the map off";
    // With the map off, 5000 falls back to the layout, which has nothing there.
    EXPECT_EQ(readFrom(*device, modbus::kFcReadHoldingRegisters, 5000, 4), std::vector<std::uint8_t>{0x02});
}

} // namespace
} // namespace qrn::sim::test
