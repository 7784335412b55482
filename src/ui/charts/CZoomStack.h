#pragma once

#include "ui/charts/ChartGeometry.h"

#include <vector>

namespace qrn::ui::chart {

// The zoom history of a chart: every zoom or pan pushes the view it leaves, undo returns to it.
class CZoomStack {
public:
    static constexpr std::size_t kMaxDepth = 64;

    bool zoomed() const { return !m_undo.empty(); }
    std::size_t depth() const { return m_undo.size(); }

    // Records `from` as the view to return to; the oldest entry goes when the stack is full.
    void push(const sView& from);
    // The view to return to, removed from the stack; `fallback` when there is none.
    sView undo(const sView& fallback);
    // The first view before any zoom (for a full reset); `fallback` when not zoomed.
    sView original(const sView& fallback) const;
    void clear() { m_undo.clear(); }

private:
    std::vector<sView> m_undo;
};

} // namespace qrn::ui::chart
