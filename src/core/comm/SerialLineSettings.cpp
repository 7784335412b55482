/*
 * Checks serial line settings read as text or numbers and turns them into the codes the line uses.
 * Each check returns an empty string on success and a formatted warning text otherwise, so callers
 * test the result with empty().
 */
#include "core/comm/SerialLineSettings.h"

#include "core/base/CMessageLists.h"

#include <cstdio>

namespace qrn {

std::string ValidateBaudRate(int baud)
{
    // Only these exact values pass. Near values are refused too, e.g. 1200 or 115200.
    static constexpr int kAccepted[] = {2400, 4800, 9600, 19200, 38400, 57600};
    for (int b : kAccepted)
        if (b == baud)
            return {};
    return formatPrintf("Baudrate %d unzulässig", baud);
}

std::string ParseSerialFormat(const std::string& text, sSerialFormat& out)
{
    int dataBits = 0;
    char parity = 0;
    int stopBits = 0;
    // All three fields must parse and be in range, e.g. "7E2" gives 7, 'E', 2. A lower-case "8n1"
    // fails the parity test, and "9N1" fails on data bits.
    bool ok = std::sscanf(text.c_str(), "%d%c%d", &dataBits, &parity, &stopBits) == 3
              && (dataBits == 7 || dataBits == 8) && (parity == 'E' || parity == 'N' || parity == 'O')
              && (stopBits == 1 || stopBits == 2);
    if (!ok)
        return formatPrintf("BPS %s unzulässig", text.c_str());
    out.dataBits = dataBits;
    // By now parity is one of N, O or E, so the last branch can only be E.
    out.parity = parity == 'N' ? kParityNone : parity == 'O' ? kParityOdd : kParityEven;
    out.stopBits = stopBits == 1 ? kOneStopBit : kTwoStopBits;
    return {};
}

int ClampCharTimeout(int ms)
{
    // A value out of range falls back to the minimum rather than to the nearest limit: 2000 gives
    // 50, not 1000.
    return ms >= kMinCharTimeoutMs && ms <= kMaxCharTimeoutMs ? ms : kMinCharTimeoutMs;
}

} // namespace qrn
