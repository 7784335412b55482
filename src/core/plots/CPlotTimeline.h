#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qrn {

// The data behind a live plot: one value per curve and second in a time window that scrolls by
// a fifth of its width when it is full. Times are seconds since 1970 in UTC, so a change of the
// local clock to or from daylight-saving time neither drops nor repeats points; only the labels
// are local times. Raw values are kept; percentages are computed when drawn, so a widened range
// redraws the earlier points by itself. No clock of its own: the caller passes the time.
class CPlotTimeline {
public:
    static constexpr double kNoValue = -9999;
    static constexpr int kTenMinutes = 600;
    static constexpr int kOneHour = 3600;
    static constexpr int kFourHours = 14400;

    struct sCurveSetup {
        double wmin = 0;
        double wmax = 1;
    };
    struct sRange {
        double min = 0;
        double max = 1;
        bool operator==(const sRange&) const = default;
    };
    // What a tick found: the point it wrote and whether everything must be drawn again (the
    // window scrolled, a range or the percent mode changed).
    struct sTickResult {
        int point = -1; // -1: no point (the clock is before the window)
        bool scrolled = false;
        bool redrawAll = false;
    };
    struct sTickInput {
        std::vector<std::optional<double>> values; // per curve; none: no valid value now
        std::vector<std::string> shownUnits;       // per curve, as shown for its device ("???" not yet known)
        std::vector<std::string> matrixUnits;      // per curve, as written in the matrix
    };
    struct sStats {
        std::optional<double> difference; // value at the second marker minus that at the first
        std::optional<double> min, max, average;
        int count = 0;
    };

    // Starts afresh with `curves` at `now`. The window is `span` seconds with one point per
    // second. Without look-back it starts at `now` rounded down to the minute (the chart fills
    // from the left); with look-back it ends shortly after `now`, so earlier samples fit in.
    void Reset(std::int64_t now, int span, const std::vector<sCurveSetup>& curves, bool autoscale, bool lookBack);
    // New entry ranges and autoscale setting for the same curves; the points stay.
    void SetRanges(const std::vector<sCurveSetup>& curves, bool autoscale);

    sTickResult Tick(std::int64_t now, const sTickInput& input);

    // Puts earlier samples into the window: `oldestFirst` are one per second, the last one taken
    // at `newestTime`; `missing` marks a sample without value. Points at or after the current
    // point are left alone. Returns the number of points set.
    int Fill(int curve, std::int64_t newestTime, std::span<const double> oldestFirst, double missing);

    // The point as drawn: the raw value, or its percentage of the curve's range in percent mode
    // (50 for a range of one value); kNoValue for none.
    double Display(int curve, int index) const;
    double Raw(int curve, int index) const { return m_curves[std::size_t(curve)].raw[std::size_t(index)]; }
    // The curve's range in force (percent mode: its own; otherwise the common axis range).
    sRange CurveRange(int curve) const;
    // The value axis: 0..100 in percent mode, else the common range.
    sRange Axis() const;

    bool PercentMode() const { return m_percent; }
    bool ModeDecided() const { return m_decided; }
    bool Autoscale() const { return m_autoscale; }
    int CurveCount() const { return static_cast<int>(m_curves.size()); }
    int Points() const { return m_span; }
    int ScrollStep() const { return m_span / 5; }
    std::int64_t WindowStart() const { return m_start; }
    std::int64_t TimeOf(int index) const { return m_start + index; }
    // The point at a time inside the window, else none.
    std::optional<int> IndexAt(double time) const;
    // Index of the next point (0 .. Points()-1).
    int CurrentPoint() const { return m_current; }
    std::optional<std::int64_t> FirstValueTime() const { return m_firstValueTime; }
    // The newest point written, or none.
    std::optional<int> NewestPoint() const { return m_newest; }

    // Difference, minimum, maximum and average of a curve's raw values between two points
    // (either order, both included).
    sStats Stats(int curve, int from, int to) const;

private:
    struct sCurve {
        sCurveSetup entry;
        sRange autoRange;
        bool autoStarted = false;
        std::vector<double> raw;
    };
    void scroll();
    // Takes a value into the autoscale ranges; true when a range changed.
    bool absorb(int curve, double v);
    void decidePercent(const sTickInput& input, bool& changed);
    void recomputeAutoRanges();

    std::vector<sCurve> m_curves;
    int m_span = kTenMinutes;
    std::int64_t m_start = 0;
    int m_current = 0;
    std::optional<int> m_newest;
    std::optional<std::int64_t> m_firstValueTime;
    bool m_autoscale = false;
    bool m_percent = false;
    bool m_decided = false;
    sRange m_common;
    bool m_commonStarted = false;
};

} // namespace qrn
