/*
 * A dialog that edits the site's devices: the entry list on the left, the Modbus page of the
 * current entry on the right. Each entry pairs a shown name with a device pointer. A null pointer
 * marks a new entry that lives only in the dialog until its first successful commit adds it to the
 * site. Changing row, adding, exporting and OK all run commit() first; its Stay result stops that
 * step. m_current is the shown row and m_edit its working record, and m_commitEnabled keeps list
 * signals raised by the dialog's own updates from committing.
 */
#include "ui/sites/CDlgDeviceSettings.h"

#include "core/device/CDevice.h"
#include "core/sites/CSiteStore.h"
#include "ui/controls/CMessageBox.h"
#include "ui/controls/Theme.h"
#include "ui/sites/CDlgDeviceSettingsModbus.h"
#include "ui/sites/CDlgRenameDevice.h"
#include "core/sites/DeviceSettingsRules.h"
#include "ui/sites/SiteTexts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <set>

namespace qrn::ui {

namespace {

enum class EListIcon { Up, Down, Top, End, Add, Remove };

// The list buttons' pictures, drawn so that they look alike on every platform and font: arrows
// (with a bar for the list's ends), plus and minus.
QIcon listIcon(EListIcon kind)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::titleText(), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Draws a shaft 20 pixels long from the tip and a head reaching 8 pixels back from it. For
    // "up", the shaft runs downward from the tip, so the head points up.
    auto arrow = [&p](bool up, double tipY) {
        const double d = up ? 1 : -1;
        p.drawLine(QPointF(16, tipY), QPointF(16, tipY + d * 20));
        p.drawPolyline(QPolygonF{QPointF(8, tipY + d * 8), QPointF(16, tipY), QPointF(24, tipY + d * 8)});
    };
    switch (kind) {
    case EListIcon::Up: arrow(true, 6); break;
    case EListIcon::Down: arrow(false, 26); break;
    // The list-end icons add a bar beyond the arrow's tip: above it for the top, below it for the
    // end.
    case EListIcon::Top:
        p.drawLine(QPointF(7, 4), QPointF(25, 4));
        arrow(true, 10);
        break;
    case EListIcon::End:
        p.drawLine(QPointF(7, 28), QPointF(25, 28));
        arrow(false, 22);
        break;
    case EListIcon::Add:
        p.drawLine(QPointF(16, 6), QPointF(16, 26));
        // The plus is a vertical stroke plus the horizontal stroke shared with the minus.
        [[fallthrough]];
    case EListIcon::Remove: p.drawLine(QPointF(6, 16), QPointF(26, 16)); break;
    }
    return QIcon(pixmap);
}

QPushButton* iconButton(QWidget* parent, EListIcon icon, const QString& tip)
{
    auto* b = new QPushButton(parent);
    b->setIcon(listIcon(icon));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    // Small square icon buttons beside the list, not the program's wide text buttons.
    b->setStyleSheet(QStringLiteral("QPushButton { min-width: 0px; padding: 4px 0px; }"));
    b->setFixedWidth(34);
    return b;
}

// A text button at least as wide as its text and the style's padding: the layout may not cut
// a longer word of another language.
void keepTextWhole(QPushButton* button)
{
    // 18 pixels of padding on each side plus 4: a text 60 pixels wide gets a minimum width of 100.
    constexpr int kStylePadding = 2 * 18 + 4;
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + kStylePadding);
}

QString fileFilter()
{
    return word(words::kFiles) + QStringLiteral(" (*.xml)");
}

QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString c = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist yet, the usual case for an export
    // target, so the absolute path is compared instead.
    return c.isEmpty() ? info.absoluteFilePath() : c;
}

// A device without a connection address cannot be reached: TCP needs its IP address, a serial
// device its port.
bool lacksAddress(const qrn::CDevice& device)
{
    const qrn::sDeviceRecord r = qrn::CSiteStore::RecordFromDevice(device);
    // mbisip chooses which address counts: the IP address for TCP, the COM port otherwise.
    return r.mbisip ? r.ipadresse.empty() : r.comport.empty();
}

} // namespace

CDlgDeviceSettings::CDlgDeviceSettings(sDeviceSettingsServices services, qrn::CDevice* selected, QWidget* parent)
    : QDialog(parent)
    , m_services(std::move(services))
    , m_site(*m_services.site)
    , m_list(new QListWidget(this))
    , m_tabs(new QTabWidget(this))
    , m_page(new CDlgDeviceSettingsModbus(m_tabs))
    , m_up(iconButton(this, EListIcon::Up, text(940)))
    , m_down(iconButton(this, EListIcon::Down, text(941)))
    , m_top(iconButton(this, EListIcon::Top, text(942)))
    , m_end(iconButton(this, EListIcon::End, text(943)))
    , m_add(iconButton(this, EListIcon::Add, word(words::kAddDevice)))
    , m_delete(iconButton(this, EListIcon::Remove, word(words::kDeleteDevice)))
    , m_rename(new QPushButton(text(804), this))
    , m_export(new QPushButton(word(words::kExport), this))
    , m_import(new QPushButton(word(words::kImport), this))
    , m_apply(new QPushButton(word(words::kApply), this))
    , m_ok(new QPushButton(word(words::kOk), this))
    , m_cancel(new QPushButton(word(words::kCancel), this))
{
    setObjectName(QStringLiteral("CDlgDeviceSettings"));
    m_tabs->setObjectName(QStringLiteral("CDeviceSettingsTab"));
    m_tabs->addTab(m_page, word(words::kModbusTab));
    m_export->setToolTip(word(words::kExportTip));
    m_import->setToolTip(word(words::kImportTip));

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(text(796), this);
    title->setFont(theme::titleFont());
    layout->addWidget(title);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    auto* listButtons = new QHBoxLayout;
    for (QPushButton* b : {m_top, m_up, m_down, m_end, m_add, m_delete})
        listButtons->addWidget(b);
    listButtons->addStretch(1);
    left->addLayout(listButtons);
    auto* fileButtons = new QHBoxLayout;
    for (QPushButton* b : {m_rename, m_export, m_import})
        fileButtons->addWidget(b);
    left->addLayout(fileButtons);
    body->addLayout(left, 0);
    body->addWidget(m_tabs, 1);
    layout->addLayout(body, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    for (QPushButton* b : {m_apply, m_ok, m_cancel})
        bottom->addWidget(b);
    layout->addLayout(bottom);
    m_ok->setDefault(true);
    for (QPushButton* b : {m_rename, m_export, m_import, m_apply, m_ok, m_cancel})
        keepTextWhole(b);
    m_list->setMinimumWidth(330);
    resize(760, 420);

    connect(m_list, &QListWidget::currentRowChanged, this, &CDlgDeviceSettings::onRowChanged);
    connect(m_up, &QPushButton::clicked, this, [this] { moveEntry(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveEntry(1); });
    connect(m_top, &QPushButton::clicked, this, [this] { moveEntry(0); });
    connect(m_end, &QPushButton::clicked, this, [this] { moveEntry(INT_MAX); });
    connect(m_add, &QPushButton::clicked, this, &CDlgDeviceSettings::addEntry);
    connect(m_delete, &QPushButton::clicked, this, &CDlgDeviceSettings::deleteEntry);
    connect(m_rename, &QPushButton::clicked, this, &CDlgDeviceSettings::renameEntry);
    connect(m_export, &QPushButton::clicked, this, &CDlgDeviceSettings::exportConfiguration);
    connect(m_import, &QPushButton::clicked, this, &CDlgDeviceSettings::importConfiguration);
    connect(m_apply, &QPushButton::clicked, this, [this] { commit(false); });
    connect(m_ok, &QPushButton::clicked, this, &CDlgDeviceSettings::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgDeviceSettings::reject);

    // The entries start as the site's devices, in site order, all already saved.
    for (const auto& d : m_site.Devices())
        m_entries.push_back({QString::fromStdString(d->Name()), d.get()});
    // A selected device that is not in the site leaves row 0 chosen, because no entry matches it.
    m_initial = selected ? selected : (m_entries.empty() ? nullptr : m_entries.front().device);
    int row = 0;
    for (int i = 0; i < entryCount(); ++i)
        if (m_entries[i].device == m_initial)
            row = i;
    // A site without devices opens straight on a new, unsaved entry.
    if (m_entries.empty())
        addEntry();
    else
        rebuildList(row);
    updateTitle();
}

bool CDlgDeviceSettings::editingAllowed() const
{
    const int level = m_services.accessLevel ? m_services.accessLevel() : 0;
    // Editing needs access level 2 or higher and no command-line device mode. Without an
    // accessLevel function the level counts as 0, so everything stays read-only.
    return level >= 2 && !m_site.commandLineDeviceMode;
}

void CDlgDeviceSettings::updateTitle()
{
    setWindowTitle(text(796) + QStringLiteral(" : ") + m_tabs->tabText(m_tabs->currentIndex()));
}

void CDlgDeviceSettings::updateButtons()
{
    const bool edit = editingAllowed();
    // Only a saved device can be moved; the move buttons stay off for a new entry.
    const bool device = m_current >= 0 && m_current < entryCount() && m_entries[m_current].device;
    for (QPushButton* b : {m_up, m_down, m_top, m_end})
        b->setEnabled(edit && device);
    m_add->setEnabled(edit);
    // The last remaining entry cannot be deleted.
    m_delete->setEnabled(edit && entryCount() > 1);
    m_rename->setEnabled(edit && m_current >= 0);
    m_import->setEnabled(edit);
}

void CDlgDeviceSettings::rebuildList(int select)
{
    // clear() and addItem() emit currentRowChanged. With m_commitEnabled false, onRowChanged
    // ignores those signals, so rebuilding commits nothing.
    m_commitEnabled = false;
    m_list->clear();
    for (const sEntry& e : m_entries)
        m_list->addItem(e.name);
    m_commitEnabled = true;
    // A row outside the list leaves no entry current.
    if (select >= 0 && select < entryCount())
        showEntry(select);
    else
        m_current = -1;
    updateButtons();
}

void CDlgDeviceSettings::showEntry(int row)
{
    m_current = row;
    m_commitEnabled = false;
    m_list->setCurrentRow(row);
    m_commitEnabled = true;
    const sEntry& entry = m_entries[row];
    // For a new entry, m_edit keeps the record that was shown before, so a new device starts from
    // those values (addEntry clears its address and passwords).
    if (entry.device)
        m_edit = qrn::CSiteStore::RecordFromDevice(*entry.device);
    m_page->fillFrom(m_edit);
    m_page->setDevice(entry.device);
    updateButtons();
}

void CDlgDeviceSettings::onRowChanged(int row)
{
    // Also filters the signal that showEntry itself causes, since m_current is already set by
    // then.
    if (!m_commitEnabled || row == m_current || row < 0)
        return;
    selectEntry(row);
}

bool CDlgDeviceSettings::selectEntry(int row)
{
    if (row < 0 || row >= entryCount())
        return false;
    const int before = entryCount();
    const int from = m_current;
    // On Stay, the highlight returns to the entry still being edited, with commits blocked so that
    // no second commit starts.
    if (commit(true) == ECommit::Stay) {
        m_commitEnabled = false;
        m_list->setCurrentRow(m_current);
        m_commitEnabled = true;
        return false;
    }
    // The commit may have removed an unsaved entry; when none is left, entryRemoved has already
    // closed the dialog.
    if (m_entries.empty())
        return false;
    // The uncommitted entry that was left may have gone.
    if (entryCount() < before && from < row)
        --row;
    showEntry(std::min(row, entryCount() - 1));
    return true;
}

void CDlgDeviceSettings::entryRemoved(int row, int select)
{
    // m_current is reset before the rebuild because the erased row no longer matches it. An empty
    // list closes the dialog as rejected.
    m_entries.erase(m_entries.begin() + row);
    m_current = -1;
    if (m_entries.empty()) {
        rebuildList(-1);
        done(QDialog::Rejected);
        return;
    }
    // Deleting row 0 passes select -1, which the clamp turns into 0.
    rebuildList(std::clamp(select, 0, entryCount() - 1));
}

CDlgDeviceSettings::ECommit CDlgDeviceSettings::commit(bool ask)
{
    if (m_current < 0 || m_current >= entryCount())
        return ECommit::Unchanged;
    // Collects each other saved device's name, transport flag, IP address and port, which
    // TakeModbusPage receives together with the page's fields.
    std::vector<sOtherDevice> others;
    for (int i = 0; i < entryCount(); ++i) {
        if (i == m_current || !m_entries[i].device)
            continue;
        const qrn::sDeviceRecord r = qrn::CSiteStore::RecordFromDevice(*m_entries[i].device);
        others.push_back({m_entries[i].name.toStdString(), r.mbisip, r.ipadresse, r.ipport});
    }
    // The record before taking the page, restored when the page is refused or the user declines to
    // save.
    const qrn::sDeviceRecord kept = m_edit;
    const sPageCheck check = TakeModbusPage(m_page->fields(), m_edit, others);
    ECommit result = ECommit::Changed;
    // On a page error the user either goes back to the reported field (Stay) or discards: the page
    // is then refilled from the restored record.
    if (!check.error.empty()) {
        m_edit = kept;
        const QString question = QString::fromStdString(check.error) + QStringLiteral("\n\n%1?").arg(word(words::kDiscardChanges));
        if (!CMessageBox::question(this, question)) {
            m_page->focusField(check.focus);
            return ECommit::Stay;
        }
        m_page->fillFrom(m_edit);
        result = ECommit::Unchanged;
    } else if (m_edit == kept) {
        result = ECommit::Unchanged;
    } else if (ask && !CMessageBox::question(this, word(words::kSaveChanges) + QLatin1Char('?'))) {
        m_edit = kept;
        m_page->fillFrom(m_edit);
        result = ECommit::Unchanged;
    }

    sEntry& entry = m_entries[m_current];
    if (result == ECommit::Changed) {
        // A saved device is updated in place. A new entry becomes a site device here and keeps
        // that pointer from then on.
        if (entry.device)
            m_site.UpdateDevice(*entry.device, m_edit);
        else
            entry.device = &m_site.AddDevice(m_edit, entry.name.toStdString(), 0, 0, true);
        m_page->setDevice(entry.device);
        updateButtons();
    } else if (!entry.device) {
        entryRemoved(m_current, m_current - 1);
    }
    return result;
}

QStringList CDlgDeviceSettings::entryNames(int except) const
{
    QStringList names;
    for (int i = 0; i < entryCount(); ++i)
        if (i != except)
            names << m_entries[i].name;
    return names;
}

void CDlgDeviceSettings::addEntry()
{
    if (!m_entries.empty()) {
        // The commit may remove the only, unsaved entry; the dialog has then already closed, so
        // nothing more is done.
        if (commit(true) == ECommit::Stay || m_entries.empty())
            return;
    }
    // The new entry starts from the current record with the address and both passwords cleared,
    // shown on the first tab.
    m_edit.ipadresse.clear();
    m_edit.vnc_password.clear();
    m_edit.http_password.clear();
    m_tabs->setCurrentIndex(0);
    std::vector<std::string> names;
    for (const sEntry& e : m_entries)
        names.push_back(e.name.toStdString());
    // NextNumberedName receives the names of all current entries along with the base word.
    const std::string name = NextNumberedName(word(words::kNewDevice).toStdString(), names);
    m_entries.push_back({QString::fromStdString(name), nullptr});
    rebuildList(entryCount() - 1);
}

void CDlgDeviceSettings::deleteEntry()
{
    if (m_current < 0 || entryCount() <= 1)
        return;
    const int row = m_current;
    if (qrn::CDevice* device = m_entries[row].device) {
        // An installed mayRemoveDevice check can veto the removal before the user is asked. After
        // both agree, the device leaves the site at once, not at commit.
        if (m_services.mayRemoveDevice && !m_services.mayRemoveDevice(*device))
            return;
        if (!CMessageBox::question(this, word(words::kAskDeleteDevice, {m_entries[row].name})))
            return;
        // The page's state timer must not read a device that is gone.
        m_page->setDevice(nullptr);
        m_site.RemoveDevice(*device);
    }
    // An unsaved entry is only dropped from the list, without any question.
    entryRemoved(row, row - 1);
}

void CDlgDeviceSettings::renameEntry()
{
    if (m_current < 0)
        return;
    sEntry& entry = m_entries[m_current];
    const QStringList others = entryNames(m_current);
    QString name;
    // When set, askNewName replaces the rename dialog; either way the other entries' names are
    // passed.
    if (m_services.askNewName) {
        name = m_services.askNewName(this, entry.name, others);
    } else {
        CDlgRenameDevice dialog(entry.name, others, this);
        if (dialog.exec() == QDialog::Accepted)
            name = dialog.newName();
    }
    // An empty or unchanged name counts as cancelled.
    if (name.isEmpty() || name == entry.name)
        return;
    // A saved device is renamed in the site at once. A new entry only changes its shown name,
    // which AddDevice uses when it is committed.
    if (entry.device)
        m_site.RenameDevice(*entry.device, name.toStdString());
    entry.name = name;
    if (QListWidgetItem* item = m_list->item(m_current))
        item->setText(name);
}

void CDlgDeviceSettings::moveEntry(int to)
{
    if (m_current < 0 || !m_entries[m_current].device)
        return;
    qrn::CDevice* device = m_entries[m_current].device;
    // Moves work on site indexes, not list rows. from is the device's place in the site.
    const int from = m_site.IndexOf(*device);
    const int last = static_cast<int>(m_site.Devices().size()) - 1;
    // to encodes the button: 0 is top, INT_MAX is end, anything else is a step. From 3, a step of
    // -1 gives 2. From 0, a step of -1 is clamped to 0, which equals from, so nothing moves.
    int target = to == 0 ? 0 : to == INT_MAX ? last : from + to;
    target = std::clamp(target, 0, last);
    if (from < 0 || target == from)
        return;
    m_site.MoveDevice(from, target);
    // The entries follow the site's order; uncommitted ones stay at the end.
    std::vector<sEntry> reordered;
    for (const auto& d : m_site.Devices())
        for (const sEntry& e : m_entries)
            if (e.device == d.get())
                reordered.push_back(e);
    for (const sEntry& e : m_entries)
        if (!e.device)
            reordered.push_back(e);
    m_entries = std::move(reordered);
    // The list is refilled without showEntry, so the page and m_edit keep their current, possibly
    // uncommitted, values.
    m_commitEnabled = false;
    m_list->clear();
    for (const sEntry& e : m_entries)
        m_list->addItem(e.name);
    // m_current follows the moved device to its new row.
    for (int i = 0; i < entryCount(); ++i)
        if (m_entries[i].device == device)
            m_current = i;
    m_list->setCurrentRow(m_current);
    m_commitEnabled = true;
    updateButtons();
}

QString CDlgDeviceSettings::exportRefusal(const QString& path) const
{
    const QString target = canonical(path);
    const QString siteFile = canonical(QString::fromStdString(m_site.GetSiteFilePath()));
    // Refuses exporting over the site's own file or the sites.xml in the application data folder.
    // Canonical paths make different spellings of the same file match.
    const QString tree = canonical(m_services.appDataFolder + QStringLiteral("/sites.xml"));
    if (target == siteFile || target == tree)
        return word(words::kNoExportTo, {path});
    return {};
}

void CDlgDeviceSettings::exportConfiguration()
{
    // The current entry is committed first, with a question, so the saved site holds what the page
    // shows; Stay cancels the export.
    if (commit(true) == ECommit::Stay || m_entries.empty())
        return;
    const QString title = word(words::kExportTip);
    QString path;
    if (m_services.chooseExportFile)
        path = m_services.chooseExportFile(this, title, m_services.userDataFolder);
    else
        path = QFileDialog::getSaveFileName(this, title, m_services.userDataFolder, fileFilter());
    if (path.isEmpty())
        return;
    if (const QString refusal = exportRefusal(path); !refusal.isEmpty()) {
        CMessageBox::warning(this, refusal);
        return;
    }
    // An empty text from SaveSite means success; anything else is shown as a warning.
    const std::string problem = m_site.SaveSite(path.toStdString());
    if (!problem.empty())
        CMessageBox::warning(this, QString::fromStdString(problem));
}

void CDlgDeviceSettings::importConfiguration()
{
    const QString title = word(words::kImportTip);
    QString path;
    if (m_services.chooseImportFile)
        path = m_services.chooseImportFile(this, title, m_services.userDataFolder);
    else
        path = QFileDialog::getOpenFileName(this, title, m_services.userDataFolder, fileFilter());
    if (path.isEmpty() || !CMessageBox::question(this, word(words::kAreYouSure)))
        return;
    // Loading may delete devices, and the warning below runs the event loop (the page's timer).
    m_page->setDevice(nullptr);
    // A file that is not a device configuration changes nothing; the user learns why.
    const std::string problem = m_site.LoadSite(path.toStdString(), true);
    if (!problem.empty())
        CMessageBox::warning(this, QString::fromStdString(problem));
    // The entries are rebuilt from the site after every load, whether or not it succeeded. The
    // device first shown is selected again if it is still there, otherwise row 0.
    m_entries.clear();
    int select = 0;
    for (const auto& d : m_site.Devices()) {
        if (d.get() == m_initial)
            select = entryCount();
        m_entries.push_back({QString::fromStdString(d->Name()), d.get()});
    }
    m_current = -1;
    if (m_entries.empty()) {
        // With no devices left, the new entry starts from a default record instead of the old one.
        m_edit = {};
        addEntry();
    } else {
        rebuildList(select);
    }
}

void CDlgDeviceSettings::accept()
{
    // OK commits without the question. A refused page (Stay) keeps the dialog open.
    if (commit(false) == ECommit::Stay || m_entries.empty())
        return;
    QDialog::accept();
}

// Opens the dialog again and again until the site has devices and every one has an address. Each
// device lacking one, and the empty site, is offered once. Cancelling any dialog returns false.
bool CDlgDeviceSettings::completeDevices(QWidget* parent, const sDeviceSettingsServices& services)
{
    qrn::CSiteStore& site = *services.site;
    std::set<const qrn::CDevice*> shown;
    bool shownEmpty = false;
    for (;;) {
        qrn::CDevice* missing = nullptr;
        for (const auto& d : site.Devices())
            if (lacksAddress(*d)) {
                missing = d.get();
                break;
            }
        if (!site.Devices().empty() && !missing)
            return true;
        // Offered once each: a serial port cannot be set in the dialog, so asking again would
        // never end.
        if (missing ? shown.count(missing) != 0 : shownEmpty)
            return !site.Devices().empty();
        missing ? (void)shown.insert(missing) : (void)(shownEmpty = true);
        // The dialog opens with the device lacking an address selected, or, for an empty site, on
        // a new entry.
        CDlgDeviceSettings dialog(services, missing, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
}

} // namespace qrn::ui
