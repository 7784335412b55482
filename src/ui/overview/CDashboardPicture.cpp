/*
 * Paints the analyser picture from an sPictureState. setState stores a new state and schedules a
 * repaint only when the state differs. paintEvent draws on a fixed 320x540 design grid, scaled
 * evenly into the widget and centred horizontally. It places the analyser image and, for each of
 * the six streams, a pipe, a valve coloured by valveColor and a box coloured by streamFill. Both
 * colour functions are static and depend only on the state passed in.
 */
#include "ui/overview/CDashboardPicture.h"

#include "core/base/Texts.h"

#include "ui/overview/OverviewIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace qrn::ui {

const char* const CDashboardPicture::kStreamLabels[6] = {"S1", "S2", "S3", "S4", "Ref", "Kal"};

namespace {
constexpr int kAnalyserX = 130;
constexpr int kAnalyserY = 3;
constexpr int kBoxX = 6;
constexpr int kBoxW = 54;
constexpr int kBoxH = 34;
constexpr int kFirstBoxY = 196;
constexpr int kBoxStep = 46;
constexpr int kValveX = 96;
} // namespace

CDashboardPicture::CDashboardPicture(QWidget* parent)
    : QWidget(parent)
{
}

void CDashboardPicture::setState(const sPictureState& state)
{
    // The defaulted operator== compares every field, so an unchanged state causes no repaint.
    if (state == m_state)
        return;
    m_state = state;
    update();
}

QColor CDashboardPicture::streamFill(const sPictureState& state, int stream)
{
    // Grey when the streams are unknown, or when one of S1..S4 is not in use; Ref and Kal (4 and
    // 5) turn grey only when unknown.
    if (!state.known || (stream < 4 && !state.inUse[static_cast<std::size_t>(stream)]))
        return {212, 208, 200};
    // State 1 is red and 2 is yellow; 0 and any other value are green.
    switch (state.streamStates[static_cast<std::size_t>(stream)]) {
    case 1: return {230, 50, 50};
    case 2: return {255, 255, 128};
    default: return {0, 200, 0};
    }
}

QColor CDashboardPicture::valveColor(const sPictureState& state, int stream)
{
    // Valves are numbered from 1, so stream index 2 is valve 3; selection wins over sampling, so
    // with both set to 3 that valve is black.
    if (state.selectedValve == stream + 1)
        return Qt::black;
    if (state.samplingChannel == stream + 1)
        return {0, 200, 0};
    return {0, 102, 255};
}

void CDashboardPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    // Example: a 400x540 widget gives scale min(1.25, 1.0) = 1 and an x offset of (400-320)/2 =
    // 40; at 160x540 the scale is 0.5 with no offset. The picture is not centred vertically.
    const qreal scale = std::min(width() / qreal(kDesignWidth), height() / qreal(kDesignHeight));
    p.translate((width() - kDesignWidth * scale) / 2, 0);
    p.scale(scale, scale);

    const QSize analyserSize(184, 534);
    p.drawPixmap(QRect(QPoint(kAnalyserX, kAnalyserY), analyserSize),
                 overviewPixmap(QStringLiteral("analyser"), analyserSize, scale * devicePixelRatioF()));

    QFont labelFont = font();
    labelFont.setBold(true);
    labelFont.setPixelSize(13);
    p.setFont(labelFont);
    for (int s = 0; s < 6; ++s) {
        // Boxes run from y 196 for S1 to 196+5*46 = 426 for Kal, each 34 high, so the last ends at
        // 460.
        const int y = kFirstBoxY + s * kBoxStep;
        const int pipeY = y + kBoxH / 2;
        // Pipe from the stream box to the analyser's inlet manifold.
        p.setPen(QPen(QColor(215, 215, 215), 7, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(kBoxX + kBoxW, pipeY, kAnalyserX + 2, pipeY);
        // Valve: two triangles meeting at their tips, with the stem and hand wheel above.
        const QColor valve = valveColor(m_state, s);
        p.setPen(QPen(valve.darker(130), 1.2));
        p.setBrush(valve);
        QPainterPath bowtie;
        // The path crosses at (kValveX, pipeY), giving two triangles that meet at the pipe's
        // centre line.
        bowtie.moveTo(kValveX - 11, pipeY - 8);
        bowtie.lineTo(kValveX + 11, pipeY + 8);
        bowtie.lineTo(kValveX + 11, pipeY - 8);
        bowtie.lineTo(kValveX - 11, pipeY + 8);
        bowtie.closeSubpath();
        p.drawPath(bowtie);
        p.setPen(QPen(valve, 2));
        p.drawLine(kValveX, pipeY, kValveX, pipeY - 13);
        p.drawLine(kValveX - 6, pipeY - 13, kValveX + 6, pipeY - 13);
        // Stream box filled by its state.
        const QRect box(kBoxX, y, kBoxW, kBoxH);
        const QColor fill = streamFill(m_state, s);
        p.setPen(QPen(fill.darker(140), 1.5));
        p.setBrush(fill);
        p.drawRoundedRect(box, 5, 5);
        // Dark text on the light fills (grey, yellow); white text on the red and green fills.
        p.setPen(fill.lightness() > 150 && fill != QColor(0, 200, 0) ? QColor(51, 63, 72) : QColor(Qt::white));
        // The reference and calibration boxes read as the stream table's heads do.
        const QString label = s == 4   ? QString::fromStdString(qrn::LoadText(2340))
                              : s == 5 ? QString::fromStdString(qrn::LoadText(2341))
                                       : QString::fromLatin1(kStreamLabels[s]);
        p.drawText(box, Qt::AlignCenter, label);
    }
}

} // namespace qrn::ui
