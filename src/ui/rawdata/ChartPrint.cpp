/*
 * Lays out a paged print of the raw-data chart: a title line, then the chart scaled to the page
 * width, then the chart's print table in columns sized to their widest cell. All positions are in
 * the device's own pixels, so the same code serves any resolution. Table rows that do not fit move
 * to a new page, which repeats the bold header first.
 */
#include "ui/rawdata/ChartPrint.h"

#include "ui/rawdata/CWidgetPERawData.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace qrn::ui {

bool printChartDocument(QPagedPaintDevice& device, const CWidgetPERawData& chart, const QString& title)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRect page(0, 0, device.width(), device.height());
    // Fonts in points follow the device's resolution; the page is laid out in its own pixels.
    QFont titleFont(QStringLiteral("Sans Serif"), 14, QFont::Bold);
    QFont tableFont(QStringLiteral("Sans Serif"), 8);
    painter.setFont(titleFont);
    const QFontMetricsF titleMetrics(titleFont, &device);
    int y = page.top();
    painter.drawText(QRectF(page.left(), y, page.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    // The title takes one and a half of its line heights before the chart starts; the product is
    // truncated to whole pixels.
    y += static_cast<int>(titleMetrics.height() * 1.5);

    // The chart keeps its window's aspect, capped by the room left on the page: an 800 x 400
    // window on a page 4800 pixels wide gives 2400 pixels of height.
    const int chartHeight = std::min(page.height() - y,
                                     page.width() * std::max(1, chart.height()) / std::max(1, chart.width()));
    chart.render(painter, QRect(page.left(), y, page.width(), chartHeight));
    y += chartHeight;

    const CWidgetPERawData::sPrintTable& table = chart.printTable();
    if (table.rows.empty())
        return painter.end();
    painter.setFont(tableFont);
    const QFontMetricsF fm(tableFont, &device);
    const double rowHeight = fm.height() * 1.3;
    // The header's size sets the column count; cells beyond it in a row are neither measured nor
    // drawn.
    const int columns = static_cast<int>(table.header.size());
    std::vector<double> widths(static_cast<std::size_t>(columns), 0);
    auto measure = [&](const QStringList& row) {
        for (int c = 0; c < std::min(columns, static_cast<int>(row.size())); ++c)
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], fm.horizontalAdvance(row[c]) + fm.averageCharWidth() * 2);
    };
    measure(table.header);
    for (const QStringList& row : table.rows)
        measure(row);
    auto drawRow = [&](const QStringList& row, double top, bool bold) {
        QFont f = tableFont;
        f.setBold(bold);
        painter.setFont(f);
        double x = page.left();
        for (int c = 0; c < std::min(columns, static_cast<int>(row.size())); ++c) {
            painter.drawText(QRectF(x, top, widths[std::size_t(c)], rowHeight), Qt::AlignLeft | Qt::AlignVCenter, row[c]);
            x += widths[std::size_t(c)];
        }
    };
    // One empty row height separates the chart from the table.
    double top = y + rowHeight;
    drawRow(table.header, top, true);
    top += rowHeight;
    for (const QStringList& row : table.rows) {
        // page.bottom() is the last pixel row, so a row that would end past it goes to the next
        // page, where the header is drawn again first.
        if (top + rowHeight > page.bottom()) {
            device.newPage();
            top = page.top();
            drawRow(table.header, top, true);
            top += rowHeight;
        }
        drawRow(row, top, false);
        top += rowHeight;
    }
    return painter.end();
}

} // namespace qrn::ui
