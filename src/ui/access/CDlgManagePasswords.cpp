/*
 * Edits a password list in a three-column table: name, password, and a combo box for levels 1 to
 * 3. A stored password that is a digest is shown as a mask of six bullets, and each password cell
 * keeps its stored index under kStoredRole. An untouched row therefore writes back the stored
 * password rather than the mask text. One empty row is kept at the end for new entries. accept
 * gathers the rows through collect, refuses a duplicate password with a warning, and otherwise
 * passes the entries to the save callback.
 */
#include "ui/access/CDlgManagePasswords.h"

#include "ui/access/AccessTexts.h"

#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "ui/controls/CMessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qrn::ui {

namespace {

constexpr int kNameColumn = 0;
constexpr int kPasswordColumn = 1;
constexpr int kLevelColumn = 2;
// The row's stored entry (its index in the stored list), -1 for a row typed in the dialog.
constexpr int kStoredRole = Qt::UserRole + 1;

QString levelName(int level)
{
    return accessLevelLabel(level);
}

} // namespace

QString CDlgManagePasswords::mask()
{
    // Six U+2022 bullets. A password cell whose text still equals this keeps its link to the
    // stored entry.
    return QString(6, QChar(0x2022));
}

CDlgManagePasswords::CDlgManagePasswords(std::vector<qrn::sJbPw> entries, Save save, QWidget* parent)
    : QDialog(parent)
    , m_stored(std::move(entries))
    , m_save(std::move(save))
    , m_grid(new QTableWidget(0, 3, this))
{
    setObjectName(QStringLiteral("CDlgManagePasswords"));
    setWindowTitle(accessText(kTextManagePasswords));
    m_grid->setHorizontalHeaderLabels({accessText(kTextName), accessText(kTextPassword), accessText(kTextAccessLevel)});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(kPasswordColumn, QHeaderView::Stretch);
    m_grid->setColumnWidth(kNameColumn, 200);
    m_grid->setColumnWidth(kLevelColumn, 120);
    m_grid->horizontalHeader()->setSectionResizeMode(kLevelColumn, QHeaderView::Fixed);

    for (std::size_t i = 0; i < m_stored.size(); ++i) {
        appendEmptyRow();
        const int row = m_grid->rowCount() - 1;
        const qrn::sJbPw& e = m_stored[i];
        QSignalBlocker block(m_grid);
        m_grid->item(row, kNameColumn)->setText(QString::fromStdString(e.name));
        auto* password = m_grid->item(row, kPasswordColumn);
        // Passwords that are not digests are shown as plain text.
        password->setText(qrn::CPasswordList::IsDigest(e.password) ? mask() : QString::fromStdString(e.password));
        password->setData(kStoredRole, static_cast<int>(i));
        if (auto* combo = qobject_cast<QComboBox*>(m_grid->cellWidget(row, kLevelColumn)))
            combo->setCurrentIndex(e.level >= 1 && e.level <= 3 ? e.level - 1 : -1);
    }
    appendEmptyRow();
    // The handler is connected only after the stored rows and the trailing empty row exist, so
    // filling them never runs it.
    connect(m_grid, &QTableWidget::cellChanged, this, &CDlgManagePasswords::cellChanged);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromStdString(LoadText(1)));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromStdString(LoadText(2)));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgManagePasswords::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgManagePasswords::reject);
    layout->addWidget(buttons);
    resize(560, 320);
}

void CDlgManagePasswords::appendEmptyRow()
{
    // Blocking signals keeps cellChanged from running while the new row's items are set.
    QSignalBlocker block(m_grid);
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    m_grid->setItem(row, kNameColumn, new QTableWidgetItem);
    auto* password = new QTableWidgetItem;
    // -1 marks a new row: its password is taken from the cell text.
    password->setData(kStoredRole, -1);
    m_grid->setItem(row, kPasswordColumn, password);
    auto* combo = new QComboBox(m_grid);
    combo->addItems({levelName(1), levelName(2), levelName(3)});
    combo->setCurrentIndex(-1);
    m_grid->setCellWidget(row, kLevelColumn, combo);
}

void CDlgManagePasswords::cellChanged(int row, int column)
{
    if (column == kPasswordColumn) {
        // A typed password replaces the stored one.
        QTableWidgetItem* item = m_grid->item(row, column);
        // Any text other than the mask, including an empty one, drops the link, so the typed text
        // is saved instead of the stored password.
        if (item && item->text() != mask())
            item->setData(kStoredRole, -1);
    }
    // Only a non-empty name typed in the last row adds a row, so exactly one empty row stays at
    // the end.
    if (column == kNameColumn && row == m_grid->rowCount() - 1 && !m_grid->item(row, column)->text().isEmpty())
        appendEmptyRow();
}

void CDlgManagePasswords::setRow(int row, const QString& name, const QString& password, int level)
{
    // Signals are not blocked here, so cellChanged runs: a password other than the mask drops the
    // stored link, and a name in the last row appends an empty row.
    m_grid->item(row, kNameColumn)->setText(name);
    m_grid->item(row, kPasswordColumn)->setText(password);
    if (auto* combo = qobject_cast<QComboBox*>(m_grid->cellWidget(row, kLevelColumn)))
        combo->setCurrentIndex(level >= 1 && level <= 3 ? level - 1 : -1);
}

QString CDlgManagePasswords::collect(std::vector<qrn::sJbPw>& out, int& badRow) const
{
    out.clear();
    badRow = -1;
    // Rows without a level are also collected here, so a duplicate is found even when one of the
    // two rows will not be saved.
    std::vector<qrn::sJbPw> checked; // every named row so far, with or without a level
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const QString name = m_grid->item(row, kNameColumn)->text().trimmed();
        // A row with an empty name is skipped, even when it has a password or a level.
        if (name.isEmpty())
            continue;
        const QTableWidgetItem* passwordItem = m_grid->item(row, kPasswordColumn);
        const int stored = passwordItem->data(kStoredRole).toInt();
        qrn::sJbPw entry;
        entry.name = name.toStdString();
        // An index outside m_stored is treated as typed text.
        const bool keepsStored = stored >= 0 && stored < static_cast<int>(m_stored.size());
        entry.password = keepsStored ? m_stored[stored].password : passwordItem->text().trimmed().toStdString();
        for (const qrn::sJbPw& before : checked)
            if (qrn::CPasswordList::SamePassword(before, entry)) {
                badRow = row;
                // A stored digest is reported as the mask and never shown; a typed password is
                // shown as typed.
                const std::string shown = keepsStored && qrn::CPasswordList::IsDigest(entry.password)
                                              ? mask().toStdString()
                                              : entry.password;
                return QString::fromStdString(qrn::FillText(qrn::LoadText(kTextDuplicate), {shown}));
            }
        checked.push_back(entry);
        const auto* combo = qobject_cast<const QComboBox*>(m_grid->cellWidget(row, kLevelColumn));
        const QString level = combo ? combo->currentText() : QString();
        entry.level = 0;
        // The level is found by comparing the combo's text with the level names. With no match it
        // stays 0, and the row is not saved.
        for (int l = 1; l <= 3; ++l)
            if (level == levelName(l))
                entry.level = l;
        if (entry.level == 0)
            continue;
        out.push_back(entry);
    }
    return {};
}

void CDlgManagePasswords::accept()
{
    std::vector<qrn::sJbPw> entries;
    int badRow = -1;
    const QString refusal = collect(entries, badRow);
    // On refusal nothing is saved; the cursor moves to the offending row's password cell and the
    // dialog stays open.
    if (!refusal.isEmpty()) {
        CMessageBox::warning(this, refusal);
        m_grid->setCurrentCell(badRow, kPasswordColumn);
        m_grid->setFocus();
        return;
    }
    // With no save callback the dialog simply closes.
    if (m_save)
        m_save(entries);
    QDialog::accept();
}

} // namespace qrn::ui
