/*
 * Edits a report layout that is held as a list of text lines, each built from placeholders such as
 * $(TEXT…), $(JPG…), $(Z:…) or $(FF). The tree on the left lists the variables of the chosen
 * matrix version, and its leaves carry their macro under kMacroRole. The buttons on the right read
 * the current leaf and the position boxes, then either append a whole line or add a placeholder to
 * the text box. Buttons are found by object name, so the names given to makeButton, the connect
 * calls and updateButtons must agree. Lines are loaded, saved and test-rendered through the layout
 * encoding, and m_path names the file for the title and the dialogs.
 */
#include "ui/reports/CDlgEditProt.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/base/TextParsing.h"
#include "core/matrix/CMatrixTexts.h"
#include "core/matrix/CVariableMatrix.h"
#include "core/reports/ReportLayout.h"
#include "ui/controls/CMessageBox.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <map>

namespace qrn::ui {

namespace {

QString text(int id)
{
    return QString::fromStdString(qrn::LoadText(id));
}

// Only leaves store a macro under this role; heads have no data there, and isValid on this role is
// how the other functions tell the two apart.
constexpr int kMacroRole = Qt::UserRole;

QPushButton* makeButton(QWidget* parent, const QString& label, const char* name)
{
    auto* button = new QPushButton(label, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false); // Enter adds in the boxes; it never presses a button
    return button;
}

// Surrounding white space is trimmed first; an empty or unreadable box gives no value rather than
// zero.
std::optional<double> numberIn(const QLineEdit* box)
{
    return qrn::ParseWholeDecimal(qrn::TrimWhiteSpace(box->text().toStdString()));
}

} // namespace

CDlgEditProt::CDlgEditProt(const qrn::CVariableMatrix* matrix, QWidget* parent) : QDialog(parent), m_matrix(matrix)
{
    auto* outer = new QHBoxLayout(this);

    // The variable tree of a chosen matrix version.
    auto* left = new QVBoxLayout;
    m_version = new QComboBox(this);
    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(new QLabel(text(774), this));
    versionRow->addWidget(m_version, 1);
    left->addLayout(versionRow);
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(text(3710));
    left->addWidget(m_filter);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(300);
    left->addWidget(m_tree, 1);
    outer->addLayout(left, 2);
    if (m_matrix)
        for (std::size_t i = 0; i < m_matrix->versionCount(); ++i)
            m_version->addItem(QString::number(m_matrix->versionAt(i).versionNumber), static_cast<int>(i));
    // The newest version is chosen before the combo box is connected, so this emits nothing; the
    // constructor calls buildTree itself further down.
    if (m_version->count() > 0)
        m_version->setCurrentIndex(m_version->count() - 1);

    auto* right = new QVBoxLayout;
    auto* image = new QGroupBox(text(3711), this);
    auto* imageRow = new QHBoxLayout(image);
    m_image = new QLineEdit(this);
    auto* browse = makeButton(this, QStringLiteral("..."), "browseImage");
    auto* addImageButton = makeButton(this, text(935), "addImage");
    imageRow->addWidget(m_image, 1);
    imageRow->addWidget(browse);
    imageRow->addWidget(addImageButton);
    right->addWidget(image);

    auto* textGroup = new QGroupBox(text(3321), this);
    auto* textGrid = new QGridLayout(textGroup);
    m_text = new QLineEdit(this);
    textGrid->addWidget(m_text, 0, 0, 1, 4);
    textGrid->addWidget(makeButton(this, text(935), "addText"), 0, 4);
    const struct {
        int textId;
        const char* name;
    } inserts[] = {{3712, "coordinate"}, {3713, "name"}, {3714, "value"}, {3715, "unit"}, {3716, "page"}, {3717, "date"}};
    // Four buttons fit in each row: i / 4 and i % 4 place the six inserts at rows 1 and 2, so i =
    // 5 lands at row 2, column 1, next to the ask button in column 2.
    for (int i = 0; i < 6; ++i)
        textGrid->addWidget(makeButton(this, text(inserts[i].textId), inserts[i].name), 1 + i / 4, i % 4);
    m_askName = new QLineEdit(this);
    textGrid->addWidget(makeButton(this, text(3718), "ask"), 2, 2);
    textGrid->addWidget(m_askName, 2, 3, 1, 2);
    right->addWidget(textGroup);

    auto* lineButtons = new QHBoxLayout;
    lineButtons->addWidget(makeButton(this, text(3719), "row"));
    lineButtons->addWidget(makeButton(this, text(1746), "chapter"));
    lineButtons->addWidget(makeButton(this, text(3720), "pageBreak"));
    right->addLayout(lineButtons);

    // Position boxes; the row below shows what an empty box means.
    auto* positionGrid = new QGridLayout;
    const QString labels[] = {QStringLiteral("x"), QStringLiteral("y"), text(3424), text(3721)};
    // These are display-only labels; their object names "default0" to "default3" are what
    // defaultText looks up.
    const QString defaults[] = {QStringLiteral("2"), text(3727), QStringLiteral("0.4"), QStringLiteral("0.3")};
    for (int i = 0; i < 4; ++i) {
        positionGrid->addWidget(new QLabel(labels[i], this), 0, i + 1);
        m_position[i] = new QLineEdit(this);
        m_position[i]->setMaximumWidth(70);
        positionGrid->addWidget(m_position[i], 1, i + 1);
        auto* shown = new QLabel(defaults[i], this);
        shown->setObjectName(QStringLiteral("default%1").arg(i));
        positionGrid->addWidget(shown, 2, i + 1);
    }
    positionGrid->addWidget(new QLabel(QStringLiteral("cm"), this), 1, 5);
    positionGrid->addWidget(new QLabel(text(3728), this), 2, 0);
    right->addLayout(positionGrid);

    right->addWidget(new QLabel(text(3722), this));
    m_lines = new QListWidget(this);
    m_lines->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lines can be edited in place; each change goes through itemChanged to updateButtons.
    m_lines->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_lines, 1);
    auto* moveColumn = new QVBoxLayout;
    const struct {
        int textId;
        const char* name;
    } moves[] = {{3729, "top"}, {3730, "up"}, {3731, "down"}, {3732, "bottom"}, {3313, "delete"}};
    for (const auto& m : moves)
        moveColumn->addWidget(makeButton(this, text(m.textId), m.name));
    moveColumn->addStretch();
    listRow->addLayout(moveColumn);
    right->addLayout(listRow, 1);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(makeButton(this, text(3723), "load"));
    fileRow->addWidget(makeButton(this, text(937), "save"));
    fileRow->addWidget(makeButton(this, text(3724), "test"));
    fileRow->addStretch();
    auto* close = makeButton(this, text(815), "close");
    fileRow->addWidget(close);
    right->addLayout(fileRow);
    outer->addLayout(right, 3);

    connect(m_version, &QComboBox::currentIndexChanged, this, &CDlgEditProt::buildTree);
    connect(m_filter, &QLineEdit::textChanged, this, &CDlgEditProt::applyFilter);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CDlgEditProt::updateButtons);
    connect(m_lines, &QListWidget::itemChanged, this, &CDlgEditProt::updateButtons);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, text(3711), m_image->text(),
                                                          QStringLiteral("jpg-") + text(12) + QStringLiteral(" (*.jpg)"));
        if (!file.isEmpty())
            m_image->setText(file);
    });
    connect(addImageButton, &QPushButton::clicked, this, &CDlgEditProt::addImage);
    // button returns null for a name that no makeButton call gave, so each name used here must
    // match one created above.
    connect(button(QStringLiteral("addText")), &QPushButton::clicked, this, &CDlgEditProt::addText);
    // The coordinate, name, value and unit inserts use the current leaf's macro; updateButtons
    // disables them while no leaf is current, so the macro is never empty here.
    connect(button(QStringLiteral("coordinate")), &QPushButton::clicked, this,
            [this] { insertPlaceholder(QStringLiteral("$(K:%1)").arg(selectedMacro())); });
    connect(button(QStringLiteral("name")), &QPushButton::clicked, this,
            [this] { insertPlaceholder(QStringLiteral("$(N:%1)").arg(selectedMacro())); });
    connect(button(QStringLiteral("value")), &QPushButton::clicked, this,
            [this] { insertPlaceholder(QStringLiteral("$(W:%1)").arg(selectedMacro())); });
    connect(button(QStringLiteral("unit")), &QPushButton::clicked, this,
            [this] { insertPlaceholder(QStringLiteral("$(E:%1)").arg(selectedMacro())); });
    connect(button(QStringLiteral("page")), &QPushButton::clicked, this,
            [this] { insertPlaceholder(QStringLiteral("$(S)")); });
    connect(button(QStringLiteral("date")), &QPushButton::clicked, this,
            [this] { insertPlaceholder(QStringLiteral("$(D)")); });
    connect(button(QStringLiteral("ask")), &QPushButton::clicked, this, &CDlgEditProt::addAsk);
    connect(button(QStringLiteral("row")), &QPushButton::clicked, this, &CDlgEditProt::addRow);
    // A chapter line is a text line with a position, followed by $(U:) for the selected variable.
    connect(button(QStringLiteral("chapter")), &QPushButton::clicked, this, [this] {
        appendLine(QStringLiteral("$(TEXT") + position(true) + QStringLiteral(")$(U:") + selectedMacro()
                   + QLatin1Char(')'));
    });
    connect(button(QStringLiteral("pageBreak")), &QPushButton::clicked, this,
            [this] { appendLine(QStringLiteral("$(FF)")); });
    connect(button(QStringLiteral("top")), &QPushButton::clicked, this, [this] { moveSelection(0); });
    connect(button(QStringLiteral("up")), &QPushButton::clicked, this, [this] { moveSelection(1); });
    connect(button(QStringLiteral("down")), &QPushButton::clicked, this, [this] { moveSelection(2); });
    connect(button(QStringLiteral("bottom")), &QPushButton::clicked, this, [this] { moveSelection(3); });
    connect(button(QStringLiteral("delete")), &QPushButton::clicked, this, &CDlgEditProt::deleteSelection);
    connect(button(QStringLiteral("load")), &QPushButton::clicked, this, &CDlgEditProt::loadFromDialog);
    connect(button(QStringLiteral("save")), &QPushButton::clicked, this, &CDlgEditProt::saveFromDialog);
    connect(button(QStringLiteral("test")), &QPushButton::clicked, this, &CDlgEditProt::test);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Enter adds what its box holds.
    connect(m_image, &QLineEdit::returnPressed, this, &CDlgEditProt::addImage);
    connect(m_text, &QLineEdit::returnPressed, this, &CDlgEditProt::addText);
    connect(m_askName, &QLineEdit::returnPressed, this, &CDlgEditProt::addAsk);

    // The tree is built before updateButtons runs, because updateButtons reads the current tree
    // item.
    buildTree();
    updateTitle();
    updateButtons();
    resize(1000, 640);
}

QPushButton* CDlgEditProt::button(const QString& name) const
{
    return findChild<QPushButton*>(name);
}

// Returns the text shown under position box index, or an empty string when no such label exists.
QString CDlgEditProt::defaultText(int index) const
{
    const auto* label = findChild<QLabel*>(QStringLiteral("default%1").arg(index));
    return label ? label->text() : QString();
}

// Without this, QDialog would take Enter as pressing a default button and could close the dialog.
void CDlgEditProt::keyPressEvent(QKeyEvent* event)
{
    // Enter outside the three boxes does nothing: the dialog stays open.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Each descriptor is resolved to its variant for the chosen version, and heads are remembered
// under the descriptor pointer. A member is placed under its group only if that head appeared
// earlier in descriptors; otherwise it goes to the top level.
void CDlgEditProt::buildTree()
{
    m_tree->clear();
    if (!m_matrix || m_version->currentIndex() < 0)
        return;
    const auto index = static_cast<std::size_t>(m_version->currentData().toInt());
    const qrn::CDeviceWerte& version = m_matrix->versionAt(index);
    const qrn::sMatrixDevice device{&version, version.versionNumber, false};
    const qrn::CMatrixTexts texts(*m_matrix);
    std::map<const qrn::CDeviceValue*, QTreeWidgetItem*> heads;
    for (const qrn::CDeviceValue* value : version.descriptors) {
        const qrn::CDeviceValue& variant = m_matrix->variantForDevice(*value, device);
        QTreeWidgetItem* parent = nullptr;
        if (variant.group)
            if (auto it = heads.find(variant.group); it != heads.end())
                parent = it->second;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, QString::fromStdString(texts.treeLabel(variant, device)));
        // Heads get no macro data, so they cannot be used as variables.
        if (variant.type == qrn::EValueType::Head)
            heads[value] = item;
        else
            item->setData(0, kMacroRole, QString::fromStdString(variant.macro));
    }
    // The filter is run again after a rebuild, so the text already in the filter box still applies
    // to the new tree.
    applyFilter();
}

// Walks the tree depth first. A leaf shows when the filter is empty or matches its label or macro,
// case-insensitively. A head shows when any child shows, and a childless head shows only while the
// filter is empty. Shown items are expanded while a filter is set, so a match inside a head is
// visible without a click.
void CDlgEditProt::applyFilter()
{
    const QString filter = m_filter->text().trimmed();
    // Leaves show when their label or macro holds the filter; a node shows when a leaf below does.
    std::function<bool(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* item) {
        bool visible = false;
        if (item->data(0, kMacroRole).isValid())
            visible = filter.isEmpty() || item->text(0).contains(filter, Qt::CaseInsensitive)
                || item->data(0, kMacroRole).toString().contains(filter, Qt::CaseInsensitive);
        for (int i = 0; i < item->childCount(); ++i)
            visible = visit(item->child(i)) || visible;
        if (!item->data(0, kMacroRole).isValid() && item->childCount() == 0)
            visible = filter.isEmpty();
        item->setHidden(!visible);
        if (!filter.isEmpty() && visible)
            item->setExpanded(true);
        return visible;
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        visit(m_tree->topLevelItem(i));
}

QString CDlgEditProt::selectedMacro() const
{
    // A head or no current item gives an empty string, which the callers treat as "no variable".
    const QTreeWidgetItem* item = m_tree->currentItem();
    return item ? item->data(0, kMacroRole).toString() : QString();
}

void CDlgEditProt::selectMacro(const QString& macro)
{
    // Selects the first item with this macro in tree order; with no match the current item stays
    // as it is.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, kMacroRole).toString() == macro) {
            m_tree->setCurrentItem(*it);
            return;
        }
}

QString CDlgEditProt::position(bool withTextHeight) const
{
    qrn::sLayoutPosition p;
    p.x = numberIn(m_position[0]);
    p.y = numberIn(m_position[1]);
    p.h = numberIn(m_position[2]);
    // Only text lines carry a text height; images use x, y and h alone.
    if (withTextHeight)
        p.t = numberIn(m_position[3]);
    return QString::fromStdString(qrn::FormatPosition(p));
}

void CDlgEditProt::appendLine(const QString& line)
{
    // The new line becomes the only selected one, so the move and delete buttons act on it next.
    auto* item = new QListWidgetItem(line, m_lines);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_lines->clearSelection();
    m_lines->setCurrentItem(item);
    item->setSelected(true);
    updateButtons();
}

void CDlgEditProt::insertPlaceholder(const QString& placeholder)
{
    // The placeholder always goes at the end of the text, not at the cursor.
    m_text->setText(m_text->text() + placeholder);
    m_text->setCursorPosition(m_text->text().size());
    m_text->setFocus();
}

void CDlgEditProt::addText()
{
    appendLine(QStringLiteral("$(TEXT") + position(true) + QLatin1Char(')') + m_text->text());
    // Typing replaces the text just added.
    m_text->selectAll();
    m_text->setFocus();
}

void CDlgEditProt::addImage()
{
    // An empty image name adds nothing; otherwise the name is added trimmed.
    if (m_image->text().trimmed().isEmpty())
        return;
    appendLine(QStringLiteral("$(JPG") + position(false) + QLatin1Char(')') + m_image->text().trimmed());
}

void CDlgEditProt::addAsk()
{
    const QString name = m_askName->text().trimmed();
    // With no name, the focus goes to the name box so that it can be filled in.
    if (name.isEmpty()) {
        m_askName->setFocus();
        return;
    }
    insertPlaceholder(QStringLiteral("$(A:") + name + QLatin1Char(')'));
}

void CDlgEditProt::addRow()
{
    const QString macro = selectedMacro();
    if (macro.isEmpty())
        return;
    appendLine(QStringLiteral("$(TEXT") + position(true) + QStringLiteral(")$(Z:") + macro + QLatin1Char(')'));
    // On to the next variable, so that pressing again lists a whole chapter.
    QTreeWidgetItemIterator it(m_tree->currentItem());
    for (++it; *it; ++it)
        if ((*it)->data(0, kMacroRole).isValid() && !(*it)->isHidden()) {
            m_tree->setCurrentItem(*it);
            break;
        }
}

// where is 0 for top, 1 for up, 2 for down and 3 for bottom. The selected lines are gathered into
// one block in their old order and put back at a place worked out on the shortened list.
void CDlgEditProt::moveSelection(int where)
{
    QList<int> selected;
    for (int i = 0; i < m_lines->count(); ++i)
        if (m_lines->item(i)->isSelected())
            selected.append(i);
    if (selected.isEmpty())
        return;
    QList<QListWidgetItem*> items;
    // Items are taken out from the last to the first, so the indices still to be taken stay valid;
    // prepend keeps their original order.
    for (int i = selected.size() - 1; i >= 0; --i)
        items.prepend(m_lines->takeItem(selected[i]));
    int at = 0;
    switch (where) {
    case 0: at = 0; break;
    // Example: five lines with 1 and 3 selected; after both are taken out three lines remain, up
    // gives max(0, 0) = 0, and down gives min(3, 2) = 2, so the pair is put back at 2 and 3.
    case 1: at = std::max(0, selected.front() - 1); break;
    case 2: at = std::min(m_lines->count(), selected.front() + 1); break;
    default: at = m_lines->count(); break;
    }
    for (int i = 0; i < items.size(); ++i)
        m_lines->insertItem(at + i, items[i]);
    m_lines->clearSelection();
    for (QListWidgetItem* item : items)
        item->setSelected(true);
}

void CDlgEditProt::deleteSelection()
{
    // selectedItems returns a list of its own, and deleting an item also removes it from the
    // widget.
    for (QListWidgetItem* item : m_lines->selectedItems())
        delete item;
    updateButtons();
}

QStringList CDlgEditProt::rows() const
{
    QStringList out;
    for (int i = 0; i < m_lines->count(); ++i)
        out.append(m_lines->item(i)->text());
    return out;
}

bool CDlgEditProt::load(const QString& path)
{
    std::string bytes;
    const std::optional<std::string> decoded =
        readWholeFile(path.toStdString(), bytes) ? qrn::DecodeLayoutText(bytes) : std::nullopt;
    if (!decoded) {
        // On failure the current lines and m_path are left as they were.
        CMessageBox::warning(this, QString::fromStdString(qrn::FillText(qrn::LoadText(28), {path.toStdString()})));
        return false;
    }
    m_lines->clear();
    for (const std::string& row : qrn::SplitLayoutLines(*decoded))
        appendLine(QString::fromStdString(row));
    m_path = path;
    updateTitle();
    return true;
}

bool CDlgEditProt::save(const QString& path)
{
    std::vector<std::string> out;
    for (const QString& row : rows())
        out.push_back(row.toStdString());
    // writeFileAtomically returns an empty string on success; any other text means the write
    // failed.
    if (!writeFileAtomically(path.toStdString(), qrn::EncodeLayoutFile(out)).empty()) {
        CMessageBox::warning(this, QString::fromStdString(qrn::FillText(qrn::LoadText(28), {path.toStdString()})));
        return false;
    }
    m_path = path;
    updateTitle();
    return true;
}

void CDlgEditProt::loadFromDialog()
{
    const QString filter = text(3725) + QStringLiteral(" (*.rpr)");
    // When m_chooseFile is set it replaces the file dialog; its first argument is false for
    // opening and true for saving.
    const QString path = m_chooseFile ? m_chooseFile(false, m_path)
                                      : QFileDialog::getOpenFileName(this, text(3723), m_path, filter);
    if (!path.isEmpty())
        load(path);
}

void CDlgEditProt::saveFromDialog()
{
    // An empty list is never saved; updateButtons also keeps the save button disabled in that
    // case.
    if (m_lines->count() == 0)
        return;
    const QString filter = text(3725) + QStringLiteral(" (*.rpr)");
    QString path = m_chooseFile ? m_chooseFile(true, m_path) : QFileDialog::getSaveFileName(this, text(937), m_path, filter);
    if (path.isEmpty())
        return;
    // The extension is added only when the name has none, so "plan" becomes "plan.rpr" while
    // "plan.txt" is kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rpr");
    save(path);
}

void CDlgEditProt::test()
{
    if (!m_render || m_lines->count() == 0)
        return;
    QTemporaryDir folder;
    if (!folder.isValid())
        return;
    // Relative image names are taken from the folder of the layout being edited.
    const QString layout = (m_path.isEmpty() ? folder.path() : QFileInfo(m_path).absolutePath())
        + QStringLiteral("/~test-%1.rpr").arg(reinterpret_cast<quintptr>(this));
    std::vector<std::string> out;
    for (const QString& row : rows())
        out.push_back(row.toStdString());
    if (!writeFileAtomically(layout.toStdString(), qrn::EncodeLayoutFile(out)).empty()) {
        CMessageBox::warning(this, QString::fromStdString(qrn::FillText(qrn::LoadText(28), {layout.toStdString()})));
        return;
    }
    // The layout file is deleted right after rendering; the PDF is kept only when m_render reports
    // that it was shown.
    const bool shown = m_render(layout, folder.path() + QStringLiteral("/test.pdf"));
    QFile::remove(layout);
    folder.setAutoRemove(!shown); // a viewer opens the PDF after this returns
}

void CDlgEditProt::updateButtons()
{
    // Variable-bound buttons are enabled only while a leaf is current; page, date and ask do not
    // depend on the tree.
    const bool variable = !selectedMacro().isEmpty();
    for (const char* name : {"coordinate", "name", "value", "unit", "row", "chapter"})
        button(QLatin1String(name))->setEnabled(variable);
    button(QStringLiteral("save"))->setEnabled(m_lines->count() > 0);
}

void CDlgEditProt::updateTitle()
{
    // The title shows the file path once the layout has been loaded or saved.
    setWindowTitle(m_path.isEmpty() ? text(3709) : text(3709) + QStringLiteral(": ") + m_path);
}

} // namespace qrn::ui
