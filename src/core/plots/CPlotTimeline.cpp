/*
 * Holds one array of raw values per curve, one value per second, over a window that begins at
 * m_start, together with the state needed to draw them. Reset sizes the arrays and places the
 * window. Tick moves the window forward as time passes, chooses between a shared axis and percent
 * mode from the units, and writes the current point. Fill writes earlier samples into points
 * before the newest one. The autoscale ranges grow through absorb as values arrive and are rebuilt
 * from the stored values whenever autoscale or percent mode flips; Display, CurveRange, Axis and
 * Stats only read.
 */
#include "core/plots/CPlotTimeline.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {
// Rounds down to the minute for negative times too: -30 gives -60, and 90 gives 60.
std::int64_t floorMinute(std::int64_t t) { return t - (((t % 60) + 60) % 60); }
} // namespace

void CPlotTimeline::Reset(std::int64_t now, int span, const std::vector<sCurveSetup>& curves, bool autoscale, bool lookBack)
{
    // Spans below 60 seconds are raised to 60, so the scroll step (a fifth of the span) is at
    // least 12.
    m_span = std::max(span, 60);
    m_curves.assign(curves.size(), {});
    for (std::size_t i = 0; i < curves.size(); ++i) {
        m_curves[i].entry = curves[i];
        m_curves[i].raw.assign(static_cast<std::size_t>(m_span), kNoValue);
    }
    m_autoscale = autoscale;
    // With look-back two scroll steps stay free ahead of the newest point.
    m_start = floorMinute(now) - (lookBack ? m_span - 2 * ScrollStep() : 0);
    // Example: span 600 and now 3630 with look-back give start 3600 - 360 = 3240 and current 390;
    // without look-back, start is 3600 and current is 30.
    m_current = static_cast<int>(std::clamp<std::int64_t>(now - m_start, 0, m_span - 1));
    m_newest.reset();
    m_firstValueTime.reset();
    m_percent = false;
    m_decided = false;
    m_commonStarted = false;
    // The common range starts as the first curve's entry range; because m_commonStarted is false,
    // the first absorbed value replaces it.
    m_common = curves.empty() ? sRange{} : sRange{curves[0].wmin, curves[0].wmax};
}

void CPlotTimeline::SetRanges(const std::vector<sCurveSetup>& curves, bool autoscale)
{
    // The auto ranges are rebuilt only when the setting flips; new entry ranges alone leave them
    // as they are.
    const bool autoscaleChanged = autoscale != m_autoscale;
    // The number of curves never changes here: setups beyond the curve count, or curves beyond the
    // setups, are ignored.
    for (std::size_t i = 0; i < curves.size() && i < m_curves.size(); ++i)
        m_curves[i].entry = curves[i];
    m_autoscale = autoscale;
    if (autoscaleChanged)
        recomputeAutoRanges();
    // With autoscale off, the common axis follows the first curve's entry range.
    if (!m_autoscale && !m_curves.empty())
        m_common = {m_curves[0].entry.wmin, m_curves[0].entry.wmax};
}

void CPlotTimeline::scroll()
{
    const auto step = static_cast<std::ptrdiff_t>(ScrollStep());
    for (sCurve& c : m_curves) {
        // Shifts every curve left by one scroll step and blanks the freed tail. Example: a span of
        // 600 moves 120 points, and the start moves on by 120 seconds.
        std::move(c.raw.begin() + step, c.raw.end(), c.raw.begin());
        std::fill(c.raw.end() - step, c.raw.end(), kNoValue);
    }
    m_start += step;
    m_current = std::max(0, m_current - static_cast<int>(step));
    if (m_newest)
        m_newest = *m_newest >= step ? std::optional<int>(*m_newest - static_cast<int>(step)) : std::nullopt;
    // Once older points are gone, the first value time is clamped to the window start.
    if (m_firstValueTime && *m_firstValueTime < m_start)
        m_firstValueTime = m_start;
}

bool CPlotTimeline::absorb(int curve, double v)
{
    // Without autoscale nothing is tracked, and no redraw is asked for.
    if (!m_autoscale)
        return false;
    sCurve& c = m_curves[std::size_t(curve)];
    bool changed = false;
    if (!c.autoStarted) {
        c.autoRange = {v, v};
        c.autoStarted = true;
        changed = true;
    } else if (v < c.autoRange.min || v > c.autoRange.max) {
        c.autoRange = {std::min(c.autoRange.min, v), std::max(c.autoRange.max, v)};
        changed = true;
    }
    // The common axis is widened by every curve's values.
    if (!m_commonStarted) {
        m_common = {v, v};
        m_commonStarted = true;
        return true;
    }
    if (v < m_common.min || v > m_common.max) {
        m_common = {std::min(m_common.min, v), std::max(m_common.max, v)};
        return true;
    }
    // When only a curve's own range widened, a redraw is needed only in percent mode, where each
    // curve is drawn against its own range.
    return m_percent && changed;
}

void CPlotTimeline::recomputeAutoRanges()
{
    // Clearing both flags makes the next absorbed value restart each range; the loop below feeds
    // every stored value back in.
    m_commonStarted = false;
    for (sCurve& c : m_curves)
        c.autoStarted = false;
    if (!m_autoscale)
        return;
    for (std::size_t i = 0; i < m_curves.size(); ++i)
        for (double v : m_curves[i].raw)
            if (v != kNoValue)
                absorb(static_cast<int>(i), v);
}

void CPlotTimeline::decidePercent(const sTickInput& input, bool& changed)
{
    bool want = false;
    // A single curve never uses percent mode.
    if (m_curves.size() > 1) {
        bool unknown = false;
        for (std::size_t i = 0; i < m_curves.size(); ++i)
            unknown = unknown || (i < input.shownUnits.size() && input.shownUnits[i] == "???");
        // The first decision waits while any unit is unknown; once decided, an unknown unit falls
        // back to its matrix unit.
        if (unknown && !m_decided)
            return; // wait until every unit has been read once
        auto unitOf = [&](std::size_t i) -> std::string {
            const std::string shown = i < input.shownUnits.size() ? input.shownUnits[i] : std::string();
            if (shown == "???" && i < input.matrixUnits.size())
                return input.matrixUnits[i];
            return shown;
        };
        const std::string first = unitOf(0);
        // Percent mode is wanted when any curve's unit differs from the first one's. Example:
        // units V, V, A give percent mode.
        for (std::size_t i = 1; i < m_curves.size() && !want; ++i)
            want = unitOf(i) != first;
    }
    m_decided = true;
    if (want == m_percent)
        return;
    m_percent = want;
    // The drawn points follow by themselves (they are computed from the raw values); the
    // autoscale ranges start again from what has been drawn.
    recomputeAutoRanges();
    changed = true;
}

CPlotTimeline::sTickResult CPlotTimeline::Tick(std::int64_t now, const sTickInput& input)
{
    sTickResult result;
    if (m_curves.empty() || now < m_start)
        return result;
    // Example: with span 600 and start 3240, a tick at 4440 or later clears everything and places
    // the window as a look-back Reset would.
    if (now - m_start >= 2LL * m_span) {
        // A long pause (a suspended machine): nothing of the old window is left to show.
        for (sCurve& c : m_curves)
            std::fill(c.raw.begin(), c.raw.end(), kNoValue);
        m_start = floorMinute(now) - (m_span - 2 * ScrollStep());
        m_newest.reset();
        m_firstValueTime.reset();
        result.scrolled = true;
    }
    // Scrolls step by step until now falls inside the window.
    while (now >= m_start + m_span) {
        scroll();
        result.scrolled = true;
    }
    bool changed = result.scrolled;
    decidePercent(input, changed);
    const int index = static_cast<int>(now - m_start); // 0 .. m_span-1 after the scroll
    bool anyValue = false;
    for (std::size_t i = 0; i < m_curves.size(); ++i) {
        const std::optional<double> v = i < input.values.size() ? input.values[i] : std::nullopt;
        // A missing or non-finite value stores kNoValue, overwriting anything Fill put at that
        // point.
        if (!v || !std::isfinite(*v)) {
            m_curves[i].raw[std::size_t(index)] = kNoValue;
            continue;
        }
        // absorb is called before the || so that it runs even when changed is already true.
        changed = absorb(static_cast<int>(i), *v) || changed;
        m_curves[i].raw[std::size_t(index)] = *v;
        anyValue = true;
    }
    if (!m_firstValueTime && anyValue)
        m_firstValueTime = now;
    m_newest = index;
    // When the window is full to its end, the current point stays on the last index.
    m_current = std::min(index + 1, m_span - 1);
    result.point = index;
    result.redrawAll = changed;
    return result;
}

int CPlotTimeline::Fill(int curve, std::int64_t newestTime, std::span<const double> oldestFirst, double missing)
{
    if (curve < 0 || curve >= CurveCount())
        return 0;
    int set = 0;
    const auto n = static_cast<std::int64_t>(oldestFirst.size());
    // Fill stops before the newest written point; before any tick, the current point is the limit
    // instead.
    const std::int64_t limit = m_newest ? *m_newest : m_current;
    for (std::int64_t k = 0; k < n; ++k) {
        const double v = oldestFirst[std::size_t(k)];
        // Sample k of n lies n-1-k seconds before newestTime. Example: with n = 3 and newestTime =
        // start + 10, the samples go to indexes 8, 9 and 10.
        const std::int64_t index = newestTime - (n - 1 - k) - m_start;
        if (index < 0 || index >= limit || v == missing || !std::isfinite(v))
            continue;
        m_curves[std::size_t(curve)].raw[std::size_t(index)] = v;
        absorb(curve, v);
        const std::int64_t t = m_start + index;
        if (!m_firstValueTime || t < *m_firstValueTime)
            m_firstValueTime = t;
        ++set;
    }
    if (set > 0 && !m_newest)
        m_newest = std::max(0, m_current - 1);
    return set;
}

CPlotTimeline::sRange CPlotTimeline::CurveRange(int curve) const
{
    const sCurve& c = m_curves[std::size_t(curve)];
    // Outside percent mode, every curve shares the common range.
    if (!m_percent)
        return m_common;
    if (m_autoscale)
        return c.autoStarted ? c.autoRange : sRange{c.entry.wmin, c.entry.wmax};
    return {c.entry.wmin, c.entry.wmax};
}

CPlotTimeline::sRange CPlotTimeline::Axis() const { return m_percent ? sRange{0, 100} : m_common; }

double CPlotTimeline::Display(int curve, int index) const
{
    const double v = Raw(curve, index);
    if (v == kNoValue || !m_percent)
        return v;
    const sRange r = CurveRange(curve);
    // A range of one value (a curve that has not moved yet, or an entry with wmin = wmax) has no
    // percentages: its value itself could lie anywhere, far off the 0..100 axis. Such a curve
    // runs through the middle until its range opens.
    if (r.max == r.min)
        return 50.0;
    // Example: a range of 10..30 and a value of 25 give 75.
    return (v - r.min) / (r.max - r.min) * 100.0;
}

std::optional<int> CPlotTimeline::IndexAt(double time) const
{
    // Rounds to the nearest second: start + 4.6 gives index 5; times outside the window give none.
    const double offset = std::floor(time - static_cast<double>(m_start) + 0.5);
    if (offset < 0 || offset >= m_span)
        return std::nullopt;
    return static_cast<int>(offset);
}

CPlotTimeline::sStats CPlotTimeline::Stats(int curve, int from, int to) const
{
    sStats s;
    if (curve < 0 || curve >= CurveCount())
        return s;
    // Both markers are clamped into the window and may come in either order.
    const int first = std::clamp(std::min(from, to), 0, m_span - 1);
    const int last = std::clamp(std::max(from, to), 0, m_span - 1);
    double sum = 0;
    for (int i = first; i <= last; ++i) {
        const double v = Raw(curve, i);
        if (v == kNoValue)
            continue;
        s.min = s.min ? std::min(*s.min, v) : v;
        s.max = s.max ? std::max(*s.max, v) : v;
        sum += v;
        ++s.count;
    }
    if (s.count > 0)
        s.average = sum / s.count;
    // The difference uses the markers unsorted, so swapping them flips its sign; it needs a value
    // at both ends.
    const double a = Raw(curve, std::clamp(from, 0, m_span - 1));
    const double b = Raw(curve, std::clamp(to, 0, m_span - 1));
    if (a != kNoValue && b != kNoValue)
        s.difference = b - a;
    return s;
}

} // namespace qrn
