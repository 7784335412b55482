/*
 * Builds the time-shift popup. The slider's valueChanged drives moved, which updates the read-out
 * and passes the shift to the callback. Deactivation resets the shift to zero and closes the
 * dialog, which deletes itself on close.
 */
#include "ui/chrom/CChromShifter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

namespace qrn::ui {

CChromShifter::CChromShifter(std::function<void(double)> apply, QWidget* parent)
    : QDialog(parent, Qt::Popup), m_apply(std::move(apply))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(-100, 100);
    m_slider->setTickInterval(100);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setMinimumWidth(180);
    m_readout = new QLabel(this);
    m_readout->setMinimumWidth(60);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_readout);
    connect(m_slider, &QSlider::valueChanged, this, &CChromShifter::moved);
    // Sets the initial read-out and sends the callback a zero shift before the user moves
    // anything.
    moved(0);
}

void CChromShifter::setPosition(int position)
{
    // QSlider emits valueChanged only when the value differs, so setting the current position
    // neither calls back nor updates the read-out.
    m_slider->setValue(position);
}

QString CChromShifter::readout() const
{
    return m_readout->text();
}

void CChromShifter::moved(int position)
{
    // The slider position counts hundredths of a second: the read-out says so in seconds.
    m_readout->setText(QString::asprintf("%+.2f s", position / 100.0));
    // An empty callback leaves only the read-out changing.
    if (m_apply)
        m_apply(position / 100.0);
}

bool CChromShifter::event(QEvent* event)
{
    // m_closed limits the reset and close to the first deactivation.
    if (event->type() == QEvent::WindowDeactivate && !m_closed) {
        m_closed = true;
        if (m_apply)
            m_apply(0.0);
        close();
    }
    return QDialog::event(event);
}

} // namespace qrn::ui
