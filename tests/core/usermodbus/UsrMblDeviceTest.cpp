// A user Modbus list built against the shipped matrix goes to the simulated analyser over HTTP,
// comes back byte for byte, and mbpoll, an independent Modbus client, reads the listed registers
// and finds the variables' values in the listed formats.
#include "MbpollClient.h"

#include "../device/DeviceTestSupport.h"

#include "core/usermodbus/CUsrMblList.h"
#include "core/usermodbus/CUsrMblTransfer.h"
#include "core/usermodbus/UsrMblFile.h"
#include "tools/gcsim/SimHttpServer.h"

#include <bit>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qrn::test {
namespace {

// Runs one transfer and waits for its end (the worker's notice, as the editor gets it).
CUsrMblTransfer::sOutcome runTransfer(CUsrMblTransfer& transfer, const std::string* upload)
{
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    auto notify = [&] {
        std::lock_guard guard(lock);
        done = true;
        ended.notify_one();
    };
    const bool started = upload ? transfer.startUpload(*upload, notify) : transfer.startDownload(notify);
    EXPECT_TRUE(started);
    if (!started)
        return {};
    std::unique_lock guard(lock);
    EXPECT_TRUE(ended.wait_for(guard, std::chrono::seconds(20), [&] { return done; }));
    guard.unlock();
    return transfer.Finish();
}

class UsrMblOnDevice : public ::testing::Test {
protected:
    UsrMblOnDevice()
    {
        EXPECT_EQ(web.start(0), "");
        const CVariableMatrix& matrix = shippedMatrix();
        const CDeviceWerte* version = matrix.version(peer.device->matrixVersion());
        EXPECT_NE(version, nullptr);
        device = sMatrixDevice{version, peer.device->matrixVersion(), false};
        list.setLookup(MatrixUsrMblLookup(matrix, device));
    }

    ScheduledPeer peer{0}; // device time stands still: the values stay as the test sets them
    sim::SimHttpServer web{peer.device, "127.0.0.1"};
    sMatrixDevice device;
    CUsrMblList list;
};

TEST_F(UsrMblOnDevice, UploadedListComesBackAndMbpollReadsTheListedFormats)
{
    // Built as a user does: add variables, let Def fill type and register, give the first entry
    // its place and number the rest on.
    for (const char* macro : {"Ho_S1", "AnalysisCount_S1", "PathStatus_0", "StreamEnable_S1", "Ho_S2",
                              "LastAnalysis_S1", "NormSum_S1", "StreamName_S1"})
        list.append(macro);
    list.setCell(4, kUsrMblType, "i"); // a float as a rounded integer
    list.applyDefaults();
    list.setCell(0, kUsrMblRegister, "5000");
    list.enumerate();
    ASSERT_TRUE(list.allValid());
    std::vector<std::string> registers;
    for (const sUsrMblRow& row : list.rows())
        registers.push_back(row.registerText + row.typeText);
    EXPECT_EQ(registers, (std::vector<std::string>{"5000f", "5002l", "5004i", "5005M", "5006i", "5007Z", "5009d", "5013S"}));

    CUsrMblTransfer transfer("127.0.0.1", web.port());
    const std::string file = WriteUsrMblFile(list.rows());
    const CUsrMblTransfer::sOutcome up = runTransfer(transfer, &file);
    EXPECT_EQ(up.direction, CUsrMblTransfer::kUpload);
    ASSERT_EQ(up.error, "");
    EXPECT_EQ(peer.device->userModbusFile(), file);

    const CUsrMblTransfer::sOutcome down = runTransfer(transfer, nullptr);
    ASSERT_EQ(down.error, "");
    EXPECT_EQ(down.bytes, file) << "the device gives back the file it took";
    const sUsrMblParse parse = ParseUsrMblFile(down.bytes, down.source);
    ASSERT_EQ(parse.error, "");
    CUsrMblList back(MatrixUsrMblLookup(shippedMatrix(), device));
    back.setRows(parse.rows);
    EXPECT_EQ(back.rows(), list.rows());

    peer.device->setValue("Ho_S1", {11.25, ""});
    peer.device->setValue("AnalysisCount_S1", {-123456, ""});
    peer.device->setValue("PathStatus_0", {42, ""});
    peer.device->setValue("StreamEnable_S1", {1, ""});
    peer.device->setValue("Ho_S2", {10.6, ""});
    peer.device->setValue("LastAnalysis_S1", {1765584000, ""});
    peer.device->setValue("NormSum_S1", {99.987654321, ""});
    peer.device->setValue("StreamName_S1", {0, "Nord-1"});

    sMbpollRead asFloat = MbpollRead(peer.port, 5000, 1, "4:float");
    ASSERT_EQ(asFloat.exitCode, 0) << asFloat.command << "\n" << asFloat.output;
    EXPECT_EQ(asFloat.values[5000], "11.25") << asFloat.output;
    sMbpollRead asInt32 = MbpollRead(peer.port, 5002, 1, "4:int");
    EXPECT_EQ(asInt32.values[5002], "-123456") << asInt32.output;
    sMbpollRead words = MbpollRead(peer.port, 5004, 3, "4");
    EXPECT_EQ(words.values[5004], "42") << words.output;
    EXPECT_EQ(words.values[5005], "1") << words.output;
    EXPECT_EQ(words.values[5006], "11") << words.output;
    sMbpollRead time = MbpollRead(peer.port, 5007, 1, "4:int");
    EXPECT_EQ(time.values[5007], "1765584000") << time.output;

    // mbpoll has no 64-bit type: the double's four registers as hex words. The device sends a
    // double as two 32-bit halves, the low half first, each high word first.
    sMbpollRead doubleWords = MbpollRead(peer.port, 5009, 4, "4:hex");
    std::uint64_t word[4] = {};
    for (int r = 5009; r < 5013; ++r) {
        ASSERT_TRUE(doubleWords.values.count(r)) << doubleWords.output;
        word[r - 5009] = std::stoul(doubleWords.values[r], nullptr, 16);
    }
    const std::uint64_t bits = (word[2] << 48) | (word[3] << 32) | (word[0] << 16) | word[1];
    EXPECT_DOUBLE_EQ(std::bit_cast<double>(bits), 99.987654321);

    // The string's twenty registers, read back through the device's own text coding.
    sMbpollRead text = MbpollRead(peer.port, 5013, 20, "4:hex");
    ASSERT_EQ(text.values.size(), 20u) << text.output;
    std::vector<std::uint8_t> wire;
    for (int r = 5013; r < 5033; ++r) {
        const unsigned long w = std::stoul(text.values[r], nullptr, 16);
        wire.push_back(static_cast<std::uint8_t>(w >> 8));
        wire.push_back(static_cast<std::uint8_t>(w));
    }
    sim::SimVariable shape;
    shape.type = sim::SimType::Text;
    shape.count = 20;
    sim::SimValue name;
    ASSERT_TRUE(sim::RegisterCodec(peer.device->coding()).decode(shape, wire.data(), name));
    EXPECT_EQ(name.text, "Nord-1");

    sMbpollRead beyond = MbpollRead(peer.port, 5032, 2, "4");
    EXPECT_NE(beyond.exitCode, 0) << "a read that leaves the list is refused: " << beyond.output;
}

TEST_F(UsrMblOnDevice, RefusedUploadAndUnreachableDeviceGiveTheTransferText)
{
    CUsrMblTransfer transfer("127.0.0.1", web.port());
    const std::string good = "5000;Ho_S1;f;\n";
    ASSERT_EQ(runTransfer(transfer, &good).error, "");
    const std::string unknown = "5000;NoSuchMacro;f;\n";
    EXPECT_EQ(runTransfer(transfer, &unknown).error, "HTTP Response 400 Bad Request");
    EXPECT_EQ(runTransfer(transfer, nullptr).bytes, good) << "the device kept the list it had";

    CUsrMblTransfer serial("", 80);
    EXPECT_FALSE(serial.available());
    EXPECT_FALSE(serial.startDownload([] {})) << "a device without an address has no web server";
}

} // namespace
} // namespace qrn::test
