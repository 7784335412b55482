/*
 * Tests CHistoryLog, the CSV history file. It covers the byte-order-mark header, replacing
 * separators and line breaks in fields, parsing with a count of skipped lines, moving an old log
 * out of the user-data folder, and deleting into the XDG trash. The time and operator are injected
 * through the now and operatorName members.
 */
#include "core/app/CHistoryLog.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using namespace qrn;
using qrn::test::readFile;
using qrn::test::TempDir;
using qrn::test::writeFile;

namespace {

// mktime with tm_isdst -1 lets the library decide daylight saving, so the formatted local stamp
// matches the fields set here.
std::time_t fixedTime()
{
    std::tm t {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

} // namespace

TEST(CHistoryLog, NewFileHasBomHeaderAndSeparatorsReplaced)
{
    TempDir dir;
    CHistoryLog log(dir.path(), {});
    log.now = fixedTime;
    log.operatorName = [] { return std::string("QRN Experte"); };
    // The semicolon in the message becomes an underscore, so the line keeps exactly four fields.
    log.AddLine("GC1", "a;b");
    log.AddLine("", "eingeloggt als Max");
    EXPECT_EQ(readFile(dir / "gchist.csv"),
              "\xEF\xBB\xBFtime;device;op;msg\n"
              "2024-03-05 14:07:09;GC1;QRN Experte;a_b\n"
              "2024-03-05 14:07:09;;QRN Experte;eingeloggt als Max\n");
    auto entries = log.Read();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (sHistoryEntry{"2024-03-05 14:07:09", "GC1", "QRN Experte", "a_b"}));
    EXPECT_EQ(entries[1].device, "") << "an empty field is still a field";
}

TEST(CHistoryLog, ADeviceNameWithSeparatorOrLineBreakStillGivesOneEntry)
{
    TempDir dir;
    CHistoryLog log(dir.path(), {});
    // The separator in the device name becomes an underscore and the line break in the message
    // becomes a space, so the record stays on one line.
    log.AddLine("GC;1", "two\nlines");
    auto entries = log.Read();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].device, "GC_1");
    EXPECT_EQ(entries[0].message, "two lines");
}

TEST(CHistoryLog, ReadingSkipsTheHeaderAndMalformedLines)
{
    // The first line is always taken as the header, whatever it holds. Lines without exactly four
    // fields are skipped and counted. CR LF endings and a missing final line feed are accepted.
    struct Case {
        const char* name;
        std::string content;
        std::size_t entries;
        std::size_t skipped;
    } cases[] = {
        {"HeaderOnly", "\xEF\xBB\xBFtime;device;op;msg\n", 0, 0},
        {"Empty", "", 0, 0},
        {"FiveFields", "h\na;b;c;d;e\n1;2;3;4\n", 1, 1},
        {"ThreeFields", "h\na;b;c\n", 0, 1},
        {"CrLfAndNoFinalLineFeed", "h\r\n1;2;3;4\r\n5;6;7;8", 2, 0},
    };
    for (const auto& c : cases) {
        // The start value 99 must be overwritten, including with 0.
        std::size_t skipped = 99;
        EXPECT_EQ(ParseHistory(c.content, &skipped).size(), c.entries) << c.name;
        EXPECT_EQ(skipped, c.skipped) << c.name;
    }
    TempDir dir;
    EXPECT_TRUE(CHistoryLog(dir.path(), {}).Read().empty()) << "a missing file has no entries";
}

TEST(CHistoryLog, AnOldLogInTheUserDataFolderIsMovedFirst)
{
    TempDir dir;
    const std::string old = "\xEF\xBB\xBFtime;device;op;msg\nt;GC;op;old entry\n";
    writeFile(dir / "user/gchist.csv", old);
    std::filesystem::create_directories(dir / "app");
    // The first argument is the application folder and the second the user-data folder; an empty
    // second one means there is nothing to move.
    CHistoryLog log(dir / "app", dir / "user");
    // The first read moves the old log unchanged from the user-data folder into the application
    // folder.
    ASSERT_EQ(log.Read().size(), 1u);
    EXPECT_FALSE(IsFile(dir / "user/gchist.csv"));
    EXPECT_EQ(readFile(dir / "app/gchist.csv"), old);

    // With a log in both places the one in the application folder is used and nothing moves.
    writeFile(dir / "user/gchist.csv", old + "t;GC;op;second\n");
    log.AddLine("GC", "new");
    // The two entries are the moved old entry and the new one; the second user-data log is left
    // alone.
    EXPECT_EQ(log.Read().size(), 2u);
    EXPECT_TRUE(IsFile(dir / "user/gchist.csv"));
}

TEST(CHistoryLog, DeleteMovesTheFileToTheTrash)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "app");
    CHistoryLog log(dir / "app", {});
    log.AddLine("GC", "x");
    // The trash lies below XDG_DATA_HOME.
    auto env = test::tableEnvironment({{"XDG_DATA_HOME", dir / "data"}, {"HOME", dir.path()}});
    ASSERT_EQ(log.Delete(env), "");
    EXPECT_FALSE(IsFile(dir / "app/gchist.csv"));
    EXPECT_TRUE(IsFile(dir / "data/Trash/files/gchist.csv"));
    const std::string info = readFile(dir / "data/Trash/info/gchist.csv.trashinfo");
    // The info file starts with the trash header and the canonical absolute path the file came
    // from.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + std::filesystem::canonical(dir.path()).string() + "/app/gchist.csv\n", 0), 0u);
    EXPECT_NE(info.find("DeletionDate="), std::string::npos);

    // A second deletion gets a new name in the trash.
    log.AddLine("GC", "y");
    ASSERT_EQ(log.Delete(env), "");
    // The name is already taken in the trash, so ".2" is appended.
    EXPECT_TRUE(IsFile(dir / "data/Trash/files/gchist.csv.2"));
}
