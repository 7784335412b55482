#pragma once

#include "core/base/UniqueFd.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace qrn::test {

// One accepted connection of the scripted peer.
class VncPeerConnection {
public:
    explicit VncPeerConnection(int fd) : m_fd(fd) {}
    void Send(const std::vector<std::uint8_t>& bytes);
    // Exactly n bytes; fewer (possibly none) when the client closed first or 10 s passed.
    std::vector<std::uint8_t> Read(std::size_t n);
    // Waits until the client closes its end (true) or 10 s pass (false).
    bool WaitForClose();

private:
    int m_fd;
};

// A device stand-in on 127.0.0.1 (ephemeral port) that runs a script on each connection, one
// connection after the other, and closes it when the script returns.
class VncPeer {
public:
    using Script = std::function<void(VncPeerConnection& connection, int index)>;
    explicit VncPeer(Script script);
    ~VncPeer();
    int Port() const { return m_port; }
    int Connections() const { return m_connections; }

private:
    void serve();
    Script m_script;
    UniqueFd m_listener;
    UniqueFd m_stop;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

} // namespace qrn::test
