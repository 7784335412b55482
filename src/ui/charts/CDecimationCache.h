#pragma once

#include "ui/charts/ChartModel.h"

#include <cstddef>
#include <vector>

namespace qrn::ui::chart {

// The per-pixel min/max reduction of a chart's curves for one x window and plot width, kept
// between repaints: a repaint, a moved cursor or a y zoom reuse it, and points appended to a
// curve re-reduce only the last column they touch and the columns after it. Pieces are in data
// coordinates (the y mapping may change without touching them). Curves whose x values fall
// somewhere are not reduced: they are drawn point by point.
class CDecimationCache {
public:
    // One curve's pieces between points without a value, reduced for `window` and `columns`.
    struct sCurvePieces {
        std::vector<std::vector<sPointD>> pieces;
    };

    // The reduced pieces of curve `index`, brought up to date with its points; nullptr when the
    // curve cannot be reduced (x values not rising). `revision` changes whenever the curves are
    // replaced (not when points are only appended).
    const sCurvePieces* pieces(std::size_t index, const sCurve& curve, double noValue, sRange window, int columns,
                               unsigned revision);
    void clear() { m_entries.clear(); }
    // Points of all curves reduced from scratch since the cache was made (for tests and
    // benchmarks: an append must not re-reduce the whole curve).
    std::size_t pointsReduced() const { return m_pointsReduced; }

private:
    struct sEntry {
        sRange window;
        int columns = 0;
        unsigned revision = 0;
        double noValue = 0;
        std::size_t count = 0;       // points reduced so far
        bool valid = false;
        bool rising = true;
        bool lastPieceOpen = false;  // the last piece ends at the last point (more may join it)
        std::size_t lastPieceBegin = 0;
        sCurvePieces result;
    };

    void reduceAll(sEntry& entry, const sCurve& curve);
    bool reduceAppended(sEntry& entry, const sCurve& curve);
    void reduceRange(sEntry& entry, const sCurve& curve, std::size_t from, bool continueLastPiece);

    std::vector<sEntry> m_entries;
    std::size_t m_pointsReduced = 0;
};

} // namespace qrn::ui::chart
