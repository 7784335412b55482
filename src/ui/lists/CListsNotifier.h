#pragma once

#include "core/lists/CCustomLists.h"

#include <QObject>

namespace qrn::ui {

// Carries the collection's notices to the windows as signals, so a window that closes stops
// listening by itself.
class CListsNotifier : public QObject {
    Q_OBJECT
public:
    explicit CListsNotifier(qrn::CCustomLists& lists, QObject* parent = nullptr);
    qrn::CCustomLists& lists() const { return m_lists; }

signals:
    // Before a list is replaced (`newList` null: deleted); holders of `oldList` swap or drop it.
    void listReplaced(const qrn::ListPtr& oldList, const qrn::ListPtr& newList);
    // After the collection changed and was saved.
    void listsChanged();

private:
    qrn::CCustomLists& m_lists;
};

} // namespace qrn::ui
