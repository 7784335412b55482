#include "core/matrix/MatrixSourceCompiler.h"

#include "core/base/TextCodec.h"
#include "core/matrix/MatrixScrambler.h"

#include <stdexcept>
#include <vector>

namespace qrn {

namespace {

// Throws on invalid UTF-8. The UTF-16LE bytes are paired into units low byte first, so the bytes
// 0x41 0x00 give u'A'.
std::u16string toUnits(std::string_view utf8)
{
    auto bytes = convertText(utf8, "UTF-8", "UTF-16LE");
    if (!bytes)
        throw std::runtime_error("the source is not valid UTF-8");
    std::u16string units(bytes->size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>((*bytes)[2 * i])
                                         | (static_cast<unsigned char>((*bytes)[2 * i + 1]) << 8));
    return units;
}

// Splits on LF and drops one CR before it. A final line end adds no empty line, and empty lines in
// between are kept: "a\r\n\r\nb\n" gives "a", "", "b", and empty text gives no lines.
std::vector<std::u16string> splitLines(const std::u16string& text)
{
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u'\n', start);
        std::size_t stop = end == std::u16string::npos ? text.size() : end;
        std::size_t length = stop - start;
        if (length > 0 && text[stop - 1] == u'\r')
            --length;
        lines.push_back(text.substr(start, length));
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The key stream: scrambling does not depend on the data, so scrambling zeros yields it.
class KeyStream {
public:
    // True when `unit` equals the key stream unit at `unitIndex`, which means it would scramble to
    // a zero unit. The stream is obtained by scrambling zeros and is regrown to at least double
    // its size plus 4096 bytes, so regenerating it stays rare.
    bool meets(std::size_t unitIndex, char16_t unit)
    {
        std::size_t needed = 2 * unitIndex + 2;
        if (m_bytes.size() < needed)
            m_bytes = scrambleMatrixBytes(std::string(std::max(needed, 2 * m_bytes.size() + 4096), '\0'));
        return static_cast<unsigned char>(m_bytes[2 * unitIndex]) == (unit & 0xFF)
            && static_cast<unsigned char>(m_bytes[2 * unitIndex + 1]) == (unit >> 8);
    }

private:
    std::string m_bytes;
};

// True when no unit of `piece`, placed from unit index `at` onward, would become zero.
bool fits(KeyStream& keys, std::size_t at, const std::u16string& piece)
{
    for (std::size_t i = 0; i < piece.size(); ++i)
        if (keys.meets(at + i, piece[i]))
            return false;
    return true;
}

} // namespace

std::string compileMatrixSource(std::string_view utf8Source)
{
    const std::vector<std::u16string> lines = splitLines(toUnits(utf8Source));
    KeyStream keys;
    // The byte-order mark U+FEFF, serialized as FF FE, always sits at unit 0 and cannot be moved.
    std::u16string out(1, u'\xFEFF');
    if (keys.meets(0, out[0]))
        throw std::runtime_error("the scrambling key turns the byte-order mark into a zero unit");
    for (std::size_t n = 0; n < lines.size(); ++n) {
        for (std::size_t attempt = 0;; ++attempt) {
            // Gives up after 100001 attempts for one line.
            if (attempt > 100000)
                throw std::runtime_error("no placement of a line avoids a zero unit");
            std::u16string piece;
            if (n == 0) {
                // The header line is padded with `attempt` trailing spaces, which shifts every
                // later unit by one per attempt.
                piece = lines[n] + std::u16string(attempt, u' ');
            } else {
                if (attempt > 0)
                    piece = u"#" + std::u16string(attempt - 1, u' ') + u"\r\n";
                piece += lines[n];
            }
            piece += u"\r\n";
            // `out.size()` is the unit index where the piece would start; a piece is appended only
            // when all of its units fit.
            if (fits(keys, out.size(), piece)) {
                out += piece;
                break;
            }
        }
    }
    // Serialized low byte first, matching the UTF-16LE layout the reader expects.
    std::string bytes;
    bytes.reserve(out.size() * 2);
    for (char16_t unit : out) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return scrambleMatrixBytes(bytes);
}

std::string decompileMatrixFile(std::string_view fileBytes)
{
    std::string plain = unscrambleMatrixBytes(fileBytes);
    // No FF FE after unscrambling means a file of another key or format, so the result is empty
    // text.
    if (plain.size() < 2 || static_cast<unsigned char>(plain[0]) != 0xFF || static_cast<unsigned char>(plain[1]) != 0xFE)
        return {};
    auto text = convertText(std::string_view(plain).substr(2), "UTF-16LE", "UTF-8");
    if (!text)
        return {};
    std::string out;
    out.reserve(text->size());
    // CR alone and CRLF both become one LF; a lone LF is copied unchanged.
    for (std::size_t i = 0; i < text->size(); ++i) {
        char c = (*text)[i];
        if (c == '\r') {
            out.push_back('\n');
            if (i + 1 < text->size() && (*text)[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Performs the same line splitting and CRLF endings as compiling, but without scrambling or
// zero-unit checks. The last line always gets CRLF.
std::string utf8ToUtf16File(std::string_view utf8Text)
{
    std::u16string units(1, u'\xFEFF');
    for (const std::u16string& line : splitLines(toUnits(utf8Text)))
        units += line + u"\r\n";
    std::string bytes;
    for (char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

} // namespace qrn
