/*
 * Wraps iconv for whole-buffer conversions and adds UTF-8 decoding and UTF-16 re-encoding that
 * never fail. convertText opens a descriptor per call and converts into a buffer grown on demand.
 * It returns nullopt on any invalid or incomplete input. utf16ToUtf8 picks the byte order from a
 * byte-order mark before calling it. DecodeUtf8 and Utf16ToUtf8Lenient instead put U+FFFD in place
 * of broken input.
 */
#include "core/base/TextCodec.h"

#include <cerrno>
#include <iconv.h>

namespace qrn {

namespace {

class IconvHandle {
public:
    // iconv_open takes the target encoding first, the reverse of this constructor's order; failure
    // is marked by (iconv_t)-1, which the destructor skips.
    IconvHandle(const char* from, const char* to) : m_cd(::iconv_open(to, from)) {}
    ~IconvHandle() { if (valid()) ::iconv_close(m_cd); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }
private:
    iconv_t m_cd;
};

} // namespace

std::optional<std::string> convertText(std::string_view input, const char* fromCode, const char* toCode)
{
    IconvHandle cd(fromCode, toCode);
    if (!cd.valid())
        return std::nullopt;
    std::string out;
    // Four output bytes per input byte plus slack suit most conversions; E2BIG doubles the buffer
    // when they do not.
    out.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    size_t used = 0;
    while (true) {
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        // When no input is left, a null input pointer is passed, which makes iconv only write its
        // closing shift sequence; for empty input this is the single call.
        size_t rc = ::iconv(cd.get(), inLeft ? &in : nullptr, &inLeft, &outPtr, &outLeft);
        // used is recomputed from the space iconv left free, so it stays right after the buffer is
        // resized and outPtr rebuilt.
        used = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0)
                break;
            continue;
        }
        if (errno == E2BIG) {
            // The converted bytes are kept; the next pass continues at used with the remaining
            // input, since iconv has already advanced in and inLeft.
            out.resize(out.size() * 2);
            continue;
        }
        return std::nullopt; // EILSEQ or EINVAL: not representable or truncated input
    }
    out.resize(used);
    return out;
}

std::optional<std::string> utf16ToUtf8(std::string_view bytes)
{
    if (bytes.size() >= 2) {
        auto b0 = static_cast<unsigned char>(bytes[0]);
        auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE)
            return convertText(bytes.substr(2), "UTF-16LE", "UTF-8");
        if (b0 == 0xFE && b1 == 0xFF)
            return convertText(bytes.substr(2), "UTF-16BE", "UTF-8");
    }
    return convertText(bytes, "UTF-16LE", "UTF-8");
}

char32_t DecodeUtf8(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    // The lead byte decides the length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a
    // continuation byte or 0xF8 and above gives 0, handled as broken.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A sequence running past the end is broken too; pos moves one byte so the next call resumes
    // at the following byte.
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return U'\uFFFD';
    }
    // Masks off the length marker bits: for length 2, 0x7F >> 2 = 0x1F keeps five bits; for 3 it
    // is 0x0F, for 4 0x07.
    char32_t cp = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // Each following byte must be 10xxxxxx and adds six bits; on a bad one only the lead byte
        // is skipped.
        if ((byte(pos + i) >> 6) != 0x2) {
            ++pos;
            return U'\uFFFD';
        }
        cp = (cp << 6) | (byte(pos + i) & 0x3Fu);
    }
    pos += length;
    return cp;
}

namespace {

void appendUtf8(std::string& out, char32_t c)
{
    // Emits one to four bytes by range; the callers here pass at most 0x10FFFF.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string Utf16ToUtf8Lenient(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A high surrogate joins a following low one: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

} // namespace qrn
