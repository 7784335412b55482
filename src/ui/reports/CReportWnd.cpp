/*
 * Shows a given text read-only in a dialog titled with the message box caption, the text filling
 * the window without margins; text() gives the shown text back.
 */
#include "ui/reports/CReportWnd.h"

#include "ui/controls/CMessageBox.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qrn::ui {

CReportWnd::CReportWnd(const QString& text, QWidget* parent) : QDialog(parent), m_text(new QPlainTextEdit(this))
{
    setWindowTitle(CMessageBox::caption());
    m_text->setReadOnly(true);
    m_text->setPlainText(text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    resize(675, 406); // 450 x 250 dialog units
}

QString CReportWnd::text() const
{
    return m_text->toPlainText();
}

} // namespace qrn::ui
