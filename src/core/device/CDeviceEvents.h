#pragma once

#include <cstdint>
#include <string>

namespace qrn {

class CDevice;

// Answers to an unexpected measuring unit number.
enum class EMesswerkChoice {
    DeviceExchanged, // the reported number becomes the expected one; the reference data restart
    CannotBe,        // the reported number is impossible; the connection is to be checked
};

// What a device and its reader tell the rest of the program. The defaults suit a program without
// windows: warnings and questions go nowhere, and an unexpected measuring unit number is taken as
// "cannot be" (the safe choice: nothing is overwritten) with a line in the device message log.
// The UI derives from this to show boxes, broadcast and save the site.
class CDeviceEvents {
public:
    virtual ~CDeviceEvents() = default;
    // A warning box (text 808 of a missing matrix version, the NaN warning).
    virtual void Warning(const CDevice& device, const std::string& text) {}
    // An information box (text 1589, the number is right again).
    virtual void Information(const CDevice& device, const std::string& text) {}
    virtual void MatrixVersionChanged(CDevice& device) {}
    virtual void StreamMaskChanged(CDevice& device) {}
    // The expected number or its state changed: the site file is saved; when the number itself
    // changed the device's reference file is rewritten.
    virtual void MesswerkNrChanged(CDevice& device, bool numberChanged) {}
    virtual EMesswerkChoice AskUnexpectedMesswerkNr(CDevice& device, std::uint32_t expected, std::uint32_t reported);
    virtual void ResetReferenceDatabase(CDevice& device) {}
    // The matrix version changed: background work that depends on it restarts.
    virtual void RestartBackgroundWork(CDevice& device) {}
    // A line for the history log "gchist.csv" (a user's change of a device).
    virtual void History(const CDevice& device, const std::string& line) {}
};

} // namespace qrn
