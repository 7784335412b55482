#pragma once

#include "core/chrom/CChromList.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qrn {

class CHttpTransfer;

// Where a device's web server is; an empty address (serial device) has none.
struct sChromDeviceAddress {
    std::string ipAddress;
    int port = 80;
};

// Fetching chromatograms: the device's list (dates, then the files of a date, or the whole
// directory from devices that know no dates), the local archive folder and its list, and the
// copy queue that brings .dat and .pks files from the device into the folder. At most one
// transfer runs at a time. Everything but the transfer itself happens on the owner's thread:
// the worker only raises a flag (and calls the wake-up, so a UI can schedule pump()).
//
// A copy lands in a hidden temporary file beside its target ("." + name + ".part", a name no scan
// takes for a chromatogram); only when both files of a pair are complete do they replace the
// old pair, so a cancelled or failed copy leaves the old pair as it was and never half a pair.
class CChromRetrieval {
public:
    enum class ERequest { Dir = 0, Dates = 1, Files = 2, Copy = 3 };
    // Largest chromatogram file accepted from a device: a .dat file of four full channels.
    static constexpr long long kMaxChromFileBytes = 512 * 1024;

    CChromRetrieval(sChromDeviceAddress device, std::string pcFolder);
    ~CChromRetrieval();
    CChromRetrieval(const CChromRetrieval&) = delete;
    CChromRetrieval& operator=(const CChromRetrieval&) = delete;

    // Called on the worker thread when a transfer has finished.
    void setWakeUp(std::function<void()> wakeUp) { m_wakeUp = std::move(wakeUp); }

    CChromList& deviceList() { return m_device; }
    CChromList& pcList() { return m_pc; }
    const std::string& pcFolder() const { return m_pcFolder; }
    bool hasDevice() const { return !m_address.ipAddress.empty(); }
    bool busy() const { return m_transfer != nullptr; }
    bool datesSupported() const { return m_datesSupported; }

    // Asks the device for its dates (or its directory). False when there is no device or a
    // transfer runs.
    bool refresh();
    // Asks for the files of one date group of the device list.
    bool listDate(const std::string& group);

    // Copying: which of the marked device chromatograms are to be copied and how many of them
    // the local archive has already (the caller asks whether to overwrite those).
    struct sCopyPlan {
        std::vector<std::shared_ptr<CChrom>> chromatograms;
        int existing = 0;
    };
    sCopyPlan planCopy(const std::vector<std::shared_ptr<CChrom>>& marked) const;
    // Queues the plan (without the existing ones unless `overwrite`) and starts the first file.
    // Returns the number queued.
    int startCopy(const sCopyPlan& plan, bool overwrite);
    int queued() const { return static_cast<int>(m_queue.size()); }
    // Stops the running transfer; a running copy empties the queue.
    void cancel();

    // Takes the result of a finished transfer and goes on (next copy step). True when a transfer
    // had finished. Call on the owner's thread.
    bool pump();

    // Rescans the local folder; returns the chromatograms it dropped (their files went).
    std::vector<std::shared_ptr<CChrom>> scanPcFolder();

    // "Status GC": empty, "Lade..." while listing, "Fehler" after a failure (with the reason).
    const std::string& statusText() const { return m_statusText; }
    const std::string& statusReason() const { return m_statusReason; }
    // Listing lines that did not fit, of the last listing.
    int skippedLines() const { return m_skipped; }
    // Copy progress in bytes.
    long long copyTotal() const { return m_copyTotal; }
    long long copyPosition() const { return m_progress.load(); }

private:
    struct sCopy {
        std::shared_ptr<CChrom> chrom;
        bool pksStep = false;
    };
    bool startListing(ERequest kind, const std::string& path);
    void startNextCopy();
    void finishCopy(int libraryResult, bool ok);
    void finishListing(ERequest kind, CHttpTransfer& transfer);
    std::string partPath(const CChrom& chrom, bool pks) const;
    std::string url(const std::string& path) const;

    sChromDeviceAddress m_address;
    std::string m_pcFolder;
    CChromList m_device{true};
    CChromList m_pc{false};
    bool m_datesSupported = true;
    std::string m_pendingGroup;
    std::deque<sCopy> m_queue;
    long long m_copyTotal = 0;
    long long m_copyDone = 0;
    std::atomic<long long> m_progress{0};
    std::string m_statusText;
    std::string m_statusReason;
    int m_skipped = 0;

    ERequest m_kind = ERequest::Dir;
    std::unique_ptr<CHttpTransfer> m_transfer;
    std::atomic<bool> m_finished{false};
    std::function<void()> m_wakeUp;
};

} // namespace qrn
