/*
 * Turns transfer outcomes into log texts and builds device URLs. Library result codes map to
 * numbered program texts through a linear search of a fixed table, and every other code gets a
 * fill-in text. HTTP statuses map to fixed reason phrases. HttpFailureText chooses among these:
 * nothing on success, the status line for an HTTP error result, and the library text otherwise.
 */
#include "core/comm/HttpTexts.h"

#include "core/base/Texts.h"

#include <array>
#include <utility>

namespace qrn {

namespace {

// libcurl result codes with a text of their own, by text number; every other code gets the
// numbered "cURL: Fehler %d".
constexpr std::array<std::pair<int, int>, 15> kResultTexts{{
    {0, 1672},  {1, 1673},  {2, 1674},  {3, 1675},  {6, 1676},  {7, 1677},  {9, 1678},  {18, 1679},
    {22, 1680}, {27, 1681}, {28, 1682}, {42, 1683}, {55, 1684}, {56, 1685}, {63, 1686},
}};
constexpr int kOtherResultText = 1687;

// Reason phrases as the devices' servers send them; they are protocol words, not translated.
constexpr std::array<std::pair<int, const char*>, 36> kStatusTexts{{
    {100, "Continue"},
    {101, "Switching protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Moved Temporarily"},
    {303, "See other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication"},
    {408, "Request Time-out"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Request Entity Too Large"},
    {414, "Request-URI Too Large"},
    {415, "Unsupported Media Type"},
    {500, "Internal Server Error"},
    {501, "Not implemented"},
    {503, "Service Unavailable"},
    {504, "Gateway Timed-out"},
    {505, "HTTP Version not supported"},
}};

} // namespace

std::string DeviceHttpUrl(const std::string& ipAddress, int port, const std::string& path)
{
    if (ipAddress.empty())
        return {};
    return "http://" + ipAddress + ":" + std::to_string(port) + "/" + path;
}

std::string EscapeUrlText(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Taking each byte as unsigned char keeps bytes above 0x7F positive, so both nibble indexes
    // stay within 0..15.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble first, in uppercase: a blank (0x20) becomes %20, and each byte of a
            // multi-byte character is escaped on its own.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string HttpResultText(int curlResult)
{
    for (const auto& [code, text] : kResultTexts)
        if (code == curlResult)
            return LoadText(text);
    // Reached for any code not in the table; the code's decimal digits are filled into the shared
    // text.
    return FillText(LoadText(kOtherResultText), {std::to_string(curlResult)});
}

std::string HttpStatusText(int status)
{
    for (const auto& [code, text] : kStatusTexts)
        if (code == status)
            return text;
    // Empty for statuses outside the table, such as 502, so a failure text for those ends in a
    // blank.
    return {};
}

std::string HttpFailureText(int curlResult, int httpStatus)
{
    if (curlResult == 0)
        return {};
    // Result 22 fills text 1669 with the status number and adds a blank and the reason phrase, so
    // status 404 ends in "404 Not Found".
    if (curlResult == kCurlResultHttpError)
        return FillText(LoadText(1669), {std::to_string(httpStatus)}) + " " + HttpStatusText(httpStatus);
    return HttpResultText(curlResult);
}

} // namespace qrn
