#include "core/comm/ModbusResponseCheck.h"

#include "core/base/CMessageLists.h"
#include "core/comm/ModbusFrame.h"

namespace qrn::modbus {

namespace {

std::uint8_t plainFunction(std::uint8_t function)
{
    return static_cast<std::uint8_t>(function & ~kFcVariantBit);
}

// The exception check both answers go through first; false when the answer is an exception or
// too short, with its text in the check's messages.
bool passesExceptionCheck(std::span<const std::uint8_t> response, sResponseCheck& check)
{
    const auto exception = CheckException(response);
    check.exception = exception.result;
    if (!exception.text.empty())
        check.messages.push_back(exception.text);
    return exception.result == kExceptionResultNone;
}

} // namespace

sResponseCheck CheckReadResponse(std::uint8_t unitId, int count, std::span<const std::uint8_t> response)
{
    sResponseCheck check;
    if (!passesExceptionCheck(response, check))
        return check;
    // From here on the response has at least 3 bytes.
    if (response[0] != unitId)
        return check;
    if (plainFunction(response[1]) != kFcReadHoldingRegisters) {
        check.messages.push_back(formatPrintf("read FC=%xh received", response[1]));
        return check;
    }
    if (response[2] != 2 * count)
        return check;
    int expected = 3 + 2 * count;
    if (static_cast<int>(response.size()) != expected) {
        check.messages.push_back(
            formatPrintf("read size received: %d expected: %d", static_cast<int>(response.size()), expected));
        return check;
    }
    check.ok = true;
    return check;
}

sResponseCheck CheckWriteResponse(std::uint8_t unitId, int start, int count, std::span<const std::uint8_t> response)
{
    sResponseCheck check;
    if (!passesExceptionCheck(response, check))
        return check;
    bool wrong = response[0] != unitId;
    if (plainFunction(response[1]) != kFcWriteMultipleRegisters) {
        check.messages.push_back(formatPrintf("read FC=%xh received", response[1]));
        wrong = true;
    }
    // The echo of start register and count needs six bytes; a shorter answer cannot carry it.
    if (response.size() < 6 || response[2] != ((start >> 8) & 0xFF) || response[3] != (start & 0xFF)
        || response[4] != ((count >> 8) & 0xFF) || response[5] != (count & 0xFF))
        wrong = true;
    if (wrong) {
        check.messages.push_back("read Func16 invalid response");
        return check;
    }
    check.ok = true;
    return check;
}

} // namespace qrn::modbus
