/*
 * Stores user passwords as salted PBKDF2-SHA256 digests in a text format and verifies typed
 * passwords against them, while still accepting clear values. splitDigest parses the format
 * MakeDigest writes, and Matches, SamePassword and ToSection rely on it to tell a digest from
 * clear text.
 */
#include "core/access/CPasswordList.h"

#include <cstdio>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace qrn {

namespace {

constexpr std::string_view kDigestPrefix = "$pbkdf2-sha256$";
constexpr int kIterations = 20000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

char levelLetter(int level)
{
    switch (level) {
    case 1: return 'O';
    case 2: return 'C';
    case 3: return 'E';
    default: return 0;
    }
}

// Any other letter gives 0, which FromSection treats as an entry to skip.
int levelOfLetter(char letter)
{
    switch (letter) {
    case 'O': return 1;
    case 'C': return 2;
    case 'E': return 3;
    default: return 0;
    }
}

std::string toHex(const unsigned char* bytes, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        s.push_back(digits[bytes[i] >> 4]);
        s.push_back(digits[bytes[i] & 15]);
    }
    return s;
}

// Accepts only lower-case hex, as toHex writes it; an odd length or any other character fails, so
// "0A" is rejected.
bool fromHex(std::string_view hex, std::string& out)
{
    if (hex.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

// The salt is the raw bytes decoded from hex, not the hex text, and the result is the 32-byte hash
// as 64 hex digits.
std::string derive(const std::string& password, const std::string& salt, int iterations)
{
    unsigned char hash[kHashBytes];
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                      iterations, EVP_sha256(), sizeof hash, hash);
    return toHex(hash, sizeof hash);
}

// "$pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"
bool splitDigest(const std::string& digest, int& iterations, std::string& salt, std::string& hashHex)
{
    if (digest.compare(0, kDigestPrefix.size(), kDigestPrefix) != 0)
        return false;
    std::string_view rest(digest);
    rest.remove_prefix(kDigestPrefix.size());
    size_t a = rest.find('$');
    if (a == std::string_view::npos)
        return false;
    size_t b = rest.find('$', a + 1);
    if (b == std::string_view::npos)
        return false;
    iterations = 0;
    for (char c : rest.substr(0, a)) {
        // The cap inside the loop runs before each multiply, so the value cannot overflow int:
        // 10,000,000 followed by a 9 gives 100,000,009, which is then refused by the range check
        // below.
        if (c < '0' || c > '9' || iterations > 10'000'000)
            return false;
        iterations = iterations * 10 + (c - '0');
    }
    if (iterations < 1 || iterations > 10'000'000)
        return false;
    hashHex = std::string(rest.substr(b + 1));
    // The hash must be exactly 64 characters, and the salt any even-length hex, including none at
    // all.
    return hashHex.size() == kHashBytes * 2 && fromHex(rest.substr(a + 1, b - a - 1), salt);
}

} // namespace

bool CPasswordList::IsDigest(const std::string& password)
{
    int iterations = 0;
    std::string salt, hash;
    return splitDigest(password, iterations, salt, hash);
}

std::string CPasswordList::MakeDigest(const std::string& password)
{
    unsigned char salt[kSaltBytes];
    if (RAND_bytes(salt, sizeof salt) != 1)
        return {};
    std::string saltBytes(reinterpret_cast<const char*>(salt), sizeof salt);
    char head[64];
    // The head is the prefix and the iteration count, "$pbkdf2-sha256$20000$", followed by 32 hex
    // digits of salt and 64 of hash.
    std::snprintf(head, sizeof head, "%.*s%d$", static_cast<int>(kDigestPrefix.size()), kDigestPrefix.data(), kIterations);
    return head + toHex(salt, sizeof salt) + "$" + derive(password, saltBytes, kIterations);
}

bool CPasswordList::Matches(const sJbPw& entry, const std::string& typed)
{
    int iterations = 0;
    std::string salt, hashHex;
    if (!splitDigest(entry.password, iterations, salt, hashHex))
        return entry.password == typed;
    std::string candidate = derive(typed, salt, iterations);
    // Compares in constant time over 64 characters; the candidate always has that length because
    // derive returns 32 bytes as hex.
    return CRYPTO_memcmp(candidate.data(), hashHex.data(), hashHex.size()) == 0;
}

bool CPasswordList::SamePassword(const sJbPw& a, const sJbPw& b)
{
    const bool aDigest = IsDigest(a.password), bDigest = IsDigest(b.password);
    // Two digests are compared as text: the same password saved twice gets different salts, so
    // only copies of one stored digest count as equal.
    if (aDigest && bDigest)
        return a.password == b.password;
    if (aDigest)
        return Matches(a, b.password);
    if (bDigest)
        return Matches(b, a.password);
    return a.password == b.password;
}

std::vector<sJbPw> CPasswordList::FromSection(const SectionEntries& section)
{
    std::vector<sJbPw> list;
    for (const auto& [name, value] : section) {
        if (value.size() < 2)
            continue;
        int level = levelOfLetter(value[0]);
        if (level == 0)
            continue;
        // The first character is the level letter and the rest is the stored password, so "Eabc"
        // gives level 3 with password "abc".
        list.push_back({name, value.substr(1), level});
    }
    return list;
}

CPasswordList::SectionEntries CPasswordList::ToSection(const std::vector<sJbPw>& entries)
{
    SectionEntries section;
    for (const auto& e : entries) {
        char letter = levelLetter(e.level);
        if (!letter)
            continue;
        std::string stored = IsDigest(e.password) ? e.password : MakeDigest(e.password);
        if (stored.empty())
            continue; // no random source: better to drop the entry than to store it in the clear
        section.emplace_back(e.name, std::string(1, letter) + stored);
    }
    return section;
}

} // namespace qrn
