/*
 * Bounded history of chart views: push records the view being left, undo pops the newest, and
 * original reads the oldest entry still kept.
 */
#include "ui/charts/CZoomStack.h"

namespace qrn::ui::chart {

void CZoomStack::push(const sView& from)
{
    if (m_undo.size() >= kMaxDepth)
        m_undo.erase(m_undo.begin());
    m_undo.push_back(from);
}

sView CZoomStack::undo(const sView& fallback)
{
    if (m_undo.empty())
        return fallback;
    const sView v = m_undo.back();
    m_undo.pop_back();
    return v;
}

sView CZoomStack::original(const sView& fallback) const
{
    // Once kMaxDepth has been exceeded, this is the oldest surviving view, not the very first one.
    return m_undo.empty() ? fallback : m_undo.front();
}

} // namespace qrn::ui::chart
