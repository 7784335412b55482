#pragma once

#include "core/lists/sValueList.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

namespace qrn::ui {

// The editor's entry rows ("GC" and "Text"): added, moved and deleted as the editor's buttons,
// keys and drags ask. Moves take sets of rows and keep their order.
class CListEditorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kColDevice, kColText, kColumnCount };

    explicit CListEditorModel(std::vector<qrn::CListEntry> entries, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Texts of a row: the device column and the variable's text in the current language.
    std::function<QString(const qrn::CListEntry&)> deviceText;
    std::function<QString(const qrn::CListEntry&)> variableText;

    const std::vector<qrn::CListEntry>& entries() const { return m_entries; }
    bool changed() const { return m_changed; }

    // False when the same variable with the same key is already there.
    bool add(const qrn::CListEntry& entry);
    // Each returns the rows where the moved rows now stand (empty when nothing moved).
    std::vector<int> moveToTop(std::vector<int> rows);
    std::vector<int> moveUp(std::vector<int> rows);
    std::vector<int> moveDown(std::vector<int> rows);
    std::vector<int> moveToBottom(std::vector<int> rows);
    // Moves the rows before `target` (a row index of the list before the move; rowCount for the end).
    std::vector<int> moveBefore(std::vector<int> rows, int target);
    void remove(std::vector<int> rows);

private:
    std::vector<int> reorder(std::vector<qrn::CListEntry> order, const std::vector<int>& movedTo);
    static std::vector<int> sorted(std::vector<int> rows, int count);

    std::vector<qrn::CListEntry> m_entries;
    bool m_changed = false;
};

} // namespace qrn::ui
