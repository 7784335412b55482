// The cursor read-out of a chromatogram curve: the value's unit steps on either side of their
// limits, interpolation between samples, the peak under the cursor, and a shifted curve.
#include "core/chrom/ChromReadout.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

struct ValueCase {
    double value;
    const char* text;
};

class ChromValueText : public testing::TestWithParam<ValueCase> {};

TEST_P(ChromValueText, StepsAtThousandAndMillion)
{
    EXPECT_EQ(qrn::ChromValueText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Limits, ChromValueText,
                         testing::Values(ValueCase{999, "999.000"}, ValueCase{1000, "1000.000"},
                                         ValueCase{1000.5, "1.000k"}, ValueCase{1500, "1.500k"},
                                         ValueCase{1000000, "1000.000k"}, ValueCase{2500000, "2.500M"},
                                         ValueCase{-2500000, "-2500000.000"}, ValueCase{0, "0.000"}));

// Ten samples a second: 0, 100, 200, ... and one peak "Methan" from 0.3 s to 0.6 s.
struct Trace {
    std::vector<double> values;
    std::vector<sPeak> peaks{{0.3f, 0.6f, 0.45f, "Methan"}};
    sChromChannel channel;
    Trace()
    {
        for (int i = 0; i < 20; ++i)
            values.push_back(100.0 * i);
        channel.points = static_cast<int>(values.size());
        channel.frequency = 10;
        channel.duration = 2;
        channel.values = values.data();
        channel.peaks = peaks.data();
        channel.peakCount = 1;
    }
};

struct ReadoutCase {
    const char* name;
    double t;
    double shift;
    sChromReadout expected;
};

class ChromReadout : public testing::TestWithParam<ReadoutCase> {};

TEST_P(ChromReadout, ShowsTimeValueAndPeak)
{
    Trace trace;
    trace.channel.timeShift = GetParam().shift;
    EXPECT_EQ(ChromReadoutAt(trace.channel, GetParam().t), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChromReadout,
    testing::Values(ReadoutCase{"BeforeThePeak", 0.2, 0, {"0.20 s", "200.000", "", ""}},
                    ReadoutCase{"BetweenSamples", 0.25, 0, {"0.25 s", "250.000", "", ""}},
                    ReadoutCase{"InThePeak", 0.45, 0, {"0.45 s", "450.000", "Methan", "RT 0.45"}},
                    ReadoutCase{"PastTheRun", 2.5, 0, {"2.50 s", "0.000", "", ""}},
                    // Moved right by one second: the trace and its peak lie one second later.
                    ReadoutCase{"ShiftedCurve", 1.45, 1.0, {"1.45 s", "450.000", "Methan", "RT 0.45"}},
                    ReadoutCase{"ShiftedAwayFromThePeak", 0.45, 1.0, {"0.45 s", "0.000", "", ""}}),
    [](const testing::TestParamInfo<ReadoutCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace qrn
