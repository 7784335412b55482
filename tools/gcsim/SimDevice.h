#pragma once

#include "tools/gcsim/SimArchives.h"
#include "tools/gcsim/SimDeviceConfig.h"
#include "tools/gcsim/SimProcess.h"
#include "tools/gcsim/SimRegisterBank.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace qrn::sim {

// What a device does with one request, faults included.
struct SimReply {
    enum class Kind { Answer, Silent, Drop };
    Kind kind = Kind::Answer;
    std::vector<std::uint8_t> pdu; // unit id, function code, data
    bool corruptCrc = false;
    int delayMs = 0;
};

// One simulated GC5820 (or GC5830 gateway): its register space laid out from one matrix
// version, the identification registers, the living process and the faults it is told to
// show. Transport-free: the server hands it request PDUs and sends its replies. Thread-safe.
class SimDevice {
public:
    static constexpr int kIdentificationBlock = 10; // registers 10..19
    static constexpr int kSignatureRegister = 12;   // "Q", "R", "N" in registers 12..14
    static constexpr int kTypeCodeRegister = 16;
    static constexpr int kVersionRegister = 200;
    static constexpr int kByteOrderRegister = 2017;
    static constexpr int kOwnTypeCode = 1002;

    SimDevice(SimDeviceConfig config, std::vector<SimVariable> layout, int matrixVersion);

    // A copy: a master's writes change the variant, the coding and the measuring unit number.
    SimDeviceConfig config() const;
    const std::string& name() const { return m_config.name; }        // never changes
    int unitId() const { return m_config.unitId; }                   // never changes
    const SimFaults& faults() const { return m_config.faults; }      // never changes
    bool isGateway() const;
    int matrixVersion() const { return m_matrixVersion; }

    // Answers one request PDU (unit id, function code, data): function codes 0x03/0x43 read
    // and 0x10/0x50 write holding registers.
    SimReply handleRequest(const std::uint8_t* pdu, std::size_t size);

    // Advances the process by whole seconds of device time.
    void advance(int seconds);

    // Inspection and scripting from the owning program (and from tests).
    std::optional<SimValue> value(std::string_view macro) const;
    bool setValue(std::string_view macro, const SimValue& value);
    SimCoding coding() const;
    std::size_t variableCount() const;

    // The device's archives as its web server hands them out, and what is wrong right now.
    std::vector<std::uint8_t> eventArchive() const;
    std::vector<std::uint8_t> parameterArchive() const;
    std::vector<std::string> activeEventTexts() const;
    // The chromatogram store's web answers (see SimChromatograms).
    std::string chromDateListing() const;
    std::string chromFileListing(std::string_view group = {}) const;
    std::optional<std::string> chromFile(std::string_view remotePath) const;

private:
    std::vector<std::uint8_t> answer(const std::uint8_t* pdu, std::size_t size);
    SimRegisterBank::Refusal forcedException(int start, int count, bool write) const;
    void publishIdentity();
    void onWritten(const std::vector<int>& changed);
    void setNumber(int index, double number);
    void recordEvents(long elapsed, std::int64_t time);
    void replayEventHistory();
    std::vector<int> variablesIn(int start, int count) const;
    std::string valueText(int index) const;

    mutable std::mutex m_lock;
    SimDeviceConfig m_config;
    int m_matrixVersion;
    SimRegisterBank m_bank;
    SimProcess m_process;
    SimArchives m_archives;
    std::vector<const SimEvent*> m_archivedActive; // events the archive last saw come
    std::uint64_t m_requests = 0;
    std::uint64_t m_answers = 0;
};

} // namespace qrn::sim
