/*
 * Implements the list editor. The left side shows a tree of a matrix version's variables grouped
 * under their heads, taken from the chosen device in a site list or from the version combo
 * otherwise, and filtered by text or by macro. The right side is a CListFinal over a
 * CListEditorModel that holds the entries. Adding, moving, deleting and drag-reordering all go
 * through that model, and updateButtons follows changes to the tree and to the selection. save
 * turns the model's entries and the name into a new list or a deletion request, and closes the
 * dialog only once the collection accepts the title.
 */
#include "ui/lists/CDlgEditList.h"

#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CMatrixTexts.h"
#include "core/matrix/CVariableMatrix.h"
#include "ui/controls/CMessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

namespace qrn::ui {

namespace {

QString text(int number)
{
    return QString::fromStdString(qrn::LoadText(number));
}

// Each leaf item of the tree keeps its variable's pointer under this role; heads have no value
// there, which is how leaves are told apart from heads.
constexpr int kVariableRole = Qt::UserRole + 1;

bool containsCaseless(const std::string& haystack, const QString& needle)
{
    // An empty needle matches everything, so an empty filter keeps every group.
    return needle.isEmpty() || QString::fromStdString(haystack).contains(needle, Qt::CaseInsensitive);
}

} // namespace

QString listTypeText(int mode)
{
    switch (mode) {
    case qrn::kModeSelectedDevice:
        return text(1027);
    case qrn::kModeAllDevices:
        return text(3306);
    case qrn::kModeSiteDevices:
        return text(1028);
    case qrn::kModeUpgrade:
        return text(3307);
    default:
        // Any mode other than the four listed, such as a computed list, gets an empty text.
        return {};
    }
}

// ---- CListFinal

CListFinal::CListFinal(QWidget* parent) : QTableView(parent)
{
    // Whole rows are selected, several at a time, so selectedRows and the model's move calls work
    // on row numbers.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setStyleSheet(QStringLiteral("QTableView { background: white; selection-background-color: rgb(212,212,212); "
                                 "selection-color: black; }"));
}

std::vector<int> CListFinal::selectedRows() const
{
    std::set<int> rows;
    if (selectionModel())
        for (const QModelIndex& index : selectionModel()->selectedRows())
            rows.insert(index.row());
    // The set sorts the rows ascending and drops duplicates before they go to the model's move and
    // remove calls.
    return {rows.begin(), rows.end()};
}

void CListFinal::selectRows(const std::vector<int>& rows)
{
    clearSelection();
    // The selection has already been cleared; without a model there are no indexes to select.
    if (!model())
        return;
    for (int row : rows)
        selectionModel()->select(model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!rows.empty())
        scrollTo(model()->index(rows.front(), 0));
}

void CListFinal::keyPressEvent(QKeyEvent* event)
{
    // Delete removes every selected row through the model and is not passed on to the table view.
    if (event->key() == Qt::Key_Delete && entryModel()) {
        entryModel()->remove(selectedRows());
        return;
    }
    QTableView::keyPressEvent(event);
}

void CListFinal::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that start in this view are accepted, so drops from other widgets are refused.
    if (event->source() == this)
        event->acceptProposedAction();
}

void CListFinal::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == this)
        event->acceptProposedAction();
}

void CListFinal::dropEvent(QDropEvent* event)
{
    if (event->source() != this || !entryModel())
        return;
    const QModelIndex at = indexAt(event->position().toPoint());
    // A drop below the last row appends, because the target is then the row count. A drop on the
    // lower half of row 2 moves the rows before row 3; a drop on its upper half moves them before
    // row 2.
    int target = at.isValid() ? at.row() : entryModel()->rowCount();
    if (at.isValid() && event->position().toPoint().y() > visualRect(at).center().y())
        ++target;
    // moveBefore returns the moved entries' new rows, which are reselected below so the selection
    // follows the entries.
    const std::vector<int> moved = entryModel()->moveBefore(selectedRows(), target);
    // The rows were moved here; the view must not remove the dragged ones as well.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (!moved.empty())
        selectRows(moved);
}

// ---- CDlgEditList

CDlgEditList::CDlgEditList(qrn::CCustomLists& lists, qrn::ListPtr list, std::vector<qrn::CDevice*> devices, int language,
                           bool macroFilter, QWidget* parent)
    : QDialog(parent)
    , m_lists(lists)
    , m_list(std::move(list))
    , m_devices(std::move(devices))
    , m_language(language)
    , m_macroFilter(macroFilter)
    , m_model(m_list ? m_list->entries : std::vector<qrn::CListEntry>{}, this)
    , m_name(new QLineEdit(this))
    , m_filter(new QLineEdit(this))
    , m_tree(new QTreeWidget(this))
    , m_entries(new CListFinal(this))
    , m_add(new QPushButton(text(935), this))
{
    // With no list the mode is taken as 0. Only a site list gets a device column and a device
    // list; every other mode gets a version combo.
    const int mode = m_list ? m_list->mode : 0;
    const bool site = mode == qrn::kModeSiteDevices;
    setWindowTitle(QStringLiteral("%1 - %2 (%3)").arg(text(3314), QString::fromStdString(m_list ? m_list->title : ""), listTypeText(mode)));
    // The default warning is a message box; tests replace it to answer it themselves.
    showWarning = [this](const QString& message) { CMessageBox::warning(this, message); };
    m_name->setText(QString::fromStdString(m_list ? m_list->title : ""));
    m_filter->setPlaceholderText(text(934));
    m_filter->setClearButtonEnabled(true);
    m_tree->setHeaderHidden(true);
    // Entries for the selected device and entries for all devices show a fixed tag in place of a
    // device name.
    m_model.deviceText = [](const qrn::CListEntry& entry) {
        if (entry.key == qrn::CListEntry::kSelectedDevice)
            return QStringLiteral("SEL");
        if (entry.key == qrn::CListEntry::kAllDevices)
            return QStringLiteral("ALL");
        return entry.device ? QString::fromStdString(entry.device->Name()) : QString();
    };
    m_model.variableText = [this](const qrn::CListEntry& entry) {
        // The language is clamped to index 0 to 2 of the stored texts, so language 5 reads index
        // 2.
        return entry.variable ? QString::fromStdString(entry.variable->texts[static_cast<std::size_t>(std::clamp(m_language, 0, 2))])
                              : QString();
    };
    m_entries->setModel(&m_model);
    m_entries->setColumnWidth(CListEditorModel::kColDevice, 150);
    // Only site entries name their device, so other modes hide the device column and the header.
    if (!site) {
        m_entries->setColumnHidden(CListEditorModel::kColDevice, true);
        m_entries->horizontalHeader()->hide();
    }

    auto* grid = new QGridLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(text(3315), this));
    nameRow->addWidget(m_name, 1);
    grid->addLayout(nameRow, 0, 0, 1, 3);
    auto* left = new QVBoxLayout;
    if (site) {
        m_deviceList = new QListWidget(this);
        for (qrn::CDevice* device : m_devices)
            m_deviceList->addItem(QString::fromStdString(device->Name()));
        left->addWidget(new QLabel(text(961), this));
        left->addWidget(m_deviceList);
        // The first device is selected up front so the tree has a version to show.
        if (m_deviceList->count() > 0)
            m_deviceList->setCurrentRow(0);
        connect(m_deviceList, &QListWidget::currentRowChanged, this, [this] { rebuildTree(); });
    } else {
        m_version = new QComboBox(this);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(text(774), this));
        row->addWidget(m_version, 1);
        left->addLayout(row);
        // Connected before the combo is filled below, so filling and presetting it already rebuild
        // the tree.
        connect(m_version, &QComboBox::currentIndexChanged, this, [this] { rebuildTree(); });
    }
    left->addWidget(new QLabel(text(962), this));
    left->addWidget(m_filter);
    left->addWidget(m_tree, 1);
    left->addWidget(m_add);
    grid->addLayout(left, 1, 0);
    auto* middle = new QVBoxLayout;
    const char* arrows[5] = {"\u21C8", "\u2191", "\u2193", "\u21CA", "\u2715"};
    const int tips[5] = {942, 940, 941, 943, 964};
    middle->addStretch();
    for (int i = 0; i < 5; ++i) {
        m_moves[i] = new QToolButton(this);
        m_moves[i]->setText(QString::fromUtf8(arrows[i]));
        m_moves[i]->setToolTip(text(tips[i]));
        // The button index picks the action in moveSelection: 0 top, 1 up, 2 down, 3 bottom, 4
        // delete.
        connect(m_moves[i], &QToolButton::clicked, this, [this, i] { moveSelection(i); });
        middle->addWidget(m_moves[i]);
    }
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(text(3316), this));
    right->addWidget(m_entries, 1);
    grid->addLayout(right, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* saveButton = buttons->addButton(text(937), QDialogButtonBox::AcceptRole);
    buttons->addButton(text(2), QDialogButtonBox::RejectRole);
    // Save is wired to save and not to accept, so a refused name keeps the dialog open.
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 2, 0, 1, 3);

    connect(m_add, &QPushButton::clicked, this, [this] { addSelected(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // A double-click adds only on a leaf; heads carry no variable.
        if (item && item->data(0, kVariableRole).isValid())
            addSelected();
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    connect(m_filter, &QLineEdit::textChanged, this, [this] { rebuildTree(); });
    connect(m_entries->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateButtons(); });
    // Model resets and row removals also refresh the buttons, since they can leave no rows
    // selected.
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, [this] { updateButtons(); });
    resize(900, 560);
    // Versions are read from the first device's matrix; with no devices the combo stays empty and
    // the tree shows nothing.
    if (m_version && !m_devices.empty()) {
        const qrn::CVariableMatrix& matrix = m_devices.front()->Model().Matrix();
        for (std::size_t i = 0; i < matrix.versionCount(); ++i)
            m_version->addItem(QString::number(matrix.versionAt(i).versionNumber), matrix.versionAt(i).versionNumber);
        const int first = m_devices.front()->Identity().matrixVersionNumber;
        const int at = m_version->findData(first);
        // The combo is preset to the first device's version, or to the last item when that version
        // is not listed.
        m_version->setCurrentIndex(at >= 0 ? at : m_version->count() - 1);
    }
    // This last rebuild covers the site case and an empty combo, where no signal has fired.
    rebuildTree();
}

const qrn::CDeviceWerte* CDlgEditList::shownVersion() const
{
    if (m_devices.empty())
        return nullptr;
    // In a site list the version is that of the current device; a row out of range, such as -1
    // when no row is current, gives null.
    if (m_deviceList) {
        const int row = m_deviceList->currentRow();
        return row >= 0 && row < static_cast<int>(m_devices.size()) ? m_devices[static_cast<std::size_t>(row)]->Identity().matrixVersion
                                                                    : nullptr;
    }
    // Otherwise the version is looked up by the combo's number; without a combo, -1 is passed.
    return m_devices.front()->Model().Matrix().version(m_version ? m_version->currentData().toInt() : -1);
}

void CDlgEditList::rebuildTree()
{
    m_tree->clear();
    const qrn::CDeviceWerte* version = shownVersion();
    // The tree stays empty, but the buttons still need updating because the current item is gone.
    if (!version || m_devices.empty()) {
        updateButtons();
        return;
    }
    const qrn::CVariableMatrix& matrix = m_devices.front()->Model().Matrix();
    // Access kinds, texts and labels below are all resolved against this version.
    const qrn::sMatrixDevice md{version, version->versionNumber, false};
    const qrn::CMatrixTexts texts(matrix);
    const QString needle = m_filter->text();
    for (const qrn::CTreeItem& menu : version->headGroups) {
        std::vector<const qrn::CDeviceValue*> shown;
        bool matches = false;
        for (const qrn::CDeviceValue* value : menu.members) {
            const qrn::sAccessKind* kind = matrix.accessKind(*value, md);
            // Heads and values whose access kind has the letter 'I' are left out of the tree.
            if (value->type == qrn::EValueType::Head || (kind && kind->letter == 'I'))
                continue;
            shown.push_back(value);
            // A group shows up when any of its kept members matches, by macro or by text as
            // m_macroFilter chooses, and then all kept members show, not only the matching ones.
            matches = matches || containsCaseless(m_macroFilter ? value->macro : texts.text(*value, md), needle);
        }
        if (shown.empty() || !matches)
            continue;
        auto* head = new QTreeWidgetItem(m_tree, QStringList(QString::fromStdString(texts.treeLabel(*menu.head, md))));
        for (const qrn::CDeviceValue* value : shown) {
            auto* leaf = new QTreeWidgetItem(head, QStringList(QString::fromStdString(texts.treeLabel(*value, md))));
            leaf->setData(0, kVariableRole, QVariant::fromValue(static_cast<const void*>(value)));
        }
        // While a filter is set, groups are expanded so the matches are visible.
        if (!needle.isEmpty())
            head->setExpanded(true);
    }
    updateButtons();
}

void CDlgEditList::setFilter(const QString& filter)
{
    m_filter->setText(filter);
}

void CDlgEditList::selectDevice(int row)
{
    if (m_deviceList)
        m_deviceList->setCurrentRow(row);
}

bool CDlgEditList::selectVariable(const std::string& macro)
{
    // Searches only the leaves now in the tree, in tree order, so a variable hidden by the filter
    // is not found.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* head = m_tree->topLevelItem(i);
        for (int k = 0; k < head->childCount(); ++k) {
            const auto* value = static_cast<const qrn::CDeviceValue*>(head->child(k)->data(0, kVariableRole).value<const void*>());
            if (value && value->macro == macro) {
                m_tree->setCurrentItem(head->child(k));
                return true;
            }
        }
    }
    return false;
}

bool CDlgEditList::addSelected()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    const auto* value = item ? static_cast<const qrn::CDeviceValue*>(item->data(0, kVariableRole).value<const void*>()) : nullptr;
    const int mode = m_list ? m_list->mode : 0;
    // Upgrade and writable lists take no added entries.
    if (!value || mode == qrn::kModeUpgrade || mode == qrn::kModeWritable)
        return false;
    // The default key is the selected device. All-devices lists use the all key, and site lists
    // bind the entry to the current device, refusing when no device row is current.
    qrn::CListEntry entry{qrn::CListEntry::kSelectedDevice, nullptr, value};
    if (mode == qrn::kModeAllDevices) {
        entry.key = qrn::CListEntry::kAllDevices;
    } else if (mode == qrn::kModeSiteDevices) {
        const int row = m_deviceList ? m_deviceList->currentRow() : -1;
        if (row < 0 || row >= static_cast<int>(m_devices.size()))
            return false;
        entry.key = qrn::CListEntry::kParticularDevice;
        entry.device = m_devices[static_cast<std::size_t>(row)];
    }
    // Whether anything is actually added is left to the model's add.
    return m_model.add(entry);
}

void CDlgEditList::moveSelection(int which)
{
    const std::vector<int> rows = m_entries->selectedRows();
    std::vector<int> moved;
    switch (which) {
    case 0:
        moved = m_model.moveToTop(rows);
        break;
    case 1:
        moved = m_model.moveUp(rows);
        break;
    case 2:
        moved = m_model.moveDown(rows);
        break;
    case 3:
        moved = m_model.moveToBottom(rows);
        break;
    // Index 4, or any other index, removes the selected rows, and nothing is reselected.
    default:
        m_model.remove(rows);
        return;
    }
    if (!moved.empty())
        m_entries->selectRows(moved);
}

void CDlgEditList::updateButtons()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // Add is enabled only on a leaf; the move buttons are enabled only while entries are selected.
    m_add->setEnabled(item && item->data(0, kVariableRole).isValid());
    const bool selected = !m_entries->selectedRows().empty();
    for (QToolButton* button : m_moves)
        button->setEnabled(selected);
}

bool CDlgEditList::save()
{
    const std::string name = m_name->text().toStdString();
    // A new list, with no m_list, always counts as renamed, so it is never closed as unchanged.
    const bool renamed = !m_list || name != m_list->title;
    // With nothing changed, the dialog closes as cancelled, yet save still reports true.
    if (!m_model.changed() && !renamed) {
        reject();
        return true;
    }
    // Emptying the list requests its deletion, with no result and no title check.
    if (m_model.entries().empty()) {
        m_result = nullptr;
        m_deletes = true;
        accept();
        return true;
    }
    // The list whose name this is: the edited one when it is in the collection.
    const qrn::ListPtr own = m_lists.Contains(m_list) ? m_list : nullptr;
    // CheckTitle returns a text number when it refuses the name and 0 when it accepts it. The text
    // is filled with the name and shown, and the dialog stays open.
    if (const int refused = m_lists.CheckTitle(name, own)) {
        showWarning(QString::fromStdString(qrn::FillText(qrn::LoadText(refused), {name})));
        return false;
    }
    auto list = std::make_shared<qrn::sValueList>();
    // A list made from scratch is of the user kind with mode 0.
    list->kind = m_list ? m_list->kind : qrn::kListUser;
    list->mode = m_list ? m_list->mode : 0;
    list->title = name;
    // Translated titles stay with the name they translate; a new name has none yet.
    if (m_list && !renamed) {
        list->title_de = m_list->title_de;
        list->title_ru = m_list->title_ru;
    }
    // The result is a new object, so the edited list itself is not changed here.
    list->entries = m_model.entries();
    m_result = std::move(list);
    accept();
    return true;
}

} // namespace qrn::ui
