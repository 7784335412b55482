/*
 * Reads the "[Desktop Entry]" group of a desktop entry file line by line into an sDesktopEntry:
 * the name, the command cut down to its plain words, the hidden flags and the list of MIME types.
 * opens() then answers whether a MIME type occurs in that list, by exact comparison.
 */
#include "ui/shell/DesktopEntry.h"

#include "core/base/TextParsing.h"

#include <algorithm>

namespace qrn::ui {

namespace {

// Field codes stand for files and URLs the launcher fills in; the program is started without.
std::string withoutFieldCodes(std::string_view exec)
{
    std::string out;
    std::size_t i = 0;
    while (i < exec.size()) {
        // Each word ends at the next space or at the end of the text. Consecutive spaces give
        // empty words, which are skipped, so "app  %f --x" becomes "app --x".
        const std::size_t end = std::min(exec.find(' ', i), exec.size());
        const std::string_view word = exec.substr(i, end - i);
        // Any two-character word that starts with '%' counts as a field code and is dropped.
        const bool fieldCode = word.size() == 2 && word[0] == '%';
        if (!word.empty() && !fieldCode) {
            if (!out.empty())
                out += ' ';
            out += word;
        }
        // Steps past the space; after the last word, end equals the size, so i becomes size + 1
        // and the loop ends.
        i = end + 1;
    }
    return out;
}

} // namespace

bool sDesktopEntry::opens(std::string_view mimeType) const
{
    return std::find(mimeTypes.begin(), mimeTypes.end(), mimeType) != mimeTypes.end();
}

sDesktopEntry parseDesktopEntry(std::string_view text)
{
    sDesktopEntry entry;
    bool mainGroup = false;
    std::size_t pos = 0;
    // "<=" also visits the piece after a final newline, which is empty and skipped. A text without
    // any newline is one line: the whole text.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = TrimWhiteSpace(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Every group header switches the state, so only the lines below "[Desktop Entry]" up
            // to the next header count.
            mainGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t eq = line.find('=');
        // Localized keys such as "Name[de]" pass this test but match none of the comparisons
        // below, so they are ignored too.
        if (!mainGroup || eq == std::string_view::npos)
            continue;
        const std::string_view key = TrimWhiteSpace(line.substr(0, eq));
        const std::string_view value = TrimWhiteSpace(line.substr(eq + 1));
        // A later Name, Exec or MimeType line replaces an earlier one. For the hidden flags, a
        // "true" once seen stays.
        if (key == "Name")
            entry.name = value;
        else if (key == "Exec")
            entry.command = withoutFieldCodes(value);
        else if (key == "NoDisplay" || key == "Hidden")
            entry.hidden = entry.hidden || value == "true";
        else if (key == "MimeType") {
            entry.mimeTypes.clear();
            std::size_t start = 0;
            while (start < value.size()) {
                // Splits on ';': "text/plain;;image/png;" gives two types, because empty pieces
                // are skipped.
                const std::size_t semi = std::min(value.find(';', start), value.size());
                if (semi > start)
                    entry.mimeTypes.emplace_back(value.substr(start, semi - start));
                start = semi + 1;
            }
        }
    }
    return entry;
}

} // namespace qrn::ui
