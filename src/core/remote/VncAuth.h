#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qrn {

inline constexpr std::size_t kVncChallengeSize = 16;
using VncChallenge = std::array<std::uint8_t, kVncChallengeSize>;
using VncDesKey = std::array<std::uint8_t, 8>;

// The device's DES key: the first 8 bytes of the password in the Windows ANSI code page
// (cp1252; characters it lacks become "?"), zero-padded, each byte with its bit order mirrored,
// because the device's DES takes the key bits the other way round.
VncDesKey VncKeyFromPassword(std::string_view utf8Password);

// The login response: the challenge encrypted with DES (ECB, two blocks) under that key.
VncChallenge VncResponse(const VncChallenge& challenge, std::string_view utf8Password);

} // namespace qrn
