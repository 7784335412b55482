#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// A language catalog of numbered texts: lines "number TAB text" with the escapes \n \r \t \\;
// lines starting with "#" and empty lines are ignored. A text whose placeholders ("%s", "%d")
// differ from the German text's is refused, so the German text is shown in its place.
class CTextCatalog {
public:
    // Parses a catalog; malformed lines are skipped and reported in `warnings`.
    static CTextCatalog Parse(std::string_view content, std::vector<std::string>& warnings);
    // Loads a catalog file; nothing when the file cannot be read.
    static std::shared_ptr<const CTextCatalog> LoadFile(const std::string& path, std::vector<std::string>& warnings);

    // Null when the catalog has no text of that number (an empty text is a text).
    const std::string* Find(int id) const;
    std::size_t Size() const { return m_texts.size(); }

private:
    std::map<int, std::string> m_texts;
};

} // namespace qrn
