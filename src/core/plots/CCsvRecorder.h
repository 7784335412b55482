#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

// The header of one recorded row: which device and variable, and the texts written above it.
struct sRecordedColumn {
    std::string device;
    std::string macro;
    std::string text; // the variable's text in the UI language
    std::string unit;
    bool operator==(const sRecordedColumn&) const = default;
};

// "%s/%s_%s.csv": folder, list name with file-name-unsafe characters replaced by "_", and the date
// as day, English month abbreviation and two-digit year; "_1", "_2", ... before the extension
// while such a file exists.
std::string DefaultRecordingFileName(const std::string& folder, const std::string& listName, const std::tm& date,
                                     const std::function<bool(const std::string&)>& fileExists);

// The recording dialog's checks. A bare file name goes into the user data folder.
struct sRecordingPathCheck {
    bool ok = false;
    std::string path; // the path to use when ok
};
sRecordingPathCheck CheckRecordingPath(const std::string& typed, const std::string& userDataFolder);
std::optional<int> ParseRecordingInterval(const std::string& typed);

// Records the rows of a value grid into a CSV file: three header lines (device names, variable
// texts, units), then one line per interval with the local time and every row's value text.
// Each line reaches the file in one write, so a program that ends unexpectedly leaves whole lines;
// the file is synced to disk every 20 ticks.
class CCsvRecorder {
public:
    CCsvRecorder() = default;
    ~CCsvRecorder();
    CCsvRecorder(const CCsvRecorder&) = delete;
    CCsvRecorder& operator=(const CCsvRecorder&) = delete;

    // Opens (replaces) the file and writes the header. `codePage` is the ANSI code page of the UI
    // language ("CP1252", "CP1251"). Returns an empty string, or the text to show.
    std::string Start(const std::string& path, int intervalSeconds, char separator,
                      const std::vector<sRecordedColumn>& columns, const std::string& codePage);

    // One grid tick. `columns` are the grid's rows now: when they differ from the recorded header
    // the recording stops rather than write values under the wrong headers. Returns an empty
    // string, or the text to show when the recording had to stop (write failure, rows changed).
    std::string Tick(std::time_t now, const std::vector<sRecordedColumn>& columns,
                     const std::vector<std::string>& valueTexts);

    void Stop();
    bool Recording() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    int Interval() const { return m_interval; }

private:
    bool writeLine(std::string line);

    int m_fd = -1;
    std::string m_path;
    std::string m_codePage;
    int m_interval = 1;
    long m_ticks = 0;
    char m_separator = ';';
    std::vector<sRecordedColumn> m_columns;
};

} // namespace qrn
