/*
 * Runs one HTTP transfer of the device's list file at a time. start creates a CHttpTransfer,
 * attaches the progress sink and either uploads a copy of the given bytes or downloads into memory
 * up to kUsrMblMaxFileSize. The caller's callback is wrapped, and when it fires the caller
 * collects the result with Finish. A non-null m_transfer blocks any further start until Finish or
 * Cancel releases it; the destructor cancels as well.
 */
#include "core/usermodbus/CUsrMblTransfer.h"

#include "core/comm/HttpTexts.h"
#include "core/usermodbus/UsrMblFile.h"

namespace qrn {

CUsrMblTransfer::CUsrMblTransfer(std::string ipAddress, int httpPort)
    : m_url(DeviceHttpUrl(ipAddress, httpPort, kUsrMblFileName)), m_port(httpPort)
{
}

CUsrMblTransfer::~CUsrMblTransfer()
{
    Cancel();
}

bool CUsrMblTransfer::start(EDirection direction, std::function<void()> done, const std::string* upload)
{
    // A second start is refused while a transfer is held, even after `done` has fired but before
    // Finish.
    if (m_url.empty() || m_transfer)
        return false;
    m_direction = direction;
    m_transfer = std::make_unique<CHttpTransfer>(m_port);
    if (m_progress)
        m_transfer->SetProgress(m_progress);
    // The wrapper owns `done` and allows it to be empty.
    auto notify = [done = std::move(done)](CHttpTransfer&) {
        if (done)
            done();
    };
    if (upload)
        return m_transfer->Upload(m_url, std::vector<std::uint8_t>(upload->begin(), upload->end()), std::move(notify));
    return m_transfer->DownloadToMemory(m_url, std::move(notify), kUsrMblMaxFileSize);
}

bool CUsrMblTransfer::startDownload(std::function<void()> done)
{
    return start(kDownload, std::move(done), nullptr);
}

bool CUsrMblTransfer::startUpload(const std::string& bytes, std::function<void()> done)
{
    return start(kUpload, std::move(done), &bytes);
}

CUsrMblTransfer::sOutcome CUsrMblTransfer::Finish()
{
    sOutcome outcome;
    outcome.direction = m_direction;
    outcome.source = m_url;
    // Without a transfer, the outcome has an empty error and no bytes.
    if (!m_transfer)
        return outcome;
    // The worker has posted its completion; joining it here is immediate.
    std::unique_ptr<CHttpTransfer> transfer = std::move(m_transfer);
    transfer->Cancel();
    outcome.error = transfer->ResultText();
    if (m_direction == kDownload && outcome.error.empty())
        outcome.bytes.assign(reinterpret_cast<const char*>(transfer->Buffer().data()), transfer->Length());
    return outcome;
}

void CUsrMblTransfer::Cancel()
{
    // Releases the transfer; no outcome follows.
    m_transfer.reset();
}

} // namespace qrn
