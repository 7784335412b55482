/*
 * Fills a QTreeWidget from a CChromList. rebuild discards every item and recreates the date rows
 * with their chromatogram children, storing either the group name or a raw CChrom pointer in the
 * item data. Signal handlers write the open or closed state back to the list's groups and forward
 * check-box changes and double clicks as queued signals. m_rebuilding silences these handlers
 * while rebuild creates items. chromAt turns a stored pointer back into the owning shared_ptr by
 * searching the list, so a row whose chromatogram has left the list yields null.
 */
#include "ui/chrom/CChromTreeGridCtrl.h"

#include "core/base/Texts.h"

#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>

namespace qrn::ui {

namespace {

constexpr int kChromRole = Qt::UserRole + 1; // quintptr of the CChrom
constexpr int kGroupRole = Qt::UserRole + 2; // group name of a date row
const QColor kDateRowColour(0xFE, 0xBB, 0x19); // 0x0019BBFE as the device world writes it

// Formats epoch seconds as local time with a Qt date format string.
QString localText(std::int64_t time, const char* format)
{
    return QDateTime::fromSecsSinceEpoch(time).toString(QString::fromLatin1(format));
}

} // namespace

CChromTreeGridCtrl::CChromTreeGridCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(kColumnCount);
    retranslate();
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    header()->setStretchLastSection(false);
    // Only the time column stretches; the other columns keep the fixed widths set below.
    header()->setSectionResizeMode(kTime, QHeaderView::Stretch);
    setColumnWidth(kMark, 22);
    setColumnWidth(kError, 19);
    setColumnWidth(kStream, 34);
    setColumnWidth(kShown, 22);
    // The shown column starts hidden until multiple mode is switched on.
    setMultiple(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Headings outside kError..kTime, and any heading while no list is bound, do not sort.
        if (!m_list || column < kError || column > kTime) {
            showSortIndicator(); // the heading flips its arrow by itself: put it back
            return;
        }
        qrn::sChromSort sort = m_list->sort();
        // Each accepted click flips the direction, also when it moves to another column, which
        // then starts opposite to the previous direction.
        sort.descending = !sort.descending;
        sort.column = column;
        m_list->setSort(sort);
        m_list->purgeAndSort();
        // The rows are recreated so they follow the list's new order and sort indicator.
        rebuild();
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // Expansions made by rebuild's setExpanded are ignored, since they only restore state the
        // group already holds.
        if (m_rebuilding || !m_list)
            return;
        const QString name = item->data(0, kGroupRole).toString();
        // The group is looked up by the name stored in the date row; expanding one not yet listed
        // asks the owner to list it.
        if (qrn::CChromDate* group = m_list->findGroup(name.toStdString())) {
            group->expanded = true;
            if (!group->listed)
                emit unlistedGroupOpened(name);
        }
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (m_rebuilding || !m_list)
            return;
        if (qrn::CChromDate* group = m_list->findGroup(item->data(0, kGroupRole).toString().toStdString()))
            group->expanded = false;
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Only the shown check box counts, and state set by rebuild is skipped.
        if (m_rebuilding || column != kShown)
            return;
        // Told once the click is over: the owner rebuilds the rows, and the view still holds the
        // clicked row until its mouse handling ends.
        if (auto chrom = chromAt(item)) {
            const bool on = item->checkState(kShown) == Qt::Checked;
            // chrom is a shared_ptr captured by value, so it stays alive until the queued signal
            // goes out.
            QMetaObject::invokeMethod(this, [this, chrom, on] { emit shownToggled(chrom, on); }, Qt::QueuedConnection);
        }
    });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        // A click on a date row opens or closes it (opening an unlisted one lists it).
        if (item && !item->parent() && !m_rebuilding)
            item->setExpanded(!item->isExpanded());
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // Queued like the check box, because the owner's answer can rebuild the rows.
        if (auto chrom = chromAt(item))
            QMetaObject::invokeMethod(this, [this, chrom] { emit chromActivated(chrom); }, Qt::QueuedConnection);
    });
}

void CChromTreeGridCtrl::retranslate()
{
    // Only the time column has a heading; the others stay blank.
    setHeaderLabels({QString(), QString(), QString(), QString::fromStdString(qrn::LoadText(25)), QString()});
}

void CChromTreeGridCtrl::showSortIndicator()
{
    if (!m_list)
        return;
    const qrn::sChromSort sort = m_list->sort();
    // The sort column is used directly as a header section index.
    header()->setSortIndicator(sort.column, sort.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CChromTreeGridCtrl::bind(qrn::CChromList* list)
{
    // The list stays owned by the caller; binding nullptr leaves the grid empty after rebuild.
    m_list = list;
    rebuild();
}

void CChromTreeGridCtrl::setMultiple(bool multiple)
{
    // Hides or shows the kShown column only; the check states are kept.
    setColumnHidden(kShown, !multiple);
}

void CChromTreeGridCtrl::setDifferencePair(const qrn::CChrom* minuend, const qrn::CChrom* subtrahend)
{
    m_minuend = minuend;
    m_subtrahend = subtrahend;
    // Rebuilds so column 0 shows the new + and − marks.
    rebuild();
}

void CChromTreeGridCtrl::rebuild()
{
    // Set first, so the item signals raised while clearing and creating items do not write back
    // into the list.
    m_rebuilding = true;
    // The focused chromatogram or date group is remembered before clear deletes the items, and it
    // is made current again below when recreated.
    const auto focused = currentItem() ? chromAt(currentItem()) : nullptr;
    const QString focusedGroup = currentItem() && !currentItem()->parent() ? currentItem()->data(0, kGroupRole).toString() : QString();
    clear();
    if (m_list) {
        for (const auto& group : m_list->groups()) {
            auto* row = new QTreeWidgetItem(this);
            row->setData(0, kGroupRole, QString::fromStdString(group->name));
            row->setText(kTime, group->date ? localText(*group->date, "dd.MM.yyyy") : QString::fromStdString(group->name));
            bool anyShown = false;
            for (const auto& chrom : group->entries) {
                auto* child = new QTreeWidgetItem(row);
                // A raw pointer is stored; chromAt and itemOf compare it with list entries rather
                // than reading through it.
                child->setData(0, kChromRole, QVariant::fromValue(reinterpret_cast<quintptr>(chrom.get())));
                child->setText(kMark, chrom.get() == m_minuend ? QStringLiteral("+") : chrom.get() == m_subtrahend ? QStringLiteral("−") : QString());
                child->setText(kError, chrom->error ? QStringLiteral("E") : QString());
                child->setText(kStream, QString::fromUtf8(chrom->streamName));
                child->setText(kTime, localText(chrom->time, "HH:mm:ss"));
                child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
                // Setting a check state raises itemChanged, which the m_rebuilding guard ignores.
                child->setCheckState(kShown, chrom->shown ? Qt::Checked : Qt::Unchecked);
                anyShown = anyShown || chrom->shown;
                // Compares the same shared object, so focus comes back only if that chromatogram
                // is still listed.
                if (chrom == focused)
                    setCurrentItem(child);
            }
            // The date row's shown column gets a dot when any child is shown.
            row->setText(kShown, anyShown ? QStringLiteral("●") : QString());
            for (int c = 0; c < kColumnCount; ++c)
                row->setBackground(c, kDateRowColour);
            // Forces the expand arrow even for an empty group, so an unlisted date can be opened
            // to list it.
            row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            // Restored from the group, which the expanded and collapsed handlers keep current.
            row->setExpanded(group->expanded);
            if (!focusedGroup.isEmpty() && focusedGroup == QString::fromStdString(group->name))
                setCurrentItem(row);
        }
    }
    // Reapplies the list's sort to the header after the items are recreated.
    showSortIndicator();
    m_rebuilding = false;
}

std::shared_ptr<qrn::CChrom> CChromTreeGridCtrl::chromAt(QTreeWidgetItem* item) const
{
    if (!item || !m_list)
        return nullptr;
    // Date rows carry no pointer, so they return null here.
    const auto* raw = reinterpret_cast<const qrn::CChrom*>(item->data(0, kChromRole).value<quintptr>());
    if (!raw)
        return nullptr;
    // The pointer is used only if it matches a current entry, which also supplies the owning
    // shared_ptr; a pointer from a chromatogram no longer in the list finds nothing.
    for (const auto& group : m_list->groups())
        for (const auto& chrom : group->entries)
            if (chrom.get() == raw)
                return chrom;
    return nullptr;
}

QTreeWidgetItem* CChromTreeGridCtrl::itemOf(const qrn::CChrom* chrom) const
{
    // Searches child rows only, comparing stored pointers; a chromatogram not in the grid gives
    // null.
    for (int g = 0; g < topLevelItemCount(); ++g)
        for (int c = 0; c < topLevelItem(g)->childCount(); ++c)
            if (reinterpret_cast<const qrn::CChrom*>(topLevelItem(g)->child(c)->data(0, kChromRole).value<quintptr>()) == chrom)
                return topLevelItem(g)->child(c);
    return nullptr;
}

std::vector<std::shared_ptr<qrn::CChrom>> CChromTreeGridCtrl::marked() const
{
    std::vector<std::shared_ptr<qrn::CChrom>> out;
    // Adds each chromatogram once, so a child selected together with its date row is not listed
    // twice.
    auto add = [&](const std::shared_ptr<qrn::CChrom>& c) {
        if (c && std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
    };
    if (!m_list)
        return out;
    for (QTreeWidgetItem* item : selectedItems()) {
        if (item->parent()) {
            add(chromAt(item));
            continue;
        }
        // A selected date row stands for every entry of its group, expanded or not.
        if (const qrn::CChromDate* group = m_list->findGroup(item->data(0, kGroupRole).toString().toStdString()))
            for (const auto& c : group->entries)
                add(c);
    }
    return out;
}

bool CChromTreeGridCtrl::event(QEvent* event)
{
    // Tab would move the focus on; here it inverts the marking instead.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab with Ctrl, Alt or Shift passes on to the base class.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
            invertMarking();
            return true;
        }
    }
    return QTreeWidget::event(event);
}

void CChromTreeGridCtrl::invertMarking()
{
    QItemSelection toggled;
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem* row = topLevelItem(g);
        const QModelIndex first = indexFromItem(row, 0);
        // Each range spans every column, so toggling flips whole rows.
        toggled.select(first, indexFromItem(row, kColumnCount - 1));
        // Children of collapsed date rows are included too.
        for (int c = 0; c < row->childCount(); ++c)
            toggled.select(indexFromItem(row->child(c), 0), indexFromItem(row->child(c), kColumnCount - 1));
    }
    // One change, so that the owner recounts the marked chromatograms once.
    selectionModel()->select(toggled, QItemSelectionModel::Toggle);
}

} // namespace qrn::ui
