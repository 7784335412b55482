/*
 * Drives the HTTP requests to a device and the local archive folder. refresh() and listDate()
 * start listing transfers, and startCopy() queues copies that startNextCopy() runs one file at a
 * time. The worker's completion callback only sets m_finished and calls the wake-up. pump(),
 * called on the owner's thread, then moves the transfer out and passes its result to
 * finishListing() or finishCopy(). Each queued entry downloads its .dat and then its .pks.
 * finishCopy() advances that step, renames a finished pair into place, and either starts the next
 * entry or rescans the folder when the queue is empty.
 */
#include "core/chrom/CChromRetrieval.h"

#include "core/base/Texts.h"
#include "core/chrom/ChromFileName.h"
#include "core/chrom/ChromListing.h"
#include "core/comm/CHttpTransfer.h"
#include "core/comm/HttpTexts.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qrn {

namespace fs = std::filesystem;

CChromRetrieval::CChromRetrieval(sChromDeviceAddress device, std::string pcFolder)
    : m_address(std::move(device)), m_pcFolder(std::move(pcFolder))
{
}

CChromRetrieval::~CChromRetrieval()
{
    // Joins the worker before the members it reports to go.
    if (m_transfer)
        m_transfer->Cancel();
    // The part files of every queued chromatogram are removed. Entries not started yet have none,
    // and the ignored error code absorbs that.
    m_transfer.reset();
    for (const sCopy& c : m_queue) {
        std::error_code ignored;
        fs::remove(partPath(*c.chrom, false), ignored);
        fs::remove(partPath(*c.chrom, true), ignored);
    }
}

std::string CChromRetrieval::url(const std::string& path) const
{
    return DeviceHttpUrl(m_address.ipAddress, m_address.port, path);
}

bool CChromRetrieval::refresh()
{
    if (!hasDevice() || busy())
        return false;
    // After a 404 on the dates request (see pump()), m_datesSupported stays false for the life of
    // this object, so every later refresh asks for the whole directory.
    return m_datesSupported ? startListing(ERequest::Dates, "getchromdates") : startListing(ERequest::Dir, "getchromdir");
}

bool CChromRetrieval::listDate(const std::string& group)
{
    if (!hasDevice() || busy() || !m_device.findGroup(group))
        return false;
    // Remembered so that finishListing() can look the group up again, since it may be gone by
    // then.
    m_pendingGroup = group;
    return startListing(ERequest::Files, "getchromfiles?date=" + EscapeUrlText(group));
}

bool CChromRetrieval::startListing(ERequest kind, const std::string& path)
{
    m_kind = kind;
    // Cleared before the new transfer starts, so a flag left by an earlier transfer cannot make
    // pump() take this one as finished.
    m_finished = false;
    m_transfer = std::make_unique<CHttpTransfer>(m_address.port);
    m_statusText = LoadText(1688);
    m_transfer->DownloadToMemory(url(path), [this](CHttpTransfer&) {
        m_finished = true;
        if (m_wakeUp)
            m_wakeUp();
    }, kMaxChromListingBytes);
    return true;
}

bool CChromRetrieval::pump()
{
    if (!m_transfer || !m_finished)
        return false;
    // Moving the transfer out makes busy() false before the result is handled. This lets
    // refresh(), listDate() and startNextCopy(), called from here, start a new transfer.
    std::unique_ptr<CHttpTransfer> transfer = std::move(m_transfer);
    m_finished = false;
    // An empty result text means the transfer succeeded.
    const std::string result = transfer->ResultText();
    if (m_kind == ERequest::Copy) {
        finishCopy(transfer->LibraryResult(), result.empty());
        return true;
    }
    if (!result.empty()) {
        // A device without dates answers 404: from then on it is asked for its whole directory.
        if (m_kind == ERequest::Dates && transfer->HttpStatus() == 404) {
            m_datesSupported = false;
            m_statusText.clear();
            refresh();
            return true;
        }
        m_statusText = LoadText(293);
        m_statusReason = result;
        // A failed file listing forgets its pending group.
        if (m_kind == ERequest::Files)
            m_pendingGroup.clear();
        return true;
    }
    m_statusText.clear();
    m_statusReason.clear();
    finishListing(m_kind, *transfer);
    return true;
}

void CChromRetrieval::finishListing(ERequest kind, CHttpTransfer& transfer)
{
    // The view points into the transfer's buffer, which lives until pump() returns.
    const std::string_view body(reinterpret_cast<const char*>(transfer.Buffer().data()), transfer.Length());
    if (kind == ERequest::Dir || kind == ERequest::Files) {
        CChromDate* group = kind == ERequest::Files ? m_device.findGroup(m_pendingGroup) : nullptr;
        m_pendingGroup.clear();
        if (kind == ERequest::Files && !group)
            return; // the group went while its files were asked for
        const sChromFileListing listing = ParseChromFileListing(body);
        m_skipped = listing.skipped;
        // A file listing resets only its own group's sizes, so entries of other dates survive the
        // purge. A directory listing passes null and resets every group.
        m_device.resetSizes(group);
        for (const auto& f : listing.files)
            m_device.enterFile(f.fileName, f.folder, f.size);
        m_device.purgeAndSort();
        return;
    }
    const sChromDateListing listing = ParseChromDateListing(body);
    m_skipped = listing.skipped;
    // A date listing carries no files. Clearing seen and then re-creating each listed group makes
    // purgeAndSort() drop the groups, and their entries, that the device no longer lists.
    m_device.clearSeen();
    for (const auto& g : listing.groups)
        m_device.findOrCreateGroup(g);
    m_device.purgeAndSort();
    // Groups are sorted by ascending date, so the back is the latest date group. If its row is
    // open, its files are asked for at once.
    if (!m_device.groups().empty() && m_device.groups().back()->expanded)
        listDate(m_device.groups().back()->name);
}

CChromRetrieval::sCopyPlan CChromRetrieval::planCopy(const std::vector<std::shared_ptr<CChrom>>& marked) const
{
    sCopyPlan plan;
    for (const auto& c : marked) {
        if (!c || c->isDifference)
            continue;
        plan.chromatograms.push_back(c);
        // The date group comes from the base name read as a .dat file name, the same rule the
        // local list uses when entering files.
        const auto name = ParseChromFileName(c->baseName + ".dat");
        if (name && m_pc.find(ChromDateGroupName(*name), c->baseName))
            ++plan.existing;
    }
    return plan;
}

int CChromRetrieval::startCopy(const sCopyPlan& plan, bool overwrite)
{
    if (busy() || !hasDevice() || m_pcFolder.empty())
        return 0;
    m_queue.clear();
    m_copyTotal = 0;
    m_copyDone = 0;
    m_progress = 0;
    for (const auto& c : plan.chromatograms) {
        const auto name = ParseChromFileName(c->baseName + ".dat");
        if (!overwrite && name && m_pc.find(ChromDateGroupName(*name), c->baseName))
            continue;
        // These are the final local paths; the transfer itself writes to the partPath() names.
        c->datPath = m_pcFolder + "/" + c->baseName + ".dat";
        c->pksPath = m_pcFolder + "/" + c->baseName + ".pks";
        c->loadState = CChrom::kRequested;
        m_queue.push_back({c, false});
        // The total is the sum of both file sizes of every queued entry.
        m_copyTotal += c->datSize + c->pksSize;
    }
    if (!m_queue.empty())
        startNextCopy();
    return static_cast<int>(m_queue.size());
}

std::string CChromRetrieval::partPath(const CChrom& chrom, bool pks) const
{
    return m_pcFolder + "/." + chrom.baseName + (pks ? ".pks.part" : ".dat.part");
}

void CChromRetrieval::startNextCopy()
{
    const sCopy& head = m_queue.front();
    // The device path joins folder and name with a backslash, and pksStep picks which of the two
    // files is fetched.
    const std::string remote = head.chrom->folder + "\\" + head.chrom->baseName + (head.pksStep ? ".pks" : ".dat");
    m_kind = ERequest::Copy;
    m_finished = false;
    m_transfer = std::make_unique<CHttpTransfer>(m_address.port);
    m_transfer->SetProgress([this](long long position) { m_progress = position; }, true, m_copyDone);
    m_transfer->DownloadToFile(url("chrom/" + EscapeUrlText(remote)), partPath(*head.chrom, head.pksStep),
                               [this](CHttpTransfer&) {
                                   m_finished = true;
                                   if (m_wakeUp)
                                       m_wakeUp();
                               },
                               kMaxChromFileBytes);
}

void CChromRetrieval::finishCopy(int libraryResult, bool ok)
{
    std::error_code ignored;
    // A cancel drops the whole queue. Every queued entry returns to on-device and loses its part
    // files, while pairs already renamed into place stay.
    if (libraryResult == kCurlResultAborted) {
        for (const sCopy& c : m_queue) {
            fs::remove(partPath(*c.chrom, false), ignored);
            fs::remove(partPath(*c.chrom, true), ignored);
            c.chrom->loadState = CChrom::kOnDevice;
        }
        m_queue.clear();
        scanPcFolder();
        return;
    }
    sCopy& head = m_queue.front();
    CChrom& chrom = *head.chrom;
    // A finished .dat step becomes the .pks step of the same entry, and nothing is renamed until
    // both parts exist.
    if (ok && !head.pksStep) {
        m_copyDone += chrom.datSize;
        head.pksStep = true;
        startNextCopy();
        return;
    }
    const std::string datPart = partPath(chrom, false);
    const std::string pksPart = partPath(chrom, true);
    if (ok) {
        // Both files are complete: they replace the old pair together, .pks first, so that no
        // scan in between (there is none on this thread) could pair a new .dat with an old .pks.
        std::error_code renamed;
        fs::rename(pksPart, chrom.pksPath, renamed);
        if (!renamed)
            fs::rename(datPart, chrom.datPath, renamed);
        // ok stays true only when both renames succeeded.
        ok = !renamed;
        m_copyDone += chrom.pksSize;
    }
    // Whatever remains of the part files is removed. After two successful renames nothing is left
    // to remove.
    fs::remove(datPart, ignored);
    fs::remove(pksPart, ignored);
    if (ok) {
        // The state only moves on while it is still kRequested.
        if (chrom.loadState == CChrom::kRequested)
            chrom.loadState = CChrom::kOnDisk;
    } else {
        // Dropped from the device list until the next refresh.
        chrom.datSize = chrom.pksSize = 0;
        chrom.loadState = CChrom::kOnDevice;
        // With both sizes at 0, the purge removes this entry from the device list.
        m_device.purgeAndSort();
        m_statusText = LoadText(293);
    }
    m_queue.pop_front();
    if (!m_queue.empty())
        startNextCopy();
    else
        scanPcFolder();
}

void CChromRetrieval::cancel()
{
    if (!m_transfer)
        return;
    m_transfer->Cancel();
    if (m_kind == ERequest::Copy) {
        // Also when the step had just completed: the whole queue stops here.
        m_transfer.reset();
        m_finished = false;
        // finishCopy() then clears the queue, resets the queued entries and rescans the folder.
        finishCopy(kCurlResultAborted, false);
        return;
    }
    // A listing is left to pump(), which takes its result only once the worker has raised the
    // finished flag.
    pump();
}

std::vector<std::shared_ptr<CChrom>> CChromRetrieval::scanPcFolder()
{
    // All local sizes go to 0 first, so the purge drops any pair whose files are no longer found.
    m_pc.resetSizes();
    std::error_code error;
    // An error opening or advancing the iterator ends the scan. Entries not entered by then keep
    // size 0 and are dropped, so a folder that cannot be read empties the list.
    for (fs::directory_iterator it(m_pcFolder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        if (!it->is_regular_file(statError))
            continue;
        const std::string name = it->path().filename().string();
        const auto size = static_cast<std::int64_t>(it->file_size(statError));
        // Empty files and files whose size cannot be read are not entered, so their pairs drop
        // out.
        if (!statError && size > 0)
            m_pc.enterFile(name, m_pcFolder, size);
    }
    return m_pc.purgeAndSort();
}

} // namespace qrn
