#include "tools/gcsim/SimFraming.h"

#include "core/comm/ModbusFrame.h"

namespace qrn::sim {

namespace {

constexpr std::size_t kMaxMbapLength = 254; // unit id + the largest Modbus PDU (253 bytes)
constexpr std::size_t kMinRtuFrame = 4;     // unit id, function code, CRC

// Length of an RTU request from its first bytes; 0 while unknown.
std::size_t rtuRequestLength(const std::vector<std::uint8_t>& in)
{
    if (in.size() < 2)
        return 0;
    switch (in[1] & ~modbus::kFcVariantBit) {
    case modbus::kFcReadHoldingRegisters:
        return 8;
    case modbus::kFcWriteMultipleRegisters:
        return in.size() >= 7 ? 9u + in[6] : 0;
    default:
        return 0;
    }
}

bool crcMatches(const std::vector<std::uint8_t>& in, std::size_t size)
{
    return size >= kMinRtuFrame && modbus::CheckRtuFrame({in.data(), size});
}

} // namespace

SimTake takeTcpRequest(std::vector<std::uint8_t>& in, SimTcpRequest& out)
{
    if (in.size() < modbus::kMbapHeaderSize + 2)
        return SimTake::NeedMore;
    const std::size_t length = (in[4] << 8) | in[5];
    if (in[2] != 0 || in[3] != 0 || length < 2 || length > kMaxMbapLength)
        return SimTake::Invalid;
    if (in.size() < modbus::kMbapHeaderSize + length)
        return SimTake::NeedMore;
    const auto end = in.begin() + static_cast<long>(modbus::kMbapHeaderSize + length);
    out.transactionId = static_cast<std::uint16_t>((in[0] << 8) | in[1]);
    out.pdu.assign(in.begin() + modbus::kMbapHeaderSize, end);
    in.erase(in.begin(), end);
    return SimTake::Request;
}

SimTake takeRtuFrame(std::vector<std::uint8_t>& in, bool lineQuiet, std::vector<std::uint8_t>& frame)
{
    if (in.empty())
        return SimTake::NeedMore;
    std::size_t size = rtuRequestLength(in);
    if (size == 0 || in.size() < size) {
        if (!lineQuiet)
            return SimTake::NeedMore;
        size = in.size(); // the line went quiet: what came is one frame
    }
    if (!crcMatches(in, size)) {
        if (!lineQuiet)
            return SimTake::NeedMore; // perhaps more is coming that makes sense of it
        in.clear();
        return SimTake::Invalid;
    }
    frame.assign(in.begin(), in.begin() + static_cast<long>(size));
    in.erase(in.begin(), in.begin() + static_cast<long>(size));
    return SimTake::Request;
}

} // namespace qrn::sim
