#pragma once

#include "ui/usermodbus/CEditUsrMblGridCtrl.h"
#include "ui/usermodbus/CUsrMblTableModel.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace qrn {
class CUsrMblList;
class CUsrMblTransfer;
} // namespace qrn

namespace qrn::ui {

class CShellContext;
struct sUsrMblDeviceAccess;
struct sUsrMblFileDialogs;

// "Benutzerdefinierte Modbusliste bearbeiten": the device's variables as a tree, the list as a
// table checked against the device after every change, and the list file opened and saved
// locally or loaded from and saved to the device ("usrmbl.csv" over HTTP). Saving to the device
// needs access level 2 and a list without marked cells.
class CEditUsrMbl : public QDialog {
    Q_OBJECT
public:
    enum EButton { kAdd, kSort, kDef, kEnum, kDelete, kOpen, kLoadFromGc, kSave, kSaveToGc, kCancel, kButtonCount };
    static constexpr int kMinLevelSaveToGc = 2;

    // `dialogs` may leave either dialog unset: the standard file dialog stands in.
    CEditUsrMbl(CShellContext& shell, const sUsrMblDeviceAccess& access, const sUsrMblFileDialogs& dialogs,
                QWidget* parent = nullptr);
    ~CEditUsrMbl() override;

    // Editing commands, as the buttons run them.
    bool selectVariable(const std::string& macro);
    bool addSelected();
    void sortRows();
    void applyDefaults();
    void enumerate();
    void deleteSelected();
    // Local files: through the file dialogs; false when nothing was read or written.
    bool openFile();
    bool saveFile();
    // Transfers with the device: false when none was started. The outcome comes later.
    bool loadFromDevice();
    bool saveToDevice();
    bool transferRunning() const;

    // The status line shows the message of the cell under the mouse.
    void showCellMessage(const QModelIndex& index);
    QString statusText() const;

    qrn::CUsrMblList& list() { return *m_list; }
    CUsrMblTableModel& model() { return m_model; }
    CEditUsrMblGridCtrl& grid() { return *m_grid; }
    QTreeWidget& variableTree() { return *m_tree; }
    QPushButton& button(EButton which) { return *m_buttons[which]; }
    QProgressBar& progress() { return *m_progress; }

signals:
    // A transfer has ended and its outcome has been shown.
    void transferEnded();

private:
    void buildTree();
    void updateButtons();
    void onTransferEnded();
    bool takeFile(const std::string& bytes, const std::string& sourceName);

    CShellContext& m_shell;
    std::unique_ptr<sUsrMblDeviceAccess> m_access;
    std::unique_ptr<sUsrMblFileDialogs> m_dialogs;
    std::unique_ptr<qrn::CUsrMblList> m_list;
    CUsrMblTableModel m_model;
    QTreeWidget* m_tree;
    CEditUsrMblGridCtrl* m_grid;
    QLabel* m_status;
    QProgressBar* m_progress;
    QPushButton* m_buttons[kButtonCount] = {};
    // Last member: destroyed (and its worker joined) before the widgets go.
    std::unique_ptr<qrn::CUsrMblTransfer> m_transfer;
};

} // namespace qrn::ui
