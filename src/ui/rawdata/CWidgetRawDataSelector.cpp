/*
 * Builds and lays out the ultrasonic path selector: a fixed set of kPaths rows, each with a bold
 * name label, a read button, two direction check boxes and a small status label. Button clicks and
 * check-box toggles are re-emitted as readRequested and directionToggled, carrying the row's path
 * and direction. Each row keeps its last update time and a failure flag in sRow, and showStatus
 * turns them into the status label; setUpdated, setFailed, clearStatus and retranslate all call
 * it. setPathCount only enables or disables rows and never hides them.
 */
#include "ui/rawdata/CWidgetRawDataSelector.h"

#include "core/base/Texts.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace qrn::ui {

namespace {
QString text(int id)
{
    return QString::fromStdString(LoadText(id));
}
} // namespace

CWidgetRawDataSelector::CWidgetRawDataSelector(QWidget* parent) : QWidget(parent)
{
    for (int p = 0; p < kPaths; ++p) {
        sRow& row = m_rows[static_cast<std::size_t>(p)];
        row.name = new QLabel(this);
        QFont bold = row.name->font();
        bold.setBold(true);
        row.name->setFont(bold);
        row.read = new QToolButton(this);
        row.read->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
        row.read->setAutoRaise(true);
        // p is captured by value, so each button reports its own row.
        connect(row.read, &QToolButton::clicked, this, [this, p] { emit readRequested(p); });
        for (int d = 0; d < 2; ++d) {
            row.toggles[static_cast<std::size_t>(d)] = new QCheckBox(d == 0 ? QStringLiteral("Up") : QStringLiteral("Down"), this);
            // Direction 0 is the first (Up) box and 1 the second; p and d are captured by value
            // for each box.
            connect(row.toggles[static_cast<std::size_t>(d)], &QCheckBox::toggled, this,
                    [this, p, d](bool on) { emit directionToggled(p, d, on); });
        }
        row.status = new QLabel(this);
        QFont small = row.status->font();
        // The status text is drawn at 85 percent of the label's default point size.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        row.status->setFont(small);
    }
    // Texts are set before the path count, so every label has its text, and all rows start
    // disabled until setPathCount gives a count.
    retranslate();
    setPathCount(0);
}

void CWidgetRawDataSelector::retranslate()
{
    for (int p = 0; p < kPaths; ++p) {
        sRow& row = m_rows[static_cast<std::size_t>(p)];
        row.name->setText(text(867) + QStringLiteral(" %1").arg(p + 1));
        row.read->setToolTip(text(899));
        showStatus(row);
    }
}

void CWidgetRawDataSelector::resizeEvent(QResizeEvent*)
{
    const int w = width();
    for (int p = 0; p < kPaths; ++p) {
        sRow& row = m_rows[static_cast<std::size_t>(p)];
        // Rows are stacked kRowHeight (75) pixels apart, so 8 rows fill 600 of the 602 pixels of
        // the size hint; within a row the name sits at top+2, the toggles at top+24 and the status
        // at top+46.
        const int top = p * kRowHeight;
        row.name->setGeometry(4, top + 2, w - 34, 20);
        row.read->setGeometry(w - 28, top, 24, 24);
        // "Down" needs a little more room than "Up" in the 100 pixels of a row.
        const int upWidth = (w - 4) * 42 / 100;
        row.toggles[0]->setGeometry(2, top + 24, upWidth, 20);
        row.toggles[1]->setGeometry(2 + upWidth, top + 24, w - 4 - upWidth, 20);
        row.status->setGeometry(4, top + 46, w - 8, 20);
    }
}

void CWidgetRawDataSelector::setPathCount(int count)
{
    // Out-of-range counts are clamped: 12 gives 8, and -3 gives 0.
    m_pathCount = std::clamp(count, 0, kPaths);
    for (int p = 0; p < kPaths; ++p) {
        sRow& row = m_rows[static_cast<std::size_t>(p)];
        const bool on = p < m_pathCount;
        // Disabled rows stay visible; only their five widgets are disabled.
        for (QWidget* w : {static_cast<QWidget*>(row.name), static_cast<QWidget*>(row.read),
                           static_cast<QWidget*>(row.toggles[0]), static_cast<QWidget*>(row.toggles[1]),
                           static_cast<QWidget*>(row.status)})
            w->setEnabled(on);
    }
}

bool CWidgetRawDataSelector::shown(int path, int direction) const
{
    // An invalid path or direction reads as not shown.
    if (path < 0 || path >= kPaths || direction < 0 || direction > 1)
        return false;
    return m_rows[static_cast<std::size_t>(path)].toggles[static_cast<std::size_t>(direction)]->isChecked();
}

void CWidgetRawDataSelector::setShown(int path, int direction, bool on)
{
    if (path < 0 || path >= kPaths || direction < 0 || direction > 1)
        return;
    QCheckBox* box = m_rows[static_cast<std::size_t>(path)].toggles[static_cast<std::size_t>(direction)];
    // The blocker keeps directionToggled from firing, so a change made in code is not taken as a
    // user's toggle.
    const QSignalBlocker block(box);
    box->setChecked(on);
}

void CWidgetRawDataSelector::setUpdated(int path, const QDateTime& time)
{
    if (path < 0 || path >= kPaths)
        return;
    sRow& row = m_rows[static_cast<std::size_t>(path)];
    row.updated = time;
    // A successful update clears an earlier failure.
    row.failed = false;
    showStatus(row);
}

void CWidgetRawDataSelector::setFailed(int path)
{
    if (path < 0 || path >= kPaths)
        return;
    sRow& row = m_rows[static_cast<std::size_t>(path)];
    // The last update time stays stored but is not shown while the failure flag is set.
    row.failed = true;
    showStatus(row);
}

void CWidgetRawDataSelector::clearStatus()
{
    for (sRow& row : m_rows) {
        // An invalid QDateTime makes showStatus show an empty label with no tooltip.
        row.updated = {};
        row.failed = false;
        showStatus(row);
    }
}

QString CWidgetRawDataSelector::statusText(int path) const
{
    return path >= 0 && path < kPaths ? m_rows[static_cast<std::size_t>(path)].status->text() : QString();
}

void CWidgetRawDataSelector::showStatus(sRow& row)
{
    // A failure takes precedence over any stored time: the text turns red and the tooltip is
    // removed.
    if (row.failed) {
        row.status->setText(text(293));
        row.status->setToolTip({});
        row.status->setStyleSheet(QStringLiteral("color: #C00000"));
        return;
    }
    // The red style sheet set for a failure is removed here.
    row.status->setStyleSheet({});
    row.status->setText(row.updated.isValid() ? row.updated.toString(QStringLiteral("HH:mm:ss")) : QString());
    row.status->setToolTip(row.updated.isValid() ? text(1020) + QStringLiteral(": ")
                                                       + row.updated.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                                                 : QString());
}

} // namespace qrn::ui
