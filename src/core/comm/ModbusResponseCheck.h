#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qrn::modbus {

// The verdict on one received response: whether it is the answer asked for, the exception
// check's result (0 none, 90..160), and the messages for the device log, in order.
struct sResponseCheck {
    bool ok = false;
    int exception = 0;
    std::vector<std::string> messages;
    bool operator==(const sResponseCheck&) const = default;
};

// A read of `count` registers: on success the data are response[3 .. 3 + 2 x count).
sResponseCheck CheckReadResponse(std::uint8_t unitId, int count, std::span<const std::uint8_t> response);
// A write of `count` registers at `start`: the response must echo both.
sResponseCheck CheckWriteResponse(std::uint8_t unitId, int start, int count,
                                  std::span<const std::uint8_t> response);

} // namespace qrn::modbus
