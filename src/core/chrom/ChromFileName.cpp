/*
 * Parses and builds the names of chromatogram files and their date groups, and turns a date and
 * time into a local timestamp. ParseChromFileName checks the fixed 19-character layout field by
 * field, with twoDigits reading each two-digit field. ChromDateGroupName and ParseChromGroupName
 * write and read the eight-character group name from the same year, month and day.
 */
#include "core/chrom/ChromFileName.h"

#include <ctime>

namespace qrn {

namespace {

// Two decimal digits at `pos`, or -1.
int twoDigits(std::string_view text, std::size_t pos)
{
    if (pos + 2 > text.size())
        return -1;
    const char a = text[pos];
    const char b = text[pos + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

} // namespace

std::optional<sChromFileName> ParseChromFileName(std::string_view name)
{
    // Fixed layout of 19 characters: kind, stream, '_', twelve digits, '.', extension.
    if (name.size() != 19 || name[2] != '_' || name[15] != '.')
        return std::nullopt;
    sChromFileName parsed;
    parsed.kind = name[0];
    if (parsed.kind != '0' && parsed.kind != 'E')
        return std::nullopt;
    if (name[1] < '0' || name[1] > '6')
        return std::nullopt;
    parsed.stream = name[1] - '0';
    int fields[6];
    for (int i = 0; i < 6; ++i) {
        // Six two-digit pairs start at positions 3, 5, 7, 9, 11 and 13 and give year, month, day,
        // hour, minute and second.
        fields[i] = twoDigits(name, 3 + 2 * static_cast<std::size_t>(i));
        if (fields[i] < 0)
            return std::nullopt;
    }
    parsed.year = fields[0];
    parsed.month = fields[1];
    parsed.day = fields[2];
    parsed.hour = fields[3];
    parsed.minute = fields[4];
    parsed.second = fields[5];
    // Month and day are each checked against their own range, not against each other.
    if (parsed.month < 1 || parsed.month > 12 || parsed.day < 1 || parsed.day > 31 || parsed.hour > 23
        || parsed.minute > 59 || parsed.second > 59)
        return std::nullopt;
    const std::string_view extension = name.substr(16);
    if (extension == "dat")
        parsed.isPeakFile = false;
    else if (extension == "pks")
        parsed.isPeakFile = true;
    else
        return std::nullopt;
    return parsed;
}

std::string ChromBaseName(std::string_view fileName)
{
    // A name shorter than four characters gives an empty text.
    return std::string(fileName.substr(0, fileName.size() >= 4 ? fileName.size() - 4 : 0));
}

const char* ChromStreamName(int stream)
{
    static constexpr const char* kNames[kChromStreamCount] = {"S1", "S2", "S3", "S4", "Ref", "Kal", "Skip"};
    return stream >= 0 && stream < kChromStreamCount ? kNames[stream] : "?";
}

std::string ChromDateGroupName(const sChromFileName& name)
{
    char buffer[16];
    // A two-digit year follows a fixed "20", so the group name has eight characters.
    std::snprintf(buffer, sizeof buffer, "20%02d%02d%02d", name.year, name.month, name.day);
    return buffer;
}

std::optional<sChromGroupDate> ParseChromGroupName(std::string_view name)
{
    if (name.size() != 8 || name[0] != '2' || name[1] != '0')
        return std::nullopt;
    const int year = twoDigits(name, 2);
    const int month = twoDigits(name, 4);
    const int day = twoDigits(name, 6);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return sChromGroupDate{2000 + year, month, day};
}

std::int64_t ChromLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies. The result is mktime's, which is -1
    // when the time cannot be represented.
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts));
}

} // namespace qrn
