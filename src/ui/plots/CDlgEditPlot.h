#pragma once

#include "core/plots/sPlotList.h"

#include <QDialog>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;

namespace qrn {
class CDevice;
class CVariableMatrix;
struct CDeviceWerte;
} // namespace qrn

namespace qrn::ui {

class CShellContext;

// "Plot bearbeiten": the plot's name, its variables (chosen from the tree of a matrix version or
// of a site device), their ranges, colours and line widths, and autoscale.
class CDlgEditPlot : public QDialog {
    Q_OBJECT
public:
    enum Column { ColDevice, ColName, ColMin, ColMax, ColColor, ColLineType, ColumnCount };
    enum MoveButton { Top, Up, Down, Bottom, Remove, MoveButtonCount };

    CDlgEditPlot(CShellContext& shell, const qrn::sPlotList& plot, qrn::CDevice* selected,
                 std::vector<qrn::CDevice*> devices, QWidget* parent = nullptr);

    // After OK: the new plot, or none when every row was removed.
    const std::optional<qrn::sPlotList>& result() const { return m_result; }
    // False when OK was pressed without a change (then the dialog ended as cancelled).
    bool changed() const { return m_changed; }

    // The parts, for the screen's tests.
    QLineEdit& nameEdit() const { return *m_name; }
    QLineEdit& searchEdit() const { return *m_search; }
    QTreeWidget& tree() const { return *m_tree; }
    QTableWidget& grid() const { return *m_grid; }
    QCheckBox& autoscale() const { return *m_autoscale; }
    QLabel& unitLabel() const { return *m_unit; }
    QPushButton& addButton() const { return *m_add; }
    QToolButton& moveButton(MoveButton b) const { return *m_move[b]; }
    QListWidget* deviceList() const { return m_devices; }

    // Adds the variable to the grid for the device the mode calls for (no twice).
    void addVariable(const qrn::CDeviceValue* value);
    void removeSelectedRows();
    void moveSelectedRows(MoveButton how);
    void setRowColor(int row, std::uint32_t color);

    void accept() override;

private:
    void fillTree();
    void refreshRanges();
    void appendRow(const qrn::CPlotEntry& entry);
    int entryDevice() const;
    QString deviceName(int device) const;
    const qrn::CDeviceWerte* treeVersion() const;
    std::vector<qrn::CPlotEntry> rowsAsEntries() const;
    void storeRangeTexts(int row);

    CShellContext& m_shell;
    qrn::sPlotList m_plot;
    qrn::CDevice* m_selected = nullptr;
    std::vector<qrn::CDevice*> m_siteDevices;
    const qrn::CVariableMatrix* m_matrix = nullptr;
    std::vector<qrn::CPlotEntry> m_rows; // the grid's entries, in grid order
    QLineEdit* m_name = nullptr;
    QComboBox* m_version = nullptr;
    QListWidget* m_devices = nullptr;
    QLineEdit* m_search = nullptr;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_add = nullptr;
    QTableWidget* m_grid = nullptr;
    QCheckBox* m_autoscale = nullptr;
    QLabel* m_unit = nullptr;
    QToolButton* m_move[MoveButtonCount] = {};
    std::optional<qrn::sPlotList> m_result;
    bool m_changed = false;
    bool m_filling = false;
};

} // namespace qrn::ui
