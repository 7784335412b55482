/*
 * Checks parseSimOptions, which turns command-line words into SimOptions and returns an empty
 * string on success or an error message otherwise. Each --listen or --rtu adds a device whose
 * comma-separated settings follow its address. --defaults settings reach every device declared
 * after them. Global flags such as --speed and --trace set fields of SimOptions itself.
 */
#include "tools/gcsim/SimOptions.h"

#include <gtest/gtest.h>

namespace qrn::sim {
namespace {

TEST(SimOptions, DevicesTakeTheSettingsThatFollowTheirAddress)
{
    SimOptions options;
    // Three devices: the second overrides many settings yet keeps the version and cycle given by
    // --defaults, and the third is a serial one.
    ASSERT_EQ(parseSimOptions({"--defaults", "version=300,cycle=60", "--listen", "127.0.0.1:15020",
                               "--listen", "127.0.0.1:15021,variant=gateway,byteorder=low,textmode=utf16,unit=7,"
                                           "mwnr=99,latency=150,exception=300-309:4,exception=2017:11,refuse=400-401,"
                                           "outage=120:20,exchange=300:4799,http=0,archivepw=secret",
                               "--rtu", "pty,link=/tmp/x,echo,badcrc=3,typecode=1003", "--speed", "10", "--trace"},
                              options),
              "");
    ASSERT_EQ(options.devices.size(), 3u);
    const SimDeviceSetup& first = options.devices[0];
    EXPECT_EQ(first.host, "127.0.0.1");
    EXPECT_EQ(first.port, 15020);
    EXPECT_EQ(first.device.matrixVersion, 300);
    EXPECT_EQ(first.device.process.cycleSeconds, 60);
    EXPECT_EQ(first.device.name, "GC1");
    EXPECT_EQ(first.httpPort, -1) << "no web server unless asked for";
    // Without archivepw a device keeps a built-in archive password; the second device's archivepw
    // replaces it.
    EXPECT_EQ(first.device.archivePassword, "gcarchiv");
    EXPECT_EQ(options.devices[1].httpPort, 0);
    EXPECT_EQ(options.devices[1].device.archivePassword, "secret");
    const SimDeviceConfig& gateway = options.devices[1].device;
    EXPECT_EQ(gateway.variant, 1);
    EXPECT_EQ(gateway.coding, (SimCoding{ByteOrder::LowWordFirst, TextMode::Utf16}));
    EXPECT_EQ(gateway.unitId, 7);
    EXPECT_EQ(gateway.measuringUnitNo, 99);
    EXPECT_EQ(gateway.faults.latencyMs, 150);
    // A range keeps both ends, a single register becomes a range of one, and refuse=FROM-TO
    // becomes a write-only exception 3, all in command-line order.
    EXPECT_EQ(gateway.faults.exceptions,
              (std::vector<SimForcedException>{{300, 309, 4}, {2017, 2017, 11}, {400, 401, 3, true}}));
    EXPECT_EQ(gateway.matrixVersion, 300) << "defaults apply to every later device";
    EXPECT_EQ(gateway.faults.outageEvery, 120);
    EXPECT_EQ(gateway.faults.outageFor, 20);
    EXPECT_EQ(gateway.exchangeAfter, 300);
    EXPECT_EQ(gateway.exchangedUnitNo, 4799);
    const SimDeviceSetup& rtu = options.devices[2];
    EXPECT_EQ(rtu.kind, SimEndpoint::Kind::Rtu);
    // For --rtu the first word is the serial path, and link= names a second path stored beside it.
    EXPECT_EQ(rtu.serial.path, "pty");
    EXPECT_EQ(rtu.serial.link, "/tmp/x");
    EXPECT_TRUE(rtu.device.faults.echo);
    EXPECT_EQ(rtu.device.faults.badCrcEvery, 3);
    EXPECT_EQ(rtu.device.typeCode, 1003);
    EXPECT_DOUBLE_EQ(options.speed, 10.0);
    EXPECT_TRUE(options.trace);
    EXPECT_NE(options.devices[0].device.process.noiseStart, options.devices[1].device.process.noiseStart)
        << "devices of one site do not move in lockstep";
}

// args is the whole command line; errorStart is how the error message must begin.
struct BadLine {
    std::vector<std::string> args;
    const char* errorStart;
};

// The error names the option and the offending setting before the reason: unit must be 1..247,
// ports 0..65535, ranges may not run backwards, an outage with EVERY equal to FOR is refused, and
// two devices may not share an address or a non-zero front panel port.
const BadLine kBadLines[] = {
    {{}, "no device"},
    {{"--listen"}, "--listen needs"},
    {{"--listen", "15020"}, "--listen 15020: expected HOST:PORT"},
    {{"--listen", "127.0.0.1:70000"}, "--listen 127.0.0.1:70000: expected HOST:PORT"},
    {{"--listen", "127.0.0.1:1,unit=0"}, "--listen 127.0.0.1:1: unit=0: expected a number 1..247"},
    {{"--listen", "127.0.0.1:1,byteorder=middle"}, "--listen 127.0.0.1:1: byteorder=middle"},
    {{"--listen", "127.0.0.1:1,exception=5:x"}, "--listen 127.0.0.1:1: exception=5:x"},
    {{"--listen", "127.0.0.1:1,refuse=9-1"}, "--listen 127.0.0.1:1: refuse=9-1: expected REGISTER[-REGISTER]"},
    {{"--listen", "127.0.0.1:1,colour=red"}, "--listen 127.0.0.1:1: unknown device setting \"colour\""},
    {{"--listen", "h:1", "--listen", "h:1"}, "two devices on h:1"},
    {{"--listen", "h:1,outage=20:20"}, "--listen h:1: outage=20:20: expected EVERY:FOR"},
    {{"--listen", "h:1,exchange=60"}, "--listen h:1: exchange=60: expected SECONDS:NUMBER"},
    {{"--listen", "h:1,http=70000"}, "--listen h:1: http=70000: expected a number 0..65535"},
    {{"--speed", "0", "--listen", "h:1"}, "--speed needs"},
    {{"--frobnicate"}, "unknown option \"--frobnicate\""},
    {{"--listen", "h:1,vnc=70000"}, "--listen h:1: vnc=70000: expected a number 0..65535"},
    {{"--listen", "h:1,vnc=5900", "--listen", "h:2,vnc=5900"}, "two front panels on port 5900"},
};

class BadCommandLines : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLines, AreRefusedWithAReason)
{
    SimOptions options;
    const std::string error = parseSimOptions(GetParam().args, options);
    // rfind from position 0 can only match at the start, so this checks that the error begins with
    // errorStart, whatever detail follows.
    EXPECT_EQ(error.rfind(GetParam().errorStart, 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCommandLines, ::testing::ValuesIn(kBadLines));

TEST(SimOptions, AFrontPanelIsServedOnlyWhenAsked)
{
    SimOptions options;
    // vnc=0 from --defaults reaches devices 1, 3 and 4, device 2 sets its own port and password,
    // and several devices may all ask for port 0.
    ASSERT_EQ(parseSimOptions({"--defaults", "vnc=0", "--listen", "h:1", "--listen", "h:2,vnc=4831,vncpassword=front5820",
                               "--listen", "h:3,vnc=0", "--listen", "h:4"}, options), "");
    EXPECT_EQ(options.devices[0].vncPort, 0);
    EXPECT_EQ(options.devices[0].vncPassword, "");
    EXPECT_EQ(options.devices[1].vncPort, 4831);
    EXPECT_EQ(options.devices[1].vncPassword, "front5820");
    EXPECT_EQ(options.devices[2].vncPort, 0) << "two free ports never clash";
    SimOptions plain;
    ASSERT_EQ(parseSimOptions({"--listen", "h:1"}, plain), "");
    // With no vnc setting the port stays -1, and no front panel is asked for.
    EXPECT_EQ(plain.devices[0].vncPort, -1);
}

TEST(SimOptions, HelpNeedsNoDevice)
{
    SimOptions options;
    // --help is accepted alone, although a line with no device is otherwise an error.
    EXPECT_EQ(parseSimOptions({"--help"}, options), "");
    EXPECT_TRUE(options.help);
    EXPECT_NE(simUsage().find("--listen HOST:PORT"), std::string::npos);
}

} // namespace
} // namespace qrn::sim
