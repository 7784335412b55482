/*
 * Builds a grid with one label and one edit per ask field, the label showing the field's name, and
 * a final row with Cancel and OK spanning both columns. m_fields and m_edits share their indices
 * throughout. Enter in an edit moves the focus forward, and accept copies every edit's text into
 * its field's answer before closing, so fields() afterwards holds the answers.
 */
#include "ui/reports/CUsrPdfDlg.h"

#include "core/base/Texts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qrn::ui {

namespace {

QString text(int id)
{
    return QString::fromStdString(qrn::LoadText(id));
}

} // namespace

CUsrPdfDlg::CUsrPdfDlg(std::vector<qrn::CAskField> fields, QWidget* parent)
    : QDialog(parent), m_fields(std::move(fields))
{
    setWindowTitle(text(3707));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(16);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        auto* label = new QLabel(QString::fromStdString(m_fields[i].name), this);
        auto* edit = new QLineEdit(this);
        // The object name carries the control number, so the edit can be found by it.
        edit->setObjectName(QString::number(m_fields[i].control));
        edit->setMinimumWidth(180);
        grid->addWidget(label, static_cast<int>(i), 0);
        grid->addWidget(edit, static_cast<int>(i), 1);
        m_edits.push_back(edit);
    }
    m_ok = new QPushButton(text(815), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(text(954), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    grid->addLayout(buttons, static_cast<int>(m_fields.size()), 0, 1, 2);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in a field goes on to the next one, after the last to OK.
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        // The last edit's next widget is OK: with two fields, Enter in edit 0 focuses edit 1, and
        // Enter in edit 1 focuses OK.
        QWidget* next = i + 1 < m_edits.size() ? static_cast<QWidget*>(m_edits[i + 1]) : m_ok;
        connect(m_edits[i], &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
    }
    if (!m_edits.empty())
        m_edits.front()->setFocus();
}

// Linear search by control number: with duplicate numbers the first matching field wins, and an
// unknown number gives null.
QLineEdit* CUsrPdfDlg::edit(int control) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].control == control)
            return m_edits[i];
    return nullptr;
}

void CUsrPdfDlg::accept()
{
    // Stores the answers before QDialog::accept ends the dialog; a cancelled dialog leaves every
    // answer as it was.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i].answer = m_edits[i]->text().toStdString();
    QDialog::accept();
}

} // namespace qrn::ui
