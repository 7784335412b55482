/*
 * Checks what the device reader and its status table decide on their own, with no connection. It
 * covers sampling catch-up, the fixed list of entries, matrix version selection, decoding of the
 * identification block, the measuring unit number check, and the device object's stream mask and
 * starting state. OfflineDevice builds a CDevice whose master is never started, so each call acts
 * only on local state and on the events it records. The measuring unit number check is driven by a
 * table: each MesswerkCase gives the starting number and state, the ignore flag and the answer to
 * the question, together with the expected outcome after one reported number.
 */
#include "DeviceTestSupport.h"

#include "core/matrix/CMatrixBuilder.h"
#include "core/matrix/MatrixFiles.h"

namespace qrn::test {
namespace {

// A device whose master is never started: what the reader and the table decide on their own.
struct OfflineDevice {
    // The members are declared so that messages, events and model exist before the device that
    // refers to them is built.
    explicit OfflineDevice(CVariableMatrix& matrix, std::uint32_t number = 0, int state = 0)
        : model(matrix), device("GC1", number, state, model, messages, events)
    {
    }
    CMessageLists messages;
    RecordingEvents events;
    CValueModel model;
    CDevice device;
};

TEST(DeviceStatusTable, CatchesUpFiveMissedSecondsButNotAMinute)
{
    OfflineDevice offline(shippedMatrix());
    CDeviceStatusTable& table = offline.device.Reader().Table();
    table.SetUp();
    const struct {
        std::int64_t now;
        int samples;
    } steps[] = {{1000, 1}, {1000, 0}, {999, 0}, {1001, 1}, {1006, 5}, {1066, 1}, {1067, 1}};
    for (const auto& step : steps)
        EXPECT_EQ(table.Sample(step.now), step.samples) << "at " << step.now;
    EXPECT_EQ(table.SamplesTaken(), 9);
}

TEST(DeviceStatusTable, TheNewerShippedVersionsHoldEveryEntry)
{
    CVariableMatrix& matrix = shippedMatrix();
    for (int number : {300, 310}) {
        // Every entry macro has to resolve in both version 300 and version 310.
        const sMatrixDevice device{matrix.version(number), number, false};
        ASSERT_NE(device.version, nullptr) << number;
        for (int i = 0; i < CDeviceStatusTable::kEntryCount; ++i)
            EXPECT_NE(matrix.find(&device, CDeviceStatusTable::MacroOf(i)), nullptr)
                << CDeviceStatusTable::MacroOf(i) << " in " << number;
    }
}

TEST(DeviceStatusTable, EntriesHaveFixedMacrosAndMissingOnesReadNoValue)
{
    EXPECT_EQ(CDeviceStatusTable::MacroOf(0), "MatrixVersion");
    EXPECT_EQ(CDeviceStatusTable::MacroOf(12), "MSList_7");
    EXPECT_EQ(CDeviceStatusTable::MacroOf(36), "StreamStatus_Cal");
    EXPECT_EQ(CDeviceStatusTable::MacroOf(58), "NumberUnNamedPeaks_2");
    // ErrorTab_0 at 65 through ErrorTab_47 at 112 makes 48 error registers in a row.
    EXPECT_EQ(CDeviceStatusTable::MacroOf(65), "ErrorTab_0");
    EXPECT_EQ(CDeviceStatusTable::MacroOf(112), "ErrorTab_47");
    EXPECT_EQ(CDeviceStatusTable::MacroOf(121), "GasAnalyzerNo");
    EXPECT_EQ(CDeviceStatusTable::MacroOf(142), "DiWarnText_19");
    EXPECT_EQ(CDeviceStatusTable::MacroOf(153), "SetColumnTemp_1");
    EXPECT_EQ(CDeviceStatusTable::MacroOf(164), "ColumnPressure_2");
    EXPECT_EQ(CDeviceStatusTable::MacroOf(175), "CarrierGas_1");

    OfflineDevice offline(shippedMatrix());
    CDeviceStatusTable& table = offline.device.Reader().Table();
    table.SetUp();
    // One sample with no connection: nothing has been read, so every ring holds only "no value".
    table.Sample(5000);
    for (int i = 0; i < CDeviceStatusTable::kEntryCount; ++i) {
        const sStatusSlot& slot = table.Slot(i);
        // Entries whose macro the device's version lacks get no descriptor and no history ring,
        // and they read kNoValue.
        if (!slot.descriptor) {
            EXPECT_FALSE(slot.hasHistory) << slot.macro;
            EXPECT_EQ(table.Value(i, 0), CDeviceStatusTable::kNoValue) << slot.macro;
        }
        EXPECT_FALSE(slot.registered);
    }
    // Never read: every ring holds "no value", shown as "-".
    EXPECT_EQ(table.ValueText(0, 0), "-");
    // Offsets beyond the one sample taken, and negative offsets, also give kNoValue.
    EXPECT_EQ(table.Value(0, 1), CDeviceStatusTable::kNoValue);
    EXPECT_EQ(table.Value(0, -1), CDeviceStatusTable::kNoValue);
    EXPECT_TRUE(table.NoData());
    // Set-up again keeps the rings and their history.
    const CSampleRing* ring = table.Slot(0).history.get();
    table.SetUp();
    EXPECT_EQ(table.Slot(0).history.get(), ring);
    EXPECT_EQ(table.Slot(0).history->FillCount(), 1);
}

// Builds the text of a one-version matrix file: the column header, a single MatrixVersion row, and
// an optional extra row.
std::string versionText(const std::string& extraRow = "")
{
    return "Register;Coordinate;Macro;Count;Type;R5;R6;Access;AltAccess;Id;Unit;Format;MenuEN;MenuRU;Min;Max;Default;"
           "TextDE;TextEN;TextRU;Description;R21\n"
           "200;8.0.1;MatrixVersion;1;Integer;;;A;;579;;%d;;;;;;Matrixversion;Matrix version;Version;;\n" + extraRow;
}

TEST(MatrixVersionSelection, MissingVersionFallsBackToTheFirstWithAWarning)
{
    CVariableMatrix matrix;
    CMatrixBuilder builder(matrix);
    // Versions 12 and 40 exist, but 37 does not.
    builder.addVersionUtf8(12, "/zqx/" + matrixFileName(12, 's'), versionText());
    builder.addVersionUtf8(40, "/zqx/" + matrixFileName(40, 's'), versionText());
    OfflineDevice offline(matrix);
    CDevice& device = offline.device;

    // Since 37 is missing, the first version, 12, is used while the identity keeps the reported
    // 37. This produces one warning and one version change.
    EXPECT_TRUE(device.SelectMatrixVersion(37));
    EXPECT_EQ(device.Identity().matrixVersionNumber, 37);
    ASSERT_NE(device.Identity().matrixVersion, nullptr);
    EXPECT_EQ(device.Identity().matrixVersion->versionNumber, 12);
    ASSERT_EQ(offline.events.warnings.size(), 1u);
    EXPECT_EQ(offline.events.warnings[0],
              "GC1: GC_037s.zqx fehlt in /zqx\n GC_012s.zqx wird benutzt.\nWahrscheinlich sind einige Werte falsch");
    EXPECT_EQ(offline.events.versionChanges, 1);

    // The same number again changes nothing; an installed one is taken without a word.
    EXPECT_FALSE(device.SelectMatrixVersion(37));
    EXPECT_TRUE(device.SelectMatrixVersion(40));
    EXPECT_EQ(device.Identity().matrixVersion->versionNumber, 40);
    EXPECT_EQ(offline.events.warnings.size(), 1u);
    EXPECT_EQ(offline.events.versionChanges, 2);
}

TEST(IdentificationBlock, SignatureAndTypeCodeAreLittleEndianWords)
{
    std::uint8_t wire[20] = {};
    // An all-zero block has no signature and type code 0.
    EXPECT_EQ(ReadIdentBlock(wire), (sIdentBlock{false, 0}));
    // The signature letters sit in the low bytes of the words at offsets 4, 6 and 8.
    wire[4] = 'Q', wire[6] = 'R', wire[8] = 'N';
    // Little endian: 0x03 * 256 + 0xEB = 1003.
    wire[12] = 0xEB, wire[13] = 0x03; // 1003
    EXPECT_EQ(ReadIdentBlock(wire), (sIdentBlock{true, 1003}));
    wire[8] = 0, wire[9] = 'N'; // big-endian "N" is no signature
    EXPECT_FALSE(ReadIdentBlock(wire).signature);
    EXPECT_EQ(DeviceTypeName(1001), "UTK");
    EXPECT_EQ(DeviceTypeName(1003), "FCQ4000TS");
    // An unknown type code gets a generic name.
    EXPECT_EQ(DeviceTypeName(7), "unknown QRN device");
}

// One row of the check: the device's starting number, state, ignore flag and answer, the reported
// number, and the expected number, state, question, information and change notifications
// afterwards.
struct MesswerkCase {
    const char* what;
    std::uint32_t expected;
    int state;
    bool ignore;
    EMesswerkChoice answer;
    std::uint32_t reported;
    std::uint32_t numberAfter;
    int stateAfter;
    bool asked;
    bool informed;
    int changes; // MesswerkNrChanged calls
};

class MesswerkCheck : public ::testing::TestWithParam<MesswerkCase> {};

TEST_P(MesswerkCheck, FollowsTheTable)
{
    const MesswerkCase& c = GetParam();
    OfflineDevice offline(shippedMatrix(), c.expected, c.state);
    offline.device.stateMesswerknr = c.state; // a state 2 from a running program (creation stores 0)
    offline.device.ignoreMesswerknr = c.ignore;
    offline.events.answer = c.answer;
    // One reported number runs the whole check, and the outcome is read from the device fields and
    // the recorded events.
    offline.device.Reader().CheckMesswerkNr(c.reported);
    EXPECT_EQ(offline.device.messwerknr, c.numberAfter) << c.what;
    EXPECT_EQ(offline.device.stateMesswerknr, c.stateAfter) << c.what;
    EXPECT_EQ(!offline.events.asked.empty(), c.asked) << c.what;
    EXPECT_EQ(!offline.events.informations.empty(), c.informed) << c.what;
    EXPECT_EQ(static_cast<int>(offline.events.messwerkChanges.size()), c.changes) << c.what;
}

// In state 1 with a different number, the answer decides: DeviceExchanged takes the reported
// number, and CannotBe keeps the expected one and moves to state 2. In state 2 a matching report
// returns to state 1 with an information, while a number that is still wrong changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, MesswerkCheck,
    ::testing::Values(
        MesswerkCase{"unknown takes the number", 0, 0, false, EMesswerkChoice::CannotBe, 4711, 4711, 1, false, false, 1},
        MesswerkCase{"ignored changes silently", 12, 1, true, EMesswerkChoice::CannotBe, 4711, 4711, 1, false, false, 1},
        MesswerkCase{"confirmed and equal", 4711, 1, false, EMesswerkChoice::CannotBe, 4711, 4711, 1, false, false, 0},
        MesswerkCase{"exchanged device", 12, 1, false, EMesswerkChoice::DeviceExchanged, 4711, 4711, 1, true, false, 1},
        MesswerkCase{"cannot be", 12, 1, false, EMesswerkChoice::CannotBe, 4711, 12, 2, true, false, 1},
        MesswerkCase{"right again", 12, 2, false, EMesswerkChoice::CannotBe, 12, 12, 1, false, true, 1},
        MesswerkCase{"still wrong", 12, 2, false, EMesswerkChoice::CannotBe, 4711, 12, 2, false, false, 0}));

// The plain CDeviceEvents ends like the "cannot be" row: 12 stays and the state becomes 2. The
// message lists get one line for GC7 that contains the reported 99.
TEST(MesswerkCheck, HeadlessDefaultKeepsTheExpectedNumberAndLogs)
{
    CMessageLists messages;
    CDeviceEvents headless;
    CValueModel model(shippedMatrix());
    CDevice device("GC7", 12, 1, model, messages, headless);
    device.Reader().CheckMesswerkNr(99);
    EXPECT_EQ(device.messwerknr, 12u);
    EXPECT_EQ(device.stateMesswerknr, 2);
    const auto log = messages.ReadDeviceMessages();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].device, "GC7");
    EXPECT_NE(log[0].text.find("99"), std::string::npos);
}

TEST(DeviceObject, StreamMaskAndCreationState)
{
    CMessageLists messages;
    RecordingEvents events;
    CValueModel model(shippedMatrix());
    CDevice device("GC1", 5, 2, model, messages, events);
    EXPECT_EQ(device.stateMesswerknr, 0); // "impossible" never survives re-creation
    // Streams are numbered from 1: the default mask enables 1 to 6 and disables 7 and 8.
    EXPECT_EQ(device.StreamMask(), "11111100");
    EXPECT_TRUE(device.StreamEnabled(6));
    EXPECT_FALSE(device.StreamEnabled(7));
    // "101" enables streams 1 and 3 and disables 2.
    device.SetStreamMask("101");
    EXPECT_TRUE(device.StreamEnabled(1));
    EXPECT_FALSE(device.StreamEnabled(2));
    EXPECT_TRUE(device.StreamEnabled(3));
    EXPECT_FALSE(device.StreamEnabled(4)); // missing characters count as disabled
    // An empty mask is ignored, and the previous mask stays.
    device.SetStreamMask("");
    EXPECT_EQ(device.StreamMask(), "101");
    // Before identification the identity is unknown, with version number -1, yet it already points
    // at the matrix's first version.
    EXPECT_EQ(device.Identity().byteOrder, kByteOrderUnknown);
    EXPECT_EQ(device.Identity().textMode, kTextModeUnknown);
    EXPECT_EQ(device.Identity().matrixVersionNumber, -1);
    EXPECT_EQ(device.Identity().matrixVersion, &shippedMatrix().versionAt(0));
    // Not connected: nothing reads.
    EXPECT_EQ(model.ValueAsText(nullptr, device), "(macro)");
    const sMatrixDevice md = device.MatrixDevice();
    EXPECT_EQ(model.ValueAsText(shippedMatrix().find(&md, "MatrixVersion"), device), "???");
}

} // namespace
} // namespace qrn::test
