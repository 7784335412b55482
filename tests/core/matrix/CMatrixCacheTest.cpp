/*
 * Checks the binary matrix cache, zqxcache.bin in the data folder. The first load parses and
 * writes the cache, and the next load reads it. Each reason to parse again is covered: a newer
 * matrix file, bit-name file or Russian companion; a changed version list; a different build
 * stamp; a truncated file; a text over 200 characters. expectSameMatrix compares a parsed and a
 * cached matrix field by field. Because the two matrices live at different addresses, pointers are
 * compared through the index of the descriptor they point to. Separate tests pin the header layout
 * and reject a broken variant ring.
 */
#include "MatrixTestSupport.h"

#include "core/base/AtomicFile.h"
#include "core/matrix/CMatrixCache.h"
#include "core/matrix/CMatrixLoadError.h"
#include "core/matrix/sAccessKind.h"

#include <chrono>

using namespace qrn;
using namespace qrn::test;
namespace fs = std::filesystem;

namespace {

// Field-by-field equality of two matrices, pointers compared by the index they point to.
void expectSameMatrix(const CVariableMatrix& a, const CVariableMatrix& b)
{
    // -1 stands for a null pointer, so null and non-null never compare equal.
    auto idx = [](const CDeviceValue* v) { return v ? v->index : -1; };
    ASSERT_EQ(a.descriptorCount(), b.descriptorCount());
    for (std::size_t i = 0; i < a.descriptorCount(); ++i) {
        const CDeviceValue& x = a.descriptorAt(i);
        const CDeviceValue& y = b.descriptorAt(i);
        SCOPED_TRACE(x.macro);
        EXPECT_EQ(x.macro, y.macro);
        EXPECT_EQ(x.versionMask, y.versionMask);
        EXPECT_EQ(x.coordinate, y.coordinate);
        EXPECT_EQ(x.letterCoordinate, y.letterCoordinate);
        EXPECT_EQ(x.letterNumber, y.letterNumber);
        EXPECT_EQ(x.textColumn14, y.textColumn14);
        EXPECT_EQ(x.textColumn15, y.textColumn15);
        EXPECT_EQ(x.textColumn16, y.textColumn16);
        EXPECT_EQ(idx(x.group), idx(y.group));
        EXPECT_EQ(idx(x.nextVariant), idx(y.nextVariant));
        EXPECT_EQ(x.registerNo, y.registerNo);
        EXPECT_EQ(x.registerCount, y.registerCount);
        EXPECT_EQ(x.accessKind, y.accessKind);
        EXPECT_EQ(x.alternateAccessKind, y.alternateAccessKind);
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.index, y.index);
        EXPECT_EQ(x.hexValue, y.hexValue);
        EXPECT_EQ(x.isUnsigned, y.isUnsigned);
        EXPECT_EQ(x.isHexadecimal, y.isHexadecimal);
        EXPECT_EQ(x.unit, y.unit);
        EXPECT_EQ(x.options, y.options);
        EXPECT_EQ(x.description, y.description);
        EXPECT_EQ(idx(x.unitSource), idx(y.unitSource));
        EXPECT_EQ(x.format, y.format);
        EXPECT_EQ(x.texts, y.texts);
        ASSERT_EQ(x.bitNames == nullptr, y.bitNames == nullptr);
        if (x.bitNames)
            EXPECT_EQ(*x.bitNames, *y.bitNames);
    }
    ASSERT_EQ(a.versionCount(), b.versionCount());
    for (std::size_t v = 0; v < a.versionCount(); ++v) {
        const CDeviceWerte& x = a.versionAt(v);
        const CDeviceWerte& y = b.versionAt(v);
        EXPECT_EQ(x.versionNumber, y.versionNumber);
        EXPECT_EQ(x.filePath, y.filePath);
        EXPECT_EQ(x.versionBit, y.versionBit);
        ASSERT_EQ(x.descriptors.size(), y.descriptors.size());
        for (std::size_t i = 0; i < x.descriptors.size(); ++i)
            EXPECT_EQ(x.descriptors[i]->index, y.descriptors[i]->index);
        ASSERT_EQ(x.headGroups.size(), y.headGroups.size());
        for (std::size_t g = 0; g < x.headGroups.size(); ++g) {
            EXPECT_EQ(x.headGroups[g].head->index, y.headGroups[g].head->index);
            ASSERT_EQ(x.headGroups[g].members.size(), y.headGroups[g].members.size());
            for (std::size_t m = 0; m < x.headGroups[g].members.size(); ++m)
                EXPECT_EQ(x.headGroups[g].members[m]->index, y.headGroups[g].members[m]->index);
        }
    }
    ASSERT_EQ(a.macroHeads().size(), b.macroHeads().size());
    for (std::size_t i = 0; i < a.macroHeads().size(); ++i)
        EXPECT_EQ(a.macroHeads()[i]->index, b.macroHeads()[i]->index);
    ASSERT_EQ(a.bitValues().size(), b.bitValues().size());
    for (std::size_t i = 0; i < a.bitValues().size(); ++i)
        EXPECT_EQ(a.bitValues().at(i), b.bitValues().at(i));
    EXPECT_EQ(a.bitValues().highestVersion(), b.bitValues().highestVersion());
}

void setTime(const std::string& path, std::chrono::seconds offset)
{
    // Sets the file's modification time relative to now; a positive offset makes it newer than a
    // cache just written.
    fs::last_write_time(path, fs::file_time_type::clock::now() + offset);
}

// A program folder with two small versions and bit names, and an empty data folder.
class CacheFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_program / "x");
        Row a{.reg = "1", .macro = "Status", .count = "1", .type = "Integer", .format = "%04X"};
        Row b{.reg = "3", .coord = "1.1.2", .macro = "Flow", .unit = "l/h"};
        // Flow's unit differs between 300 and 310, so the cache must carry a variant ring. Status
        // gets bit names, so it must carry a bitNames pointer.
        installMatrix(m_program.path(), 300, source22({head("1.0.0", "H1", "Kopf"), a, b}));
        b.unit = "ml/min";
        installMatrix(m_program.path(), 310, source22({head("1.0.0", "H1", "Kopf"), a, b}));
        writeBytes(m_program / "bitnames_de.xml",
                   R"(<bitvalues><bitnames macro="Status"><bit num="0" rot="true">Fehler</bit></bitnames></bitvalues>)");
        m_folders = {m_program.path(), m_data.path()};
    }

    // Loads a fresh matrix; returns whether it came from the cache.
    bool load()
    {
        CVariableMatrix matrix;
        matrix.load(m_folders);
        return matrix.loadedFromCache();
    }

    std::string cachePath() const { return m_data / "zqxcache.bin"; }

    TempDir m_program;
    TempDir m_data;
    sMatrixFolders m_folders;
};

} // namespace

TEST_F(CacheFixture, SecondStartReadsTheCacheAndEqualsTheParse)
{
    CVariableMatrix parsed;
    parsed.load(m_folders);
    EXPECT_FALSE(parsed.loadedFromCache());
    ASSERT_TRUE(fs::exists(cachePath()));
    CVariableMatrix cached;
    cached.load(m_folders);
    EXPECT_TRUE(cached.loadedFromCache());
    expectSameMatrix(parsed, cached);
    EXPECT_NE(cached.find(nullptr, "Status")->bitNames, nullptr);
}

TEST_F(CacheFixture, NewerMatrixFileMakesTheNextStartParse)
{
    ASSERT_FALSE(load());
    // After loading, the matrix files are found under zqx in the data folder. A time two minutes
    // ahead makes the next load parse. That parse rewrites the cache with the newer time, so the
    // third load reads it.
    setTime(m_data / "zqx/GC_310s.zqx", std::chrono::seconds(120));
    EXPECT_FALSE(load());
    EXPECT_TRUE(load()); // rewritten with the newer time
}

TEST_F(CacheFixture, NewerBitNameFileOrRussianCompanionMakesTheNextStartParse)
{
    ASSERT_FALSE(load());
    setTime(m_data / "zqx/bitnames_de.xml", std::chrono::seconds(120));
    EXPECT_FALSE(load());
    // A Russian companion file that did not exist before, with an even newer time, forces another
    // parse.
    writeBytes(m_data / "zqx/GC_300s_ru.zqx", "x");
    setTime(m_data / "zqx/GC_300s_ru.zqx", std::chrono::seconds(240));
    EXPECT_FALSE(load());
    EXPECT_TRUE(load());
}

TEST_F(CacheFixture, ChangedVersionListInvalidatesEvenWithOlderFiles)
{
    ASSERT_FALSE(load());
    // The version list is checked on its own. Renaming 310 to 320 forces a parse even though the
    // renamed file is an hour older than the cache.
    fs::rename(m_data / "zqx/GC_310s.zqx", m_data / "zqx/GC_320s.zqx");
    setTime(m_data / "zqx/GC_320s.zqx", std::chrono::seconds(-3600));
    CVariableMatrix matrix;
    matrix.load(m_folders);
    EXPECT_FALSE(matrix.loadedFromCache());
    EXPECT_NE(matrix.version(320), nullptr);
}

TEST_F(CacheFixture, CacheOfAnotherBuildIsIgnored)
{
    ASSERT_FALSE(load());
    std::string bytes;
    ASSERT_TRUE(readWholeFile(cachePath(), bytes));
    // Byte 20 lies inside the 28-byte build stamp, so one flipped bit makes the stamp mismatch.
    // The next load parses and rewrites the file.
    bytes[20] ^= 1;
    writeBytes(cachePath(), bytes);
    EXPECT_FALSE(load());
    EXPECT_TRUE(load());
}

TEST_F(CacheFixture, TruncatedCacheIsIgnoredAtEveryLength)
{
    CVariableMatrix parsed;
    parsed.load(m_folders);
    std::string bytes;
    ASSERT_TRUE(readWholeFile(cachePath(), bytes));
    // Every prefix shorter than the whole file must be refused and leave the matrix completely
    // empty, with no descriptors, versions or bit names filled partway.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        CVariableMatrix matrix;
        EXPECT_FALSE(CMatrixCache::deserialize(matrix, std::string_view(bytes).substr(0, length), 0,
                                               versionListCheck({{300, ""}, {310, ""}})))
            << length;
        EXPECT_EQ(matrix.descriptorCount(), 0u);
        EXPECT_EQ(matrix.versionCount(), 0u);
        EXPECT_EQ(matrix.bitValues().size(), 0u);
    }
    // Half a file on disk makes load() parse instead of failing.
    bytes.resize(bytes.size() / 2);
    writeBytes(cachePath(), bytes);
    EXPECT_FALSE(load());
}

TEST_F(CacheFixture, ATextOver200CharactersMakesEveryStartParse)
{
    // A 201-character text still loads in full by parsing. Three loads in a row all parse, so no
    // usable cache is ever written for it.
    std::string text(201, 'x');
    fs::create_directories(m_data / "zqx");
    installMatrix(m_data / "zqx", 300, source22({Row{.de = text}}));
    CVariableMatrix first;
    first.load(m_folders);
    EXPECT_FALSE(first.loadedFromCache());
    EXPECT_EQ(first.find(nullptr, "Value")->texts[0], text);
    EXPECT_FALSE(load());
    EXPECT_FALSE(load());
}

TEST(MatrixCacheFormat, StartsWithTheBuildStampTimeAndCheck)
{
    std::string stamp = CMatrixCache::buildStamp();
    // The 28-byte header starts with "ZQXBIN " and ends with a NUL. After it come the 8-byte time
    // and the 4-byte check, both little-endian, so 0x0102030405060708 is stored as 08 down to 01.
    // deserialize refuses if either value differs from the one passed.
    ASSERT_EQ(stamp.size(), 28u);
    EXPECT_EQ(stamp.substr(0, 7), "ZQXBIN ");
    EXPECT_EQ(stamp.back(), '\0');
    CVariableMatrix empty;
    std::string bytes = CMatrixCache::serialize(empty, 0x0102030405060708, 0xAABBCCDD);
    EXPECT_EQ(bytes.substr(0, 28), stamp);
    EXPECT_EQ(bytes.substr(28, 12), std::string("\x08\x07\x06\x05\x04\x03\x02\x01\xDD\xCC\xBB\xAA", 12));
    EXPECT_TRUE(CMatrixCache::deserialize(empty, bytes, 0x0102030405060708, 0xAABBCCDD));
    EXPECT_FALSE(CMatrixCache::deserialize(empty, bytes, 0x0102030405060709, 0xAABBCCDD));
    EXPECT_FALSE(CMatrixCache::deserialize(empty, bytes, 0, 0xAABBCCDE));
}

TEST(MatrixCacheFormat, BrokenRingIndexesMakeTheCacheUnusable)
{
    // Two descriptors that both name the first as next variant: not a ring.
    CVariableMatrix matrix;
    CMatrixBuilder builder(matrix);
    builder.addVersionUtf8(300, "/m/a", source22({Row{.macro = "A"}, Row{.reg = "7", .coord = "1.1.2", .macro = "B"}}));
    std::string bytes = CMatrixCache::serialize(matrix, 0, 0);
    // Find B's descriptor record and its next-variant field: after position, macro, mask and three text columns.
    std::size_t at = bytes.find(std::string("\x01\x00\x00\x00\x01\x00" "B\x00\x00\x00", 10));
    ASSERT_NE(at, std::string::npos);
    std::size_t next = at + 4 + 6 + 4 + 3 * 10; // "t14" is 2 + 4 * 2 bytes
    ASSERT_EQ(bytes.substr(next, 4), std::string("\x01\x00\x00\x00", 4));
    // Pointing B at index 0 leaves A and B both naming A. deserialize must refuse this and leave
    // the target matrix without descriptors.
    bytes.replace(next, 4, std::string("\x00\x00\x00\x00", 4));
    CVariableMatrix broken;
    EXPECT_FALSE(CMatrixCache::deserialize(broken, bytes, 0, 0));
    EXPECT_EQ(broken.descriptorCount(), 0u);
}

TEST(MatrixCacheShipped, CacheEqualsParseOverTheWholeShippedData)
{
    TempDir data;
    // Runs over the shipped program data with an empty data folder. The first load must parse all
    // three versions, and the second must come from the cache and match it field by field.
    sMatrixFolders folders{shippedFolder(), data.path()};
    CVariableMatrix parsed;
    parsed.load(folders);
    ASSERT_FALSE(parsed.loadedFromCache());
    ASSERT_EQ(parsed.versionCount(), 3u);
    CVariableMatrix cached;
    cached.load(folders);
    ASSERT_TRUE(cached.loadedFromCache());
    expectSameMatrix(parsed, cached);
}
