/*
 * Shows the remote device's screen in a fixed-size widget and forwards mouse buttons, pointer
 * moves and mapped keys to the VNC client, which reports from its own worker thread. Those reports
 * and the log's entries are re-posted to this widget's thread as queued calls, where they repaint,
 * update m_lost and emit the three signals. A one-second timer drives the client through Tick.
 * When the client asks for a password, the text from the password source is turned into a
 * CVncSecret and the QString copy is overwritten.
 */
#include "ui/remote/CVNCWnd.h"

#include "core/remote/VncTexts.h"
#include "core/remote/VncWire.h"
#include "ui/remote/VncKeyMap.h"
#include "ui/shell/CKeyRouter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qrn::ui {

namespace {

constexpr int kTickMs = 1000;
const QColor kNoConnection(0xDD, 0xDD, 0xDD);

// Overwrites a password held in a QString before it is let go.
void wipe(QString& text)
{
    // Filling with zeros first overwrites the characters in the string's buffer; clear alone would
    // only make the string empty.
    text.fill(QChar(u'\0'));
    text.clear();
}

} // namespace

CVNCWnd::CVNCWnd(QWidget* parent, std::function<qrn::CVncClient::Clock::time_point()> clock)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Both branches of paintEvent cover the whole fixed-size widget, so Qt does not need to erase
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setProperty(CKeyRouter::kKeepsAllKeysProperty, true);

    // The worker reports from its own thread; everything it says is taken in on this one.
    qrn::sVncClientEvents events;
    events.screenUpdated = [this] {
        QMetaObject::invokeMethod(this, [this] {
            update();
            emit screenUpdated();
        }, Qt::QueuedConnection);
    };
    events.attemptEnded = [this](bool wasLoggedIn) {
        QMetaObject::invokeMethod(this, [this, wasLoggedIn] {
            // Only the end of a logged-in session counts as a loss; a failed attempt leaves the
            // "not connected" text in place.
            if (wasLoggedIn)
                m_lost = true;
            update();
            emit connectionEnded(wasLoggedIn);
        }, Qt::QueuedConnection);
    };
    // m_image and m_log are declared before m_client, so they are built before the client that is
    // given them and destroyed after it.
    m_client = std::make_unique<qrn::CVncClient>(m_image, m_log, std::move(events), std::move(clock));
    m_log.SetListener([this](const qrn::sLogEntry& entry) {
        if (entry.level == qrn::sLogEntry::kTrace)
            return;
        QMetaObject::invokeMethod(this, [this, text = QString::fromStdString(entry.text), level = entry.level] {
            // Any entry that arrives while logged in clears the lost flag, so the text goes back
            // to normal once a reconnection has succeeded.
            if (m_client->LoggedIn())
                m_lost = false;
            emit logAdded(text, level);
        }, Qt::QueuedConnection);
    });
    m_client->SetPasswordSource([this]() -> std::optional<qrn::CVncSecret> {
        if (!m_passwordSource)
            return std::nullopt;
        std::optional<QString> password = m_passwordSource();
        if (!password)
            return std::nullopt;
        // The secret is built before the wipe, because the wipe destroys the only readable copy.
        qrn::CVncSecret secret(password->toStdString());
        wipe(*password);
        return secret;
    });
    connect(&m_timer, &QTimer::timeout, this, &CVNCWnd::tick);
    m_timer.start(kTickMs);
}

CVNCWnd::~CVNCWnd()
{
    // The listener is dropped before Disconnect, so entries logged while disconnecting are no
    // longer posted to a window that is being destroyed.
    m_log.SetListener({});
    m_client->Disconnect();
}

QSize CVNCWnd::sizeHint() const
{
    return {qrn::CVncFramebuffer::kWidth, qrn::CVncFramebuffer::kHeight};
}

void CVNCWnd::setHost(const QString& host, int port)
{
    m_client->SetHost(host.toStdString(), port);
}

void CVNCWnd::setPasswordSource(PasswordSource source)
{
    m_passwordSource = std::move(source);
}

void CVNCWnd::disconnectClient()
{
    m_client->Disconnect();
    update();
}

void CVNCWnd::resetRetry()
{
    m_client->ResetRetry();
}

void CVNCWnd::sendSpecialKey(std::uint16_t code)
{
    m_client->SendSpecialKey(code);
}

void CVNCWnd::tick()
{
    m_client->Tick();
}

QImage CVNCWnd::image() const
{
    const std::vector<std::uint32_t> pixels = m_image.Snapshot();
    QImage copy(qrn::CVncFramebuffer::kWidth, qrn::CVncFramebuffer::kHeight, QImage::Format_RGB32);
    // Rows are copied one at a time into scanLine; row y starts at pixel y times the width in the
    // snapshot, so row 2 starts at pixel 2 * width.
    for (int y = 0; y < copy.height(); ++y)
        std::copy_n(pixels.data() + y * copy.width(), copy.width(), reinterpret_cast<std::uint32_t*>(copy.scanLine(y)));
    return copy;
}

void CVNCWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_client->LoggedIn()) {
        p.drawImage(0, 0, image());
        return;
    }
    p.fillRect(rect(), kNoConnection);
    p.setPen(Qt::black);
    const qrn::EVncText text = m_lost ? qrn::EVncText::ConnectionLost : qrn::EVncText::NotConnected;
    p.drawText(rect(), Qt::AlignCenter, QString::fromStdString(qrn::VncText(text)));
}

void CVNCWnd::sendPointer(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // m_buttons keeps the buttons held since their press, so a move while dragging still reports
    // them to the device.
    m_client->SendPointer(m_buttons, at.x(), at.y());
}

void CVNCWnd::mouseMoveEvent(QMouseEvent* event)
{
    sendPointer(event);
}

void CVNCWnd::mousePressEvent(QMouseEvent* event)
{
    // A click takes the keyboard focus, so the keys typed after it go to the device.
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        m_buttons |= qrn::vnc::kButtonLeft;
    else if (event->button() == Qt::RightButton)
        m_buttons |= qrn::vnc::kButtonRight;
    sendPointer(event);
}

void CVNCWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_buttons &= static_cast<std::uint8_t>(~qrn::vnc::kButtonLeft);
    else if (event->button() == Qt::RightButton)
        m_buttons &= static_cast<std::uint8_t>(~qrn::vnc::kButtonRight);
    sendPointer(event);
}

void CVNCWnd::keyPressEvent(QKeyEvent* event)
{
    // Each repeat of a held key is one more press for the device.
    if (const auto code = VirtualKeyFor(event->key()))
        m_client->SendKey(*code, true);
    else
        QWidget::keyPressEvent(event);
}

void CVNCWnd::keyReleaseEvent(QKeyEvent* event)
{
    // Qt releases a held key before each repeat; the device sees only the final release.
    if (event->isAutoRepeat())
        return;
    if (const auto code = VirtualKeyFor(event->key()))
        m_client->SendKey(*code, false);
    else
        QWidget::keyReleaseEvent(event);
}

bool CVNCWnd::focusNextPrevChild(bool)
{
    // Returning false stops Tab and Backtab from moving the focus, so they reach keyPressEvent and
    // are sent as keys.
    return false;
}

} // namespace qrn::ui
