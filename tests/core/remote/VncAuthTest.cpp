// Login responses against vectors computed apart from this code: the key mirrored by a short
// Python script and the challenge encrypted by the openssl command line
// (openssl enc -des-ecb -provider legacy -provider default -K <key> -nopad).

#include "core/remote/VncAuth.h"

#include <gtest/gtest.h>

#include <string>

namespace qrn {
namespace {

std::string hex(const auto& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

VncChallenge challengeOf(const std::string& text)
{
    VncChallenge c{};
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = static_cast<std::uint8_t>(std::stoi(text.substr(2 * i, 2), nullptr, 16));
    return c;
}

struct AuthCase {
    const char* password;
    const char* challenge;
    const char* key;
    const char* response;
};

class VncAuthTest : public ::testing::TestWithParam<AuthCase> {};

TEST_P(VncAuthTest, KeyAndResponseMatchTheIndependentVectors)
{
    const AuthCase& c = GetParam();
    EXPECT_EQ(hex(VncKeyFromPassword(c.password)), c.key);
    EXPECT_EQ(hex(VncResponse(challengeOf(c.challenge), c.password)), c.response);
}

INSTANTIATE_TEST_SUITE_P(Vectors, VncAuthTest, ::testing::Values(
    AuthCase{"gc5820", "000102030405060708090a0b0c0d0e0f", "e6c6ac1c4c0c0000", "0dcfba7dbe963cb36869630db54f6f28"},
    // Nine and ten characters: only the first eight count.
    AuthCase{"front5820", "8f1e2d3c4b5a69788796a5b4c3d2e1f0", "664ef6762eac1c4c", "e9c7ca8c0505567443e9121a8c89ca6d"},
    AuthCase{"frontpanel", "ffffffffffffffffffffffffffffffff", "664ef6762e0e8676", "c4938980604fe03bc4938980604fe03b"},
    AuthCase{"frontpan", "ffffffffffffffffffffffffffffffff", "664ef6762e0e8676", "c4938980604fe03bc4938980604fe03b"},
    // "ü" is one byte (0xFC) in the ANSI code page, not the two of UTF-8.
    AuthCase{"M\xC3\xBCller", "0123456789abcdeffedcba9876543210", "b23f3636a64e0000", "b306894f1a03858bdc6c7f8b971f789d"},
    AuthCase{"x", "00000000000000000000000000000000", "1e00000000000000", "b79ef65ba7f34f04b79ef65ba7f34f04"}));

} // namespace
} // namespace qrn
