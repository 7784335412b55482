#pragma once

#include "core/lists/CCustomLists.h"

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace qrn {
class CDevice;
}

namespace qrn::ui {

// What the list view shows: headings ("Universell", "Anlagenspezifisch", an empty spacer) and the
// lists that have at least one entry passing the filter.
class CListCustomListsModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPredefinedRole = Qt::UserRole + 1; // bool
    static constexpr int kSeveralRole = Qt::UserRole + 2;    // bool
    static constexpr int kHeadingRole = Qt::UserRole + 3;    // bool

    struct sItem {
        QString text;
        qrn::ListPtr list; // null for a heading
    };
    struct sFilter {
        QString text;
        bool macros = false; // match macro names instead of the variables' texts
        int language = 0;
    };

    explicit CListCustomListsModel(const qrn::CCustomLists& lists, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rebuilds the items for the current device and filter.
    void refill(const qrn::CDevice* device, const sFilter& filter);
    const std::vector<sItem>& items() const { return m_items; }
    // The row of a list shown (by identity), or -1.
    int rowOf(const qrn::ListPtr& list) const;
    // The first list of the collection with the base title, when it is shown; -1 otherwise.
    int rowOfTitle(const std::string& title) const;
    qrn::ListPtr listAt(int row) const;

    // Whether an entry of the list passes the filter for the device (and is not internal).
    static bool passes(const qrn::CCustomLists& lists, const qrn::sValueList& list, const qrn::CDevice* device,
                       const sFilter& filter);

private:
    const qrn::CCustomLists& m_lists;
    std::vector<sItem> m_items;
};

} // namespace qrn::ui
