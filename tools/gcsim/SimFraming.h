#pragma once

#include <cstdint>
#include <vector>

namespace qrn::sim {

// Cuts the bytes a device received into requests. TCP requests are delimited by their MBAP
// header; an RTU request by its own length where the function code tells it, else by the line
// going quiet. Kept apart from the sockets so that any byte stream can be fed to it.
enum class SimTake { NeedMore, Request, Invalid };

struct SimTcpRequest {
    std::uint16_t transactionId = 0;
    std::vector<std::uint8_t> pdu; // unit id, function code, data
};

// Takes one request from the front of `in`. Invalid: not Modbus TCP (protocol id not 0, or a
// length no request has); a device closes such a connection.
SimTake takeTcpRequest(std::vector<std::uint8_t>& in, SimTcpRequest& out);

// Takes one RTU frame (CRC included, checked) from the front of `in`. With `lineQuiet` the bytes
// that are left form one frame or are dropped; a frame with a wrong CRC is dropped (Invalid),
// since a device stays silent on a damaged frame.
SimTake takeRtuFrame(std::vector<std::uint8_t>& in, bool lineQuiet, std::vector<std::uint8_t>& frame);

} // namespace qrn::sim
