/*
 * Parses the device's listing answers into file entries or date groups. forEachLine walks the
 * complete lines after the heading, splits each at ';' into trimmed fields and hands them to a
 * callback. The two parsers either accept each line or count it as skipped, and they record
 * whether the line bound ended the walk.
 */
#include "core/chrom/ChromListing.h"

#include "core/base/TextParsing.h"

namespace qrn {

namespace {

// Calls `line(fields)` for each complete line after the heading; returns false once the line
// bound stopped the walk.
template <typename OnLine>
bool forEachLine(std::string_view answer, OnLine&& line)
{
    std::size_t pos = 0;
    std::size_t count = 0;
    bool heading = true;
    std::vector<std::string_view> fields;
    while (pos < answer.size()) {
        const std::size_t end = answer.find('\n', pos);
        if (end == std::string_view::npos)
            break; // an unterminated last line is incomplete
        std::string_view text = answer.substr(pos, end - pos);
        pos = end + 1;
        if (heading) {
            heading = false;
            continue;
        }
        // The count includes empty lines, so more than kMaxChromListingLines lines of any kind
        // after the heading stop the walk. The entries read before that point stay.
        if (++count > kMaxChromListingLines)
            return false;
        fields.clear();
        // A blank line yields no fields, which both parsers ignore without counting it.
        if (!TrimWhiteSpace(text).empty()) {
            std::size_t start = 0;
            while (true) {
                const std::size_t semi = text.find(';', start);
                // A trailing ';' gives a last, empty field, so "a;b;" has three fields.
                fields.push_back(TrimWhiteSpace(text.substr(start, semi == std::string_view::npos ? semi : semi - start)));
                if (semi == std::string_view::npos)
                    break;
                start = semi + 1;
            }
        }
        line(fields);
    }
    return true;
}

bool fieldsFit(const std::vector<std::string_view>& fields)
{
    for (std::string_view f : fields)
        if (f.size() > kMaxChromListingField)
            return false;
    return true;
}

} // namespace

sChromFileListing ParseChromFileListing(std::string_view answer)
{
    sChromFileListing listing;
    listing.truncated = !forEachLine(answer, [&](const std::vector<std::string_view>& fields) {
        if (fields.empty())
            return;
        if (fields.size() != 3 || fields[0].empty() || !fieldsFit(fields)) {
            ++listing.skipped;
            return;
        }
        // The size is the number at the start of its field ("12a" is 12).
        std::int64_t size = 0;
        std::size_t digits = 0;
        for (char c : fields[2]) {
            if (c < '0' || c > '9')
                break;
            // A field with sixteen or more leading digits is skipped rather than cut, which also
            // keeps the value within int64.
            if (++digits > 15) // beyond any file a device holds
                break;
            size = size * 10 + (c - '0');
        }
        if (digits == 0 || digits > 15) {
            ++listing.skipped;
            return;
        }
        listing.files.push_back({std::string(fields[0]), std::string(fields[1]), size});
    });
    return listing;
}

sChromDateListing ParseChromDateListing(std::string_view answer)
{
    sChromDateListing listing;
    listing.truncated = !forEachLine(answer, [&](const std::vector<std::string_view>& fields) {
        if (fields.empty())
            return;
        if (fields.size() != 1 || fields[0].empty() || !fieldsFit(fields)) {
            ++listing.skipped;
            return;
        }
        listing.groups.emplace_back(fields[0]);
    });
    return listing;
}

} // namespace qrn
