#pragma once

#include <chrono>
#include <cstdio>
#include <string_view>

namespace qrn {

// Start-up phases with the time since the splash screen ended, printed to a stream when the
// environment asks for them (QRN_STARTUP_TIMES=1), so that a script can see where a slow
// start spends its time. Silent otherwise.
class CStartupTimes {
public:
    explicit CStartupTimes(std::FILE* out = nullptr) : m_out(out) {}

    bool Enabled() const { return m_out != nullptr; }
    // Starts the count (the splash screen has ended or was left out).
    void Start();
    // One line "start-up: <phase> <milliseconds>"; the first call starts the count if needed.
    void Mark(std::string_view phase);

private:
    std::FILE* m_out;
    std::chrono::steady_clock::time_point m_start{};
    bool m_started = false;
};

} // namespace qrn
