/*
 * Registers an observer on the collection that re-emits a Replaced notice as listReplaced with
 * both lists, and every other change as listsChanged.
 */
#include "ui/lists/CListsNotifier.h"

namespace qrn::ui {

CListsNotifier::CListsNotifier(qrn::CCustomLists& lists, QObject* parent) : QObject(parent), m_lists(lists)
{
    lists.AddObserver([this](qrn::EListChange change, const qrn::ListPtr& oldList, const qrn::ListPtr& newList) {
        if (change == qrn::EListChange::Replaced)
            emit listReplaced(oldList, newList);
        else
            emit listsChanged();
    });
}

} // namespace qrn::ui
