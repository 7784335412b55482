/*
 * Table model for one status word. Row 0 is the header and each further row one bit; column 0
 * holds the bit number, the last column the description, and each column between them one stream.
 * setWord resets the model with a new word and clears the counters and colours. Each tick() then
 * counts the set bits of every stream word it receives, recolours those cells and signals only the
 * stream columns it updated. data() answers from these arrays, so a stream cell shows nothing
 * until its first tick with a value.
 */
#include "ui/overview/CStatusBitsModel.h"

#include "ui/controls/Theme.h"

#include <QFont>

namespace qrn::ui {

CStatusBitsModel::CStatusBitsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void CStatusBitsModel::setWord(const sWord& word)
{
    beginResetModel();
    m_word = word;
    // The stream column count is clamped to 1..kMaxStreams for a per-stream word and forced to 1
    // otherwise; a requested 0 becomes 1.
    m_word.streamColumns = m_word.perStream ? std::clamp(m_word.streamColumns, 1, kMaxStreams) : 1;
    m_counters = {};
    m_colors = {};
    endResetModel();
}

QColor CStatusBitsModel::colorFor(bool set, bool alarm)
{
    // Set bits are bright: red for alarm bits, green for the rest. Clear bits get paler versions
    // of the same two.
    if (set)
        return alarm ? QColor(255, 0, 0) : QColor(132, 189, 0);
    return alarm ? QColor(255, 180, 180) : QColor(172, 189, 132);
}

void CStatusBitsModel::tick(const std::array<std::optional<std::uint16_t>, kMaxStreams>& words)
{
    // A stream without a word on this tick keeps its counts and colours unchanged and is not
    // signalled.
    for (int c = 0; c < m_word.streamColumns; ++c) {
        const auto& word = words[static_cast<std::size_t>(c)];
        if (!word)
            continue;
        for (int bit = 0; bit < kBits; ++bit) {
            // Bits without a description mean nothing on this device: neither coloured nor counted.
            if (m_word.descriptions[static_cast<std::size_t>(bit)].isEmpty())
                continue;
            // Bit n counts from the least significant bit: a word of 0x0005 has bits 0 and 2 set.
            const bool set = (*word >> bit) & 1;
            // Counts the ticks on which the bit was set; only setWord resets it.
            auto& counter = m_counters[static_cast<std::size_t>(c)][static_cast<std::size_t>(bit)];
            if (set)
                ++counter;
            m_colors[static_cast<std::size_t>(c)][static_cast<std::size_t>(bit)] =
                colorFor(set, m_word.alarm[static_cast<std::size_t>(bit)]);
        }
        // Rows 1..kBits of column 1+c are this stream's cells. The header row and the bit and
        // description columns do not change on a tick.
        emit dataChanged(index(1, 1 + c), index(kBits, 1 + c), {Qt::DisplayRole, Qt::BackgroundRole, Qt::ForegroundRole});
    }
}

int CStatusBitsModel::counter(int column, int bit) const
{
    // Out-of-range arguments return 0 instead of indexing the arrays.
    if (column < 0 || column >= kMaxStreams || bit < 0 || bit >= kBits)
        return 0;
    return m_counters[static_cast<std::size_t>(column)][static_cast<std::size_t>(bit)];
}

QColor CStatusBitsModel::cellColor(int column, int bit) const
{
    if (column < 0 || column >= kMaxStreams || bit < 0 || bit >= kBits)
        return {};
    return m_colors[static_cast<std::size_t>(column)][static_cast<std::size_t>(bit)];
}

int CStatusBitsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1 + kBits;
}

int CStatusBitsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_word.streamColumns + 2;
}

QVariant CStatusBitsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int row = index.row();
    const int col = index.column();
    // last is the description column: with 3 stream columns it is column 4.
    const int last = m_word.streamColumns + 1;
    if (row == 0) {
        switch (role) {
        case Qt::DisplayRole:
            if (col == last)
                return m_word.descriptionHeader;
            if (col == 1 && m_word.perStream)
                return QStringLiteral("%1 1..%2").arg(m_word.streamHeader).arg(m_word.streamColumns);
            return {};
        case Qt::BackgroundRole: return QColor(222, 222, 222);
        case Qt::ForegroundRole: return theme::titleText();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter | (col == last ? Qt::AlignLeft : Qt::AlignHCenter)));
        case Qt::FontRole: {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        default: return {};
        }
    }
    const int bit = row - 1;
    const bool hasText = !m_word.descriptions[static_cast<std::size_t>(bit)].isEmpty();
    if (col == 0) {
        if (role == Qt::DisplayRole)
            return QString::number(bit);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        if (role == Qt::BackgroundRole)
            return QColor(245, 246, 247);
        if (role == Qt::ForegroundRole)
            return hasText ? theme::titleText() : QColor(170, 176, 180);
        return {};
    }
    if (col == last) {
        if (role == Qt::DisplayRole)
            return m_word.descriptions[static_cast<std::size_t>(bit)];
        if (role == Qt::ForegroundRole)
            return m_word.alarm[static_cast<std::size_t>(bit)] ? QColor(190, 20, 20) : theme::titleText();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter | Qt::AlignLeft));
        return {};
    }
    const int stream = col - 1;
    const QColor color = m_colors[static_cast<std::size_t>(stream)][static_cast<std::size_t>(bit)];
    switch (role) {
    case Qt::DisplayRole:
        // An invalid colour means the bit has not been ticked yet or has no description, so the
        // cell shows neither a count nor a background.
        return color.isValid() ? QVariant(QString::number(counter(stream, bit))) : QVariant();
    case Qt::BackgroundRole:
        return color.isValid() ? QVariant(color) : QVariant();
    case Qt::ForegroundRole:
        // White text only on the bright alarm red.
        return color == QColor(255, 0, 0) ? QColor(Qt::white) : QColor(Qt::black);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::FontRole:
        if (counter(stream, bit) >= 1000) {
            // Counts of a quarter of an hour and more still fit the square cell.
            QFont small;
            small.setPointSizeF(small.pointSizeF() * 0.72);
            return small;
        }
        return {};
    default:
        return {};
    }
}

} // namespace qrn::ui
