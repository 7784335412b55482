#pragma once

#include "core/remote/CVncClient.h"
#include "core/remote/CVncFramebuffer.h"
#include "core/remote/CVncLog.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace qrn::ui {

// The device display: a 640 x 240 child window that shows the client's off-screen image and
// sends the mouse and the keyboard to the device. Its one-second timer drives the client
// (reconnecting after a loss); what the worker reports arrives here queued on the window's
// thread as the three signals.
class CVNCWnd : public QWidget {
    Q_OBJECT
public:
    using PasswordSource = std::function<std::optional<QString>()>;

    explicit CVNCWnd(QWidget* parent = nullptr,
                     std::function<qrn::CVncClient::Clock::time_point()> clock = [] {
                         return qrn::CVncClient::Clock::now();
                     });
    ~CVNCWnd() override;

    void setHost(const QString& host, int port);
    // Asked before every connection attempt; nothing or an empty text: no attempt.
    void setPasswordSource(PasswordSource source);
    // Ends the connection without waiting on the network.
    void disconnectClient();
    void resetRetry();
    void sendSpecialKey(std::uint16_t code);

    bool loggedIn() const { return m_client->LoggedIn(); }
    bool connectionLost() const { return m_lost; }
    qrn::CVncClient& client() { return *m_client; }
    qrn::CVncLog& log() { return m_log; }
    QImage image() const;
    // One tick of the one-second timer.
    void tick();

    QSize sizeHint() const override;

signals:
    // A log entry other than a trace entry (those stay in the log: too many, and for developers).
    void logAdded(const QString& text, int level);
    void screenUpdated();
    void connectionEnded(bool wasLoggedIn);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override; // Tab goes to the device

private:
    void sendPointer(QMouseEvent* event);

    qrn::CVncFramebuffer m_image;
    qrn::CVncLog m_log;
    std::unique_ptr<qrn::CVncClient> m_client;
    PasswordSource m_passwordSource;
    QTimer m_timer;
    std::uint8_t m_buttons = 0;
    bool m_lost = false;
};

} // namespace qrn::ui
