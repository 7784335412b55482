#pragma once

#include "core/device/ValueConversion.h"
#include "core/matrix/CVariableMatrix.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qrn {

class CDevice;
class CMbId;
class IMbWriteResultTarget;

// The value model: turns the register bytes a device's master caches into values and texts of a
// variable and a user's text back into a queued write. One object for the program; it holds the
// program-wide byte order and text mode, which identification sets to those of the device
// identified last. Used on the main thread.
class CValueModel {
public:
    explicit CValueModel(CVariableMatrix& matrix) : m_matrix(matrix) {}

    // Lookups may record names the device's version lacks (the missing-values report).
    CVariableMatrix& Matrix() const { return m_matrix; }
    sValueCoding& Coding() { return m_coding; }
    const sValueCoding& Coding() const { return m_coding; }

    // Settings "csvDezimalpunkt" and "AufzAsMinitab"; the UI language comes from the matrix.
    bool csvDecimalComma = false;
    bool aufzAsMinitab = false;
    // Clock for "@"; tests fix it.
    std::function<std::time_t()> now = [] { return std::time(nullptr); };

    // The variant of `value` for the device; nullptr when no ring member is valid in its version.
    const CDeviceValue* Variant(const CDeviceValue* value, const CDevice& device) const;

    // Registers the variant's register block, and that of its unit source, with the device's
    // master under `subscriber`. false when the variable has no variant or no registers.
    bool Subscribe(CMbId& subscriber, const CDeviceValue* value, CDevice& device) const;

    // Raw wire bytes of the variant's block; false when not registered, not yet read, or the
    // device's data are invalid.
    bool ReadBlock(const CDeviceValue& variant, const CDevice& device, std::vector<std::uint8_t>& out) const;
    // Reads the block and reorders it into memory order.
    bool ReadConverted(const CDeviceValue& variant, const CDevice& device, std::vector<std::uint8_t>& out) const;

    std::string ValueAsText(const CDeviceValue* value, const CDevice& device, bool forFile = false) const;
    bool ValueAsNumber(const CDeviceValue* value, const CDevice& device, double& number) const;
    bool ValueAsInteger(const CDeviceValue* value, const CDevice& device, std::int32_t& number) const;
    // Reads and converts; true when it differs byte for byte from `previous`, which takes the copy.
    bool ValueChanged(const CDeviceValue* value, const CDevice& device, std::vector<std::uint8_t>& previous) const;
    std::string NumberAsText(const CDeviceValue* value, const CDevice& device, double number, bool quote,
                             bool isoDate = true) const;
    std::string UnitText(const CDeviceValue* value, const CDevice& device) const;
    std::string UnitTextForFile(const CDeviceValue* value, const CDevice& device) const;
    std::string BitTexts(const CDeviceValue* value, const CDevice& device, const std::string& separator) const;

    // Queues a write of a typed (memory order) buffer. Returns an empty text, else why not.
    std::string WriteFromRegisters(const CDeviceValue* value, CDevice& device, const std::uint8_t* memory,
                                   std::size_t size, std::shared_ptr<IMbWriteResultTarget> target = {},
                                   int tag = 0) const;
    // Parses and queues a user's text; with `history` a line goes to the history log. Returns an
    // empty text on success, else why nothing was written.
    std::string WriteFromText(const CDeviceValue* value, CDevice& device, const std::string& text,
                              bool history, std::shared_ptr<IMbWriteResultTarget> target = {}, int tag = 0) const;

    // The NaN warning of the status table is shown once per run.
    bool TakeNanWarning() { return !m_nanWarned.exchange(true); }

    // The coding of a device's registers: its own byte order and text mode once identification
    // has read them, else the program-wide ones. Devices of one site may differ, so a device's
    // values are never converted with another device's coding.
    sValueCoding CodingFor(const CDevice& device) const;

private:
    sValueTextOptions textOptions(bool forFile) const;

    CVariableMatrix& m_matrix;
    sValueCoding m_coding;
    std::atomic<bool> m_nanWarned{false};
};

} // namespace qrn
