#pragma once

#include "core/base/UniqueFd.h"
#include "core/remote/CVncFramebuffer.h"
#include "core/remote/CVncLog.h"
#include "core/remote/CVncSecret.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace qrn {

// What the client tells its owner, always from the worker thread: the owner hands it over to
// its own thread (the screen posts it to the user-interface thread).
struct sVncClientEvents {
    std::function<void()> screenUpdated;               // a whole update was drawn
    std::function<void(bool wasLoggedIn)> attemptEnded; // the connection or the attempt is over
};

// The remote-panel client without a window: the owner's one-second timer calls Tick, which
// collects an ended attempt, counts down the pause before the next one and starts it. Connect,
// login and the receive loop run on one worker thread, so the owner's thread never waits on the
// network; pointer and key events are sent from the owner's thread on the same socket.
// Disconnect shuts the socket down before it joins the worker, so a worker blocked in a read
// ends at once.
class CVncClient {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kRetryPause{5};
    static constexpr std::chrono::seconds kConnectTimeout{10};
    // Asked before every attempt (on the owner's thread); nothing or an empty text: no attempt.
    using PasswordSource = std::function<std::optional<CVncSecret>()>;

    CVncClient(CVncFramebuffer& image, CVncLog& log, sVncClientEvents events,
               std::function<Clock::time_point()> clock = [] { return Clock::now(); });
    ~CVncClient();
    CVncClient(const CVncClient&) = delete;
    CVncClient& operator=(const CVncClient&) = delete;

    void SetHost(std::string host, int port);
    void SetPasswordSource(PasswordSource source) { m_passwordSource = std::move(source); }

    void Tick();
    void Disconnect();
    // The next Tick may start an attempt at once.
    void ResetRetry();

    bool LoggedIn() const { return m_loggedIn; }
    bool AttemptRunning() const { return m_worker.joinable(); }
    // Whole seconds until the next attempt may start (0: at the next tick).
    int RetrySecondsLeft() const;
    int Attempts() const { return m_attempts; }

    // Events from the user; false when there is no connection or the send failed.
    bool SendPointer(std::uint8_t buttons, int x, int y);
    bool SendKey(std::uint16_t code, bool pressed);
    bool SendSpecialKey(std::uint16_t code) { return SendKey(code, true); }

private:
    void run(std::stop_token stop, CVncSecret password);
    bool connectSocket(std::stop_token stop);
    void login(CVncSecret& password, int fd);
    bool send(const std::uint8_t* data, std::size_t size);
    void collectEndedAttempt();

    CVncFramebuffer& m_image;
    CVncLog& m_log;
    sVncClientEvents m_events;
    std::function<Clock::time_point()> m_clock;
    std::string m_host;
    int m_port = 4831;
    PasswordSource m_passwordSource;
    Clock::time_point m_retryAt{};
    int m_attempts = 0;
    bool m_busy = false; // a tick is being handled (the password dialog runs its own event loop)

    mutable std::mutex m_socketLock; // the socket between the worker, senders and Disconnect
    UniqueFd m_socket;
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_loggedIn{false};
    std::atomic<bool> m_ended{false};
    std::jthread m_worker;
};

} // namespace qrn
