/*
 * Runs simulated devices forward in time with advance and reads their variables by name to check
 * the simulated process. This covers the analysis cycle stepping through streams, heating values,
 * regulated column temperatures and pressures, and warnings and errors on a fixed schedule.
 * number() fetches a variable and flags a missing one. config() sets the cycle length and the
 * event period, and the tests that do not look at events pass 0 for the period. One test checks
 * the schedule against the shipped error table file.
 */
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace qrn::sim::test {
namespace {

// Returns 0 for a missing variable after recording the failure, so the test goes on and reports
// every missing name.
double number(const SimDevice& device, const char* macro)
{
    const auto value = device.value(macro);
    EXPECT_TRUE(value.has_value()) << macro;
    return value ? value->number : 0.0;
}

SimDeviceConfig config(int cycle = 180, int events = 300)
{
    SimDeviceConfig c;
    c.process.cycleSeconds = cycle;
    c.process.eventPeriodSeconds = events;
    return c;
}

TEST(SimProcess, AnalysisCycleRunsAndSwitchesThroughSixStreams)
{
    // With a 60 s cycle, the run time is 45 after 45 s, and each further 60 s starts the next
    // stream, 1..6 and then 1 again; after seven cycles the run time is again 45.
    auto device = makeTestDevice(config(60, 0));
    EXPECT_EQ(number(*device, "StreamNo_ALL"), 1);
    device->advance(45);
    EXPECT_EQ(number(*device, "CurrentRunningTime"), 45);
    std::vector<int> streams;
    for (int i = 0; i < 7; ++i) {
        device->advance(60);
        streams.push_back(static_cast<int>(number(*device, "StreamNo_ALL")));
    }
    EXPECT_EQ(streams, (std::vector<int>{2, 3, 4, 5, 6, 1, 2}));
    EXPECT_EQ(number(*device, "CurrentRunningTime"), 45);
}

TEST(SimProcess, StreamsSwitchedOffAreSkipped)
{
    auto device = makeTestDevice(config(60, 0));
    // With streams 3 and 5 disabled, the sequence from stream 1 is 2, 4, 6, 1, 2.
    ASSERT_TRUE(device->setValue("StreamEnable_S3", {0, ""}));
    ASSERT_TRUE(device->setValue("StreamEnable_S5", {0, ""}));
    std::vector<int> streams;
    for (int i = 0; i < 5; ++i) {
        device->advance(60);
        streams.push_back(static_cast<int>(number(*device, "StreamNo_ALL")));
    }
    EXPECT_EQ(streams, (std::vector<int>{2, 4, 6, 1, 2}));
}

TEST(SimProcess, HeatingValuesDifferPerStreamAndStayPlausible)
{
    auto device = makeTestDevice(config(60, 0));
    const char* streams[] = {"Ho_S1", "Ho_S2", "Ho_S3", "Ho_S4", "Ho_S5", "Ho_S6"};
    // Starts far outside 9..13, so the first stream's value cannot equal it; each later stream
    // must differ from the one before.
    double previous = 1e9;
    for (const char* macro : streams) {
        const double ho = number(*device, macro);
        EXPECT_GT(ho, 9.0) << macro;
        EXPECT_LT(ho, 13.0) << macro;
        EXPECT_NE(ho, previous) << macro;
        previous = ho;
    }
    const double before = number(*device, "Ho_S1");
    device->advance(60);
    EXPECT_NE(number(*device, "Ho_S1"), before) << "a new analysis brings a new result with noise";
    EXPECT_NEAR(number(*device, "Ho_S1"), before, 0.1);
}

TEST(SimProcess, HeatingValueFollowsTheChosenUnit)
{
    auto device = makeTestDevice(config(60, 0));
    const double kWh = number(*device, "Ho_S2");
    ASSERT_TRUE(device->setValue("UnitHs", {1, ""})); // MJ/m3
    device->advance(120);                             // streams 1 and 2 analysed again
    // 1 kWh is 3.6 MJ, so the same heating value in MJ/m3 is 3.6 times the kWh figure.
    EXPECT_NEAR(number(*device, "Ho_S2"), kWh * 3.6, 0.1);
}

TEST(SimProcess, ColumnTemperatureFollowsAWrittenSetPoint)
{
    // After 10 s the column sits at its set point; a jump to 120 is only partly reached after 5 s
    // and fully after 300 s more.
    auto device = makeTestDevice(config(180, 0));
    device->advance(10);
    EXPECT_NEAR(number(*device, "ColumnTemp_0"), number(*device, "SetColumnTemp_0"), 0.5);
    ASSERT_TRUE(device->setValue("SetColumnTemp_0", {120.0, ""}));
    device->advance(5);
    const double halfway = number(*device, "ColumnTemp_0");
    EXPECT_GT(halfway, 81.0);
    EXPECT_LT(halfway, 119.0) << "columns heat with a lag";
    device->advance(300);
    EXPECT_NEAR(number(*device, "ColumnTemp_0"), 120.0, 0.5);
}

// A live plot of a column shows a regulated value: it wanders a little around its set point,
// never far enough to leave the column's "in range" band of one degree, and not in step on two
// devices.
TEST(SimProcess, ColumnTemperaturesAndPressuresWanderAroundTheirSetPoints)
{
    // Tracks the lowest and highest value seen.
    struct Spread {
        double low = 1e9, high = -1e9;
        void take(double v) { low = std::min(low, v), high = std::max(high, v); }
    };
    auto first = config(180, 0);
    auto second = config(180, 0);
    // Only noiseStart differs, so any gap between the two devices comes from their noise.
    second.process.noiseStart = 2;
    auto a = makeTestDevice(first);
    auto b = makeTestDevice(second);
    // Sampling starts after 60 s and then takes 900 one-second samples from each device.
    a->advance(60);
    b->advance(60);
    Spread temperature, pressure;
    double apart = 0;
    for (int s = 0; s < 900; ++s) {
        a->advance(1);
        b->advance(1);
        const double t = number(*a, "ColumnTemp_0");
        temperature.take(t);
        pressure.take(number(*a, "ColumnPressure_0"));
        apart = std::max(apart, std::abs(t - number(*b, "ColumnTemp_0")));
    }
    const double setTemp = number(*a, "SetColumnTemp_0");
    const double setPressure = number(*a, "SetColumnPressure_0");
    EXPECT_GT(temperature.high - temperature.low, 0.2);
    EXPECT_GT(temperature.low, setTemp - 0.5);
    EXPECT_LT(temperature.high, setTemp + 0.5);
    EXPECT_GT(pressure.high - pressure.low, 0.015);
    EXPECT_GT(pressure.low, setPressure - 0.03);
    EXPECT_LT(pressure.high, setPressure + 0.03);
    EXPECT_GT(apart, 0.1) << "two devices wander each in their own way";
}

TEST(SimProcess, WarningsAndErrorsComeAndGoOnTheirSchedule)
{
    // Time after each advance: 100, 130, 190, 250, 300 and 610 s, each checked against its window;
    // bit 2 of GC5820Status is set while the carrier gas warning is active.
    auto device = makeTestDevice(config(180, 300));
    // The carrier gas warning (error number 19 = ErrorTab_1 bit 3) is active at 120..179 s.
    device->advance(100);
    EXPECT_EQ(number(*device, "ErrorTab_1"), 0);
    EXPECT_EQ(number(*device, "WarnStatus"), 0);
    const double carrierOk = number(*device, "CarrierGas_0");
    EXPECT_GE(carrierOk, number(*device, "CarrierGasMin_0"));
    EXPECT_LE(carrierOk, number(*device, "CarrierGasMax_0"));
    device->advance(30);
    EXPECT_EQ(number(*device, "ErrorTab_1"), 1 << 3);
    EXPECT_EQ(number(*device, "WarnStatus"), 1 << 2);
    EXPECT_EQ(static_cast<int>(number(*device, "GC5820Status")) & 4, 4);
    EXPECT_LT(number(*device, "CarrierGas_0"), number(*device, "CarrierGasMin_0"));
    device->advance(60);
    EXPECT_EQ(number(*device, "ErrorTab_1"), 0);
    EXPECT_EQ(number(*device, "WarnStatus"), 0);
    // The injector temperature warning (number 23 = ErrorTab_1 bit 7, status bit 1) at 240..284 s:
    // alone, "WarnStatus" is 2, which the dashboard shows as a steady warning lamp.
    device->advance(60);
    EXPECT_EQ(number(*device, "ErrorTab_1"), 1 << 7);
    EXPECT_EQ(number(*device, "WarnStatus"), 2);
    device->advance(50);
    EXPECT_EQ(number(*device, "WarnStatus"), 0);
    // The column error (number 0 = ErrorTab_0 bit 0) at 600..644 s.
    device->advance(310);
    EXPECT_EQ(number(*device, "ErrorTab_0"), 1 << 0);
    EXPECT_EQ(number(*device, "ErrorStatus"), 1 << 0);
}

// What the program will say about a scheduled event is the shipped error table's line for its
// number: it must exist, be of the event's class and say what the simulator does.
TEST(SimProcess, ScheduledEventsAreTheShippedErrorTablesLines)
{
    // Fields are split on ';': 0 is the error number, 1 its class and 4 the English text. Empty
    // lines and lines starting with '#' are skipped, a later line with the same number replaces an
    // earlier one, and stoi throws on a non-numeric number field.
    std::ifstream file(QRN_SOURCE_DIR "/resources/matrix/gcfeh.txt");
    ASSERT_TRUE(file);
    std::map<int, std::pair<std::string, std::string>> lines; // number -> class, English text
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream in(line);
        for (std::string field; std::getline(in, field, ';');)
            fields.push_back(field);
        ASSERT_GE(fields.size(), 5u) << line;
        lines[std::stoi(fields[0])] = {fields[1], fields[4]};
    }
    // Maps each event kind to the table's class letter.
    const std::map<SimEvent::Kind, std::string> classes{
        {SimEvent::Kind::Hint, "H"}, {SimEvent::Kind::Warning, "W"}, {SimEvent::Kind::Error, "F"}};
    for (const SimEvent& event : SimProcess::schedule()) {
        ASSERT_TRUE(lines.contains(event.errorNumber)) << event.errorNumber << " has no line";
        EXPECT_EQ(lines[event.errorNumber].first, classes.at(event.kind)) << event.errorNumber;
        EXPECT_EQ(lines[event.errorNumber].second, event.text) << event.errorNumber;
    }
}

// Two devices with the same configuration, and so the same noise start, must give identical values
// after the same 500 s.
TEST(SimProcess, SameStartSameRun)
{
    auto a = makeTestDevice(config());
    auto b = makeTestDevice(config());
    a->advance(500);
    b->advance(500);
    EXPECT_EQ(a->value("ColumnTemp_0"), b->value("ColumnTemp_0"));
    EXPECT_EQ(a->value("Ho_S3"), b->value("Ho_S3"));
}

} // namespace
} // namespace qrn::sim::test
