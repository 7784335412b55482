/*
 * Runs one configuration check per object on its own jthread. Starting records the device name and
 * stored-file path under the lock and launches `run` only from the NeverRun state. The thread
 * reads the stored file, reads the device's parameters through a CParReader and writes them to a
 * temporary CSV. It then reads that CSV back with the same context and compares the two sets.
 * State and result text are shared with the UI thread under `m_lock`, while `m_cancel` and
 * `m_running` are atomics read without it. Stopping sets the cancel flag and joins, so the thread
 * is finished before the object goes away.
 */
#include "core/params/CConfigCheck.h"

#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/params/CParReader.h"
#include "core/params/DeviceFiles.h"
#include "core/params/ParamClass.h"

#include <filesystem>
#include <random>

namespace qrn {

CConfigCheck::CConfigCheck(const CValueModel& model, CDevice& device, CMessageLists& messages, sOptions options)
    : m_model(model), m_device(device), m_messages(messages), m_options(std::move(options))
{
}

CConfigCheck::~CConfigCheck()
{
    // Joins the thread while every member it uses still exists.
    StopConfigurationCheck();
}

void CConfigCheck::StartConfigurationCheck()
{
    std::lock_guard lock(m_lock);
    // The name and path are refreshed on every call, even when no check starts, so CfgPath and
    // DeviceName follow renames.
    m_deviceName = m_device.Name();
    m_cfgPath = ConfigurationFilePath(m_options.appDataFolder, m_deviceName);
    // A check runs at most once per object: once it is Running or finished, later calls only
    // update the name and path.
    if (m_state != NeverRun || m_running.load())
        return;
    m_state = Running;
    m_cancel = false;
    // Both are set before the thread starts, so IsRunning and State report a running check as soon
    // as this returns.
    m_running = true;
    // The thread object is assigned before the thread can look at anything of its own.
    m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

void CConfigCheck::StopConfigurationCheck()
{
    // The flag is set first because the reader's wait loop watches it, which lets a long poll end
    // early.
    m_cancel = true;
    if (m_thread.joinable()) {
        m_thread.request_stop();
        // After a join the thread is no longer joinable, so a second call, for example from the
        // destructor, does nothing.
        m_thread.join();
    }
}

CConfigCheck::EState CConfigCheck::State() const
{
    std::lock_guard lock(m_lock);
    return m_state;
}

std::string CConfigCheck::Result() const
{
    std::lock_guard lock(m_lock);
    return m_result;
}

std::string CConfigCheck::DeviceName() const
{
    std::lock_guard lock(m_lock);
    return m_deviceName;
}

std::string CConfigCheck::CfgPath() const
{
    std::lock_guard lock(m_lock);
    return m_cfgPath;
}

bool CConfigCheck::IsRunning() const
{
    return m_running.load();
}

void CConfigCheck::setResult(const std::string& text)
{
    std::lock_guard lock(m_lock);
    m_result = text;
}

void CConfigCheck::addResult(const std::string& text)
{
    std::lock_guard lock(m_lock);
    m_result += text;
}

void CConfigCheck::finish(EState state)
{
    std::lock_guard lock(m_lock);
    m_state = state;
}

void CConfigCheck::run(std::stop_token)
{
    // The path is captured once; a rename during the run does not change which file this run
    // compares with.
    const std::string cfgPath = CfgPath();
    const sMatrixDevice md = m_device.MatrixDevice();
    const sParContext context{&m_model.Matrix(), md, m_model.CodingFor(m_device), m_model.now()};
    std::string tempPath;
    // Uses the reader's log when there is one, otherwise text 3622, always followed by CRLF.
    auto logOr = [](const sParReadResult& r) { return (r.log.empty() ? LoadText(3622) : r.log) + "\r\n"; };

    // An immediately invoked lambda, so every early return still reaches the temp-file cleanup and
    // the pop-up below.
    [&] {
        std::error_code error;
        // Without a stored configuration there is nothing to compare the device with, so the
        // device is not read for nothing.
        if (!std::filesystem::is_regular_file(cfgPath, error)) {
            // Reports Failed; because the file does not exist, the final pop-up is not posted for
            // it.
            setResult(FillText(LoadText(3623), {cfgPath}));
            finish(Failed);
            return;
        }
        setResult(LoadText(3618) + "\r\n");
        sParSet stored;
        const sParReadResult storedRead = ReadParameterFile(context, cfgPath, stored, true);
        if (!storedRead.ok) {
            addResult(logOr(storedRead));
            finish(Failed);
            return;
        }
        if (cancelled())
            return;

        setResult(LoadText(3619) + "\r\n");
        std::random_device random;
        // A random number gives each check its own temporary file name.
        tempPath = m_options.tempFolder + "/parcheck-" + std::to_string(random()) + ".csv";
        CParReader reader(m_model, m_device);
        reader.Subscribe(kParMaskParameters);
        // The wait gets the cancel flag, the poll count and the interval from the options, and
        // fails when not every value became valid.
        if (!reader.WaitAllValid(m_cancel, m_options.pollAttempts, m_options.pollInterval)) {
            if (!cancelled()) {
                const std::string name = DeviceName();
                // This pop-up comes in addition to the final one below, which is posted because
                // the state is Failed and the stored file exists.
                m_messages.AddPopupMessage(name, "%s\n%s", name.c_str(), LoadText(3617).c_str());
                addResult(LoadText(1682) + "\r\n");
                finish(Failed);
            }
            return;
        }
        const sParFileLayout layout{m_options.separator, m_options.decimal, md.versionNumber, m_model.now()};
        // A non-empty return is an error text; it is not copied into the result, only text 1682
        // is.
        if (!WriteParameterFile(reader, tempPath, layout, true).empty()) {
            addResult(LoadText(1682) + "\r\n");
            finish(Failed);
            return;
        }
        reader.Release();

        setResult(LoadText(3620) + "\r\n");
        sParSet current;
        // Reading the temp file back with the same context makes both sets parsed the same way
        // before they are compared.
        const sParReadResult currentRead = ReadParameterFile(context, tempPath, current, true);
        if (!currentRead.ok) {
            addResult(logOr(currentRead));
            finish(Failed);
            return;
        }
        if (cancelled())
            return;

        setResult(LoadText(3621) + "\r\n");
        const std::string report = CompareSets(m_model.Matrix(), md, current, stored, true);
        if (report.empty()) {
            // Equal sets clear the result text.
            setResult("");
            finish(Same);
            return;
        }
        setResult(report + "\r\n");
        finish(Differences);
    }();

    // The temp file is removed on success and failure alike. The path stays empty when the run
    // stopped before one was chosen, and removal errors are ignored.
    if (!tempPath.empty()) {
        std::error_code error;
        std::filesystem::remove(tempPath, error);
    }
    const EState state = State();
    if (state == Differences || (state == Failed && std::filesystem::exists(cfgPath)))
        m_messages.AddPopupMessage(DeviceName(), "%s", Result().c_str());
    // Cleared last, after the pop-up, so IsRunning stays true until the thread has nothing left to
    // do.
    m_running = false;
}

} // namespace qrn
