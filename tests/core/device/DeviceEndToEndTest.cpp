/*
 * Drives a program-side CDevice against a simulated device served on a loopback port and checks
 * the whole path: identification, subscribed reads turned into text with units, writes from text
 * or raw registers, the status table, and the warnings, history lines and log messages that
 * result. The parameterised suite runs the main round trip once for each of the four byte order
 * and text mode combinations, while the other tests use the simulator's defaults. Each test builds
 * a LivePeer first and hands its port to a ProgramSide, or to devices wired by hand. It then calls
 * identify() or steps the reader itself, and waits for results with eventually(), because values
 * reach the program only after they have been polled.
 */
#include "DeviceTestSupport.h"

#include "core/comm/CMbId.h"

#include <cmath>
#include <cstring>

namespace qrn::test {
namespace {

// One of the four codings a simulated device can use, given as a byte order and text mode pair.
struct Coding {
    sim::ByteOrder byteOrder;
    sim::TextMode textMode;
};

// Fixture parameterised by Coding, so each instance gets a simulator set to that coding.
class LiveDevice : public ::testing::TestWithParam<Coding> {
protected:
    sim::SimDeviceConfig config() const
    {
        sim::SimDeviceConfig c;
        c.coding.byteOrder = GetParam().byteOrder;
        c.coding.textMode = GetParam().textMode;
        // The number the device reports: the ProgramSide expects 0 in state 0, so the check adopts
        // 4711, which the identity assertions below rely on.
        c.measuringUnitNo = 4711;
        return c;
    }
};

TEST_P(LiveDevice, IdentifiesReadsAndWritesEndToEnd)
{
    LivePeer peer(config());
    ProgramSide program(peer.port);
    // If identification fails, the reader's state shows how far it got.
    ASSERT_TRUE(program.identify()) << "reader state " << program.device.Reader().State();

    const sDeviceIdentity& id = program.device.Identity();
    EXPECT_EQ(id.matrixVersionNumber, peer.device->matrixVersion());
    ASSERT_NE(id.matrixVersion, nullptr);
    EXPECT_EQ(id.matrixVersion->versionNumber, peer.device->matrixVersion());
    // The simulator's enums and the program's constants are different types, so the expected
    // identity is mapped from the parameter.
    const int order = GetParam().byteOrder == sim::ByteOrder::HighWordFirst ? kHighWordFirst : kLowWordFirst;
    const int mode = GetParam().textMode == sim::TextMode::Utf16 ? kTextUtf16 : kTextCodePage437;
    EXPECT_EQ(id.byteOrder, order);
    EXPECT_EQ(id.textMode, mode);
    // With only one device, the value model's coding must equal the coding the device was
    // identified with.
    EXPECT_EQ(program.model.Coding(), (sValueCoding{order, mode}));
    EXPECT_FALSE(program.device.IsForeign());
    // The status table feeds the measuring unit number check: state 0 takes the reported number.
    EXPECT_EQ(program.device.messwerknr, 4711u);
    // State 1 marks the number as known, as in the "unknown takes the number" row of the table in
    // DeviceReaderTest.
    EXPECT_EQ(program.device.stateMesswerknr, 1);

    // Values the test puts into the device come back formatted, with their units.
    ASSERT_TRUE(peer.device->setValue("SetColumnTemp_0", {85.25, ""}));
    // A text containing non-ASCII bytes has to survive the round trip in either text mode.
    ASSERT_TRUE(peer.device->setValue("Messort", {0, "Kammer \xC3\x9C 3"}));
    // The menu value that decides which unit Ho_S1 shows below.
    ASSERT_TRUE(peer.device->setValue("UnitHs", {1, ""}));
    ASSERT_TRUE(peer.device->setValue("CpSerialNumber", {3054, ""}));
    CMbId subscriber;
    // One subscriber covers all five values, and AllValid below waits until each of them holds a
    // valid value.
    const char* macros[] = {"SetColumnTemp_0", "Messort", "Ho_S1", "CpSerialNumber", "MSMode"};
    for (const char* macro : macros)
        ASSERT_TRUE(program.model.Subscribe(subscriber, program.find(macro), program.device)) << macro;
    auto text = [&](const char* macro) { return program.model.ValueAsText(program.find(macro), program.device); };
    // Also waiting for the Messort text makes sure the values read are the ones set above.
    ASSERT_TRUE(eventually([&] { return subscriber.AllValid() && text("Messort") == "Kammer \xC3\x9C 3"; }))
        << text("Messort");
    // 85.25 is shown with one decimal, and the tie may round either way, so both texts are
    // accepted.
    EXPECT_TRUE(eventually([&] { return text("SetColumnTemp_0") == "85.2" || text("SetColumnTemp_0") == "85.3"; }))
        << text("SetColumnTemp_0");
    // 3054 is 0xBEE, so the serial number is shown in hex, padded to eight digits.
    EXPECT_TRUE(eventually([&] { return text("CpSerialNumber") == "00000BEE"; })) << text("CpSerialNumber");
    EXPECT_EQ(program.model.UnitText(program.find("SetColumnTemp_0"), program.device), "\xC2\xB0" "C");
    // Ho_S1 takes its unit from the menu "UnitHs", in both forms.
    const std::string megajoule = program.find("UnitHs")->options[0].at(1);
    EXPECT_TRUE(eventually([&] { return program.model.UnitText(program.find("Ho_S1"), program.device) == megajoule; }));
    EXPECT_EQ(program.model.UnitTextForFile(program.find("Ho_S1"), program.device), megajoule);

    // Writing: a decimal comma, a text and a menu option by its English text.
    EXPECT_EQ(program.model.WriteFromText(program.find("SetColumnTemp_0"), program.device, "90,5", true), "");
    EXPECT_EQ(program.model.WriteFromText(program.find("Messort"), program.device, "Ofen \xC3\xA4", false), "");
    // The menu option is chosen by its English text, and the device then holds its index, 1.
    EXPECT_EQ(program.model.WriteFromText(program.find("MSMode"), program.device, "Manual", false), "");
    EXPECT_TRUE(eventually([&] { return peer.device->value("SetColumnTemp_0")->number == 90.5; }));
    EXPECT_TRUE(eventually([&] { return peer.device->value("Messort")->text == "Ofen \xC3\xA4"; }))
        << peer.device->value("Messort")->text;
    EXPECT_TRUE(eventually([&] { return peer.device->value("MSMode")->number == 1; }));
    // The written text also reads back through the program's own conversion.
    EXPECT_TRUE(eventually([&] { return text("Messort") == "Ofen \xC3\xA4"; }));
    ASSERT_EQ(program.events.history.size(), 1u);
    // The history line names the macro, then the old value, then the new value as it was typed.
    EXPECT_NE(program.events.history[0].find("(SetColumnTemp_0): alter Wert: "), std::string::npos) << program.events.history[0];
    EXPECT_NE(program.events.history[0].find("neuer Wert: 90,5"), std::string::npos);
}

// Every combination of the two word orders and the two text modes.
INSTANTIATE_TEST_SUITE_P(BothOrdersBothModes, LiveDevice,
                         ::testing::Values(Coding{sim::ByteOrder::HighWordFirst, sim::TextMode::CodePage437},
                                           Coding{sim::ByteOrder::LowWordFirst, sim::TextMode::CodePage437},
                                           Coding{sim::ByteOrder::HighWordFirst, sim::TextMode::Utf16},
                                           Coding{sim::ByteOrder::LowWordFirst, sim::TextMode::Utf16}));

// A simulator with type code 1003 identifies as another device type, so the reader stays in its
// early states and the device's data stay invalid.
TEST(LiveDeviceIdentification, ForeignDeviceIsLoggedAndItsDataAreInvalid)
{
    sim::SimDeviceConfig config;
    config.typeCode = 1003;
    LivePeer peer(config);
    ProgramSide program(peer.port);
    // identify() would wait for Ready, which this device never reaches, so the reader is stepped
    // by hand until it marks the device as foreign.
    program.device.Reader().Start();
    ASSERT_TRUE(eventually([&] {
        program.device.Reader().Step();
        return program.device.IsForeign();
    }));
    const auto log = program.messages.ReadDeviceMessages();
    ASSERT_FALSE(log.empty());
    // The log names the type as DeviceTypeName(1003) spells it.
    EXPECT_EQ(log.back().text, "Das angeschlossene Ger\xC3\xA4t ist ein FCQ4000TS");
    EXPECT_FALSE(program.device.DataOk());
    CMbId subscriber;
    program.model.Subscribe(subscriber, program.find("MatrixVersion"), program.device);
    EXPECT_TRUE(eventually([&] { return subscriber.AllValid(); }));
    EXPECT_EQ(program.model.ValueAsText(program.find("MatrixVersion"), program.device), "???");
    EXPECT_LE(program.device.Reader().State(), 2);
}

TEST(LiveDeviceStatusTable, ErrorRegisterBitsBecomeActiveErrorsAndNanIsStoredAsZeroOnce)
{
    LivePeer peer(sim::SimDeviceConfig{});
    ProgramSide program(peer.port);
    ASSERT_TRUE(program.identify());
    // ErrorTab_2 carries errors 32 to 47, one per bit. The value 5 sets bits 0 and 2, so errors 32
    // and 34 become active and 33 stays off.
    ASSERT_TRUE(peer.device->setValue("ErrorTab_2", {5, ""}));
    ASSERT_TRUE(peer.device->setValue("ColumnTemp_0", {std::nan(""), ""}));
    // The table belongs to the reader, and each manual Step is what samples it.
    CDeviceStatusTable& table = program.device.Reader().Table();
    ASSERT_TRUE(eventually([&] {
        program.device.Reader().Step();
        return table.ErrorActive(32);
    }));
    EXPECT_TRUE(table.ErrorActive(34));
    EXPECT_FALSE(table.ErrorActive(33));
    // NextActiveError searches upward from its argument: 0 finds 32, and 33 goes on to 34.
    EXPECT_EQ(table.NextActiveError(0), 32);
    EXPECT_EQ(table.NextActiveError(33), 34);
    // Entry 65 is ErrorTab_0, so 65 + 2 is ErrorTab_2, and its text is four hex digits.
    EXPECT_EQ(table.Value(65 + 2, 0), 5.0);
    EXPECT_EQ(table.ValueText(65 + 2, 0), "0005");
    // Entry 148 ends up as 0.0 once the NaN set above has been read.
    ASSERT_TRUE(eventually([&] {
        program.device.Reader().Step();
        return table.Value(148, 0) == 0.0;
    }));
    // More samples give the model further chances to warn about the NaN again.
    for (int i = 0; i < 3; ++i)
        program.device.Reader().Step();
    // Only the first NaN of the run warns (the flag is the value model's, one per program).
    EXPECT_LE(program.events.warnings.size(), 1u);
}

TEST(LiveDeviceValues, BitTextsValueChangedAndWriteFromRegisters)
{
    LivePeer peer(sim::SimDeviceConfig{});
    ProgramSide program(peer.port);
    ASSERT_TRUE(program.identify());
    // Each WarnStatus bit has its own text: 0x0005 sets bits 0 and 2 and gives two texts joined by
    // the separator, while 0x0002 later sets only bit 1 and gives one.
    ASSERT_TRUE(peer.device->setValue("WarnStatus", {0x0005, ""}));
    CMbId subscriber;
    for (const char* macro : {"WarnStatus", "SetInjectorTemp_0"})
        ASSERT_TRUE(program.model.Subscribe(subscriber, program.find(macro), program.device));
    const CDeviceValue* warn = program.find("WarnStatus");
    ASSERT_TRUE(eventually([&] { return program.model.ValueAsText(warn, program.device) == "0005"; }));
    EXPECT_EQ(program.model.BitTexts(warn, program.device, ", "), "S\xC3\xA4ulentemperatur, Tr\xC3\xA4gergasdruck");

    // ValueChanged compares the current registers with this buffer and then stores them in it: the
    // first call sees an empty buffer and reports a change, and the second call sees the same
    // bytes.
    std::vector<std::uint8_t> previous;
    EXPECT_TRUE(program.model.ValueChanged(warn, program.device, previous));
    EXPECT_FALSE(program.model.ValueChanged(warn, program.device, previous));
    ASSERT_TRUE(peer.device->setValue("WarnStatus", {0x0002, ""}));
    // This has to be polled, because the new value arrives only with the next read.
    EXPECT_TRUE(eventually([&] { return program.model.ValueChanged(warn, program.device, previous); }));
    EXPECT_EQ(program.model.BitTexts(warn, program.device, ", "), "Injektortemperatur");

    // A typed buffer (memory order) goes out in wire order.
    const float temperature = 122.5f; // inside the row's range 30..150
    std::uint8_t memory[4];
    // The buffer holds the float as it lies in memory, and WriteFromRegisters puts it into the
    // device's word order.
    std::memcpy(memory, &temperature, 4);
    EXPECT_EQ(program.model.WriteFromRegisters(program.find("SetInjectorTemp_0"), program.device, memory, 4), "");
    EXPECT_TRUE(eventually([&] { return peer.device->value("SetInjectorTemp_0")->number == 122.5; }));
    // An unknown macro finds no descriptor, and a null descriptor reads as "(macro)".
    EXPECT_EQ(program.model.ValueAsText(program.find("NoSuchMacro"), program.device), "(macro)");
}

TEST(MissingValues, ReportNamesWhatTheVersionLacks)
{
    // While collecting is on, findOrCollect records each name the given version lacks, and
    // MissingValuesQuestion turns that list into a question. Once collecting is switched off, the
    // question is empty.
    CVariableMatrix& matrix = shippedMatrix();
    matrix.setCollectMissing(true);
    const sMatrixDevice oldest{&matrix.versionAt(0), matrix.versionAt(0).versionNumber, false};
    EXPECT_EQ(matrix.findOrCollect(&oldest, "NoSuchValueAnywhere"), nullptr);
    const std::string question = MissingValuesQuestion(matrix);
    // The matrix is shared by the whole test program, so collecting is switched off straight after
    // the question is built.
    matrix.setCollectMissing(false);
    EXPECT_EQ(question.rfind("Es wurde eine veraltete", 0), 0u) << question;
    EXPECT_NE(question.find("NoSuchValueAnywhere"), std::string::npos);
    EXPECT_EQ(MissingValuesQuestion(matrix), "");
}

// One program, two devices of one site that code their registers differently: each device's
// values are converted with its own byte order and text mode, whichever was identified last.
TEST(LiveDevicesOfOneSite, EachDeviceKeepsItsOwnCoding)
{
    sim::SimDeviceConfig high;
    high.coding.byteOrder = sim::ByteOrder::HighWordFirst;
    high.coding.textMode = sim::TextMode::CodePage437;
    sim::SimDeviceConfig low;
    low.coding.byteOrder = sim::ByteOrder::LowWordFirst;
    low.coding.textMode = sim::TextMode::Utf16;
    LivePeer peerHigh(high), peerLow(low);

    CMessageLists messages;
    RecordingEvents events;
    CValueModel model(shippedMatrix());
    // Both readers share one clock: connectToLoopback captures it by reference, and each reader's
    // now() increments it.
    std::int64_t clock = 1000000;
    auto connect = [&](CDevice& device, int port) {
        connectToLoopback(device, port, clock);
        return identifyDevice(device);
    };
    // Both devices share the model, the message lists and the events.
    CDevice first("GC1", 0, 0, model, messages, events);
    CDevice second("GC2", 0, 0, model, messages, events);
    ASSERT_TRUE(connect(first, peerHigh.port));
    ASSERT_TRUE(connect(second, peerLow.port)); // identified last: the program-wide coding is its

    // Both simulators hold the same values, so any difference in the texts could only come from
    // the coding.
    for (auto* peer : {&peerHigh, &peerLow}) {
        ASSERT_TRUE(peer->device->setValue("SetColumnTemp_0", {85.25, ""}));
        ASSERT_TRUE(peer->device->setValue("Messort", {0, "Kammer 3"}));
    }
    CMbId subscriber;
    for (CDevice* device : {&first, &second})
        for (const char* macro : {"SetColumnTemp_0", "Messort"})
            ASSERT_TRUE(model.Subscribe(subscriber, findFor(*device, macro), *device)) << macro;
    auto text = [&](CDevice& device, const char* macro) { return model.ValueAsText(findFor(device, macro), device); };
    for (CDevice* device : {&first, &second}) {
        EXPECT_TRUE(eventually([&] { return text(*device, "Messort") == "Kammer 3"; }))
            << device->Name() << ": " << text(*device, "Messort");
        EXPECT_TRUE(eventually([&] {
            const std::string t = text(*device, "SetColumnTemp_0");
            return t == "85.2" || t == "85.3";
        })) << device->Name() << ": " << text(*device, "SetColumnTemp_0");
    }
    // A write goes out in the coding of the device it is meant for.
    ASSERT_EQ(model.WriteFromText(model.Matrix().find(nullptr, "SetColumnTemp_0"), first, "90,5", false), "");
    EXPECT_TRUE(eventually([&] { auto v = peerHigh.device->value("SetColumnTemp_0");
        return v && v->number == 90.5; }));
}

} // namespace
} // namespace qrn::test
