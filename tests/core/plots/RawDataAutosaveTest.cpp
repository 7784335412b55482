// Autosave file names from the pattern and the device name, the dialog's pattern check, and the
// files written into a real folder.
#include "core/plots/RawDataAutosave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qrn {
namespace {

// Fills the broken-down time field by field; tm_year counts from 1900, tm_mon from 0, and every
// other field stays zero.
std::tm at(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
    t.tm_hour = hour, t.tm_min = minute, t.tm_sec = second;
    return t;
}

TEST(RawDataAutosave, DeviceNamesCannotLeadOutOfTheFolder)
{
    struct Case {
        std::string name, safe;
    };
    // Slashes, backslashes, colons, tabs and the dots of a '..' become underscores, and an empty
    // name becomes one underscore. A lone dot and non-ASCII letters stay.
    for (const Case& c : {Case{"Gateway", "Gateway"}, Case{"GW/Nord", "GW_Nord"}, Case{"..", "__"},
                          Case{"a/../b", "a____b"}, Case{"x\\y:z", "x_y_z"}, Case{"tab\there", "tab_here"},
                          Case{"", "_"}, Case{"v1.2", "v1.2"}, Case{"Süd", "Süd"}})
        EXPECT_EQ(SanitizedDeviceName(c.name), c.safe) << c.name;
}

TEST(RawDataAutosave, PatternsExpandWithNameNumberAndTime)
{
    const std::tm time = at(2026, 12, 13, 2, 5, 9);
    struct Case {
        std::string pattern, device;
        int number;
        std::string file;
    };
    // The device name is sanitized as above ('GW/../x' becomes 'GW____x'), '.bin' is appended and
    // '%%' gives one percent sign. An empty result marks a pattern that yields no usable file
    // name.
    for (const Case& c : {Case{"%u_%H_%M_%S", "GW", 1, "GW_02_05_09.bin"},
                          Case{"%u_%n", "GW/../x", 12, "GW____x_12.bin"},
                          Case{"%y%m%d-%n", "GW", 3, "261213-3.bin"},
                          Case{"raw_%Y", "GW", 1, "raw_2026.bin"},
                          Case{"100%%_%n", "GW", 2, "100%_2.bin"},
                          Case{"%q", "GW", 1, ""},    // unknown placeholder
                          Case{"%D", "GW", 1, ""},    // a date with slashes
                          Case{"a/b%n", "GW", 1, ""}, // a folder in the pattern
                          Case{"%", "GW", 1, ""},     // dangling
                          Case{"", "GW", 1, ""}})
        EXPECT_EQ(ExpandRawDataPattern(c.pattern, c.device, c.number, time), c.file) << c.pattern;
}

TEST(RawDataAutosave, TheDialogsCheckTellsPlaceholderFromFileNameFaults)
{
    struct Case {
        std::string pattern;
        ERawPatternCheck check;
    };
    // Unknown or dangling placeholders count as placeholder faults. A character such as ':', a
    // bare '..' and an empty pattern count as file name faults.
    for (const Case& c : {Case{"%u_%H_%M_%S", ERawPatternCheck::Ok}, Case{"%u_%x", ERawPatternCheck::BadPlaceholder},
                          Case{"%u%", ERawPatternCheck::BadPlaceholder}, Case{"a:b", ERawPatternCheck::BadFileName},
                          Case{"..", ERawPatternCheck::BadFileName}, Case{"", ERawPatternCheck::BadFileName}})
        EXPECT_EQ(CheckRawDataPattern(c.pattern, "GW"), c.check) << c.pattern;
}

TEST(RawDataAutosave, WritesEachRecordAndKeepsExistingFilesWithoutOverwrite)
{
    // The process id in the folder name keeps parallel test processes apart, and remove_all first
    // clears leftovers of an earlier run.
    const auto folder = std::filesystem::temp_directory_path() / ("qrn-autosave-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // A 5-byte file already holds the name the pattern gives, GW_x.bin.
    std::ofstream(folder / "GW_x.bin") << "older";

    CRawDataAutosave autosave;
    // With the third field false the existing file is kept, so the two saves go to GW_x_2.bin and
    // GW_x_3.bin.
    autosave.Start({folder.string(), "%u_x", false}, "GW");
    std::string error;
    const std::string first = autosave.Save(std::string(6584, 'a'), 0, error);
    const std::string second = autosave.Save(std::string(6584, 'b'), 0, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(std::filesystem::path(first).filename(), "GW_x_2.bin");
    EXPECT_EQ(std::filesystem::path(second).filename(), "GW_x_3.bin");
    EXPECT_EQ(std::filesystem::file_size(folder / "GW_x.bin"), 5u) << "the older file stays";
    EXPECT_EQ(autosave.Saved(), 2);

    // Started again with the third field true, the save writes over GW_x.bin, which grows to 6584
    // bytes, and the count restarts.
    autosave.Start({folder.string(), "%u_x", true}, "GW");
    EXPECT_EQ(std::filesystem::path(autosave.Save(std::string(6584, 'c'), 0, error)).filename(), "GW_x.bin");
    EXPECT_EQ(std::filesystem::file_size(folder / "GW_x.bin"), 6584u);
    EXPECT_EQ(autosave.Saved(), 1) << "the count starts again";

    // A folder that is gone: the write fails with a reason and nothing is counted.
    autosave.Start({(folder / "fehlt").string(), "%u_%n", true}, "GW");
    EXPECT_EQ(autosave.Save("x", 0, error), "");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(autosave.Saved(), 0);
    // Every check above is EXPECT, which never returns early, so this cleanup runs even when a
    // check fails.
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace qrn
