#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <array>
#include <optional>

namespace qrn::ui {

// The status bits grid's contents: a header row, then one row per bit (0..15); column 0 the bit
// number, one column per stream (or one for a word that is not per stream), the description
// last. Each cell counts the seconds its bit was seen set since the word was chosen and is
// coloured by the bit's state and whether it is an alarm.
class CStatusBitsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBits = 16;
    static constexpr int kMaxStreams = 8;

    struct sWord {
        bool perStream = false;
        int streamColumns = 1;                 // N
        std::array<QString, kBits> descriptions;
        std::array<bool, kBits> alarm{};
        QString streamHeader;                  // "Pfad" for "Pfad 1..N"
        QString descriptionHeader;             // "Beschreibung"
    };

    explicit CStatusBitsModel(QObject* parent = nullptr);

    // Shows a word and clears every counter and colour.
    void setWord(const sWord& word);
    const sWord& word() const { return m_word; }
    int streamColumns() const { return m_word.streamColumns; }

    // One second: the word of every stream column (none: not valid, the column keeps its look).
    void tick(const std::array<std::optional<std::uint16_t>, kMaxStreams>& words);

    int counter(int column, int bit) const;  // column 0..N-1
    QColor cellColor(int column, int bit) const; // invalid until the column had a valid value

    static QColor colorFor(bool set, bool alarm);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    sWord m_word;
    std::array<std::array<int, kBits>, kMaxStreams> m_counters{};
    std::array<std::array<QColor, kBits>, kMaxStreams> m_colors{};
};

} // namespace qrn::ui
