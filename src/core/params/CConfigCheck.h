#pragma once

#include "core/params/CParameterFile.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace qrn {

class CDevice;
class CMessageLists;
class CValueModel;

// The configuration check of one device: once per device object, on a thread of its own, the
// device's protected parameters are read and compared with the device's stored configuration
// "<name>.par.cfg" in the application data folder. Findings go to the pop-up message list (the
// UI thread shows them); the state and the result text stay with the object.
class CConfigCheck {
public:
    enum EState : int { NeverRun = 0, Running = 1, Failed = 2, Differences = 3, Same = 4 };

    struct sOptions {
        std::string appDataFolder;
        std::string tempFolder;
        char separator = ';';
        char decimal = '.';
        int pollAttempts = 200; // 100 ms apart: 20 s for the device to deliver every block
        std::chrono::milliseconds pollInterval{100};
    };

    CConfigCheck(const CValueModel& model, CDevice& device, CMessageLists& messages, sOptions options);
    ~CConfigCheck(); // stops a running check
    CConfigCheck(const CConfigCheck&) = delete;
    CConfigCheck& operator=(const CConfigCheck&) = delete;

    // Called each time the device's identity (name, matrix version) has been set: refreshes the
    // file path and starts the check when it has never run and none is running.
    void StartConfigurationCheck();
    // Sets the cancel flag and waits for the thread (device stopped or removed).
    void StopConfigurationCheck();

    EState State() const;
    std::string Result() const;
    std::string CfgPath() const;
    bool IsRunning() const;

private:
    void run(std::stop_token stop);
    void setResult(const std::string& text);
    void addResult(const std::string& text);
    void finish(EState state);
    bool cancelled() const { return m_cancel.load(); }
    // The device's name as last told on the UI thread: the device may be renamed while the check
    // runs, so the thread never reads the device's own string.
    std::string DeviceName() const;

    const CValueModel& m_model;
    CDevice& m_device;
    CMessageLists& m_messages;
    sOptions m_options;
    mutable std::mutex m_lock; // name, path, state, result
    std::string m_deviceName;
    std::string m_cfgPath;
    EState m_state = NeverRun;
    std::string m_result;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
    std::jthread m_thread; // last member: joined before the fields above go
};

} // namespace qrn
