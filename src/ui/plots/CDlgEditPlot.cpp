/*
 * Edits one plot definition. A tree on the left lists the plottable values of a matrix version, or
 * of a site device's version. A grid on the right holds the plot's entries with device, name,
 * range, colour and line type columns. m_rows mirrors the grid row for row, and each change to row
 * count or order updates both together. m_filling hides programmatic cell updates from the change
 * handler, so m_changed records user edits, and accept() uses it to choose between rejecting an
 * unchanged plot and building m_result. Range cells are editable only when autoscale is off, and
 * then only in the first row unless units differ; refreshRanges restores that rule after each
 * change.
 */
#include "ui/plots/CDlgEditPlot.h"

#include "core/base/TextParsing.h"
#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/plots/CurvePalette.h"
#include "core/plots/PlotFile.h"
#include "ui/shell/CShellContext.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace qrn::ui {

namespace {

QString text(int id) { return QString::fromStdString(qrn::LoadText(id)); }

constexpr int kTextEditPlot = 888;
constexpr int kTextModes[3] = {1027, 849, 1028};
constexpr int kTextName = 965;      // "Name des Plots"
constexpr int kTextVersion = 774;   // "Matrixversion"
constexpr int kTextChooseDevice = 961;
constexpr int kTextSearch = 934;    // "Wert suchen"
constexpr int kTextChooseValue = 962;
constexpr int kTextAdd = 935;
constexpr int kTextValues = 966;    // "Werte im Plot"
constexpr int kTextAutoscale = 1625;
// Indexed by MoveButton, in the same order as the icons built in the constructor.
constexpr int kTextMoveTooltips[CDlgEditPlot::MoveButtonCount] = {942, 940, 941, 943, 964};
constexpr int kTextSave = 937;
constexpr int kTextCancel = 2;
// Indexed by the column constants; the grid is created with ColumnCount columns.
constexpr int kTextHeadings[CDlgEditPlot::ColumnCount] = {756, 22, 59, 60, 61, 154};
constexpr int kTextColor = 61;      // "Farbe"
constexpr int kTextAuto = 759;      // "auto"
constexpr int kTextUnit = 1091;     // "y-Einheit"
constexpr int kTextOr = 1092;       // "oder"
// Background of locked range cells.
const QColor kReadOnlyGrey(0xEB, 0xEB, 0xEB);
// Holds a CDeviceValue pointer on value items only. Group items leave it unset, which is how the
// Add button and double click tell them apart.
constexpr int kValueRole = Qt::UserRole + 1;

// The Delete key in the grid removes the selected rows.
class DeleteKeyFilter : public QObject {
public:
    // Parented to the dialog, so Qt deletes the filter together with it.
    DeleteKeyFilter(CDlgEditPlot& dialog) : QObject(&dialog), m_dialog(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The Delete key press is consumed; all other events take the default path.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            m_dialog.removeSelectedRows();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CDlgEditPlot& m_dialog;
};

} // namespace

CDlgEditPlot::CDlgEditPlot(CShellContext& shell, const qrn::sPlotList& plot, qrn::CDevice* selected,
                           std::vector<qrn::CDevice*> devices, QWidget* parent)
    : QDialog(parent), m_shell(shell), m_plot(plot), m_selected(selected), m_siteDevices(std::move(devices))
{
    // The matrix comes from the selected device, else from the first site device. It may stay
    // null, which leaves the version combo empty and the tree blank.
    if (m_selected)
        m_matrix = &m_selected->Model().Matrix();
    else if (!m_siteDevices.empty())
        m_matrix = &m_siteDevices.front()->Model().Matrix();
    // The mode is clamped to 0..2 before it indexes the mode texts.
    const int mode = static_cast<int>(m_plot.deviceMode);
    setWindowTitle(QStringLiteral("%1 - %2 (%3)")
                       .arg(text(kTextEditPlot), QString::fromStdString(m_plot.ShownName(m_shell.language())),
                            text(kTextModes[std::clamp(mode, 0, 2)])));
    auto* layout = new QGridLayout(this);
    m_name = new QLineEdit(QString::fromStdString(m_plot.ShownName(m_shell.language())), this);
    layout->addWidget(new QLabel(text(kTextName), this), 0, 0);
    layout->addWidget(m_name, 0, 1);

    auto* left = new QVBoxLayout;
    // Specific mode lists the site devices and takes the tree's version from the current device.
    // The other modes pick a matrix version instead.
    if (m_plot.deviceMode == qrn::EPlotDeviceMode::Specific) {
        left->addWidget(new QLabel(text(kTextChooseDevice), this));
        m_devices = new QListWidget(this);
        for (const qrn::CDevice* d : m_siteDevices)
            m_devices->addItem(QString::fromStdString(d->Name()));
        m_devices->setCurrentRow(0);
        left->addWidget(m_devices);
        connect(m_devices, &QListWidget::currentRowChanged, this, &CDlgEditPlot::fillTree);
    } else {
        left->addWidget(new QLabel(text(kTextVersion), this));
        m_version = new QComboBox(this);
        const qrn::CDeviceWerte* current = m_selected ? m_selected->Identity().matrixVersion : nullptr;
        for (std::size_t i = 0; m_matrix && i < m_matrix->versionCount(); ++i) {
            const qrn::CDeviceWerte& v = m_matrix->versionAt(i);
            // Each item stores its version index so that treeVersion can find the version again.
            m_version->addItem(QString::number(v.versionNumber), static_cast<int>(i));
            // Preselects the selected device's own version by pointer identity.
            if (&v == current)
                m_version->setCurrentIndex(m_version->count() - 1);
        }
        left->addWidget(m_version);
        connect(m_version, &QComboBox::currentIndexChanged, this, &CDlgEditPlot::fillTree);
    }
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(text(kTextSearch));
    m_search->setClearButtonEnabled(true);
    left->addWidget(m_search);
    left->addWidget(new QLabel(text(kTextChooseValue), this));
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    left->addWidget(m_tree, 1);
    m_add = new QPushButton(text(kTextAdd), this);
    m_add->setEnabled(false);
    left->addWidget(m_add);
    layout->addLayout(left, 1, 0);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(text(kTextValues), this));
    m_grid = new QTableWidget(0, ColumnCount, this);
    QStringList headings;
    for (int id : kTextHeadings)
        headings << text(id);
    m_grid->setHorizontalHeaderLabels(headings);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setColumnWidth(ColDevice, 150);
    m_grid->setColumnWidth(ColName, 200);
    m_grid->setColumnWidth(ColMin, 60);
    m_grid->setColumnWidth(ColMax, 60);
    m_grid->setColumnWidth(ColColor, 50);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The device column is shown only in Specific mode.
    m_grid->setColumnHidden(ColDevice, m_plot.deviceMode != qrn::EPlotDeviceMode::Specific);
    m_grid->installEventFilter(new DeleteKeyFilter(*this));
    right->addWidget(m_grid, 1);
    auto* row = new QHBoxLayout;
    m_autoscale = new QCheckBox(text(kTextAutoscale), this);
    m_autoscale->setChecked(m_plot.autoscale);
    row->addWidget(m_autoscale);
    m_unit = new QLabel(this);
    m_unit->setObjectName(QStringLiteral("unitLabel"));
    row->addWidget(m_unit, 1);
    const QStyle::StandardPixmap icons[MoveButtonCount] = {QStyle::SP_MediaSkipBackward, QStyle::SP_ArrowUp,
                                                           QStyle::SP_ArrowDown, QStyle::SP_MediaSkipForward,
                                                           QStyle::SP_TrashIcon};
    for (int b = 0; b < MoveButtonCount; ++b) {
        m_move[b] = new QToolButton(this);
        m_move[b]->setIcon(style()->standardIcon(icons[b]));
        m_move[b]->setToolTip(text(kTextMoveTooltips[b]));
        m_move[b]->setEnabled(false);
        row->addWidget(m_move[b]);
        // The Remove button deletes rows; the other buttons pass their index on as the move kind.
        connect(m_move[b], &QToolButton::clicked, this, [this, b] {
            if (b == Remove)
                removeSelectedRows();
            else
                moveSelectedRows(static_cast<MoveButton>(b));
        });
    }
    right->addLayout(row);
    layout->addLayout(right, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(text(kTextSave));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(kTextCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgEditPlot::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 2);

    connect(m_search, &QLineEdit::textChanged, this, &CDlgEditPlot::fillTree);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Add is enabled only for value items, not group headers.
        m_add->setEnabled(item && item->data(0, kValueRole).isValid());
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* item = m_tree->currentItem(); item && item->data(0, kValueRole).isValid())
            addVariable(static_cast<const qrn::CDeviceValue*>(item->data(0, kValueRole).value<const void*>()));
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item->data(0, kValueRole).isValid())
            addVariable(static_cast<const qrn::CDeviceValue*>(item->data(0, kValueRole).value<const void*>()));
    });
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, [this] {
        const bool any = !m_grid->selectionModel()->selectedRows().isEmpty();
        for (QToolButton* b : m_move)
            b->setEnabled(any);
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int r, int column) {
        // Rows for all devices show "auto" and take no colour.
        if (column != ColColor || m_rows[std::size_t(r)].device == qrn::CPlotEntry::kAllDevices)
            return;
        // Colours are stored as 0xRRGGBB with no alpha; an opaque alpha is added for display.
        // Example: 0x00FF00 becomes 0xFF00FF00.
        const QColor chosen = QColorDialog::getColor(QColor(QRgb(0xFF000000u | m_rows[std::size_t(r)].color)), this);
        // Alpha is masked off before comparing, so picking the same colour again is not a change.
        if (chosen.isValid() && (chosen.rgb() & 0xFFFFFF) != m_rows[std::size_t(r)].color) {
            setRowColor(r, chosen.rgb() & 0xFFFFFF);
            // A new colour alone is a change: "Speichern" must not take it for an unchanged plot.
            m_changed = true;
        }
    });
    // itemChanged also fires on programmatic setText; m_filling filters those calls out.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
        if (!m_filling)
            m_changed = true;
    });
    connect(m_autoscale, &QCheckBox::toggled, this, [this] {
        m_changed = true;
        refreshRanges();
    });
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_changed = true; });

    // Rows are added to m_rows before appendRow, because setRowColor inside it indexes m_rows.
    for (const qrn::CPlotEntry& e : m_plot.entries) {
        m_rows.push_back(e);
        appendRow(e);
    }
    // Ranges first lock or unlock the loaded rows; then the tree is filled for the initial
    // version.
    refreshRanges();
    fillTree();
    resize(900, 560);
}

const qrn::CDeviceWerte* CDlgEditPlot::treeVersion() const
{
    // In Specific mode the version is the current site device's matrix version, or null with no
    // current row.
    if (m_devices) {
        const int r = m_devices->currentRow();
        return r >= 0 && r < static_cast<int>(m_siteDevices.size()) ? m_siteDevices[std::size_t(r)]->Identity().matrixVersion
                                                                     : nullptr;
    }
    // Otherwise the combo's stored index selects the version in m_matrix.
    if (!m_matrix || !m_version || m_version->currentIndex() < 0)
        return nullptr;
    return &m_matrix->versionAt(static_cast<std::size_t>(m_version->currentData().toInt()));
}

void CDlgEditPlot::fillTree()
{
    m_tree->clear();
    // Clearing the tree drops the current item, so Add is disabled until a new value is picked.
    m_add->setEnabled(false);
    const qrn::CDeviceWerte* version = treeVersion();
    if (!version)
        return;
    const int language = m_shell.language();
    const QString filter = m_search->text().trimmed();
    // Maps a group descriptor to its top-level item. The item is created with the group's first
    // shown member, so a group with no match never appears.
    std::map<const qrn::CDeviceValue*, QTreeWidgetItem*> menus;
    for (const qrn::CDeviceValue* d : version->descriptors) {
        if (!qrn::IsPlottable(*d))
            continue;
        // The language is clamped to 0..2 as the index into the texts.
        const QString name = QString::fromStdString(d->texts[std::size_t(std::clamp(language, 0, 2))]);
        // The filter matches the shown name or the macro, case-insensitively. Example: filter "ab"
        // keeps a value whose macro contains "AB" even if its name does not.
        if (!filter.isEmpty() && !name.contains(filter, Qt::CaseInsensitive) &&
            !QString::fromStdString(d->macro).contains(filter, Qt::CaseInsensitive))
            continue;
        QTreeWidgetItem* parent = nullptr;
        if (d->group) {
            auto& menu = menus[d->group];
            if (!menu) {
                menu = new QTreeWidgetItem(m_tree, {QString::fromStdString(d->group->coordinate.text() + " " +
                                                                           d->group->texts[std::size_t(std::clamp(language, 0, 2))])});
            }
            parent = menu;
        }
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, QString::fromStdString(d->coordinate.text()) + QStringLiteral(" ") + name);
        item->setData(0, kValueRole, QVariant::fromValue(static_cast<const void*>(d)));
    }
    // While filtering, all groups are expanded so that matches inside them stay visible.
    if (!filter.isEmpty())
        m_tree->expandAll();
}

int CDlgEditPlot::entryDevice() const
{
    switch (m_plot.deviceMode) {
    case qrn::EPlotDeviceMode::Selected: return qrn::CPlotEntry::kSelectedDevice;
    case qrn::EPlotDeviceMode::All: return qrn::CPlotEntry::kAllDevices;
    // A missing or negative current row falls back to device 0.
    case qrn::EPlotDeviceMode::Specific: return m_devices ? std::max(0, m_devices->currentRow()) : 0;
    }
    return qrn::CPlotEntry::kSelectedDevice;
}

QString CDlgEditPlot::deviceName(int device) const
{
    // Any index outside the site device list gives an empty name.
    return device >= 0 && device < static_cast<int>(m_siteDevices.size())
               ? QString::fromStdString(m_siteDevices[std::size_t(device)]->Name())
               : QString();
}

void CDlgEditPlot::appendRow(const qrn::CPlotEntry& e)
{
    // m_filling is set while cells are created, so the new row does not count as a user change.
    m_filling = true;
    const int r = m_grid->rowCount();
    m_grid->insertRow(r);
    const int language = std::clamp(m_shell.language(), 0, 2);
    auto* device = new QTableWidgetItem(deviceName(e.device));
    // Entries with no resolved value show their macro instead.
    auto* name = new QTableWidgetItem(e.value ? QString::fromStdString(e.value->texts[std::size_t(language)])
                                              : QString::fromStdString(e.macro));
    auto* color = new QTableWidgetItem(e.device == qrn::CPlotEntry::kAllDevices ? text(kTextAuto) : text(kTextColor));
    // Device, name and colour cells are read-only. The editability of min and max is decided later
    // by refreshRanges.
    for (QTableWidgetItem* ro : {device, name, color})
        ro->setFlags(ro->flags() & ~Qt::ItemIsEditable);
    m_grid->setItem(r, ColDevice, device);
    m_grid->setItem(r, ColName, name);
    m_grid->setItem(r, ColMin, new QTableWidgetItem(QString::fromStdString(qrn::FormatPlotNumber(e.wmin))));
    m_grid->setItem(r, ColMax, new QTableWidgetItem(QString::fromStdString(qrn::FormatPlotNumber(e.wmax))));
    m_grid->setItem(r, ColColor, color);
    m_grid->setItem(r, ColLineType, new QTableWidgetItem(QString::number(e.lineType)));
    // m_filling is cleared before setRowColor, which sets and clears it on its own.
    m_filling = false;
    setRowColor(r, e.color);
}

// Updates the stored colour in m_rows as well as the cell.
void CDlgEditPlot::setRowColor(int row, std::uint32_t color)
{
    m_rows[std::size_t(row)].color = color;
    QTableWidgetItem* item = m_grid->item(row, ColColor);
    m_filling = true;
    // Rows for all devices keep their "auto" cell uncoloured.
    if (m_rows[std::size_t(row)].device != qrn::CPlotEntry::kAllDevices) {
        item->setBackground(QColor(QRgb(0xFF000000u | color)));
        // Text is white on dark colours. Example: 0x000080 has a qGray of 20, so it gets white
        // text; 0xFFFF00 has 215, so it gets black.
        item->setForeground(QColor(qGray(QRgb(color)) < 128 ? Qt::white : Qt::black));
    }
    m_filling = false;
}

void CDlgEditPlot::addVariable(const qrn::CDeviceValue* value)
{
    if (!value)
        return;
    // Entries name the variable by its macro, whatever the version it was chosen from.
    const qrn::CDeviceValue* head = m_matrix ? m_matrix->find(nullptr, value->macro) : nullptr;
    // The value is resolved by its macro in m_matrix, falling back to the chosen descriptor when
    // the macro is not found there.
    qrn::CPlotEntry entry;
    entry.value = head ? head : value;
    entry.macro = value->macro;
    entry.device = entryDevice();
    // A value already present for the same device is ignored without a message.
    for (const qrn::CPlotEntry& e : m_rows)
        if (e.macro == entry.macro && e.device == entry.device)
            return;
    std::vector<std::uint32_t> used;
    for (const qrn::CPlotEntry& e : m_rows)
        used.push_back(e.color);
    // The new curve gets the first palette colour that no existing row uses.
    entry.color = qrn::CurvePalette::FirstUnused(used);
    // New entries start with the range 0..1 and line type 1.
    entry.wmin = 0;
    entry.wmax = 1;
    entry.lineType = 1;
    m_rows.push_back(entry);
    appendRow(entry);
    m_changed = true;
    refreshRanges();
}

void CDlgEditPlot::storeRangeTexts(int row)
{
    for (int column : {ColMin, ColMax}) {
        QTableWidgetItem* item = m_grid->item(row, column);
        // Locked cells are skipped, since their text is cleared.
        if (!item || !(item->flags() & Qt::ItemIsEditable))
            continue;
        // Text that does not parse leaves the stored value unchanged.
        if (const auto v = qrn::ParseWholeDecimal(item->text().trimmed().toStdString()))
            (column == ColMin ? m_rows[std::size_t(row)].wmin : m_rows[std::size_t(row)].wmax) = *v;
    }
}

void CDlgEditPlot::refreshRanges()
{
    // The unit label: the common unit, "var" for a unit reference, "%" when units differ.
    std::set<std::string> units;
    // Rows with no resolved value count as an empty unit.
    std::set<int> devices;
    for (const qrn::CPlotEntry& e : m_rows) {
        units.insert(e.value ? e.value->unit : std::string());
        devices.insert(e.device);
    }
    // The ranges are shared when there is at most one unit; then only row 0 holds the axis range.
    const bool sameUnits = units.size() <= 1;
    QString unit;
    // Example: units "V" and "A" give "%". Two rows in "V" give "V". A unit starting with '&'
    // gives "var" for one specific device, otherwise "var", the "or" text and "%".
    if (m_rows.empty())
        unit.clear();
    else if (!sameUnits)
        unit = QStringLiteral("%");
    else if (!units.begin()->empty() && (*units.begin())[0] == '&')
        unit = devices.size() == 1 && *devices.begin() != qrn::CPlotEntry::kAllDevices
                   ? QStringLiteral("var")
                   : QStringLiteral("var %1 %").arg(text(kTextOr));
    else
        unit = QString::fromStdString(*units.begin());
    m_unit->setText(text(kTextUnit) + QStringLiteral(": ") + unit);

    // Every text and flag change below is programmatic, so m_changed stays untouched.
    m_filling = true;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        // Example: with autoscale off and two rows in "V", row 0 is editable and row 1 is locked.
        // With "V" and "A", both rows are editable.
        const bool editable = !m_autoscale->isChecked() && (!sameUnits || r == 0);
        for (int column : {ColMin, ColMax}) {
            QTableWidgetItem* item = m_grid->item(r, column);
            const bool wasEditable = item->flags() & Qt::ItemIsEditable;
            // Text typed into a cell that is about to lock is saved into m_rows first, because the
            // cell is cleared below.
            if (!editable && wasEditable)
                storeRangeTexts(r);
            if (editable) {
                item->setFlags(item->flags() | Qt::ItemIsEditable);
                item->setBackground(Qt::white);
                // The stored value is written back only into a cell that just unlocked or is
                // empty, so text being typed is kept.
                if (!wasEditable || item->text().isEmpty())
                    item->setText(QString::fromStdString(qrn::FormatPlotNumber(
                        column == ColMin ? m_rows[std::size_t(r)].wmin : m_rows[std::size_t(r)].wmax)));
            } else {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                item->setBackground(kReadOnlyGrey);
                item->setText(QString());
            }
        }
    }
    m_filling = false;
}

void CDlgEditPlot::removeSelectedRows()
{
    QList<int> rows;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows())
        rows << i.row();
    // Rows are removed from the highest index down so that earlier removals do not shift later
    // indices. Example: for rows 1 and 3, row 3 goes first, then row 1.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int r : rows) {
        m_grid->removeRow(r);
        m_rows.erase(m_rows.begin() + r);
        m_changed = true;
    }
    refreshRanges();
}

void CDlgEditPlot::moveSelectedRows(MoveButton how)
{
    std::vector<int> selected;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows())
        selected.push_back(i.row());
    if (selected.empty())
        return;
    std::sort(selected.begin(), selected.end());
    const int last = m_grid->rowCount() - 1;
    // A block already at the top or bottom edge is left as it is.
    if ((how == Top || how == Up) && selected.front() == 0)
        return;
    if ((how == Down || how == Bottom) && selected.back() == last)
        return;
    // Typed ranges are saved first, because the grid is rebuilt from m_rows below.
    for (int r = 0; r <= last; ++r)
        storeRangeTexts(r);
    std::vector<qrn::CPlotEntry> before = m_rows;
    // True when the axis is shared: row 0 is editable and row 1, if present, is not. Its typed
    // range then stays in row 0 instead of moving with its row.
    const bool keepFirstRange = !m_autoscale->isChecked() && m_grid->item(0, ColMin) &&
                                (m_grid->item(0, ColMin)->flags() & Qt::ItemIsEditable) &&
                                !(last > 0 && (m_grid->item(1, ColMin)->flags() & Qt::ItemIsEditable));
    // The texts are captured before the rebuild; a selection exists, so row 0 is present.
    const QString firstMin = m_grid->item(0, ColMin)->text(), firstMax = m_grid->item(0, ColMax)->text();
    std::vector<int> order(std::size_t(last + 1));
    for (int i = 0; i <= last; ++i)
        order[std::size_t(i)] = i;
    std::set<int> chosen(selected.begin(), selected.end());
    std::vector<int> moved, rest;
    // Splits the row indices into the selected and the remaining, each in ascending order.
    for (int i : order)
        (chosen.count(i) ? moved : rest).push_back(i);
    std::vector<int> result;
    // Example with four rows and {1,2} selected: Top gives [1,2,0,3] and Bottom gives [0,3,1,2].
    if (how == Top) {
        result = moved;
        result.insert(result.end(), rest.begin(), rest.end());
    } else if (how == Bottom) {
        result = rest;
        result.insert(result.end(), moved.begin(), moved.end());
    } else {
        // Up swaps in ascending order, and Down swaps in descending order. Example Up with {1,2}
        // on [0,1,2,3] gives [1,2,0,3]. Example Down with {0,1} on three rows gives [2,0,1].
        result = order;
        if (how == Up)
            for (int r : selected)
                std::swap(result[std::size_t(r)], result[std::size_t(r - 1)]);
        else
            for (auto it = selected.rbegin(); it != selected.rend(); ++it)
                std::swap(result[std::size_t(*it)], result[std::size_t(*it + 1)]);
    }
    // m_rows is rebuilt from the snapshot in the new order.
    m_rows.clear();
    for (int i : result)
        m_rows.push_back(before[std::size_t(i)]);
    // The grid is rebuilt from m_rows, which carries the ranges saved above.
    m_grid->setRowCount(0);
    for (const qrn::CPlotEntry& e : m_rows)
        appendRow(e);
    refreshRanges();
    // One common axis: the range typed in the first row stays with the first row.
    if (keepFirstRange) {
        m_grid->item(0, ColMin)->setText(firstMin);
        m_grid->item(0, ColMax)->setText(firstMax);
    }
    m_grid->clearSelection();
    // The moved rows are selected again at their new positions.
    for (std::size_t i = 0; i < result.size(); ++i)
        if (chosen.count(result[i]))
            m_grid->selectRow(static_cast<int>(i));
    m_changed = true;
}

std::vector<qrn::CPlotEntry> CDlgEditPlot::rowsAsEntries() const
{
    std::vector<qrn::CPlotEntry> entries = m_rows;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        // Line types come from the grid text and must lie in kMinLineType..kMaxLineType.
        auto type = qrn::ParseWholeInteger(m_grid->item(r, ColLineType)->text().trimmed().toStdString(),
                                           qrn::CPlotEntry::kMinLineType, qrn::CPlotEntry::kMaxLineType);
        // Text that does not parse or is out of range becomes line type 1.
        entries[std::size_t(r)].lineType = type ? static_cast<int>(*type) : 1;
    }
    return entries;
}

void CDlgEditPlot::accept()
{
    const std::string name = m_name->text().trimmed().toStdString();
    // With no edits and the same name, the dialog is rejected, so the caller sees a cancel.
    if (!m_changed && name == m_plot.ShownName(m_shell.language())) {
        reject();
        return;
    }
    m_changed = true;
    // A plot with no rows is accepted with an empty m_result.
    if (m_rows.empty()) {
        m_result.reset();
        QDialog::accept();
        return;
    }
    // Each editable range cell must parse. The first bad cell gets the focus and an editor, and
    // the dialog stays open.
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        for (int column : {ColMin, ColMax}) {
            QTableWidgetItem* item = m_grid->item(r, column);
            if (!(item->flags() & Qt::ItemIsEditable))
                continue;
            if (!qrn::ParseWholeDecimal(item->text().trimmed().toStdString())) {
                m_grid->setCurrentCell(r, column);
                m_grid->setFocus();
                m_grid->editItem(item);
                return;
            }
        }
        // A row's ranges are stored only after both of its cells have parsed.
        storeRangeTexts(r);
    }
    // The result is an edited copy; m_plot itself stays unchanged.
    qrn::sPlotList plot = m_plot;
    plot.entries = rowsAsEntries();
    plot.autoscale = m_autoscale->isChecked();
    // The name typed replaces the name of the language in use and the names that were the same
    // text (not translated yet); real translations stay.
    const std::string old = m_plot.ShownName(m_shell.language());
    // The language picks the name field: 0 gives name_de, 2 gives name_ru, any other gives name.
    // Example: with language 0, old name "P1", name_ru "P1" and name empty, all three take the
    // typed name.
    std::string* own = m_shell.language() == 0 ? &plot.name_de : m_shell.language() == 2 ? &plot.name_ru : &plot.name;
    for (std::string* n : {&plot.name, &plot.name_de, &plot.name_ru})
        if (n == own || *n == old || n->empty())
            *n = name;
    // m_result is what the caller reads after the dialog is accepted.
    m_result = std::move(plot);
    QDialog::accept();
}

} // namespace qrn::ui
