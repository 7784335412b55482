/*
 * Tests CIni. It covers typed values (integers, strings and binary) across a reload,
 * case-insensitive names, and values of the wrong kind read as missing. It also checks warnings
 * for unreadable lines, keeping those lines when saving, merging two instances' writes into one
 * file, batched writes, and clearing a section.
 */
#include "core/app/CIni.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qrn;
using qrn::test::readFile;
using qrn::test::TempDir;
using qrn::test::writeFile;

TEST(CIni, ValuesSurviveAReloadWithTheirKinds)
{
    TempDir dir;
    // The nested folders do not exist yet; the first write creates them.
    const std::string path = dir / "cfg/QRN/QRNViewGC.ini";
    const std::vector<std::uint8_t> bytes{0x2c, 0, 0xff, 7};
    {
        CIni ini(path);
        EXPECT_EQ(ini.WriteInt("Settings", "Startmaske", 8), "");
        EXPECT_EQ(ini.WriteInt("Settings", "Negative", -5), "");
        // The string holds quotes, a line break and the characters = ; #, so reading it back
        // checks that the quoting keeps each of them.
        EXPECT_EQ(ini.WriteString("Settings", "AufzHeader", "%t\\n%e \"quoted\"\nline2 = ; #"), "");
        EXPECT_EQ(ini.WriteBinary("Settings", "Winpos", bytes), "");
        // The key itself contains = and ], which the key encoding must keep apart from the syntax.
        EXPECT_EQ(ini.WriteString("lastselecteddirs", "key with = and ]", "/data"), "");
    }
    CIni ini(path);
    EXPECT_TRUE(ini.Load().empty());
    EXPECT_EQ(ini.ReadInt("Settings", "Startmaske", 1), 8);
    EXPECT_EQ(ini.ReadInt("settings", "STARTMASKE", 1), 8) << "names ignore case, as in the registry";
    EXPECT_EQ(ini.ReadInt("Settings", "Negative", 0), -5);
    EXPECT_EQ(ini.ReadString("Settings", "AufzHeader", ""), "%t\\n%e \"quoted\"\nline2 = ; #");
    EXPECT_EQ(ini.ReadBinary("Settings", "Winpos"), bytes);
    EXPECT_EQ(ini.ReadString("lastselecteddirs", "key with = and ]", ""), "/data");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file is created readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(CIni, AValueOfTheWrongKindCountsAsMissing)
{
    TempDir dir;
    writeFile(dir / "a.ini", "[Settings]\nStartmaske=\"8\"\nSprache=hex:01\nDefaultSite=5\nWinpos=12\nOdd=maybe\n");
    CIni ini(dir / "a.ini");
    auto warnings = ini.Load();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("line 6"), std::string::npos);
    EXPECT_EQ(ini.ReadInt("Settings", "Startmaske", 1), 1);
    EXPECT_EQ(ini.ReadInt("Settings", "Sprache", 2), 2);
    EXPECT_EQ(ini.ReadString("Settings", "DefaultSite", "none"), "none");
    EXPECT_FALSE(ini.ReadBinary("Settings", "Winpos"));
    EXPECT_EQ(ini.ReadString("Settings", "Odd", "d"), "d");
    EXPECT_EQ(ini.ReadInt("Settings", "Odd", 3), 3);
}

TEST(CIni, LinesItCannotReadAreKeptOnSave)
{
    TempDir dir;
    // Two warnings are expected: the Odd value and the unclosed section header.
    writeFile(dir / "a.ini", "; written by hand\n[Settings]\nOdd=maybe\n[broken\nStartmaske=2\n");
    CIni ini(dir / "a.ini");
    EXPECT_EQ(ini.Load().size(), 2u);
    // Without a Batch, WriteInt saves the file at once.
    ini.WriteInt("Settings", "Startmaske", 3);
    const std::string text = readFile(dir / "a.ini");
    EXPECT_NE(text.find("; written by hand"), std::string::npos);
    EXPECT_NE(text.find("Odd=maybe"), std::string::npos);
    EXPECT_NE(text.find("[broken"), std::string::npos);
    EXPECT_NE(text.find("Startmaske=3"), std::string::npos);
}

TEST(CIni, TwoInstancesKeepEachOthersChanges)
{
    TempDir dir;
    CIni first(dir / "s.ini");
    CIni second(dir / "s.ini");
    first.Load();
    second.Load();
    // Each write merges with what is on disk, so the second instance's write keeps the first one's
    // key.
    first.WriteString("Settings", "LastSelectedSite", "Nord");
    second.WriteString("lastselecteddirs", "csv", "/data");
    CIni check(dir / "s.ini");
    check.Load();
    EXPECT_EQ(check.ReadString("Settings", "LastSelectedSite", ""), "Nord");
    EXPECT_EQ(check.ReadString("lastselecteddirs", "csv", ""), "/data");
}

TEST(CIni, BatchSavesOnceAndClearSectionEmptiesIt)
{
    TempDir dir;
    CIni ini(dir / "s.ini");
    {
        // While the Batch is alive writes stay in memory; leaving the scope saves them once.
        CIni::Batch batch(ini);
        ini.WriteString("passwords", "a", "1");
        ini.WriteString("passwords", "b", "2");
        EXPECT_FALSE(IsFile(dir / "s.ini")) << "nothing is written while the batch is open";
    }
    CIni reread(dir / "s.ini");
    reread.Load();
    EXPECT_EQ(reread.ListKeys("passwords"), (std::vector<std::string>{"a", "b"}));
    // ClearSection saves at once, as the fresh instance then sees.
    reread.ClearSection("passwords");
    CIni again(dir / "s.ini");
    again.Load();
    EXPECT_TRUE(again.ListKeys("passwords").empty());
}
