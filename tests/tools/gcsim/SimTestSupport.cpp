/*
 * Builds the fixtures the simulator tests share: a small register matrix written as the program's
 * scrambled matrix files, devices made from its layout, libmodbus clients for TCP and RTU, and raw
 * byte exchanges. matrixText produces the semicolon-separated table. writeTestMatrix encodes it as
 * UTF-16LE with a byte order mark, scrambles it and writes it for versions 12 and 310. testLayout
 * loads that folder through SimMatrix and takes the variables for one version, inside a TempDir
 * that removes the files once testLayout returns. Problems are reported as gtest failures rather
 * than exceptions.
 */
#include "SimTestSupport.h"

#include "core/base/AtomicFile.h"
#include "core/base/TextCodec.h"
#include "core/matrix/MatrixScrambler.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qrn::sim::test {

namespace {

// One row in the 22-column layout: register; coordinate; macro; count; type; -; -; access;
// alternate access; hex; unit; format or options (de, en, ru); minimum; maximum; start value;
// texts de, en, ru; description; -.
std::string row(int reg, const std::string& coordinate, const std::string& macro, int count, const std::string& type,
                const std::string& access, const std::string& alternate, const std::string& unit,
                const std::string& format, const std::string& optionsEn = "", const std::string& optionsRu = "",
                const std::string& range = ";;")
{
    // After the type come two empty columns, and the hex column is always 0. range fills minimum,
    // maximum and start value: "30;150;80" gives 30, 150 and 80, and the default ";;" leaves all
    // three empty. The macro is repeated as all three texts, the description and last column stay
    // empty, and each row ends with CRLF.
    std::string text = std::to_string(reg) + ";" + coordinate + ";" + macro + ";" + std::to_string(count) + ";" +
                       type + ";;;" + access + ";" + alternate + ";0;" + unit + ";" + format + ";" + optionsEn + ";" +
                       optionsRu + ";" + range + ";" + macro + ";" + macro + ";" + macro + ";;\r\n";
    return text;
}

std::string matrixText(int version)
{
    std::string t = "Reg;Coord;Macro;Count;Type;x;x;Acc;Alt;Hex;Unit;Fmt;En;Ru;T14;T15;T16;De;EnT;RuT;Desc;x\r\n";
    t += row(0, "1.0.0", "Device", 0, "Head", "A", "A", "", "{Gerät}", "{Device}", "{Device}");
    t += row(200, "1.1.1", "MatrixVersion", 1, "Integer", "A", "A", "", "%d");
    t += row(201, "1.1.2", "GCVariante", 1, "Integer", "A", "A", "", "%d");
    t += row(202, "1.1.3", "GasAnalyzerNo", 2, "Long", "A", "A", "", "%d");
    t += row(2017, "1.1.4", "ModbusTcpByteOrder", 1, "Integer", "C", "C", "", "%d");
    t += row(2018, "1.1.5", "ModbusTcpTextMode", 1, "Integer", "C", "C", "", "%d");
    t += row(300, "1.1.6", "Messort", 10, "Text", "C", "C", "", "%s");
    t += row(400, "2.1.1", "SetColumnTemp_0", 2, "Float", "C", "C", "°C", "%.1f", "", "", "30;150;80");
    t += row(402, "2.1.2", "ColumnTemp_0", 2, "Float", "A", "A", "°C", "%.2f");
    t += row(404, "2.1.3", "SetInjectorTemp_0", 2, "Float", "C", "C", "°C", "%.1f");
    t += row(406, "2.1.4", "InjectorTemp_0", 2, "Float", "A", "A", "°C", "%.2f");
    t += row(408, "2.1.5", "SetColumnPressure_0", 2, "Float", "C", "C", "bar", "%.2f");
    t += row(410, "2.1.6", "ColumnPressure_0", 2, "Float", "A", "A", "bar", "%.3f");
    t += row(500, "3.1.1", "CurrentRunningTime", 1, "Integer", "A", "A", "s", "%d");
    t += row(501, "3.1.2", "StreamNo_ALL", 1, "Integer", "A", "A", "", "%d");
    // Version 310 has six Ho_S streams at registers 510, 512 … 520, and version 12 only four
    // (510..516), so the two layouts differ.
    const int streams = version >= 310 ? 6 : 4;
    for (int s = 1; s <= streams; ++s)
        t += row(508 + 2 * s, "3.2." + std::to_string(s), "Ho_S" + std::to_string(s), 2, "Float", "A", "A", "kWh/m3", "%.3f");
    for (int i = 0; i < 5; ++i)
        t += row(600 + i, "4.1." + std::to_string(i + 1), "ErrorTab_" + std::to_string(i), 1, "Integer", "A", "A", "", "%04X");
    t += row(620, "4.2.1", "WarnStatus", 1, "Integer", "A", "A", "", "%04X");
    t += row(621, "4.2.2", "ErrorStatus", 1, "Integer", "A", "A", "", "%04X");
    t += row(622, "4.2.3", "HinStatus", 1, "Integer", "A", "A", "", "%04X");
    t += row(623, "4.2.4", "GC5820Status", 1, "Integer", "A", "A", "", "%04X");
    t += row(700, "5.1.1", "CarrierGas_0", 2, "Float", "A", "A", "bar", "%.2f");
    t += row(702, "5.1.2", "CarrierGasMin_0", 2, "Float", "C", "C", "bar", "%.2f");
    t += row(704, "5.1.3", "CarrierGasMax_0", 2, "Float", "C", "C", "bar", "%.2f");
    t += row(706, "5.1.4", "CarrierGasSetVal_0", 2, "Float", "C", "C", "bar", "%.2f");
    t += row(800, "6.1.1", "UnitHs", 1, "Menue", "C", "C", "", "{kWh/m3|MJ/m3|BTU/scf}", "{kWh/m3|MJ/m3|BTU/scf}",
             "{kWh/m3|MJ/m3|BTU/scf}");
    t += row(900, "6.1.2", "Counter", 4, "Double", "C", "C", "", "%.3f");
    t += row(904, "6.1.3", "Total", 2, "Long", "C", "C", "", "%d");
    t += row(906, "6.1.4", "Stamp", 2, "Unixtime", "C", "C", "", "");
    // The only row whose access and alternate access differ.
    t += row(910, "6.1.5", "GatewayOnly", 1, "Integer", "A", "C", "", "%d");
    // These rows for 1101..1106 come before GapLow and GapHigh at 1000 and 1005. The rows are
    // therefore not in register order, and 1001..1004 stay unused.
    for (int s = 1; s <= 6; ++s)
        t += row(1100 + s, "6.2." + std::to_string(s), "StreamEnable_S" + std::to_string(s), 1, "Menue", "C", "C", "",
                 "{Aus|Ein}", "{Off|On}", "{Off|On}");
    t += row(1000, "6.1.6", "GapLow", 1, "Integer", "C", "C", "", "%d");
    t += row(1005, "6.1.7", "GapHigh", 1, "Integer", "C", "C", "", "%d");
    return t;
}

} // namespace

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "gcsim-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the buffer is passed. On failure the test
    // is marked failed, but m_path still takes the unchanged pattern.
    if (::mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "cannot create a temporary folder";
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

void writeTestMatrix(const std::string& folder)
{
    for (int version : {12, 310}) {
        const auto utf16 = utf8ToCodePage(matrixText(version), "UTF-16LE");
        ASSERT_TRUE(utf16.has_value());
        // FF FE is the UTF-16LE byte order mark, placed before the encoded text.
        const std::string plain = std::string("\xFF\xFE", 2) + *utf16;
        char name[32];
        // %03d pads the version, so 12 gives "/GC_012s.zqx" and 310 gives "/GC_310s.zqx".
        std::snprintf(name, sizeof name, "/GC_%03ds.zqx", version);
        ASSERT_EQ(writeFileAtomically(folder + name, scrambleMatrixBytes(plain)), "");
    }
}

std::vector<SimVariable> testLayout(int version)
{
    TempDir dir;
    // An ASSERT failure inside writeTestMatrix only leaves that function. The load below then
    // reports the missing file as an error.
    writeTestMatrix(dir.path());
    SimMatrix matrix;
    const std::string error = matrix.load(dir.path());
    EXPECT_EQ(error, "");
    std::vector<SimVariable> layout;
    EXPECT_EQ(matrix.layout(version, layout), "");
    return layout;
}

std::shared_ptr<SimDevice> makeTestDevice(SimDeviceConfig config, int version)
{
    // The directory is already gone by the time the layout is used, so the device works only from
    // the returned variables.
    return std::make_shared<SimDevice>(std::move(config), testLayout(version), version);
}

ModbusClient connectTcp(int port, int unit, int timeoutMs)
{
    ModbusClient client(modbus_new_tcp("127.0.0.1", port));
    EXPECT_TRUE(client);
    modbus_set_slave(client.get(), unit);
    // The milliseconds are split into seconds and microseconds: 1500 ms gives 1 s and 500000 µs.
    modbus_set_response_timeout(client.get(), timeoutMs / 1000, (timeoutMs % 1000) * 1000);
    EXPECT_EQ(modbus_connect(client.get()), 0) << modbus_strerror(errno);
    return client;
}

ModbusClient connectRtu(const std::string& path, int unit, int timeoutMs)
{
    // 9600 baud, no parity, 8 data bits, 1 stop bit.
    ModbusClient client(modbus_new_rtu(path.c_str(), 9600, 'N', 8, 1));
    EXPECT_TRUE(client);
    modbus_set_slave(client.get(), unit);
    modbus_set_response_timeout(client.get(), timeoutMs / 1000, (timeoutMs % 1000) * 1000);
    EXPECT_EQ(modbus_connect(client.get()), 0) << modbus_strerror(errno);
    return client;
}

// Stops at size bytes, at a wait longer than timeoutMs, at end of stream or at a read error, and
// may return fewer bytes. The timeout applies to each wait, not to the whole read. It never reads
// past size, so later bytes stay in the descriptor.
std::vector<std::uint8_t> readExactly(int fd, std::size_t size, int timeoutMs)
{
    std::vector<std::uint8_t> got;
    while (got.size() < size) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            break;
        std::uint8_t buffer[512];
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, size - got.size()));
        if (n <= 0)
            break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

std::vector<std::uint8_t> tcpExchange(int port, const std::vector<std::uint8_t>& frame, int timeoutMs)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<std::uint8_t> answer;
    // MSG_NOSIGNAL turns a send on a socket the server already closed into an error instead of
    // SIGPIPE. A failed connect or send returns an empty answer.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size())) {
        answer = readExactly(fd, 6, timeoutMs);
        if (answer.size() == 6) {
            // Bytes 4 and 5 of the Modbus TCP header give, high byte first, the count of bytes
            // that follow. For example, 00 07 means seven more bytes, 13 in all.
            const std::size_t length = (answer[4] << 8) | answer[5];
            const auto rest = readExactly(fd, length, timeoutMs);
            answer.insert(answer.end(), rest.begin(), rest.end());
        }
    }
    ::close(fd);
    return answer;
}

} // namespace qrn::sim::test
