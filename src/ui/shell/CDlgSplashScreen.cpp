/*
 * Shows the start picture as a frameless splash dialog. The dialog is sized to the SVG's default
 * size and centred in the primary screen's available area. It is accepted when its single-shot
 * timer runs out, or at the first key press or mouse click.
 */
#include "ui/shell/CDlgSplashScreen.h"

#include "core/base/Texts.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

namespace qrn::ui {

namespace {
const QString kPicture = QStringLiteral(":/ui/start.svg");
}

CDlgSplashScreen::CDlgSplashScreen(QWidget* parent, int showMs)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setWindowTitle(QString::fromStdString(LoadText(62)));
    // The fixed size equals the picture's default size, so rendering into rect() in paintEvent
    // draws the picture unscaled.
    setFixedSize(QSvgRenderer(kPicture).defaultSize());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_timer.setSingleShot(true);
    m_timer.setInterval(showMs);
    connect(&m_timer, &QTimer::timeout, this, &QDialog::accept);
}

void CDlgSplashScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The timer starts only on show, so time spent between construction and show() does not
    // shorten the display.
    m_timer.start();
    activateWindow();
    setFocus();
}

void CDlgSplashScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QSvgRenderer(kPicture).render(&p, rect());
}

void CDlgSplashScreen::keyPressEvent(QKeyEvent*)
{
    accept();
}

void CDlgSplashScreen::mousePressEvent(QMouseEvent*)
{
    accept();
}

} // namespace qrn::ui
