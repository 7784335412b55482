#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

// Where the client's bytes come from: a socket, or memory in tests and the fuzzer. Read fills
// exactly `size` bytes or throws a CVNCException (after logging what went wrong).
class IVncByteSource {
public:
    virtual ~IVncByteSource() = default;
    virtual void Read(std::uint8_t* into, std::size_t size) = 0;
};

} // namespace qrn
