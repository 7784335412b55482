/*
 * Lays out and paints a fixed grid of 24-pixel rows whose cells hold a coloured text or an icon. A
 * cell's span merges it with the cells to its right. Column widths mix fixed entries, each raised
 * to what its unmerged texts need, with -1 entries that share the remaining width equally.
 * columnLefts computes the column edges, and both paintEvent and minimumSizeHint rely on the same
 * neededWidth measure. setCell and setColumnWidths store their values and repaint, but the header
 * row and column counts apply only at the next paint.
 */
#include "ui/overview/CWidgetValueTable.h"

#include "ui/controls/Theme.h"
#include "ui/overview/OverviewIcons.h"

#include <QPainter>

namespace qrn::ui {

CWidgetValueTable::CWidgetValueTable(int rows, int columns, QWidget* parent)
    : QWidget(parent)
    , m_rows(rows)
    , m_columns(columns)
    , m_widths(static_cast<std::size_t>(columns), -1)
    , m_cells(static_cast<std::size_t>(rows * columns))
{
    // One pixel more than the rows so the bottom grid line is inside the widget.
    setMinimumHeight(rows * kRowHeight + 1);
}

void CWidgetValueTable::setColumnWidths(std::vector<int> widths)
{
    // Missing entries become -1 (shared) and surplus entries are dropped, so the vector always has
    // one width per column.
    widths.resize(static_cast<std::size_t>(m_columns), -1);
    m_widths = std::move(widths);
    update();
}

void CWidgetValueTable::setCell(int row, int column, sCell cell)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return;
    sCell& target = m_cells[static_cast<std::size_t>(row * m_columns + column)];
    // An unchanged cell skips the repaint, so callers may set every cell on each update.
    if (target == cell)
        return;
    target = std::move(cell);
    update();
}

const CWidgetValueTable::sCell& CWidgetValueTable::cell(int row, int column) const
{
    // Out of range reads get a shared empty cell instead of indexing past the vector.
    static const sCell none;
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return none;
    return m_cells[static_cast<std::size_t>(row * m_columns + column)];
}

int CWidgetValueTable::neededWidth(int column) const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics plain(font());
    const QFontMetrics heading(bold);
    int needed = 0;
    for (int r = 0; r < m_rows; ++r) {
        const sCell& cell = m_cells[static_cast<std::size_t>(r * m_columns + column)];
        // A merged cell's text spans several columns, so it sets no single column's width; empty
        // cells need none.
        if (cell.span > 1 || cell.text.isEmpty())
            continue;
        const bool header = r < m_headerRows || column < m_headerColumns;
        needed = std::max(needed, (header ? heading : plain).horizontalAdvance(cell.text) + 14);
    }
    return needed;
}

std::vector<int> CWidgetValueTable::columnLefts() const
{
    std::vector<int> widths = m_widths;
    int fixed = 0;
    int shared = 0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        if (widths[c] < 0) {
            ++shared;
            continue;
        }
        widths[c] = std::max(widths[c], neededWidth(static_cast<int>(c)));
        fixed += widths[c];
    }
    // Example: widget width 402 and widths {100, -1, -1} with texts needing at most 100: fixed =
    // 100 and rest = 301 / 2 = 150, so the edges are 0, 100, 250, 400.
    const int rest = shared ? std::max(0, width() - 1 - fixed) / shared : 0;
    std::vector<int> lefts(1, 0);
    for (int w : widths)
        lefts.push_back(lefts.back() + (w < 0 ? rest : w));
    // The last edge is pinned to the widget's last pixel, so the last column takes the rounding
    // remainder; in the example above it ends at 401 and is 151 wide.
    if (shared)
        lefts.back() = width() - 1;
    return lefts;
}

QSize CWidgetValueTable::minimumSizeHint() const
{
    // The shared columns are equally wide: each as wide as the widest of them needs.
    int fixed = 1;
    int shared = 0;
    int widestShared = 40;
    for (std::size_t c = 0; c < m_widths.size(); ++c) {
        const int needed = neededWidth(static_cast<int>(c));
        if (m_widths[c] < 0) {
            ++shared;
            widestShared = std::max(widestShared, needed);
        } else {
            fixed += std::max(m_widths[c], needed);
        }
    }
    return {fixed + shared * widestShared, m_rows * kRowHeight + 1};
}

void CWidgetValueTable::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const std::vector<int> lefts = columnLefts();
    const QColor grid = theme::panelBorder();
    QFont bold = font();
    bold.setBold(true);
    for (int r = 0; r < m_rows; ++r) {
        const int y = r * kRowHeight;
        for (int c = 0; c < m_columns;) {
            const sCell& cell = m_cells[static_cast<std::size_t>(r * m_columns + c)];
            // The span is clamped to the columns left in the row, and c then advances past the
            // covered cells, so their own content is never drawn.
            const int span = std::clamp(cell.span, 1, m_columns - c);
            const QRect rect(lefts[static_cast<std::size_t>(c)], y,
                             lefts[static_cast<std::size_t>(c + span)] - lefts[static_cast<std::size_t>(c)], kRowHeight);
            const bool header = r < m_headerRows || c < m_headerColumns;
            // Header rows get the darker fill and header columns the lighter one; a header cell's
            // text is bold in the title colour whatever its own colour is.
            p.fillRect(rect, r < m_headerRows ? QColor(222, 222, 222) : header ? QColor(245, 246, 247) : QColor(Qt::white));
            p.setPen(grid);
            p.drawRect(rect);
            if (!cell.icon.isEmpty()) {
                const int size = kRowHeight - 6;
                const QRect icon(rect.center().x() - size / 2, rect.top() + 3, size, size);
                p.drawPixmap(icon, overviewPixmap(cell.icon, {size, size}, devicePixelRatioF()));
            } else {
                p.setFont(header ? bold : font());
                p.setPen(header ? theme::titleText() : cell.color);
                p.drawText(rect.adjusted(6, 0, -6, 0),
                           Qt::AlignVCenter | (c < m_headerColumns ? Qt::AlignLeft : Qt::AlignHCenter), cell.text);
            }
            c += span;
        }
    }
}

} // namespace qrn::ui
