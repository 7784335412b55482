/*
 * Shows an about dialog fixed to the SVG picture's default size, painting the picture across the
 * whole dialog and placing the program file's MD5 digest over it as a label.
 */
#include "ui/shell/CDlgAbout.h"

#include "core/base/Texts.h"
#include "ui/shell/FileDigest.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

namespace qrn::ui {

namespace {
const QString kPicture = QStringLiteral(":/ui/start.svg");
}

CDlgAbout::CDlgAbout(QWidget* parent, const QString& programFile)
    : QDialog(parent)
    , m_digest(new QLabel(this))
{
    setWindowTitle(QString::fromStdString(LoadText(841)));
    const QSize size = QSvgRenderer(kPicture).defaultSize();
    setFixedSize(size);
    // An empty programFile means the running program's own file; an empty digest leaves the label
    // blank.
    const QString file = programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile;
    const std::string md5 = md5OfFile(file.toStdString());
    if (!md5.empty())
        m_digest->setText(QStringLiteral("MD5: %1").arg(QString::fromStdString(md5)));
    // Selectable for copying, but without a caret.
    m_digest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_digest->setStyleSheet(QStringLiteral("color: white; background: transparent; font-family: monospace;"));
    m_digest->setGeometry(40, 76, size.width() - 80, 22);
    if (parent) {
        const QRect p = parent->window()->frameGeometry();
        // Centres the dialog over the parent's top-level window frame.
        move(p.center() - rect().center());
    }
}

QString CDlgAbout::digestText() const
{
    return m_digest->text();
}

void CDlgAbout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The picture is rendered scaled to the dialog's rect at every paint.
    QSvgRenderer(kPicture).render(&p, rect());
}

} // namespace qrn::ui
