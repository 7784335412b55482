#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// The device's chromatogram listings ("getchromdir", "getchromfiles?date=..." and
// "getchromdates"): UTF-8 lines ended by "\n" (an optional "\r" before it), the first a heading;
// fields split at ";" and trimmed. A last line without "\n" is incomplete and not read. A line
// that does not fit (wrong number of fields, empty name, a size that does not start with a digit,
// a field longer than a file name can be) is skipped and counted; an empty line is neither.
struct sChromListingFile {
    std::string fileName;
    std::string folder;
    std::int64_t size = 0;
    bool operator==(const sChromListingFile&) const = default;
};

struct sChromFileListing {
    std::vector<sChromListingFile> files;
    int skipped = 0;   // lines that did not fit
    bool truncated = false; // more lines than kMaxChromListingLines; the rest was not read
};

struct sChromDateListing {
    std::vector<std::string> groups;
    int skipped = 0;
    bool truncated = false;
};

// A device lists a few thousand files; the bounds keep a broken answer from growing the lists.
inline constexpr std::size_t kMaxChromListingLines = 100000;
inline constexpr std::size_t kMaxChromListingField = 255;
// The largest listing answer the program downloads.
inline constexpr long long kMaxChromListingBytes = 8LL * 1024 * 1024;

sChromFileListing ParseChromFileListing(std::string_view answer);
sChromDateListing ParseChromDateListing(std::string_view answer);

} // namespace qrn
