#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <vector>

namespace qrn::ui {

// The 40-pixel tab bar at the top of a main window: one tab per screen, icon and text, painted
// in the program's colours. Left and Right move between tabs while the bar has the focus.
class CWidgetTab : public QWidget {
    Q_OBJECT
public:
    explicit CWidgetTab(QWidget* parent = nullptr);

    int addTab(const QIcon& icon, const QString& text);
    void setTabText(int index, const QString& text);
    QString tabText(int index) const;
    int count() const { return static_cast<int>(m_tabs.size()); }

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    QRect tabRect(int index) const;
    // The tab's text as painted (shortened with "…" or left out when the tab is narrow; the tool
    // tip gives it whole) and where it is painted.
    QString shownText(int index) const;
    QRect textRect(int index) const;
    int tabAt(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct sLabel {
        QString text;
        int iconLeft = 0;
        QRect rect;
    };
    sLabel labelOf(int index) const;
    int naturalWidth(int index) const;
    std::vector<int> tabWidths() const;

    struct Tab {
        QIcon icon;
        QString text;
    };
    std::vector<Tab> m_tabs;
    int m_current = -1;
    int m_hovered = -1;
};

} // namespace qrn::ui
