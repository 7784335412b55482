#pragma once

#include "ui/overview/SiteRows.h"
#include "ui/shell/ShellTypes.h"

#include <QAbstractScrollArea>
#include <QTimer>
#include <array>
#include <functional>
#include <map>

namespace qrn::ui {

class IDeviceList;

// The site overview's device table: a header row and one 40-pixel row per device with its
// measuring unit number, state icon, the four heating values and the switch icons. At least
// 1001 pixels wide, and every column at least as wide as its header text (narrower windows
// scroll); repainted once a second from the status tables.
class CWidgetSiteContent : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    static constexpr int kMinContentWidth = 1001;
    static constexpr int kColumnCount = 8;
    // Tool tip regions of a row: row * 1000 + one of these.
    static constexpr int kTipState = 1;
    static constexpr int kTipSwitch = 2;
    static constexpr int kTipCodeWord = 4;

    using RowSource = std::function<sSiteRow(DeviceHandle)>;

    CWidgetSiteContent(IDeviceList& devices, RowSource rows, QWidget* parent = nullptr);

    using Widths = std::array<int, kColumnCount>;
    // Widths of the eight columns for a client width (taken as at least 1001), each column at
    // least its `least` width. The fixed columns that grow take their room from the three wide
    // ones; the table grows wider (and scrolls) only when those would fall below theirs.
    static Widths columnWidths(int clientWidth, const Widths& least = {});
    // The columns as painted now: for the viewport's width and the header texts in force.
    Widths columnWidths() const;
    int contentWidth() const;
    QString headerText(int column) const;
    int contentHeight() const;
    int hoveredRow() const { return m_hovered; }
    // The row under a point of the viewport, -1 for none.
    int rowAt(const QPoint& viewportPos) const;
    sSiteRowLook rowLook(int row) const;
    // Tool tip regions as last painted (content coordinates) and their texts.
    struct sTip {
        QRect rect;
        QString text;
    };
    const std::map<int, sTip>& toolTips() const { return m_tips; }

    void refresh();

signals:
    void deviceClicked(qrn::ui::DeviceHandle device);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    void setHovered(int row);
    Widths headerWidths() const;

    IDeviceList& m_devices;
    RowSource m_rows;
    int m_hovered = -1;
    std::map<int, sTip> m_tips;
    QTimer m_timer;
};

} // namespace qrn::ui
