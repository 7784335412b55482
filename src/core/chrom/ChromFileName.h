#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qrn {

// A chromatogram's file name carries its kind, stream and time: "K S _ YYMMDDhhmmss . ext",
// for example "E3_191128123456.dat" (an error analysis of stream 4 on 28.11.2019). The .dat and
// .pks files of one analysis share the base name.
struct sChromFileName {
    char kind = '0';  // '0' ordinary analysis, 'E' ended with an error
    int stream = 0;   // 0..6, index into the stream-name table
    int year = 0;     // two digits, 20YY
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool isPeakFile = false; // ".pks" (else ".dat")
    bool operator==(const sChromFileName&) const = default;
};

inline constexpr int kChromStreamCount = 7;
inline constexpr std::string_view kChromErrorGroup = "CHROM_ERROR";

// The name's parts when it follows the convention exactly (nothing after the extension, every
// field in range, extension "dat" or "pks" in lower case); nullopt otherwise.
std::optional<sChromFileName> ParseChromFileName(std::string_view name);

// The file name without its four-character extension.
std::string ChromBaseName(std::string_view fileName);

// "S1".."S4", "Ref", "Kal", "Skip" for streams 0..6; "?" outside.
const char* ChromStreamName(int stream);

// The date group "20YYMMDD" of a chromatogram.
std::string ChromDateGroupName(const sChromFileName& name);

struct sChromGroupDate {
    int year = 0; // full year
    int month = 1;
    int day = 1;
};

// The date of a group name of exactly eight characters "20YYMMDD" with a valid month and day;
// nullopt for anything else (also for "CHROM_ERROR", which has no date).
std::optional<sChromGroupDate> ParseChromGroupName(std::string_view name);

// Local calendar time (the system decides daylight saving) of a date and time of day.
std::int64_t ChromLocalTime(int year, int month, int day, int hour, int minute, int second);

} // namespace qrn
