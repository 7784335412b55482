#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace qrn::ui {

// The rendering errors of a report: a read-only text filling the window.
class CReportWnd : public QDialog {
    Q_OBJECT
public:
    explicit CReportWnd(const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    QPlainTextEdit* m_text;
};

} // namespace qrn::ui
