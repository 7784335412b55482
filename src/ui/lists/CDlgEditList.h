#pragma once

#include "core/lists/CCustomLists.h"
#include "ui/lists/CListEditorModel.h"

#include <QDialog>
#include <QTableView>
#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qrn::ui {

// The entry rows of the editor: several rows selectable, reordered by dragging, Delete removes.
class CListFinal : public QTableView {
    Q_OBJECT
public:
    explicit CListFinal(QWidget* parent = nullptr);
    std::vector<int> selectedRows() const;
    void selectRows(const std::vector<int>& rows);
    CListEditorModel* entryModel() const { return qobject_cast<CListEditorModel*>(model()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The list editor: the list's name, the variables of a matrix version (of the chosen device for
// a site list), and the list's entries. Its result is a new list, or none when every entry was
// removed.
class CDlgEditList : public QDialog {
    Q_OBJECT
public:
    CDlgEditList(qrn::CCustomLists& lists, qrn::ListPtr list, std::vector<qrn::CDevice*> devices, int language,
                 bool macroFilter, QWidget* parent = nullptr);

    // Speichern: false keeps the dialog open (a refused name); true closes it, as OK when there
    // is a change (then `result` is the new list or none), else as Abbrechen.
    bool save();
    qrn::ListPtr result() const { return m_result; }
    bool deletesList() const { return m_deletes; }

    // Adds the variable selected in the tree under the list's key; false when nothing is added.
    bool addSelected();
    bool selectVariable(const std::string& macro);
    void selectDevice(int row);
    void setFilter(const QString& text);

    QLineEdit& nameEdit() { return *m_name; }
    CListFinal& entryView() { return *m_entries; }
    CListEditorModel& entryModel() { return m_model; }
    QTreeWidget& variableTree() { return *m_tree; }
    QPushButton& addButton() { return *m_add; }
    QToolButton* moveButton(int i) { return m_moves[i]; } // top, up, down, bottom, delete

    // Warning box (tests answer it).
    std::function<void(const QString&)> showWarning;

private:
    void rebuildTree();
    const qrn::CDeviceWerte* shownVersion() const;
    void updateButtons();
    void moveSelection(int which);

    qrn::CCustomLists& m_lists;
    qrn::ListPtr m_list;
    std::vector<qrn::CDevice*> m_devices;
    int m_language;
    bool m_macroFilter;
    CListEditorModel m_model;
    QLineEdit* m_name;
    QListWidget* m_deviceList = nullptr;
    QComboBox* m_version = nullptr;
    QLineEdit* m_filter;
    QTreeWidget* m_tree;
    CListFinal* m_entries;
    QPushButton* m_add;
    QToolButton* m_moves[5];
    qrn::ListPtr m_result;
    bool m_deletes = false;
};

// The type text of a mode in the editor's caption (empty for a computed list).
QString listTypeText(int mode);

} // namespace qrn::ui
