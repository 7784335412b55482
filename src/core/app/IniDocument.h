#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// The settings file keeps typed values, like registry values:
//   Key=42                 an integer (a DWORD; stored as 32 bits)
//   Key="text"             a string (escapes \\ \" \n \r \t \xHH)
//   Key=hex:2c,00,00,00    binary bytes
// Section and key names are compared without regard to ASCII case. Anything else (comments,
// malformed lines, values of no known kind) is kept verbatim so that a rewrite loses nothing;
// a value of no known kind reads as missing.
enum class IniKind { Int, String, Binary, Unknown };

struct sIniValue {
    IniKind kind = IniKind::Unknown;
    std::int32_t number = 0;
    std::string text;                // the string value, or the raw text of an unknown value
    std::vector<std::uint8_t> bytes; // the binary value
    bool operator==(const sIniValue&) const = default;

    static sIniValue Int(std::int32_t v) { sIniValue x; x.kind = IniKind::Int; x.number = v; return x; }
    static sIniValue String(std::string v) { sIniValue x; x.kind = IniKind::String; x.text = std::move(v); return x; }
    static sIniValue Binary(std::vector<std::uint8_t> v) { sIniValue x; x.kind = IniKind::Binary; x.bytes = std::move(v); return x; }
};

// One line of a section: a value, or (rawLine set) a line kept as it was.
struct sIniEntry {
    std::string key;
    sIniValue value;
    bool rawLine = false;
    bool operator==(const sIniEntry&) const = default;
};

struct sIniSection {
    std::string name; // empty for lines before the first section header
    std::vector<sIniEntry> entries;
    bool operator==(const sIniSection&) const = default;
};

class IniDocument {
public:
    // Parses file contents; problems are added to `warnings` ("line 3: ...").
    static IniDocument Parse(std::string_view text, std::vector<std::string>& warnings);
    std::string Format() const;

    const sIniValue* Find(std::string_view section, std::string_view key) const;
    void Set(std::string_view section, std::string_view key, sIniValue value);
    bool Remove(std::string_view section, std::string_view key);
    void ClearSection(std::string_view section);
    std::vector<std::string> Keys(std::string_view section) const;

    const std::vector<sIniSection>& Sections() const { return m_sections; }
    bool operator==(const IniDocument&) const = default;

private:
    sIniSection* findSection(std::string_view name);
    const sIniSection* findSection(std::string_view name) const;
    std::vector<sIniSection> m_sections;
};

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace qrn
