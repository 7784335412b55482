#pragma once

#include "core/access/CPasswordList.h"

#include <QDialog>
#include <functional>
#include <vector>

class QTableWidget;

namespace qrn::ui {

// The password list: one row per user (name, password, level) and an empty row to add one.
// Stored passwords exist only as digests, so their cells show a mask; typing over the mask sets
// a new password. OK refuses a password used twice.
class CDlgManagePasswords : public QDialog {
    Q_OBJECT
public:
    using Save = std::function<void(const std::vector<qrn::sJbPw>& entries)>;

    CDlgManagePasswords(std::vector<qrn::sJbPw> entries, Save save, QWidget* parent = nullptr);

    static QString mask();

    QTableWidget* grid() const { return m_grid; }
    // Fills a row as a user would (the last row is the empty one).
    void setRow(int row, const QString& name, const QString& password, int level);

    // The entries the rows give, or the text of the first refusal (empty when none).
    QString collect(std::vector<qrn::sJbPw>& out, int& badRow) const;

    void accept() override;

private:
    void appendEmptyRow();
    void cellChanged(int row, int column);

    std::vector<qrn::sJbPw> m_stored;
    Save m_save;
    QTableWidget* m_grid;
};

} // namespace qrn::ui
