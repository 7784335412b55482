/*
 * Runs a modal read-out of a device's parameters. The constructor subscribes the mask on a new
 * CParReader, and a timer updates the bar and percentage from the reader's valid count, accepting
 * once every block is valid. done stops the timer and releases the subscriptions unless the dialog
 * was accepted. Only then does takeReadSet hand the reader to the caller.
 */
#include "ui/params/CDlgParReaderProgress.h"

#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/params/CParReader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrn::ui {

namespace {

QString text(int id)
{
    return QString::fromStdString(qrn::LoadText(id));
}

} // namespace

CDlgParReaderProgress::CDlgParReaderProgress(qrn::CDevice& device, int mask, QWidget* parent)
    : QDialog(parent)
    , m_reader(std::make_unique<qrn::CParReader>(device.Model(), device))
    , m_bar(new QProgressBar(this))
    , m_percent(new QLabel(this))
    , m_cancel(new QPushButton(text(2), this))
{
    setWindowTitle(text(3624));
    m_reader->Subscribe(mask);
    // The bar counts blocks, from 0 up to the reader's total after subscribing.
    m_bar->setRange(0, m_reader->Total());
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(320);
    m_percent->setText(percentText());
    // The label is wide enough for "100%", so it does not jump as the number grows.
    m_percent->setMinimumWidth(m_percent->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(m_bar, 1);
    row->addWidget(m_percent);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &CDlgParReaderProgress::tick);
    m_tick.start();
}

CDlgParReaderProgress::~CDlgParReaderProgress() = default;

std::unique_ptr<qrn::CParReader> CDlgParReaderProgress::readAll(qrn::CDevice& device, int mask, QWidget* parent)
{
    CDlgParReaderProgress dialog(device, mask, parent);
    dialog.exec();
    return dialog.takeReadSet();
}

std::unique_ptr<qrn::CParReader> CDlgParReaderProgress::takeReadSet()
{
    if (result() != QDialog::Accepted)
        return nullptr;
    // Moving the reader out leaves m_reader null, so a second call returns null and total and
    // valid report 0.
    return std::move(m_reader);
}

int CDlgParReaderProgress::total() const
{
    return m_reader ? m_reader->Total() : 0;
}

int CDlgParReaderProgress::valid() const
{
    return m_reader ? m_reader->Valid() : 0;
}

QString CDlgParReaderProgress::percentText() const
{
    const int all = total();
    // An empty set counts as complete; otherwise, e.g., 1 of 3 valid gives 33.3, printed as "33%".
    const double percent = all == 0 ? 100.0 : 100.0 * valid() / all;
    return QString::asprintf("%.0f%%", percent);
}

void CDlgParReaderProgress::tick()
{
    if (!m_reader)
        return;
    // Clamped so that a valid count above the total cannot push the bar past its range.
    m_bar->setValue(std::min(valid(), total()));
    m_percent->setText(percentText());
    // Every block fresh and the device answering: the set is complete.
    if (m_reader->AllValid())
        accept();
}

void CDlgParReaderProgress::done(int result)
{
    // Stopping first keeps a late tick from accepting a dialog that is already closing.
    m_tick.stop();
    // A cancelled read-out keeps nothing subscribed: the master stops reading the blocks.
    if (result != QDialog::Accepted && m_reader)
        m_reader->Release();
    QDialog::done(result);
}

} // namespace qrn::ui
