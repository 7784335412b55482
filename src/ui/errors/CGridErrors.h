#pragma once

#include "ui/errors/CErrorListModel.h"

#include <QTableView>

namespace qrn::ui {

// The error grid: device and message columns; the message column takes the rest of the width
// until the user drags a column border.
class CGridErrors : public QTableView {
    Q_OBJECT
public:
    explicit CGridErrors(QWidget* parent = nullptr);

    CErrorListModel& model() { return m_model; }
    void setRows(std::vector<sErrorRow> rows);
    bool userSized() const { return m_userSized; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();

    CErrorListModel m_model;
    bool m_userSized = false;
    bool m_fitting = false;
};

} // namespace qrn::ui
