/*
 * Keeps one reduction entry per curve index and decides on each request whether to rebuild it or
 * extend it with appended points. pieces() compares the entry's key, reduceAll() redoes a whole
 * curve and reduceAppended() continues one. Both go through reduceRange(), which splits at
 * no-value points and passes each piece to decimateMinMax. An entry's count, lastPieceOpen and
 * lastPieceBegin record where the last reduction stopped, so an append knows which piece and
 * column to resume.
 */
#include "ui/charts/CDecimationCache.h"

#include <algorithm>

namespace qrn::ui::chart {

const CDecimationCache::sCurvePieces* CDecimationCache::pieces(std::size_t index, const sCurve& curve, double noValue,
                                                               sRange window, int columns, unsigned revision)
{
    if (m_entries.size() <= index)
        m_entries.resize(index + 1);
    sEntry& entry = m_entries[index];
    const std::size_t n = std::min(curve.x.size(), curve.y.size());
    // A curve with fewer points than were already reduced counts as replaced, so it is reduced
    // from scratch.
    const bool sameKey = entry.valid && entry.window == window && entry.columns == columns && entry.revision == revision
                         && entry.noValue == noValue && n >= entry.count;
    if (!sameKey) {
        entry = sEntry{};
        entry.window = window;
        entry.columns = columns;
        entry.revision = revision;
        entry.noValue = noValue;
        entry.valid = true;
        reduceAll(entry, curve);
    } else if (n > entry.count && !reduceAppended(entry, curve)) {
        // An append that cannot be continued, such as one where x falls, is reduced again from the
        // first point.
        reduceAll(entry, curve);
    }
    // A curve whose x values do not rise keeps its entry with no pieces and gets nullptr.
    return entry.rising ? &entry.result : nullptr;
}

void CDecimationCache::reduceAll(sEntry& entry, const sCurve& curve)
{
    const std::size_t n = std::min(curve.x.size(), curve.y.size());
    entry.result.pieces.clear();
    entry.lastPieceOpen = false;
    entry.count = 0;
    entry.rising = isRising(std::span<const double>(curve.x.data(), n));
    if (entry.rising)
        reduceRange(entry, curve, 0, false);
    entry.count = n;
    // The count grows by n even when the curve is not rising and nothing was reduced.
    m_pointsReduced += n;
}

bool CDecimationCache::reduceAppended(sEntry& entry, const sCurve& curve)
{
    const std::size_t n = std::min(curve.x.size(), curve.y.size());
    const std::size_t old = entry.count;
    // With nothing reduced yet, or x not rising before, only a full reduction can tell whether the
    // curve rises now.
    if (!entry.rising || old == 0)
        return false;
    // Starting at old also compares the first new point with the last reduced one.
    for (std::size_t i = old; i < n; ++i)
        if (curve.x[i] < curve.x[i - 1])
            return false;
    const double lastX = curve.x[old - 1];
    // Past the window's right edge the reduction already holds its one neighbour there; points
    // further right change nothing that is drawn.
    if (lastX > entry.window.max) {
        entry.count = n;
        return true;
    }
    if (!entry.lastPieceOpen) {
        reduceRange(entry, curve, old, false);
        m_pointsReduced += n - old;
        return true;
    }
    // An open last piece that ended left of the window, or an entry with no pieces, is not
    // continued here.
    if (lastX < entry.window.min || entry.result.pieces.empty())
        return false;
    // The last column reduced may gain points: reduce it again together with the new points.
    const sColumnGrid grid = sColumnGrid::of(entry.window, entry.columns);
    const long long lastColumn = grid.column(lastX);
    std::vector<sPointD>& last = entry.result.pieces.back();
    // Example: window 0 to 10 over 10 columns, last reduced x 3.7 in column 3. Column 3's reduced
    // points leave the last piece, and `from` moves back over earlier column-3 points such as 3.2,
    // but never before the piece's first point.
    while (!last.empty() && grid.column(last.back().x) == lastColumn)
        last.pop_back();
    std::size_t from = old - 1;
    while (from > entry.lastPieceBegin && grid.column(curve.x[from - 1]) == lastColumn)
        --from;
    entry.count = from;
    reduceRange(entry, curve, from, true);
    m_pointsReduced += n - from;
    return true;
}

void CDecimationCache::reduceRange(sEntry& entry, const sCurve& curve, std::size_t from, bool continueLastPiece)
{
    const std::size_t n = std::min(curve.x.size(), curve.y.size());
    const std::span<const double> xs(curve.x.data(), n);
    const std::span<const double> ys(curve.y.data(), n);
    std::vector<sIndexSpan> split = splitAtNoValue(ys.subspan(from), entry.noValue);
    bool open = false;
    for (std::size_t k = 0; k < split.size(); ++k) {
        const sIndexSpan piece{split[k].begin + from, split[k].end + from};
        // The first split piece continues the last one only if the point at `from` has a value;
        // otherwise a gap lies between them and a new piece starts.
        if (k == 0 && continueLastPiece && piece.begin == from) {
            decimateMinMax(xs, ys, piece, entry.window, entry.columns, entry.result.pieces.back());
        } else {
            entry.result.pieces.emplace_back();
            decimateMinMax(xs, ys, piece, entry.window, entry.columns, entry.result.pieces.back());
            entry.lastPieceBegin = piece.begin;
        }
        // Only the last split piece can end at n, so open is true exactly when the curve's final
        // point has a value.
        open = piece.end == n;
    }
    entry.lastPieceOpen = open;
    entry.count = n;
}

} // namespace qrn::ui::chart
