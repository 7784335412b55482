#pragma once

#include "ui/charts/CDecimationCache.h"
#include "ui/charts/ChartHit.h"
#include "ui/charts/ChartModel.h"
#include "ui/charts/CZoomStack.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QWidget>
#include <optional>

class QPainter;
class QToolButton;

namespace qrn::ui {

// The program's chart: curves with gaps at points without a value, marker lines, texts and
// tables, zoom and pan with undo, a cursor read-out, image export and printing. Properties are
// set on the model (directly or through the property setters) and take effect with rebuild();
// appendPoints() shows new points at once without one. Long curves are drawn through
// per-pixel min/max decimation, kept per window and width so that an append reduces only the new
// points. The finished chart is kept as a picture: a repaint that changes nothing but the cursor
// or the rubber band (mouse moves, the window exposed) only puts it back and draws those on top.
// The wheel is left to the parent window. A zoomed view goes back to the full one with a double
// click or the reset button that shows at the top right while zoomed.
class CChart : public QWidget {
    Q_OBJECT
public:
    enum class IntProperty { ShowGrid, ShowLegend, XIsTime, AutoScaleY, Decimate, CursorReadout };
    enum class TextProperty { Title, Subtitle, XLabel, YLabel };
    enum class ArrayProperty { XData, YData };
    enum class CurveProperty { Color, Width, Visible };

    struct sReadout {
        double x = 0;
        // Per visible curve: index and value at the nearest point (nothing in a gap).
        std::vector<std::pair<int, std::optional<double>>> values;
    };

    explicit CChart(QWidget* parent = nullptr);

    // All properties back to their defaults; curves, annotations and zoom history gone.
    void reset();
    chart::sChartModel& model() { return m_model; }
    const chart::sChartModel& model() const { return m_model; }

    void setIntProperty(IntProperty property, int value);
    int intProperty(IntProperty property) const;
    void setTextProperty(TextProperty property, const QString& text);
    QString textProperty(TextProperty property) const;
    // Sets the x or y values of a curve (curves are added up to the index as needed).
    void setArrayProperty(ArrayProperty property, int curve, const double* values, std::size_t count);
    void setCurveProperty(CurveProperty property, int curve, int value);
    void setCurveName(int curve, const QString& name);
    void setNoValue(double marker)
    {
        m_model.noValue = marker;
        ++m_revision;
    }

    // Takes the model into force: ranges from the data (the zoomed view is kept) and a repaint.
    void rebuild();
    // Takes changed marker lines, texts and tables into force without a rebuild: the curves'
    // reduction is kept (a read-out table that changes with every mouse move).
    void refreshAnnotations();
    // Appends points to a curve and shows them; the x range grows with them unless zoomed.
    void appendPoints(int curve, const double* x, const double* y, std::size_t count);

    QRect plotArea() const;
    // Data coordinates at a widget point; false outside the plot area.
    bool pixelToData(const QPointF& pixel, double& x, double& y) const;
    QPointF dataToPixel(double x, double y) const;
    chart::sChartHit hitTest(const QPointF& pixel) const;

    chart::sView view() const { return m_view; }
    chart::sView fullView() const { return m_full; }
    void zoomTo(const chart::sView& view);
    // Moves the view by a number of pixels (positive dx shows data further right).
    void panBy(double dxPixels, double dyPixels);
    // The right button drags the zoomed view, kept within the data's full view (a chromatogram
    // chart works so); a right click that does not move still reports rightClicked on release.
    void setRightButtonPans(bool on) { m_rightButtonPans = on; }
    bool undoZoom();
    void resetZoom();
    bool isZoomed() const { return m_zoom.zoomed(); }
    // The reset button's tool tip, in the user's language.
    void setResetZoomText(const QString& text);
    QToolButton& resetZoomButton() const { return *m_resetButton; }
    std::size_t zoomDepth() const { return m_zoom.depth(); }

    sReadout readout(double x) const;

    // Writes the chart as an image ("JPEG" or "PNG", by the format or else the file extension).
    bool exportImage(const QString& fileName, const QSize& size, const char* format = nullptr) const;
    // Draws the chart into a rectangle of any painter (printer, image, widget).
    void render(QPainter& painter, const QRect& target) const;

    QSize sizeHint() const override { return {640, 400}; }
    QSize minimumSizeHint() const override { return {160, 120}; }

signals:
    void mouseMoved(double x, double y);
    void clicked(double x, double y, qrn::ui::chart::sChartHit hit);
    void rightClicked(const QPoint& globalPos, qrn::ui::chart::sChartHit hit);
    void zoomChanged();
    // The mouse left the chart.
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Layout;
    Layout layoutFor(const QRect& target, const QFontMetricsF& fm) const;
    void renderInto(QPainter& painter, const QRect& target, std::vector<chart::sHitArea>* hits,
                    bool interactive) const;
    void drawAxes(QPainter& p, const Layout& l) const;
    // Everything but the cursor and the rubber band.
    void drawFrame(QPainter& p, const QRect& target, std::vector<chart::sHitArea>* hits) const;
    void drawCurves(QPainter& p, const Layout& l) const;
    bool usesFrameCache(const QPainter& p) const;
    bool isDense(const chart::sCurve& c, std::size_t n, int columns) const;
    void drawAnnotations(QPainter& p, const Layout& l, std::vector<chart::sHitArea>* hits) const;
    void drawLegend(QPainter& p, const Layout& l, std::vector<chart::sHitArea>* hits) const;
    void drawCursor(QPainter& p, const Layout& l) const;
    void placeResetButton();
    QString xText(double x, double step) const;
    void setView(const chart::sView& view);
    // `from` moved by a drag of so many pixels.
    chart::sView pannedView(const chart::sView& from, double dxPixels, double dyPixels) const;
    // The model's fixed x and y ranges, where set, replace those of the data.
    void applyFixedRanges();

    chart::sChartModel m_model;
    chart::sView m_full;
    chart::sView m_view;
    bool m_hasData = false; // some point with a value exists (the extent is real)
    chart::CZoomStack m_zoom;
    unsigned m_revision = 0; // counts rebuilds and property changes
    unsigned m_annotationRevision = 0; // counts annotation changes without a rebuild
    mutable chart::CDecimationCache m_decimation;
    // What the kept picture was drawn from; any difference draws it afresh.
    struct sFrameKey {
        QRect target;
        QString font;
        qreal pixelRatio = 0;
        int dpiX = 0;
        int dpiY = 0;
        chart::sView view;
        unsigned revision = 0;
        unsigned annotations = 0;
        std::size_t points = 0;
        bool operator==(const sFrameKey&) const = default;
    };
    mutable QImage m_frame;
    mutable sFrameKey m_frameKey;
    mutable std::vector<chart::sHitArea> m_frameHits;
    mutable std::vector<chart::sHitArea> m_hits;
    mutable bool m_hitsValid = false;
    std::optional<QPointF> m_cursor;
    std::optional<QPoint> m_bandStart;
    QPoint m_bandEnd;
    std::optional<QPoint> m_panFrom;
    chart::sView m_panStart;          // the view when the drag began (pushed once it moved)
    Qt::MouseButton m_panButton = Qt::NoButton;
    bool m_rightButtonPans = false;
    QToolButton* m_resetButton = nullptr;
};

} // namespace qrn::ui
