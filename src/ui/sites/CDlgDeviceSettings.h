#pragma once

#include "core/sites/sDeviceRecord.h"

#include <QDialog>
#include <functional>
#include <vector>

class QListWidget;
class QPushButton;
class QTabWidget;

namespace qrn {
class CDevice;
class CSiteStore;
} // namespace qrn

namespace qrn::ui {

class CDlgDeviceSettingsModbus;

// What the device settings need from the program.
struct sDeviceSettingsServices {
    qrn::CSiteStore* site = nullptr;
    std::function<int()> accessLevel;        // editing the list needs level 2; unset: level 0
    QString userDataFolder;                  // export and import start there
    QString appDataFolder;                   // "sites.xml" there may not be overwritten by an export
    // Asked before a device is deleted (views that use it may refuse); unset: allowed.
    std::function<bool(qrn::CDevice& device)> mayRemoveDevice;
    // File choosers (tests answer them); unset: the system's file dialogs. Empty: cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& folder)> chooseExportFile;
    std::function<QString(QWidget* parent, const QString& title, const QString& folder)> chooseImportFile;
    // Opens the rename dialog; unset: CDlgRenameDevice. Empty: cancelled.
    std::function<QString(QWidget* parent, const QString& current, const QStringList& others)> askNewName;
};

// The device settings dialog: the site's device list (add, delete, rename, reorder, export,
// import) and the Modbus page of the selected device. Nothing reaches a device before a
// commit of the page ends with a change.
class CDlgDeviceSettings : public QDialog {
    Q_OBJECT
public:
    enum class ECommit { Unchanged, Changed, Stay };

    // Opens on `selected` (null: the first device; an empty site starts with a new entry).
    CDlgDeviceSettings(sDeviceSettingsServices services, qrn::CDevice* selected, QWidget* parent = nullptr);

    // Start-up: while the site has no device, or one without a connection address, the dialog
    // is shown for it. False when cancelled or when the site still has no device.
    static bool completeDevices(QWidget* parent, const sDeviceSettingsServices& services);

    // The page commit; `ask` asks before taking a change.
    ECommit commit(bool ask);
    void addEntry();
    void deleteEntry();
    void renameEntry();
    void moveEntry(int to); // 0 top, -1 up, +1 down, INT_MAX end
    void exportConfiguration();
    void importConfiguration();
    bool selectEntry(int row); // with a commit that asks; false when refused

    int entryCount() const { return static_cast<int>(m_entries.size()); }
    QString entryName(int row) const { return m_entries.at(row).name; }
    qrn::CDevice* entryDevice(int row) const { return m_entries.at(row).device; }
    int currentEntry() const { return m_current; }
    bool editingAllowed() const;

    CDlgDeviceSettingsModbus* page() const { return m_page; }
    QListWidget* deviceList() const { return m_list; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* addButton() const { return m_add; }

    void accept() override;

private:
    struct sEntry {
        QString name;
        qrn::CDevice* device = nullptr; // null: added here, not yet committed
    };

    void rebuildList(int select);
    void showEntry(int row);
    void entryRemoved(int row, int select);
    void updateButtons();
    void updateTitle();
    void onRowChanged(int row);
    QStringList entryNames(int except) const;
    QString exportRefusal(const QString& path) const;

    sDeviceSettingsServices m_services;
    qrn::CSiteStore& m_site;
    std::vector<sEntry> m_entries;
    qrn::sDeviceRecord m_edit;
    int m_current = -1;
    bool m_commitEnabled = true;
    qrn::CDevice* m_initial = nullptr;

    QListWidget* m_list;
    QTabWidget* m_tabs;
    CDlgDeviceSettingsModbus* m_page;
    QPushButton* m_up;
    QPushButton* m_down;
    QPushButton* m_top;
    QPushButton* m_end;
    QPushButton* m_add;
    QPushButton* m_delete;
    QPushButton* m_rename;
    QPushButton* m_export;
    QPushButton* m_import;
    QPushButton* m_apply;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace qrn::ui
