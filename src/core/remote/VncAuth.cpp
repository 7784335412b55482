// Single DES lives only in OpenSSL's legacy provider for EVP; the DES_ block functions need no
// provider and are all the device's login asks for. Declared before any OpenSSL header.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "core/remote/VncAuth.h"

#include "core/base/TextCodec.h"
#include "core/remote/CVncSecret.h"

#include <openssl/crypto.h>
#include <openssl/des.h>

#include <algorithm>

namespace qrn {

namespace {

std::uint8_t mirrored(std::uint8_t b)
{
    std::uint8_t out = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (b & (1u << bit))
            out |= static_cast<std::uint8_t>(0x80u >> bit);
    return out;
}

} // namespace

VncDesKey VncKeyFromPassword(std::string_view utf8Password)
{
    std::string ansi = utf8ToCodePage(utf8Password, "CP1252//TRANSLIT").value_or(std::string(utf8Password));
    VncDesKey key{};
    const std::size_t n = std::min<std::size_t>(ansi.size(), key.size());
    for (std::size_t i = 0; i < n; ++i)
        key[i] = mirrored(static_cast<std::uint8_t>(ansi[i]));
    CVncSecret::Cleanse(ansi);
    return key;
}

VncChallenge VncResponse(const VncChallenge& challenge, std::string_view utf8Password)
{
    VncDesKey key = VncKeyFromPassword(utf8Password);
    DES_cblock keyBlock;
    std::copy(key.begin(), key.end(), keyBlock);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&keyBlock, &schedule);
    VncChallenge response{};
    for (std::size_t block = 0; block < 2; ++block) {
        DES_cblock in;
        DES_cblock out;
        std::copy_n(challenge.begin() + 8 * block, 8, in);
        DES_ecb_encrypt(&in, &out, &schedule, DES_ENCRYPT);
        std::copy_n(out, 8, response.begin() + 8 * block);
    }
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(keyBlock, sizeof keyBlock);
    OPENSSL_cleanse(&schedule, sizeof schedule);
    return response;
}

} // namespace qrn
