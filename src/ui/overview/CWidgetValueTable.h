#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

namespace qrn::ui {

// A small painted table of the dashboard: fixed rows of 24 pixels, header rows on the header
// colour, cells with a text (drawn in its colour) or an icon, and merged header cells.
class CWidgetValueTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 24;

    struct sCell {
        sCell() = default;
        sCell(QString t, QColor c = QColor(0, 0, 0), QString i = {}, int s = 1)
            : text(std::move(t)), color(std::move(c)), icon(std::move(i)), span(s)
        {
        }
        QString text;
        QColor color = QColor(0, 0, 0);
        QString icon;    // picture name instead of the text
        int span = 1;    // columns this cell covers
        bool operator==(const sCell&) const = default;
    };

    CWidgetValueTable(int rows, int columns, QWidget* parent = nullptr);

    void setHeaderRows(int count) { m_headerRows = count; }
    void setHeaderColumns(int count) { m_headerColumns = count; }
    // Relative widths; -1 entries share what the fixed ones leave.
    void setColumnWidths(std::vector<int> widths);
    void setCell(int row, int column, sCell cell);
    const sCell& cell(int row, int column) const;
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }

    QSize sizeHint() const override { return {400, m_rows * kRowHeight + 1}; }

    // The left edge of every column and the right edge of the last. A column of fixed width is
    // wider when one of its texts needs it, so that no label is cut in another language.
    std::vector<int> columnLefts() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int neededWidth(int column) const;

    int m_rows;
    int m_columns;
    int m_headerRows = 0;
    int m_headerColumns = 0;
    std::vector<int> m_widths;
    std::vector<sCell> m_cells;
};

} // namespace qrn::ui
