/*
 * Table-driven checks of ParseCommandLine, which fills an sCommandLine from argv and returns false
 * on any error, and of the usage text printed on such errors. The table's expected values come
 * from builder helpers; sCommandLine is compared as a whole through its operator==.
 */
#include "core/app/CommandLine.h"

#include <gtest/gtest.h>

using namespace qrn;

namespace {

// expected is compared only when ok is true.
struct Case {
    const char* name;
    std::vector<std::string> args; // without the program path
    bool ok;
    sCommandLine expected;
};

// A device given on the command line always sets deviceOnCommandLine; mbisip is true for an IP
// device and false for a serial one.
sCommandLine device(std::string ip, std::optional<int> port, std::string com, bool isIp, std::string name)
{
    sCommandLine c;
    c.deviceOnCommandLine = true;
    c.ip = std::move(ip);
    c.tcpPort = port;
    c.comPort = std::move(com);
    c.mbisip = isIp;
    c.deviceName = std::move(name);
    return c;
}

sCommandLine exportLine()
{
    sCommandLine c;
    c.exportFile = "out.txt";
    c.exportMatrixVersion = 12;
    c.exportLanguage = "ru";
    c.exportDefaultLanguage = "de";
    return c;
}

sCommandLine everyTextOption()
{
    sCommandLine c;
    c.siteName = "Werk Nord";
    c.zqwFile = "/home/u/a.zqw";
    c.levelName = "Expert";
    c.password = "geheim";
    return c;
}

// An IPv6 address takes a port only in brackets, because the colons of a bare one are part of the
// address. An argument starting with capital X is accepted only in first place and then leaves the
// result empty. --wmv must be plain decimal, and a TCP port must be a number the port range
// allows.
const Case kCases[] = {
    {"Empty", {}, true, {}},
    {"IpWithDeviceName", {"--ip", "10.0.0.5", "--devicename", "GC1"}, true, device("10.0.0.5", {}, "", true, "GC1")},
    {"IpWithTcpPort", {"--ip", "10.0.0.5:1502", "--devicename", "GC1"}, true, device("10.0.0.5", 1502, "", true, "GC1")},
    {"BracketedIpv6WithPort", {"--devicename", "GC1", "--ip", "[fe80::1]:502"}, true, device("fe80::1", 502, "", true, "GC1")},
    {"BareIpv6HasNoPort", {"--devicename", "GC1", "--ip", "fe80::1"}, true, device("fe80::1", {}, "", true, "GC1")},
    {"SerialPortKeptAsTyped", {"--port", "/dev/ttyUSB0", "--devicename", "GC2"}, true, device("", {}, "/dev/ttyUSB0", false, "GC2")},
    {"ExportOptions", {"--wfile", "out.txt", "--wmv", "12", "--wlang", "ru", "--deflang", "de"}, true, exportLine()},
    {"TextOptions", {"--sitename", "Werk Nord", "--zqw", "/home/u/a.zqw", "--level", "Expert", "--password", "geheim"}, true, everyTextOption()},
    {"XFirstMakesEverythingEmpty", {"Xanything", "--bogus"}, true, {}},
    {"XLaterIsAnError", {"--sitename", "a", "Xb"}, false, {}},
    {"LowerCaseXIsNoException", {"xyz"}, false, {}},
    {"IpWithoutDeviceName", {"--ip", "1.2.3.4"}, false, {}},
    {"PortWithoutDeviceName", {"--port", "/dev/ttyS0"}, false, {}},
    {"IpAndPortTogether", {"--ip", "1.2.3.4", "--port", "/dev/ttyS0", "--devicename", "GC"}, false, {}},
    {"UnknownOption", {"--verbose", "1"}, false, {}},
    {"OptionsAreCaseSensitive", {"--IP", "1.2.3.4", "--devicename", "GC"}, false, {}},
    {"OptionWithoutArgument", {"--sitename"}, false, {}},
    {"WmvNotDecimal", {"--wmv", "12a"}, false, {}},
    {"WmvHex", {"--wmv", "0x10"}, false, {}},
    {"WmvEmpty", {"--wmv", ""}, false, {}},
    {"TcpPortOutOfRange", {"--ip", "1.2.3.4:70000", "--devicename", "GC"}, false, {}},
    {"TcpPortNotANumber", {"--ip", "1.2.3.4:http", "--devicename", "GC"}, false, {}},
};

class CommandLineTable : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(CommandLineTable, Parses)
{
    const Case& c = GetParam();
    // The parser skips args[0], so a program path is put in front of each case's arguments.
    std::vector<std::string> args{"/opt/qrn/bin/qrnviewgc"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    sCommandLine result;
    ASSERT_EQ(ParseCommandLine(args, result), c.ok);
    if (c.ok) {
        // A result from a failed parse is not checked.
        EXPECT_EQ(result, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(All, CommandLineTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, WmvSetsTheExportVersion)
{
    sCommandLine result;
    // A negative version is accepted. The second parse, without --wmv, gives -1 even though the
    // same result held -3 before.
    ASSERT_TRUE(ParseCommandLine({"p", "--wfile", "f", "--wmv", "-3"}, result));
    EXPECT_EQ(result.exportMatrixVersion, -3);
    ASSERT_TRUE(ParseCommandLine({"p", "--wfile", "f"}, result));
    EXPECT_EQ(result.exportMatrixVersion, -1);
}

TEST(CommandLine, UsageNamesTheProgramAndEndsWithThePasswordLine)
{
    const std::string usage = CommandLineUsage("/opt/qrn/bin/qrnviewgc");
    // rfind with position 0 checks for a prefix. The header lines end in \n, while the option
    // lines below end in \r\n.
    EXPECT_EQ(usage.rfind("error parsing command line\nuse:\n   /opt/qrn/bin/qrnviewgc [options]...\n\noptions:\n", 0), 0u);
    EXPECT_NE(usage.find("--level Level\r\n        Monitor\r\n"), std::string::npos);
    // The last line of the usage is the --password line, spelled exactly as written here.
    EXPECT_TRUE(usage.ends_with("--password Passsword\r\n"));
}
