/*
 * Polls a Modbus device over TCP or a serial line on one worker thread and keeps its register
 * blocks current. Subscribers register blocks through AddBlock in a shared CBlockCache and read
 * them with GetBlock; other threads change settings through ApplySettings and queue writes through
 * QueueWrite. The worker calls loopPass repeatedly. Each pass handles a removed port, reconnects
 * or reconfigures when flags ask for it, sends at most one queued write, then one merged read
 * request, and a cycle ends when the cache has no request left. m_configLock guards settings and
 * names, m_queueLock guards the write queue, and wake events cut the worker's pauses short.
 */
#include "core/comm/CModbusMaster.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "core/comm/CModbusRtuTransport.h"
#include "core/comm/CModbusTcpTransport.h"
#include "core/comm/CWakeEvent.h"
#include "core/comm/ModbusResponseCheck.h"
#include "core/comm/SerialLineSettings.h"

namespace qrn {

namespace {

constexpr int kPortRemovedText = 83; // "%s wurde entfernt"

} // namespace

CModbusMaster::CModbusMaster(CMessageLists& messages, std::string deviceName)
    : m_messages(messages),
      m_deviceName(std::move(deviceName)),
      m_stopEvent(std::make_unique<CWakeEvent>()),
      m_wakeEvent(std::make_unique<CWakeEvent>()),
      m_settingsEvent(std::make_unique<CWakeEvent>()),
      m_blocks(std::make_shared<CBlockCache>())
{
    // Both transports are built up front and share the master's log, reconnect flag, stop event,
    // timings and settings event; transport() picks one of them on each pass by m_tcpActive.
    sTransportContext context{[this](const std::string& text) { log(text); }, &m_reconnect, m_stopEvent.get(),
                              &m_timings, m_settingsEvent.get()};
    m_tcp = std::make_unique<CModbusTcpTransport>(context);
    m_rtu = std::make_unique<CModbusRtuTransport>(context);
}

CModbusMaster::~CModbusMaster()
{
    Stop();
}

void CModbusMaster::SetSettings(const sModbusSettings& settings)
{
    std::lock_guard lock(m_configLock);
    m_settings = settings;
}

sModbusSettings CModbusMaster::Settings() const
{
    std::lock_guard lock(m_configLock);
    return m_settings;
}

void CModbusMaster::SetWarningHandler(std::function<void(const std::string&)> handler)
{
    std::lock_guard lock(m_configLock);
    m_warningHandler = std::move(handler);
}

void CModbusMaster::SetDeviceName(std::string name)
{
    std::lock_guard lock(m_configLock);
    m_deviceName = std::move(name);
}

std::string CModbusMaster::DeviceName() const
{
    std::lock_guard lock(m_configLock);
    return m_deviceName;
}

std::string CModbusMaster::LastSettingsError() const
{
    std::lock_guard lock(m_configLock);
    return m_settingsError;
}

void CModbusMaster::SetTimings(const sModbusTimings& timings)
{
    // The worker reads m_timings without a lock, so timings change only while it is stopped.
    if (!m_running)
        m_timings = timings;
}

std::uint8_t CModbusMaster::unitId() const
{
    std::lock_guard lock(m_configLock);
    return m_settings.unitId;
}

bool CModbusMaster::ApplySettings()
{
    std::function<void(const std::string&)> warn;
    std::string refusal;
    {
        std::lock_guard lock(m_configLock);
        m_settingsError.clear();
        // TCP settings are not validated here: the endpoint is copied and a reconnect is always
        // requested.
        if (m_settings.useTcp) {
            m_activeIpAddress = m_settings.ipAddress;
            m_activeTcpPort = static_cast<std::uint16_t>(m_settings.tcpPort);
            m_tcpActive = true;
            m_closePort = false;
            m_reapplySerial = false;
            m_reconnect = true;
            m_settingsEvent->Signal();
            m_wakeEvent->Signal();
            return true;
        }
        sSerialFormat format;
        refusal = ValidateBaudRate(m_settings.baud);
        if (refusal.empty())
            refusal = ParseSerialFormat(m_settings.serialFormat, format);
        // An empty port name with otherwise valid settings is refused without an error text or a
        // warning.
        if (refusal.empty() && m_settings.comPort.empty())
            return false;
        if (refusal.empty()) {
            m_dataBits = format.dataBits;
            m_parity = format.parity;
            m_stopBits = format.stopBits;
            m_settings.charTimeoutMs = ClampCharTimeout(m_settings.charTimeoutMs);
            m_tcpActive = false;
            // If the port name matches the one already open, the port stays open and only the line
            // settings are reapplied. A new name reopens the port, and so does a closed port,
            // since m_openPortName is then empty.
            if (m_openPortName.empty() || m_openPortName != m_settings.comPort)
                m_reconnect = true;
            else
                m_reapplySerial = true;
            m_wakeEvent->Signal();
            return true;
        }
        m_settingsError = refusal;
        warn = m_warningHandler;
    }
    // The handler is called after the lock is released; a handler that reads the settings or the
    // name would otherwise block on the non-recursive m_configLock.
    if (warn)
        warn(refusal);
    return false;
}

bool CModbusMaster::Start()
{
    if (m_running)
        return true;
    // The result is not checked. With refused settings the worker still starts, and it idles
    // without a usable transport until valid settings are applied.
    ApplySettings();
    {
        std::lock_guard lock(m_configLock);
        m_settings.charTimeoutMs = ClampCharTimeout(m_settings.charTimeoutMs);
    }
    // Clears a stop signal left by an earlier Stop, which would otherwise end every pause of the
    // new worker at once.
    m_stopEvent->Consume();
    m_running = true;
    try {
        m_worker = std::jthread([this](std::stop_token stop) { run(stop); });
    } catch (const std::system_error&) {
        m_running = false;
        return false;
    }
    return true;
}

void CModbusMaster::Stop()
{
    if (!m_worker.joinable())
        return;
    m_running = false;
    m_worker.request_stop();
    // The stop event wakes the worker from its poll in pauseFor or idlePause, so join does not
    // wait out the pause.
    m_stopEvent->Signal();
    m_worker.join();
    m_worker = {};
}

void CModbusMaster::RequestClosePort()
{
    if (!m_tcpActive)
        m_closePort = true;
}

void CModbusMaster::log(const std::string& text)
{
    // The text goes through "%s", so a percent sign in it is not read as a format.
    m_messages.AddDeviceMessage(DeviceName(), "%s", text.c_str());
}

void CModbusMaster::popup(const std::string& text)
{
    m_messages.AddPopupMessage(DeviceName(), "%s", text.c_str());
}

void CModbusMaster::pauseFor(int ms)
{
    if (ms <= 0)
        return;
    pollfd wait{m_stopEvent->Fd(), POLLIN, 0};
    ::poll(&wait, 1, ms);
}

void CModbusMaster::idlePause()
{
    pollfd waits[2] = {{m_stopEvent->Fd(), POLLIN, 0}, {m_wakeEvent->Fd(), POLLIN, 0}};
    // Only the wake event is consumed; a stop signal stays set for the loop condition to see.
    if (::poll(waits, 2, m_timings.idlePauseMs) > 0 && (waits[1].revents & POLLIN))
        m_wakeEvent->Consume();
}

IModbusTransport* CModbusMaster::transport()
{
    return m_tcpActive ? static_cast<IModbusTransport*>(m_tcp.get()) : m_rtu.get();
}

bool CModbusMaster::transportUsable()
{
    return transport()->IsOpen();
}

void CModbusMaster::closeSerialWithMessage()
{
    if (m_rtu->IsOpen()) {
        log(formatPrintf("%s gechlossen", m_rtu->OpenPortName().c_str()));
        m_rtu->Close();
    }
    std::lock_guard lock(m_configLock);
    m_openPortName.clear();
}

bool CModbusMaster::reconnect()
{
    if (m_tcpActive) {
        // TCP and serial exclude each other: each reconnect closes the other medium first.
        closeSerialWithMessage();
        {
            std::lock_guard lock(m_configLock);
            m_tcp->SetEndpoint(m_activeIpAddress, m_activeTcpPort);
        }
        return m_tcp->Open();
    }
    m_tcp->Close();
    {
        std::lock_guard lock(m_configLock);
        m_rtu->SetPortName(m_settings.comPort);
        m_rtu->SetLine(m_settings.baud, {m_dataBits, m_parity, m_stopBits}, m_settings.charTimeoutMs);
    }
    bool opened = m_rtu->Open();
    m_reapplySerial = false;
    std::lock_guard lock(m_configLock);
    // An empty name after a failed open makes the next ApplySettings with the same port reconnect
    // instead of only reconfiguring.
    m_openPortName = opened ? m_rtu->OpenPortName() : std::string();
    return opened;
}

void CModbusMaster::configureSerial()
{
    {
        std::lock_guard lock(m_configLock);
        m_rtu->SetLine(m_settings.baud, {m_dataBits, m_parity, m_stopBits}, m_settings.charTimeoutMs);
    }
    m_rtu->Configure();
    m_reapplySerial = false;
}

void CModbusMaster::checkPortRemoved()
{
    // A USB adapter that is pulled out takes its device node with it; the open descriptor then
    // reports a hang-up or EIO. Either way the port is treated as removed and reopened later.
    if (m_tcpActive || !m_rtu->IsOpen() || m_closePort)
        return;
    const std::string& name = m_rtu->OpenPortName();
    // access checks that the device node still exists.
    if (m_rtu->PortGone() || ::access(name.c_str(), F_OK) != 0) {
        log(FillText(LoadText(kPortRemovedText), {name}));
        m_closePort = true;
    }
}

void CModbusMaster::run(std::stop_token stop)
{
    // Starting in error state with a failed cycle makes the first fully good cycle log "Modbus
    // ok". The cleared request makes the first NextRequest begin a new cycle.
    m_errorState = true;
    bool cycleFailed = true;
    m_request = {};
    m_readsThisCycle = 0;
    while (m_running && !stop.stop_requested())
        loopPass(cycleFailed);
    m_rtu->Close();
    m_tcp->Close();
    std::lock_guard lock(m_configLock);
    m_openPortName.clear();
}

void CModbusMaster::loopPass(bool& cycleFailed)
{
    checkPortRemoved();
    // The serial port is closed here, on the worker thread, and reopened by the reconnect step
    // below in the same pass; RequestClosePort only sets the flag.
    if (m_closePort) {
        m_errorState = true;
        if (!m_tcpActive) {
            closeSerialWithMessage();
            m_reconnect = true;
        }
        m_closePort = false;
    }
    // Cleared before the attempt so that settings applied meanwhile ask for another one.
    if (m_reconnect.exchange(false)) {
        m_errorState = true;
        m_settingsEvent->Consume();
        // A failed attempt sets the flag again, so each later pass retries, paced by the idle
        // pause in the unusable-transport branch.
        if (!reconnect())
            m_reconnect = true;
    }
    if (m_reapplySerial) {
        if (!m_tcpActive) {
            m_errorState = true;
            configureSerial();
        }
        m_reapplySerial = false;
    }
    if (!m_running)
        return;
    if (!transportUsable()) {
        // Writes queued while there is no connection fail at once instead of waiting for one.
        failAllQueuedWrites();
        m_errorState = true;
        cycleFailed = true;
        idlePause();
        return;
    }

    // The write is taken under the queue lock and performed outside it, so QueueWrite never waits
    // for a transfer. At most one write runs per pass, between reads.
    std::unique_ptr<sMbQueue> write;
    {
        std::lock_guard lock(m_queueLock);
        if (!m_writeQueue.empty()) {
            write = std::move(m_writeQueue.front());
            m_writeQueue.pop_front();
        }
    }
    if (write)
        performWrite(*write, cycleFailed);

    m_request = m_blocks->NextRequest(m_request);
    if (m_request.count == 0) {
        // At cycle end the error state becomes the outcome of the whole cycle, and "Modbus ok" is
        // logged only when it changes from error to good.
        if (!cycleFailed && m_errorState)
            log("Modbus ok");
        m_errorState = cycleFailed;
        cycleFailed = false;
        ++m_completedCycles;
        bool nothingToRead = m_readsThisCycle == 0;
        m_readsThisCycle = 0;
        // With no blocks to read, the loop waits for a wake instead of spinning. After a cycle
        // with reads, the next cycle starts at once.
        if (nothingToRead)
            idlePause();
        return;
    }

    ++m_readsThisCycle;
    ++m_readRequests;
    if (performRead(m_request.start, m_request.count, m_registerData.data())) {
        m_blocks->Distribute(m_request, std::span<const std::uint8_t>(m_registerData.data(), 2 * m_request.count));
    } else {
        // The device is in error from this moment, not from the end of the cycle: the rest of
        // the cycle may take seconds on a silent serial line, and its blocks must not show the
        // values of the last good answer meanwhile.
        m_blocks->Invalidate(m_request);
        m_errorState = true;
        cycleFailed = true;
    }
}

bool CModbusMaster::performRead(int start, int count, std::uint8_t* out)
{
    std::uint8_t unit = unitId();
    auto pdu = modbus::BuildReadRequest(unit, static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(count),
                                        modbus::kFcRead);
    std::copy(pdu.begin(), pdu.end(), m_requestBuffer.begin());
    IModbusTransport* medium = transport();
    // After a failed send the worker pauses before returning, so the next pass does not retry a
    // broken line at once.
    if (!medium->SendRequest(m_requestBuffer, pdu.size())) {
        pauseFor(m_timings.pauseAfterSendFailureMs);
        return false;
    }
    std::size_t length = 0;
    if (!medium->ReceiveResponse(m_response, length, modbus::kFcRead))
        return false;
    auto check = modbus::CheckReadResponse(unit, count, std::span<const std::uint8_t>(m_response.data(), length));
    for (const auto& message : check.messages)
        log(message);
    if (check.exception == modbus::kExceptionResultIllegalDataValue && !check.messages.empty())
        popup(check.messages.front());
    if (!check.ok)
        return false;
    // Skips the unit, the function code and the byte count, which come before the register data in
    // a read response.
    std::memcpy(out, m_response.data() + 3, static_cast<std::size_t>(2 * count));
    return true;
}

void CModbusMaster::performWrite(sMbQueue& entry, bool& cycleFailed)
{
    auto fail = [&] {
        cycleFailed = true;
        completeWrite(entry, kMbWriteFailed);
    };
    // Example: start 65500 with 50 registers ends at 65550, past the 65536 register addresses, and
    // is refused before anything is sent.
    if (!entry.data || entry.count < 1 || entry.count > modbus::kMaxRegistersPerRequest || entry.start < 0
        || entry.start + entry.count > 0x10000) {
        log(formatPrintf("write of %d registers at %d refused: 1..%d registers per request", entry.count, entry.start,
                         modbus::kMaxRegistersPerRequest));
        return fail();
    }
    std::uint8_t unit = unitId();
    auto pdu = modbus::BuildWriteRequest(
        unit, static_cast<std::uint16_t>(entry.start), static_cast<std::uint16_t>(entry.count),
        std::span<const std::uint8_t>(entry.data->data.data(), static_cast<std::size_t>(2 * entry.count)));
    std::copy(pdu.begin(), pdu.end(), m_requestBuffer.begin());
    IModbusTransport* medium = transport();
    if (!medium->SendRequest(m_requestBuffer, pdu.size())) {
        pauseFor(m_timings.pauseAfterSendFailureMs);
        return fail();
    }
    // A device may take long to store written data: wait for its answer over many attempts.
    std::size_t length = 0;
    bool received = false;
    for (int attempt = 0; attempt < m_timings.writeReceiveAttempts && m_running && medium->IsOpen(); ++attempt) {
        if (medium->ReceiveResponse(m_response, length, modbus::kFcWrite)) {
            received = true;
            break;
        }
        pauseFor(m_timings.writeRetryPauseMs);
    }
    if (!received)
        return fail();
    auto check = modbus::CheckWriteResponse(unit, entry.start, entry.count,
                                            std::span<const std::uint8_t>(m_response.data(), length));
    for (const auto& message : check.messages)
        log(message);
    // A refused write is not a communication failure: cycleFailed stays as it is and the outcome
    // is kMbWriteRefused. The popup appears only when no target will receive the outcome.
    bool refused = check.exception == modbus::kExceptionResultIllegalDataValue;
    if (refused && !entry.hasTarget && !check.messages.empty())
        popup(check.messages.front());
    if (check.ok)
        completeWrite(entry, kMbWriteOk);
    else if (refused)
        completeWrite(entry, kMbWriteRefused); // the device is working; it only refused the data
    else
        fail();
}

void CModbusMaster::completeWrite(sMbQueue& entry, int outcome)
{
    if (entry.data) {
        entry.data->error = outcome == kMbWriteOk ? 0 : 1;
        entry.data->done = true;
    }
    if (entry.hasTarget)
        if (auto target = entry.target.lock())
            target->OnMbWriteResult(outcome, entry.tag);
}

void CModbusMaster::failAllQueuedWrites()
{
    std::deque<std::unique_ptr<sMbQueue>> failed;
    {
        std::lock_guard lock(m_queueLock);
        // The queue is swapped out under the lock and completed outside it, so a result handler
        // that queues a new write does not block on m_queueLock.
        failed.swap(m_writeQueue);
    }
    for (auto& entry : failed)
        completeWrite(*entry, kMbWriteFailed);
}

bool CModbusMaster::AddBlock(CMbId& subscriber, int start, int count)
{
    sWert* block = m_blocks->Add(start, count);
    if (!block) {
        log(formatPrintf("register block %d with %d registers refused: 1..%d registers per request", start, count,
                         modbus::kMaxRegistersPerRequest));
        return false;
    }
    // The entry holds the shared cache, so the subscriber can still release the block after the
    // master is gone. The wake signal lets an idle worker read the new block without waiting out
    // its pause.
    subscriber.m_blocks.push_back({m_blocks, block});
    subscriber.m_allValid = false;
    m_wakeEvent->Signal();
    return true;
}

bool CModbusMaster::GetBlock(int start, int count, std::uint8_t* out) const
{
    bool valid = m_blocks->Get(start, count, out);
    // A copy that succeeded is still reported as not valid while the master is in error state.
    return valid && !ErrorState();
}

void CModbusMaster::RemoveBlock(CMbId& subscriber, int start)
{
    auto& entries = subscriber.m_blocks;
    auto it = std::find_if(entries.begin(), entries.end(), [&](const CMbId::sEntry& e) {
        // Only the first matching registration is dropped, releasing one reference; a subscriber
        // that added the same start twice keeps the other.
        return e.cache == m_blocks && e.block->start == start;
    });
    // Only a registration the subscriber holds is dropped; another subscriber's stays intact.
    if (it == entries.end())
        return;
    sWert* block = it->block;
    entries.erase(it);
    m_blocks->Release(block);
}

void CModbusMaster::QueueWrite(int start, int count, std::shared_ptr<sMbWriteData> data,
                               std::shared_ptr<IMbWriteResultTarget> target, int tag)
{
    auto entry = std::make_unique<sMbQueue>();
    entry->start = start;
    entry->count = count;
    entry->data = std::move(data);
    // hasTarget separates a target that was never given from one that has since been destroyed,
    // which the weak pointer alone cannot tell apart.
    entry->hasTarget = target != nullptr;
    entry->target = target;
    entry->tag = tag;
    {
        std::lock_guard lock(m_queueLock);
        m_writeQueue.push_back(std::move(entry));
    }
    m_wakeEvent->Signal();
}

} // namespace qrn
