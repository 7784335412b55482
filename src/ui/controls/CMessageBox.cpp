/*
 * Shows the program's dialogs through QMessageBox, captioned with text 62 or a fixed name when
 * that text is empty. One responder function is stored in a function-local static; while it is
 * set, every call hands it the kind and text instead of opening a box, and the question calls
 * return its answer.
 */
#include "ui/controls/CMessageBox.h"

#include "core/base/Texts.h"

#include <QMessageBox>

namespace qrn::ui {

namespace {
// Function-local static, so every call shares one responder; it stays empty until setResponder
// gives it a callable.
CMessageBox::Responder& responder()
{
    static CMessageBox::Responder r;
    return r;
}
} // namespace

void CMessageBox::setResponder(Responder r)
{
    responder() = std::move(r);
}

QString CMessageBox::caption()
{
    const QString name = QString::fromStdString(LoadText(62));
    return name.isEmpty() ? QStringLiteral("QRNViewGC2.0") : name;
}

void CMessageBox::warning(QWidget* parent, const QString& text)
{
    if (responder()) {
        responder()(EKind::Warning, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, caption(), text, QMessageBox::Ok, parent);
    box.exec();
}

void CMessageBox::information(QWidget* parent, const QString& text)
{
    if (responder()) {
        responder()(EKind::Information, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, caption(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool CMessageBox::question(QWidget* parent, const QString& text)
{
    // The responder's bool is returned unchanged, so a test decides Yes or No directly.
    if (responder())
        return responder()(EKind::Question, text);
    QMessageBox box(QMessageBox::Question, caption(), text, QMessageBox::Yes | QMessageBox::No, parent);
    // Any result other than Yes, such as No, gives false.
    return box.exec() == QMessageBox::Yes;
}

bool CMessageBox::okCancel(QWidget* parent, const QString& text)
{
    if (responder())
        return responder()(EKind::OkCancel, text);
    QMessageBox box(QMessageBox::Warning, caption(), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    return box.exec() == QMessageBox::Ok;
}

} // namespace qrn::ui
