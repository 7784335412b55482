/*
 * Saves a fully built CVariableMatrix as one little-endian binary file and restores it, so the
 * matrix files need not be parsed again. serialize writes through Writer, and deserialize reads
 * through Reader, whose failure flag is sticky: after the first short or bad read every read
 * yields zero or empty, so checks can be made once per record. A cache is used only if its build
 * stamp, stored newest file time and version list check fit the caller's values. Pointers are
 * stored as descriptor indexes and resolved after all descriptors are read, variant rings are
 * checked to be closed, and groups and indexes are rebuilt rather than stored; any failed check
 * leaves the matrix empty and returns false.
 */
#include "core/matrix/CMatrixCache.h"

#include "core/base/TextCodec.h"

#include "core/base/AtomicFile.h"
#include "core/matrix/CMatrixBuilder.h"
#include "core/matrix/CVariableMatrix.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qrn {

// Layout (little-endian): build stamp, newest file time, version list check, bit-name entries,
// descriptors, versions, macro heads. The layout has no room for a descriptor's coordinate,
// access kinds and hex value, so a trailing section carries them, one record per descriptor in
// list order; groups and head groups are rebuilt from the versions' ordered descriptor lists.

namespace {

// ---------------------------------------------------------------- UTF-8 <-> UTF-16 for strings
void appendUtf16(std::u16string& out, std::string_view utf8)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::uint32_t cp = DecodeUtf8(utf8, i);
        // Code points above U+FFFF become a surrogate pair, e.g. U+1F600 gives D83D DE00; anything
        // past U+10FFFF becomes U+FFFD.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
        }
    }
}

// Appends the UTF-8 form of `count` units; false for an unpaired surrogate.
bool appendUtf8(std::string& out, const char16_t* units, std::size_t count)
{
    std::size_t used = out.size();
    out.resize(used + 3 * count); // a unit never needs more than three bytes (a pair needs four)
    char* p = out.data() + used;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t cp = units[i];
        // A high surrogate must be followed directly by a low one; either half alone makes the
        // whole string invalid.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            *p++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *p++ = static_cast<char>(0xC0 | (cp >> 6));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (cp >> 12));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (cp >> 18));
            *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Shrinks to the bytes actually written.
    out.resize(static_cast<std::size_t>(p - out.data()));
    return true;
}

// ---------------------------------------------------------------- writer
class Writer {
public:
    void u8(std::uint8_t v) { m_out.push_back(static_cast<char>(v)); }
    // Little-endian, low byte first, for every integer width.
    void u16(std::uint16_t v) { u8(static_cast<std::uint8_t>(v)); u8(static_cast<std::uint8_t>(v >> 8)); }
    void u32(std::uint32_t v) { for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i))); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void i64(std::int64_t v)
    {
        auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            u8(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void bytes(std::string_view b) { m_out.append(b); }
    // Stored as a 16-bit unit count, the UTF-16 units and a zero unit, e.g. "Hz" takes 2 + 4 + 2 =
    // 8 bytes.
    void string(std::string_view utf8)
    {
        m_units.clear();
        appendUtf16(m_units, utf8);
        // A text longer than the reader accepts still goes in: the reader then refuses the
        // whole cache and the matrix files are parsed, which loses nothing.
        std::size_t n = std::min<std::size_t>(m_units.size(), 0xFFFF);
        u16(static_cast<std::uint16_t>(n));
        for (std::size_t i = 0; i < n; ++i)
            u16(static_cast<std::uint16_t>(m_units[i]));
        u16(0);
    }
    void list(const std::vector<std::string>& items)
    {
        // A list is a 32-bit count followed by that many strings.
        u32(static_cast<std::uint32_t>(items.size()));
        for (const auto& item : items)
            string(item);
    }
    // Moves the buffer out; call it once, after the last write.
    std::string take() { return std::move(m_out); }

private:
    std::string m_out;
    std::u16string m_units;
};

// ---------------------------------------------------------------- reader
class Reader {
public:
    explicit Reader(std::string_view in) : m_in(in) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_in.size(); }
    bool take(std::size_t n, const char*& p)
    {
        // Fails, and stays failed, when fewer than n bytes remain; comparing against the remaining
        // size cannot overflow, since m_pos never passes the end.
        if (!m_ok || m_in.size() - m_pos < n)
            return m_ok = false;
        p = m_in.data() + m_pos;
        m_pos += n;
        return true;
    }
    std::uint8_t u8()
    {
        const char* p = nullptr;
        // Every read returns 0 once the reader has failed.
        return take(1, p) ? static_cast<std::uint8_t>(p[0]) : 0;
    }
    std::uint16_t u16()
    {
        const char* p = nullptr;
        if (!take(2, p))
            return 0;
        return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
    }
    std::uint32_t u32()
    {
        const char* p = nullptr;
        if (!take(4, p))
            return 0;
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(p[i]);
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64()
    {
        const char* p = nullptr;
        if (!take(8, p))
            return 0;
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(p[i]);
        return static_cast<std::int64_t>(v);
    }
    std::string string()
    {
        std::uint16_t n = u16();
        const char* p = nullptr;
        // Reads n + 1 units so the stored zero terminator is checked too; lengths over
        // kMaxStringLength are refused before any bytes are taken.
        if (!m_ok || n > CMatrixCache::kMaxStringLength || !take(2 * (std::size_t(n) + 1), p)) {
            m_ok = false;
            return {};
        }
        auto unit = [p](std::size_t i) {
            return static_cast<char16_t>(static_cast<unsigned char>(p[2 * i])
                                         | (static_cast<unsigned char>(p[2 * i + 1]) << 8));
        };
        if (unit(n) != 0) {
            m_ok = false;
            return {};
        }
        std::string out(n, '\0');
        std::size_t i = 0;
        for (; i < n; ++i) { // plain ASCII, the common case
            char16_t u = unit(i);
            if (u >= 0x80)
                break;
            out[i] = static_cast<char>(u);
        }
        // At the first non-ASCII unit the rest is converted through a stack buffer, which n <=
        // kMaxStringLength keeps in bounds.
        if (i < n) {
            out.resize(i);
            char16_t units[CMatrixCache::kMaxStringLength];
            for (std::size_t j = i; j < n; ++j)
                units[j - i] = unit(j);
            // An unpaired surrogate fails the whole cache.
            if (!appendUtf8(out, units, n - i))
                m_ok = false;
        }
        return out;
    }
    std::vector<std::string> list()
    {
        std::uint32_t n = u32();
        // An oversized count fails before any string is read, and the loop stops at the first
        // failed string.
        if (!m_ok || n > CMatrixCache::kMaxListCount) {
            m_ok = false;
            return {};
        }
        std::vector<std::string> items;
        for (std::uint32_t i = 0; i < n && m_ok; ++i)
            items.push_back(string());
        return items;
    }
    void fail() { m_ok = false; }

private:
    std::string_view m_in;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// The stamp holds the build's compile date and time, so a cache written by another build never
// matches.
constexpr char kStampText[] = "ZQXBIN " __DATE__ " " __TIME__;
static_assert(sizeof kStampText == CMatrixCache::kStampSize, "the build stamp is 28 bytes");

} // namespace

std::string CMatrixCache::buildStamp()
{
    return std::string(kStampText, sizeof kStampText); // with its zero byte
}

std::string CMatrixCache::serialize(const CVariableMatrix& matrix, std::int64_t newestFileTime,
                                    std::uint32_t versionListCheck, std::string_view stamp)
{
    Writer w;
    // The stamp is cut or zero-padded to exactly kStampSize bytes, the same way deserialize
    // prepares the one it compares.
    std::string fixedStamp(stamp.substr(0, kStampSize));
    fixedStamp.resize(kStampSize, '\0');
    w.bytes(fixedStamp);
    w.i64(newestFileTime);
    w.u32(versionListCheck);

    const CBitValues& bits = matrix.bitValues();
    w.u32(static_cast<std::uint32_t>(bits.size()));
    // readInto expects each entry's position to equal its order in this list.
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const CBitNames& e = bits.at(i);
        w.i32(e.position);
        w.string(e.macro);
        w.i32(e.digitPosition);
        w.i32(e.firstVersion);
        w.i32(e.lastVersion);
        for (const auto& names : e.names)
            for (const auto& name : names)
                w.string(name);
        for (bool red : e.red)
            w.u8(red ? 1 : 0);
        w.u8(e.status ? 1 : 0);
    }

    // -1 stands for a null pointer; other pointers are stored as descriptor indexes.
    auto indexOf = [](const CDeviceValue* value) { return value ? value->index : -1; };
    const std::size_t count = matrix.descriptorCount();
    w.u32(static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const CDeviceValue& d = matrix.descriptorAt(i);
        // The index is written out so the reader can check each record's order.
        w.i32(static_cast<std::int32_t>(i));
        w.string(d.macro);
        w.u32(d.versionMask);
        w.string(d.textColumn14);
        w.string(d.textColumn15);
        w.string(d.textColumn16);
        w.i32(indexOf(d.nextVariant));
        w.i32(d.registerNo);
        w.i32(d.registerCount);
        w.string(d.letterCoordinate);
        w.i32(d.letterNumber);
        w.i32(static_cast<std::int32_t>(d.type));
        // Zeros and empty strings fill layout slots this matrix has no data for; readInto reads
        // and discards them.
        w.i32(0);
        w.u8(d.isUnsigned ? 1 : 0);
        w.u8(d.isHexadecimal ? 1 : 0);
        w.u8(0);
        w.i32(0);
        w.string(d.unit);
        w.string("");
        for (const auto& options : d.options)
            w.list(options);
        w.string(d.description);
        w.string("");
        w.string("");
        w.i32(indexOf(d.unitSource));
        w.string(d.format);
        for (const auto& text : d.texts)
            w.string(text);
        // Bit names are referred to by their entry position.
        w.i32(d.bitNames ? d.bitNames->position : -1);
    }

    w.u32(static_cast<std::uint32_t>(matrix.versionCount()));
    for (std::size_t v = 0; v < matrix.versionCount(); ++v) {
        const CDeviceWerte& version = matrix.versionAt(v);
        w.u32(static_cast<std::uint32_t>(version.descriptors.size()));
        for (const CDeviceValue* d : version.descriptors)
            w.i32(d->index);
        w.i32(version.versionNumber);
        w.string(version.filePath);
        w.u32(version.versionBit);
        // These three zero words read back as empty lists, followed by two zero words; readInto
        // refuses any other value.
        for (int i = 0; i < 3; ++i)
            w.u32(0);
        w.u32(0);
        w.u32(0);
    }

    w.u32(static_cast<std::uint32_t>(matrix.macroHeads().size()));
    for (const CDeviceValue* head : matrix.macroHeads())
        w.i32(head->index);

    // The trailing section, in the same descriptor order: three coordinate parts, both access kind
    // letters (0 for none) and the hex value.
    for (std::size_t i = 0; i < count; ++i) {
        const CDeviceValue& d = matrix.descriptorAt(i);
        for (std::uint16_t part : d.coordinate.part)
            w.u16(part);
        w.u8(d.accessKind ? static_cast<std::uint8_t>(d.accessKind->letter) : 0);
        w.u8(d.alternateAccessKind ? static_cast<std::uint8_t>(d.alternateAccessKind->letter) : 0);
        w.u32(d.hexValue);
    }
    return w.take();
}

namespace {

// Reads everything into the (empty) matrix; false on the first check that fails.
bool readInto(CVariableMatrix& matrix, Reader& r, std::vector<std::unique_ptr<CDeviceValue>>& all,
              std::vector<const CDeviceValue*>& heads, std::vector<std::unique_ptr<CDeviceWerte>>& versions,
              CBitValues& bits)
{
    std::uint32_t entryCount = r.u32();
    for (std::uint32_t i = 0; i < entryCount && r.ok(); ++i) {
        CBitNames e;
        e.position = r.i32();
        e.macro = r.string();
        e.digitPosition = r.i32();
        e.firstVersion = r.i32();
        e.lastVersion = r.i32();
        for (auto& names : e.names)
            for (auto& name : names)
                name = r.string();
        for (bool& red : e.red)
            red = r.u8() != 0;
        e.status = r.u8() != 0;
        // Entries must come in position order, and digitPosition must be -1 or an index into the
        // macro.
        if (!r.ok() || e.position != static_cast<int>(i) || e.digitPosition < -1
            || e.digitPosition >= static_cast<int>(e.macro.size()))
            return false;
        bits.append(std::move(e));
    }
    if (!r.ok())
        return false;

    std::uint32_t count = r.u32();
    // Pointer fields may name descriptors not yet read, so their indexes are kept and resolved
    // once all exist.
    std::vector<std::int32_t> nextIndex, unitIndex;
    for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
        auto d = std::make_unique<CDeviceValue>();
        // Records must appear in index order, matching their positions in m_all.
        if (r.i32() != static_cast<std::int32_t>(i))
            return false;
        d->index = static_cast<std::int32_t>(i);
        d->macro = r.string();
        d->versionMask = r.u32();
        d->textColumn14 = r.string();
        d->textColumn15 = r.string();
        d->textColumn16 = r.string();
        nextIndex.push_back(r.i32());
        d->registerNo = r.i32();
        d->registerCount = r.i32();
        d->letterCoordinate = r.string();
        d->letterNumber = r.i32();
        std::int32_t type = r.i32();
        // Range-checked before the cast to EValueType.
        if (type < 0 || type >= kValueTypeCount)
            return false;
        d->type = static_cast<EValueType>(type);
        // Skips the placeholder slots written by serialize.
        r.i32();
        d->isUnsigned = r.u8() != 0;
        d->isHexadecimal = r.u8() != 0;
        r.u8();
        r.i32();
        d->unit = r.string();
        r.string();
        for (auto& options : d->options)
            options = r.list();
        d->description = r.string();
        r.string();
        r.string();
        unitIndex.push_back(r.i32());
        d->format = r.string();
        for (auto& text : d->texts)
            text = r.string();
        std::int32_t bitIndex = r.i32();
        if (!r.ok() || bitIndex < -1 || bitIndex >= static_cast<std::int32_t>(bits.size()))
            return false;
        // Points into the bits container filled above.
        d->bitNames = bitIndex < 0 ? nullptr : &bits.at(static_cast<std::size_t>(bitIndex));
        all.push_back(std::move(d));
    }
    if (!r.ok())
        return false;

    // Maps a stored index to a descriptor; -1 and any out-of-range index fail.
    auto resolve = [&all](std::int32_t index, const CDeviceValue*& out) {
        if (index < 0 || static_cast<std::size_t>(index) >= all.size())
            return false;
        out = all[static_cast<std::size_t>(index)].get();
        return true;
    };

    std::uint32_t versionCount = r.u32();
    // More versions than the builder allows are refused before any version is read.
    if (versionCount > CVariableMatrix::kMaxVersions)
        return false;
    for (std::uint32_t v = 0; v < versionCount && r.ok(); ++v) {
        auto version = std::make_unique<CDeviceWerte>();
        std::uint32_t n = r.u32();
        for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
            const CDeviceValue* d = nullptr;
            if (!resolve(r.i32(), d))
                return false;
            version->descriptors.push_back(d);
        }
        version->versionNumber = r.i32();
        version->filePath = r.string();
        version->versionBit = r.u32();
        for (int i = 0; i < 3; ++i)
            if (!r.list().empty())
                return false;
        if (r.u32() != 0 || r.u32() != 0)
            return false;
        // Each version's bit must be 1 << its position, as addVersionUtf8 assigns it.
        if (!r.ok() || version->versionBit != (std::uint32_t(1) << v))
            return false;
        versions.push_back(std::move(version));
    }
    std::uint32_t headCount = r.u32();
    for (std::uint32_t i = 0; i < headCount && r.ok(); ++i) {
        const CDeviceValue* d = nullptr;
        if (!resolve(r.i32(), d))
            return false;
        heads.push_back(d);
    }
    if (!r.ok())
        return false;

    // Rings must be closed cycles: every descriptor is the next variant of exactly one other,
    // or a lookup walking a ring would never end.
    std::vector<bool> hasPredecessor(all.size(), false);
    // Every descriptor needs a valid next variant, and no descriptor may be a target twice; with
    // as many targets as descriptors this makes nextVariant a permutation, so every ring is a
    // closed cycle. For example 0→1, 1→0, 2→2 passes, while 0→1, 1→1 fails.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const CDeviceValue* next = nullptr;
        if (!resolve(nextIndex[i], next) || hasPredecessor[static_cast<std::size_t>(next->index)])
            return false;
        hasPredecessor[static_cast<std::size_t>(next->index)] = true;
        all[i]->nextVariant = next;
        // -1 means no unit source; any other index must resolve.
        if (unitIndex[i] != -1 && !resolve(unitIndex[i], all[i]->unitSource))
            return false;
    }

    for (auto& d : all) {
        for (std::uint16_t& part : d->coordinate.part)
            part = r.u16();
        char letter = static_cast<char>(r.u8());
        char alternate = static_cast<char>(r.u8());
        // Letter 0 means no access kind; a letter findAccessKind does not recognise fails the
        // cache.
        d->accessKind = letter ? findAccessKind(letter) : nullptr;
        d->alternateAccessKind = alternate ? findAccessKind(alternate) : nullptr;
        if ((letter && !d->accessKind) || (alternate && !d->alternateAccessKind))
            return false;
        d->hexValue = r.u32();
    }
    (void)matrix;
    // Bytes left over mean a different layout, so the cache is refused.
    if (!r.ok() || !r.atEnd())
        return false;
    // Versions list their descriptors in coordinate order; groups are rebuilt relying on it.
    for (const auto& version : versions)
        if (!std::is_sorted(version->descriptors.begin(), version->descriptors.end(), coordinateLess))
            return false;
    return true;
}

} // namespace

bool CMatrixCache::deserialize(CVariableMatrix& matrix, std::string_view bytes, std::int64_t newestFileTime,
                               std::uint32_t versionListCheck, std::string_view stamp)
{
    // Cleared first, so every failure path returns with an empty matrix.
    matrix.clear();
    std::string fixedStamp(stamp.substr(0, kStampSize));
    fixedStamp.resize(kStampSize, '\0');
    Reader r(bytes);
    const char* stored = nullptr;
    if (!r.take(kStampSize, stored) || std::memcmp(stored, fixedStamp.data(), kStampSize) != 0)
        return false;
    std::int64_t storedTime = r.i64();
    // The cache is stale when any matrix file is newer than the time recorded at writing; an equal
    // or older time is accepted.
    if (!r.ok() || newestFileTime > storedTime)
        return false;
    // The version list check must match the caller's value exactly.
    if (r.u32() != versionListCheck || !r.ok())
        return false;

    // Reads straight into the matrix's own containers; clear discards a partial read.
    if (!readInto(matrix, r, matrix.m_all, matrix.m_macroHeads, matrix.m_versions, matrix.m_bitValues)) {
        matrix.clear();
        return false;
    }
    // Replays the builder's noteVersion calls, then rebuilds groups before the indexes, as loading
    // does.
    for (const auto& version : matrix.m_versions)
        matrix.m_bitValues.noteVersion(version->versionNumber);
    CMatrixBuilder::rebuildGroups(matrix);
    matrix.buildIndexes();
    return true;
}

void CMatrixCache::write(const std::string& path, const CVariableMatrix& matrix, std::int64_t newestFileTime,
                         std::uint32_t versionListCheck)
{
    // The whole content is built in memory before writeFileAtomically is called.
    writeFileAtomically(path, serialize(matrix, newestFileTime, versionListCheck));
}

bool CMatrixCache::read(const std::string& path, CVariableMatrix& matrix, std::int64_t newestFileTime,
                        std::uint32_t versionListCheck)
{
    std::string bytes;
    // An unreadable file leaves the matrix empty, as a rejected cache does.
    if (!readWholeFile(path, bytes)) {
        matrix.clear();
        return false;
    }
    return deserialize(matrix, bytes, newestFileTime, versionListCheck);
}

} // namespace qrn
