#pragma once

#include "tools/gcsim/SerialLine.h"
#include "tools/gcsim/SimDevice.h"
#include "tools/gcsim/SimVncSession.h"
#include "core/base/UniqueFd.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qrn::sim {

// Where a device can be reached, as printed at start-up.
struct SimEndpoint {
    enum class Kind { Tcp, Rtu };
    Kind kind = Kind::Tcp;
    std::string host;   // TCP: the address listened on
    int port = 0;       // TCP: the port, also when the system chose it
    std::string path;   // RTU: the serial port or pseudo-terminal to open
    std::size_t device = 0;
};

// Serves simulated devices over Modbus TCP and Modbus RTU on one worker thread: a single poll
// loop over the listening sockets, the connections, the serial lines and a wake-up descriptor,
// with deadlines for delayed answers, the end of an RTU frame and the process clock. Nothing
// spins; stopping wakes the loop and joins it.
class SimServer {
public:
    // Device time runs `timeScale` times faster than wall time (1: real time).
    explicit SimServer(double timeScale = 1.0);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Before start: adds a device reachable over TCP at host:port (port 0: any free port).
    // Returns an empty text on success, else the reason.
    std::string addTcpDevice(std::shared_ptr<SimDevice> device, const std::string& host, int port);
    // Before start: adds a device on a serial line or a new pseudo-terminal.
    std::string addRtuDevice(std::shared_ptr<SimDevice> device, const SimSerialConfig& line);

    // Before start: serves device `device`'s front-panel display on host:port (port 0: any free
    // port) with the panel password `password` (empty: any password is accepted).
    std::string addVncPanel(std::size_t device, const std::string& host, int port, std::string password);

    // Before start: receives one line per request and what the device did with it (on the
    // server's thread).
    void setTrace(std::function<void(const std::string&)> trace);

    const std::vector<SimEndpoint>& endpoints() const { return m_endpoints; }
    // The front-panel endpoints, in the order they were added (`device` says whose).
    const std::vector<SimEndpoint>& panelEndpoints() const { return m_panelEndpoints; }
    SimDevice& device(std::size_t i) { return *m_devices.at(i); }
    std::size_t deviceCount() const { return m_devices.size(); }

    void start();
    void stop(); // idempotent; also done by the destructor

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        Clock::time_point due;
        std::vector<std::uint8_t> bytes;
        bool close = false;
    };
    struct Link {
        enum class Kind { Listener, Tcp, Rtu, PanelListener, Panel };
        Kind kind = Kind::Tcp;
        UniqueFd fd;         // listener or connection; RTU lines use `line`
        std::unique_ptr<SerialLine> line;
        std::size_t device = 0;
        std::vector<std::uint8_t> in;
        std::vector<std::uint8_t> out;
        std::deque<Pending> pending;
        Clock::time_point lastInput{};
        std::string panelPassword;              // PanelListener
        std::unique_ptr<SimVncSession> panel;   // Panel
        bool closed = false;
        int fdNumber() const { return line ? line->fd() : fd.get(); }
    };

    void run(std::stop_token stop);
    void acceptOn(Link& listener);
    void readPanel(Link& link, Clock::time_point now);
    static bool isListener(const Link& link) { return link.kind == Link::Kind::Listener || link.kind == Link::Kind::PanelListener; }
    void readFrom(Link& link, Clock::time_point now);
    void takeTcpFrames(Link& link, Clock::time_point now);
    void takeRtuFrames(Link& link, Clock::time_point now, bool lineQuiet);
    // A request PDU from a link; TCP answers carry the request's transaction id.
    void dispatch(Link& link, const std::uint8_t* pdu, std::size_t size, Clock::time_point now,
                  std::uint16_t transactionId);
    void flush(Link& link, Clock::time_point now);
    void trace(const SimDevice& device, const std::uint8_t* pdu, std::size_t size, const std::string& outcome);
    static std::string outcomeText(const SimReply& reply);
    void advanceDevices(Clock::time_point now);
    Clock::time_point nextDeadline(Clock::time_point now) const;

    double m_timeScale;
    std::vector<std::shared_ptr<SimDevice>> m_devices;
    std::vector<SimEndpoint> m_endpoints;
    std::vector<SimEndpoint> m_panelEndpoints;
    std::vector<std::unique_ptr<Link>> m_links;
    UniqueFd m_wake;
    Clock::time_point m_processClock{};
    double m_processCarry = 0.0;
    std::function<void(const std::string&)> m_trace;
    std::jthread m_worker;
};

} // namespace qrn::sim
