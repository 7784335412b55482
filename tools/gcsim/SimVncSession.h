#pragma once

#include "tools/gcsim/SimPanel.h"
#include "tools/gcsim/SimPanelCanvas.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qrn::sim {

class SimDevice;

// One remote-panel connection of a simulated device, free of any transport: the server hands
// it the bytes it received and sends what it returns. It sends a 16-byte challenge, checks the
// DES response against the device's panel password (an empty password lets any response in),
// takes the one-byte client init, and then sends the whole display once and afterwards only the
// tiles that changed, each as an RRE rectangle where that is shorter and as raw pixels
// otherwise. Key and pointer events drive the panel.
class SimVncSession {
public:
    static constexpr int kTileWidth = 64;
    static constexpr int kTileHeight = 8;

    struct Output {
        std::vector<std::uint8_t> bytes;
        bool close = false;
    };
    using Trace = std::function<void(const std::string&)>;

    SimVncSession(const SimDevice& device, std::string password, Trace trace, std::uint32_t seed);

    std::vector<std::uint8_t> greeting(); // the challenge
    // Consumes the complete client messages at the front of `in`.
    Output take(std::vector<std::uint8_t>& in);
    // The display's changes since the last update (empty before login or when nothing changed).
    std::vector<std::uint8_t> refresh();

    bool loggedIn() const { return m_state == State::Running; }
    const SimPanel& panel() const { return m_panel; }

private:
    enum class State { Challenge, Init, Running, Closed };
    std::vector<std::uint8_t> encodeChanges(const SimPanelCanvas& now, bool everything);
    void trace(const std::string& text) const;

    const SimDevice& m_device;
    std::string m_password;
    Trace m_trace;
    std::mt19937 m_random;
    std::array<std::uint8_t, 16> m_challenge{};
    State m_state = State::Challenge;
    SimPanel m_panel;
    SimPanelCanvas m_sent;
    bool m_sentAny = false;
    std::uint8_t m_buttons = 0;
};

// Encodes one rectangle of a canvas as it would be sent: RRE when shorter, else raw (exposed for
// the tests).
std::vector<std::uint8_t> EncodePanelRectangle(const SimPanelCanvas& canvas, int x, int y, int w, int h);

} // namespace qrn::sim
