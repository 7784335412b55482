#pragma once

#include <string>

namespace qrn {

// Serial format codes as the device record and the line settings know them.
inline constexpr int kParityNone = 0;
inline constexpr int kParityOdd = 1;
inline constexpr int kParityEven = 2;
inline constexpr int kOneStopBit = 0;
inline constexpr int kTwoStopBits = 2;

inline constexpr int kMinCharTimeoutMs = 50;
inline constexpr int kMaxCharTimeoutMs = 1000;

struct sSerialFormat {
    int dataBits = 8;
    int parity = kParityNone;
    int stopBits = kOneStopBit;
    bool operator==(const sSerialFormat&) const = default;
};

// Only 2400, 4800, 9600, 19200, 38400 and 57600 baud. Empty on success, else the warning text
// "Baudrate %d unzulässig".
std::string ValidateBaudRate(int baud);

// "%d%c%d": data bits 7 or 8, parity letter E, N or O (upper case only), stop bits 1 or 2, no
// separators (8N1, 7E2). Empty on success (and `out` filled), else "BPS %s unzulässig".
std::string ParseSerialFormat(const std::string& text, sSerialFormat& out);

// Anything outside 50..1000 ms becomes 50.
int ClampCharTimeout(int ms);

} // namespace qrn
