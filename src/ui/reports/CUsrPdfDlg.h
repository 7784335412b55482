#pragma once

#include "core/reports/ReportLayout.h"

#include <QDialog>
#include <vector>

class QLineEdit;
class QPushButton;

namespace qrn::ui {

// "ASK-Felder": one row per ask field of a layout, its name and an empty edit field. Enter in a
// field moves on to the next one; OK takes every field's text as its answer.
class CUsrPdfDlg : public QDialog {
    Q_OBJECT
public:
    CUsrPdfDlg(std::vector<qrn::CAskField> fields, QWidget* parent = nullptr);

    // The fields with the answers given (after OK).
    const std::vector<qrn::CAskField>& fields() const { return m_fields; }
    // The edit field of a control number (9000, 9001, ...), or null.
    QLineEdit* edit(int control) const;
    QPushButton* okButton() const { return m_ok; }

    void accept() override;

private:
    std::vector<qrn::CAskField> m_fields;
    std::vector<QLineEdit*> m_edits;
    QPushButton* m_ok;
};

} // namespace qrn::ui
