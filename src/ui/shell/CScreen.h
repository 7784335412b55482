#pragma once

#include "ui/shell/ShellTypes.h"

#include <QRect>
#include <QWidget>
#include <libxml/tree.h>
#include <map>

class QPainter;

namespace qrn::ui {

class CMainFrame;

// Base of the nine screens of a main window: an optional vertical splitter, hover regions, the
// header panel and layout aids, and the hooks the window calls (activation, notifications,
// saving into and restoring from the window configuration, the may-close query).
class CScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSplitterZone = 10;
    static constexpr int kSplitterMin = 200;
    static constexpr int kSplitterMax = 400;
    static constexpr int kRowHeight = 22;

    explicit CScreen(bool hasSplitter, QWidget* parent = nullptr);

    // Name of the screen's element in the window configuration; empty: the screen stores nothing.
    virtual QString className() const { return {}; }
    virtual QSize minimumScreenSize() const { return {100, 100}; }
    virtual void layoutChildren() {}
    virtual void activate() {}
    // Writes and reads the screen's child elements ("splitterpos" for a screen with a splitter).
    virtual void saveSettings(xmlNodePtr element) const;
    virtual void restoreSettings(xmlNodePtr element);
    // The may-close query of the window: false keeps the window open.
    virtual bool mayClose() { return true; }
    // Asked before a device is removed from the site: false refuses (a recording of it runs).
    virtual bool mayRemoveDevice(DeviceHandle device) { return true; }

    // Notifications passed down by the window.
    virtual void deviceChosen(DeviceHandle device) {}
    virtual void screenChanged(bool errorScreen) {}
    virtual void retranslate() {}
    virtual void deviceListChanged() {}
    virtual void accessLevelChanged() {}
    virtual void userSettingsChanged() {}

    CMainFrame* mainFrame() const;

    bool hasSplitter() const { return m_hasSplitter; }
    int splitterPos() const { return m_splitterPos; }
    void setSplitterPos(int pos); // clamped to 200..400
    QRect splitterZone() const;

    void setHoverRegion(int id, const QRect& rect);
    void clearHoverRegions();
    int hoveredRegion() const { return m_hovered; }

    // Paints the header panel with the title and remembers the title's rectangle.
    void paintHeader(QPainter& painter, const QString& title, bool rightOfSplitter = false);
    QRect headerPanel(bool rightOfSplitter = false) const;
    QRect headerTitleRect() const { return m_titleRect; }
    int headerButtonX(bool rightOfSplitter = false) const; // 30 pixels left of the panel's edge

    struct sPane {
        QRect title; // empty without a title line
        QRect list;
    };
    // Left of the splitter: a title line of 24 pixels and the list 34 pixels lower; the list
    // height is a whole number of 22-pixel rows.
    sPane leftPane(bool withTitle, int top = -1, bool largeBottomMargin = false) const;
    QRect rightPane(bool lowerTop = false) const;

signals:
    void hoveredRegionChanged(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void dragTo(int x);

    bool m_hasSplitter = false;
    int m_splitterPos = 300;
    bool m_dragging = false;
    std::map<int, QRect> m_hoverRegions;
    int m_hovered = -1;
    QRect m_titleRect;
};

// Text content of a child element, and writing one (helpers for the screens' settings).
QString childText(xmlNodePtr element, const char* name, bool* found = nullptr);
void setChildText(xmlNodePtr element, const char* name, const QString& text);

} // namespace qrn::ui
