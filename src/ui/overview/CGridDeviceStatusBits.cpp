/*
 * A table view that shows one status word through a CStatusBitsModel. showWord first clears
 * everything, then builds the word's bit texts and alarm flags. It subscribes one value per stream
 * column and starts a one-second timer. On each tick the timer reads every subscribed value and
 * passes its low 16 bits to the model. clear stops the timer and drops the device, variables and
 * model word; the destructor releases the subscriptions.
 */
#include "ui/overview/CGridDeviceStatusBits.h"

#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CMatrixTexts.h"

#include <QHeaderView>

namespace qrn::ui {

CGridDeviceStatusBits::CGridDeviceStatusBits(QWidget* parent)
    : QTableView(parent)
{
    setModel(&m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kCellSize);
    horizontalHeader()->setMinimumSectionSize(kCellSize);
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(true);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: #ccd2d6; background: white; border: 1px solid #ccd2d6; }"));
    // The timer is only connected here; it first runs when showWord starts it.
    connect(&m_timer, &QTimer::timeout, this, &CGridDeviceStatusBits::tick);
}

CGridDeviceStatusBits::~CGridDeviceStatusBits()
{
    m_subscriber.ReleaseAll();
}

void CGridDeviceStatusBits::clear()
{
    m_timer.stop();
    m_subscriber.ReleaseAll();
    m_device = nullptr;
    // Resetting the array empties every slot, so tick reads nothing until the next word.
    m_variables = {};
    m_model.setWord({});
    applySpans();
}

void CGridDeviceStatusBits::showWord(qrn::CDevice* device, const qrn::sBitNameEntry* row, int streamColumns)
{
    clear();
    if (!device || !row || !row->entry)
        return;
    m_device = device;
    const qrn::CBitNames& entry = *row->entry;
    CStatusBitsModel::sWord word;
    // A word is per stream when its entry has a digit position; otherwise it gets a single column.
    word.perStream = entry.digitPosition >= 0;
    word.streamColumns = word.perStream ? streamColumns : 1;
    const qrn::CMatrixTexts texts(device->Model().Matrix());
    for (int bit = 0; bit < CStatusBitsModel::kBits; ++bit) {
        word.descriptions[static_cast<std::size_t>(bit)] = QString::fromStdString(texts.bitName(entry, bit));
        word.alarm[static_cast<std::size_t>(bit)] = entry.red[static_cast<std::size_t>(bit)];
    }
    word.streamHeader = QString::fromStdString(qrn::LoadText(867));
    word.descriptionHeader = QString::fromStdString(qrn::LoadText(2323));
    m_model.setWord(word);
    for (int c = 0; c < word.streamColumns; ++c) {
        const qrn::CDeviceValue* value = row->streams[static_cast<std::size_t>(c)];
        // Streams are numbered from 1, so column c is stream c+1; a disabled stream or a missing
        // value leaves its slot empty and its column unread.
        if (!value || (word.perStream && !device->StreamEnabled(c + 1)))
            continue;
        const qrn::CDeviceValue* variant = device->Model().Variant(value, *device);
        if (variant && device->Model().Subscribe(m_subscriber, variant, *device))
            m_variables[static_cast<std::size_t>(c)] = variant;
    }
    applySpans();
    m_timer.start(1000);
}

void CGridDeviceStatusBits::applySpans()
{
    clearSpans();
    const int n = m_model.streamColumns();
    // Row 0 holds the header; from column 1 it spans all stream columns so one stream header
    // covers them.
    if (m_model.word().perStream && n > 1)
        setSpan(0, 1, 1, n);
    // Columns 0 through n get one cell width each; the last section stretches to fill the view.
    for (int c = 0; c <= n; ++c)
        setColumnWidth(c, kCellSize);
}

int CGridDeviceStatusBits::neededWidth() const
{
    const QFontMetrics fm(font());
    int widest = fm.horizontalAdvance(m_model.word().descriptionHeader);
    for (const QString& text : m_model.word().descriptions)
        widest = std::max(widest, fm.horizontalAdvance(text));
    // Example: widest text 200 with six stream columns gives 200 + 10 + 7 cells, plus both frames,
    // plus 12.
    return widest + 10 + kCellSize * m_model.streamColumns() + kCellSize + 2 * frameWidth() + 12;
}

void CGridDeviceStatusBits::tick()
{
    if (!m_device)
        return;
    std::array<std::optional<std::uint16_t>, CStatusBitsModel::kMaxStreams> words;
    for (std::size_t c = 0; c < m_variables.size(); ++c) {
        std::int32_t value = 0;
        // A failed read leaves that stream's optional empty, so the model gets no word for it.
        if (m_variables[c] && m_device->Model().ValueAsInteger(m_variables[c], *m_device, value))
            words[c] = static_cast<std::uint16_t>(value & 0xFFFF);
    }
    m_model.tick(words);
}

} // namespace qrn::ui
