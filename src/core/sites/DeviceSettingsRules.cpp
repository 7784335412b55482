/*
 * Checks and converts the texts of a device's Modbus settings page. scanAt is the single number
 * reader underneath: ScanUnsigned exposes it, IsValidIpAddress runs it four times across dots, and
 * TakeModbusPage and NextNumberedName read page fields and name suffixes through ScanUnsigned.
 * FieldsFromRecord turns a record into the page texts, and TakeModbusPage writes them back into
 * the record field by field until one is refused.
 */
#include "core/sites/DeviceSettingsRules.h"

#include "core/base/TextParsing.h"
#include "core/base/Texts.h"

#include <cctype>
#include <limits>

namespace qrn {

namespace {

// The page's refusals.
constexpr int kTextBadModbusAddress = 2364; // "Modbusadresse unzulässig"
constexpr int kTextDuplicateIp = 2365;      // "IP-Adresse doppelt belegt"
constexpr int kTextBadIp = 2366;            // "ungültige IP-Adresse"
constexpr int kTextBadPort = 2367;          // "IP-Port ungültig"

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// One "%u" conversion from `pos`; advances `pos` past it.
bool scanAt(std::string_view text, std::size_t& pos, std::uint64_t& value)
{
    // White space is skipped here, as "%u" does, and also after each dot of an address, so "1.
    // 2.3.4" still reads as four numbers.
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    const std::size_t first = pos;
    std::uint64_t v = 0;
    bool overflow = false;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        const unsigned digit = static_cast<unsigned>(text[pos++] - '0');
        // Once the value would pass 32 bits, overflow is set and v stops growing, but the loop
        // still eats the remaining digits so pos lands after the whole number; "4294967295" fits,
        // while "4294967296" overflows and gives the max marker.
        if (v > (std::numeric_limits<std::uint32_t>::max() - digit) / 10)
            overflow = true;
        else
            v = v * 10 + digit;
    }
    // Only a sign or nothing was there; pos has already moved past the white space and the sign.
    if (pos == first)
        return false;
    // A negative or too long number is never a usable address or port.
    value = overflow || (negative && v != 0) ? std::numeric_limits<std::uint64_t>::max() : v;
    return true;
}

} // namespace

bool ScanUnsigned(std::string_view text, std::uint64_t& value)
{
    std::size_t pos = 0;
    return scanAt(text, pos, value);
}

bool IsValidIpAddress(std::string_view text)
{
    std::size_t pos = 0;
    std::uint64_t parts[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return false;
            ++pos;
        }
        // Each part must be 0..254; the max marker from a negative or overflowing part fails here
        // too.
        if (!scanAt(text, pos, parts[i]) || parts[i] >= 255)
            return false;
    }
    // Anything after the fourth number, even a trailing blank, refuses the whole address.
    if (pos != text.size())
        return false;
    return parts[0] != 0 || parts[1] != 0 || parts[2] != 0 || parts[3] != 0;
}

sModbusPageFields FieldsFromRecord(const sDeviceRecord& record)
{
    sModbusPageFields f;
    f.mbadr = std::to_string(record.mbadr);
    f.ipadresse = record.ipadresse;
    f.ipport = std::to_string(record.ipport);
    f.vnc_password = record.vnc_password;
    f.vnc_ipport = std::to_string(record.vnc_ipport);
    f.http_password = record.http_password;
    return f;
}

sPageCheck TakeModbusPage(const sModbusPageFields& fields, sDeviceRecord& edit, const std::vector<sOtherDevice>& others)
{
    std::uint64_t number = 0;
    // The Modbus address must be 1..255; when the trimmed typed text is not empty, it is appended
    // to the message so the user sees what was refused.
    if (!ScanUnsigned(fields.mbadr, number) || number < 1 || number > 255) {
        std::string message = LoadText(kTextBadModbusAddress);
        const std::string_view typed = TrimWhiteSpace(fields.mbadr);
        if (!typed.empty())
            message += " (" + std::string(typed) + ")";
        return {message, EPageField::ModbusAddress};
    }
    // This is written before the later checks, so if a later field is refused, the new Modbus
    // address is already in edit.
    edit.mbadr = static_cast<std::uint8_t>(number);

    const bool validIp = IsValidIpAddress(fields.ipadresse);
    if (!validIp && edit.mbisip)
        return {LoadText(kTextBadIp), EPageField::IpAddress};

    int port = 502;
    // For example, "70000" is refused for a TCP device and becomes 502 for a serial one; leading
    // blanks and text after the digits are accepted.
    if (ScanUnsigned(fields.ipport, number) && number <= 65535)
        port = static_cast<int>(number);
    else if (edit.mbisip)
        return {LoadText(kTextBadPort), EPageField::IpPort};

    // Only a valid address is checked for duplicates. The match is on the exact typed text and the
    // port taken above, and only against other devices that use TCP.
    if (validIp) {
        for (const sOtherDevice& other : others)
            if (other.mbisip && other.ipadresse == fields.ipadresse && other.ipport == port)
                return {LoadText(kTextDuplicateIp) + "\n(" + other.name + ")", EPageField::IpAddress};
    }
    edit.ipadresse = fields.ipadresse;
    edit.ipport = port;

    edit.vnc_password = fields.vnc_password;
    if (ScanUnsigned(fields.vnc_ipport, number) && number <= 65535)
        edit.vnc_ipport = static_cast<int>(number);
    else if (edit.mbisip)
        return {LoadText(kTextBadPort), EPageField::VncPort};
    else
        edit.vnc_ipport = 4831;

    edit.http_password = fields.http_password;
    return {};
}

std::string NextNumberedName(const std::string& base, const std::vector<std::string>& names)
{
    std::uint64_t highest = 0;
    for (const std::string& name : names) {
        if (name.compare(0, base.size(), base) != 0)
            continue;
        // " %u": the blank of the pattern matches any white space, even none.
        std::uint64_t n = 0;
        // The rest after base is read as a number, and the max marker of a negative or too long
        // number is skipped. For base "Site" and names "Site 3", "Site7" and "Sites 2", the reads
        // give 3, 7 and nothing, so the result is "Site 8".
        if (ScanUnsigned(std::string_view(name).substr(base.size()), n) && n != std::numeric_limits<std::uint64_t>::max() &&
            n > highest)
            highest = n;
    }
    return base + " " + std::to_string(highest + 1);
}

} // namespace qrn
