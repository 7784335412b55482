#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <array>

#include "core/comm/CBlockCache.h"
#include "core/comm/CMbId.h"
#include "core/comm/ModbusFrame.h"
#include "core/comm/ModbusSettings.h"
#include "core/comm/sMbQueue.h"
#include "core/comm/sWert.h"

namespace qrn {

class CMessageLists;
class CModbusTcpTransport;
class CModbusRtuTransport;
class IModbusTransport;
class CWakeEvent;

// The Modbus master of one device: the only code that talks Modbus to it. One worker thread
// keeps every registered register block fresh (function code 0x43) and performs queued writes
// (0x50) between two reads, over Modbus TCP or Modbus RTU. Messages go to the device message log
// of `messages` under the device's name.
class CModbusMaster {
public:
    using sWert = qrn::sWert;
    using sMbQueue = qrn::sMbQueue;

    CModbusMaster(CMessageLists& messages, std::string deviceName);
    CModbusMaster(const CModbusMaster&) = delete;
    CModbusMaster& operator=(const CModbusMaster&) = delete;
    virtual ~CModbusMaster(); // stops the worker when still running

    // The configured connection; put into force by ApplySettings.
    void SetSettings(const sModbusSettings& settings);
    sModbusSettings Settings() const;
    // Puts the configuration into force. false when the serial settings are invalid: the
    // reason ("Baudrate %d unzulässig", "BPS %s unzulässig") goes to the warning handler and to
    // LastSettingsError; an empty port name is refused without a text.
    bool ApplySettings();
    std::string LastSettingsError() const;
    // Shows a warning to the user (the UI sets a message box); may be empty.
    void SetWarningHandler(std::function<void(const std::string&)> handler);
    void SetDeviceName(std::string name);
    std::string DeviceName() const;
    // Time limits; call before Start (tests shorten them).
    void SetTimings(const sModbusTimings& timings);

    // Starts the worker. false only when the thread cannot be created.
    bool Start();
    // Ends the worker and waits for it. A pending connect or wait ends at once.
    void Stop();
    bool IsRunning() const { return m_running.load(); }
    // The serial port of this device was removed: the worker closes it and keeps reopening it.
    void RequestClosePort();

    // 1 while the connection does not work or the last polling cycle had a failed request.
    bool ErrorState() const { return m_errorState.load(std::memory_order_relaxed); }

    // Register-block cache (see CMbId). AddBlock returns false, registers nothing and logs when
    // count is outside 1..100.
    bool AddBlock(CMbId& subscriber, int start, int count);
    // Copies 2 x count bytes to `out` when this master holds a block with that start and count;
    // true when it has been read and the master is not in the error state.
    bool GetBlock(int start, int count, std::uint8_t* out) const;
    void RemoveBlock(CMbId& subscriber, int start);

    // Queues a write of `count` registers (1..100) from data->data. `target` (may be empty) is
    // told the outcome on the worker thread.
    void QueueWrite(int start, int count, std::shared_ptr<sMbWriteData> data,
                    std::shared_ptr<IMbWriteResultTarget> target = {}, int tag = 0);

    // Counters for progress displays, tests and measurements.
    std::uint64_t CompletedCycles() const { return m_completedCycles.load(); }
    std::uint64_t ReadRequestsSent() const { return m_readRequests.load(); }

private:
    void run(std::stop_token stop);
    void loopPass(bool& cycleFailed);
    bool reconnect();
    void closeSerialWithMessage();
    void configureSerial();
    IModbusTransport* transport();
    bool transportUsable();
    void checkPortRemoved();
    bool performRead(int start, int count, std::uint8_t* out);
    void performWrite(sMbQueue& entry, bool& cycleFailed);
    void completeWrite(sMbQueue& entry, int outcome);
    void failAllQueuedWrites();
    void pauseFor(int ms);
    void idlePause();
    std::uint8_t unitId() const;
    void log(const std::string& text);
    void popup(const std::string& text);

    CMessageLists& m_messages;
    mutable std::mutex m_configLock; // configuration fields, device name, settings error
    std::string m_deviceName;
    std::function<void(const std::string&)> m_warningHandler;
    std::string m_settingsError;
    sModbusTimings m_timings;

    // Shared with the UI thread: the error state, the configuration (under the config lock) and
    // the requests that the worker picks up in its next loop pass.
    std::atomic<bool> m_errorState{true};
    sModbusSettings m_settings;      // COM port, baud, format, char timeout, unit id, TCP, IP, port
    int m_dataBits = 8;
    int m_parity = 0;
    int m_stopBits = 0;
    std::jthread m_worker;
    std::atomic<bool> m_reconnect{false};
    std::atomic<bool> m_running{false};
    std::unique_ptr<CWakeEvent> m_stopEvent; // stays signalled from Stop until the next Start
    std::unique_ptr<CWakeEvent> m_wakeEvent; // new work for an idle worker
    std::unique_ptr<CWakeEvent> m_settingsEvent; // new TCP settings end a pending connect
    std::string m_activeIpAddress;
    std::atomic<bool> m_tcpActive{false};
    std::atomic<bool> m_closePort{false};
    std::atomic<bool> m_reapplySerial{false};
    std::uint16_t m_activeTcpPort = 0;
    std::unique_ptr<CModbusTcpTransport> m_tcp;
    std::unique_ptr<CModbusRtuTransport> m_rtu;
    std::deque<std::unique_ptr<sMbQueue>> m_writeQueue;
    std::mutex m_queueLock;
    std::shared_ptr<CBlockCache> m_blocks;

    std::string m_openPortName; // copy for ApplySettings on other threads (config lock)

    // Worker-only state.
    sReadRequest m_request; // the merged request, kept between loop passes
    int m_readsThisCycle = 0;
    std::array<std::uint8_t, modbus::kRequestBufferSize> m_requestBuffer{};
    std::array<std::uint8_t, modbus::kResponseBufferSize> m_response{};
    std::array<std::uint8_t, modbus::kRegisterDataSize> m_registerData{};
    std::atomic<std::uint64_t> m_completedCycles{0};
    std::atomic<std::uint64_t> m_readRequests{0};
};

} // namespace qrn
