/*
 * Checks how the simulator cuts requests out of a byte stream: takeTcpRequest and takeRtuFrame
 * each remove one complete frame from the front of the stream. Each reports Request, NeedMore
 * while bytes are still missing, or Invalid. TCP frames carry their length in the header. For RTU
 * the length follows from the function code or, failing that, from the caller's flag that the line
 * has gone quiet.
 */
#include "tools/gcsim/SimFraming.h"

#include "core/comm/ModbusFrame.h"

#include <gtest/gtest.h>

namespace qrn::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SimFraming, TcpRequestsArriveWholeOrInPieces)
{
    const Bytes request = modbus::EncodeTcpFrame(modbus::BuildReadRequest(1, 200, 1), 0x0102);
    Bytes stream = request;
    // Five bytes of a second frame, which do not yet hold its whole length field.
    stream.insert(stream.end(), request.begin(), request.begin() + 5); // and half of the next
    SimTcpRequest taken;
    EXPECT_EQ(takeTcpRequest(stream, taken), SimTake::Request);
    EXPECT_EQ(taken.transactionId, 0x0102);
    EXPECT_EQ(taken.pdu, modbus::BuildReadRequest(1, 200, 1));
    // The first take removed only the first frame, leaving the partial one for this call.
    EXPECT_EQ(takeTcpRequest(stream, taken), SimTake::NeedMore);
    stream.insert(stream.end(), request.begin() + 5, request.end());
    EXPECT_EQ(takeTcpRequest(stream, taken), SimTake::Request);
    EXPECT_TRUE(stream.empty());
}

struct TcpBad {
    const char* what;
    Bytes bytes;
};

// Bytes 2..3 are the protocol id and 4..5 the length; a non-zero protocol id, a length of 1 or
// 255, and text that is not Modbus at all are refused from the header alone, before any body
// arrives.
const TcpBad kTcpBad[] = {
    {"protocol id 1", {0, 0, 0, 1, 0, 6, 1, 3, 0, 0, 0, 1}},
    {"length 1", {0, 0, 0, 0, 0, 1, 1, 3}},
    {"length 255", {0, 0, 0, 0, 0, 0xFF, 1, 3}},
    {"HTTP", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T'}},
};

class TcpGarbage : public ::testing::TestWithParam<TcpBad> {};

TEST_P(TcpGarbage, IsInvalid)
{
    Bytes stream = GetParam().bytes;
    SimTcpRequest taken;
    EXPECT_EQ(takeTcpRequest(stream, taken), SimTake::Invalid) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, TcpGarbage, ::testing::ValuesIn(kTcpBad));

TEST(SimFraming, RtuFramesByLengthThenByQuietLine)
{
    const Bytes read = modbus::EncodeRtuFrame(modbus::BuildReadRequest(1, 200, 1));
    const Bytes write = modbus::EncodeRtuFrame(modbus::BuildWriteRequest(1, 400, 2, Bytes{1, 2, 3, 4}));
    const Bytes other = modbus::EncodeRtuFrame(Bytes{1, 0x08, 0x00, 0x00, 0x12, 0x34}); // diagnostics
    Bytes stream = read;
    stream.insert(stream.end(), write.begin(), write.end());
    stream.insert(stream.end(), other.begin(), other.end());
    Bytes frame;
    EXPECT_EQ(takeRtuFrame(stream, false, frame), SimTake::Request);
    EXPECT_EQ(frame, read);
    EXPECT_EQ(takeRtuFrame(stream, false, frame), SimTake::Request);
    EXPECT_EQ(frame, write);
    EXPECT_EQ(takeRtuFrame(stream, false, frame), SimTake::NeedMore) << "length unknown until the line is quiet";
    EXPECT_EQ(takeRtuFrame(stream, true, frame), SimTake::Request);
    EXPECT_EQ(frame, other);
}

TEST(SimFraming, DamagedRtuFrameIsDroppedWhenTheLineGoesQuiet)
{
    Bytes stream = modbus::EncodeRtuFrame(modbus::BuildReadRequest(1, 200, 1));
    // Corrupts the last CRC byte: without quiet the parser keeps waiting, and once the line is
    // quiet the whole damaged frame is discarded.
    stream.back() ^= 1;
    Bytes frame;
    EXPECT_EQ(takeRtuFrame(stream, false, frame), SimTake::NeedMore);
    EXPECT_EQ(takeRtuFrame(stream, true, frame), SimTake::Invalid);
    EXPECT_TRUE(stream.empty());
}

} // namespace
} // namespace qrn::sim
