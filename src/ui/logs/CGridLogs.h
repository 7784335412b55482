#pragma once

#include "ui/logs/CLogTableModel.h"

#include <QTableView>
#include <array>

namespace qrn::ui {

// The log grid: one log's rows under its column headers. The leading columns have fixed widths
// and the last ones share the rest, until the user drags a column border. The history can be
// filtered: a row stays visible when each non-empty filter text occurs in its column.
class CGridLogs : public QTableView {
    Q_OBJECT
public:
    explicit CGridLogs(QWidget* parent = nullptr);

    CLogTableModel& model() { return m_model; }
    void setLogType(int type);
    int logType() const { return m_type; }
    // Filters for the columns 1, 2 and 3 (empty: no filter); case is ignored.
    void setFilters(const std::array<QString, 3>& filters);
    bool rowShown(int row) const { return !isRowHidden(row); }
    int shownRowCount() const;
    bool userSized() const { return m_userSized; }
    void fitColumns();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyFilters();

    CLogTableModel m_model;
    int m_type = 0;
    std::array<QString, 3> m_filters;
    bool m_userSized = false;
    bool m_fitting = false;
};

} // namespace qrn::ui
