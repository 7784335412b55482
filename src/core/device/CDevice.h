#pragma once

#include "core/comm/CModbusMaster.h"
#include "core/device/sDiagnosisLimits.h"
#include "core/device/ValueConversion.h"
#include "core/matrix/CDeviceWerte.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qrn {

class CDeviceEvents;
class CMessageLists;
class CValueModel;
class sDeviceReader;

// The state of a device that identification finds out and every value lookup uses.
struct sDeviceIdentity {
    bool alternateAccess = false;          // the device reports variant 1
    int textMode = kTextModeUnknown;
    int byteOrder = kByteOrderUnknown;
    const CDeviceWerte* matrixVersion = nullptr;
    int matrixVersionNumber = -1;
};

// One connected device: its name, the measuring unit number it is expected to report, what
// identification learnt, the stream flags, the remote-access settings; it owns its Modbus master
// and its device reader (identification and the status table).
class CDevice {
public:
    static constexpr const char* kDefaultStreamMask = "11111100";

    // A state of 2 (the number declared impossible) is stored as 0: it never survives the
    // re-creation of a device.
    CDevice(std::string name, std::uint32_t messwerknr, int stateMesswerknr, CValueModel& model,
            CMessageLists& messages, CDeviceEvents& events);
    ~CDevice();
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name);

    // ---- measuring unit number (site keys "messwerknr", "ignore_messwerknr", "state_messwerknr")
    std::uint32_t messwerknr = 0;
    bool ignoreMesswerknr = false;
    int stateMesswerknr = 0;

    // ---- remote access and diagnosis (site file)
    int vncPort = 4831;
    std::string vncPassword;
    std::string httpPassword;
    int httpPort = 80;
    sDiagnosisLimits thresholds;

    // ---- identification
    sDeviceIdentity& Identity() { return m_identity; }
    const sDeviceIdentity& Identity() const { return m_identity; }
    sMatrixDevice MatrixDevice() const;
    // Selects the installed version for a number the device reported (warning text 808 when it
    // is not installed); returns true when the version number changed.
    bool SelectMatrixVersion(int number);

    // ---- streams: eight characters "0"/"1"; stream i is enabled when character i is not "0"
    const std::string& StreamMask() const { return m_streamMask; }
    void SetStreamMask(const std::string& mask);
    bool StreamEnabled(int stream) const { return stream >= 1 && stream <= 8 && m_streamEnabled[stream - 1]; }

    // Newest "GC5820Status" from the status table (the dashboard reads it).
    std::uint16_t statusWord = 0;

    // Data of the device count only when the connection works and it is a device of our kind.
    bool DataOk() const;
    bool IsForeign() const;

    CModbusMaster& Master() { return *m_master; }
    const CModbusMaster& Master() const { return *m_master; }
    sDeviceReader& Reader() { return *m_reader; }
    const sDeviceReader& Reader() const { return *m_reader; }
    CValueModel& Model() const { return m_model; }
    CDeviceEvents& Events() const { return m_events; }
    CMessageLists& Messages() const { return m_messages; }

private:
    std::string m_name;
    sDeviceIdentity m_identity;
    std::array<bool, 8> m_streamEnabled{};
    std::string m_streamMask;
    CValueModel& m_model;
    CMessageLists& m_messages;
    CDeviceEvents& m_events;
    std::unique_ptr<CModbusMaster> m_master;
    std::unique_ptr<sDeviceReader> m_reader;
};

} // namespace qrn
