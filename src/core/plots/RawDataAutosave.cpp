/*
 * Turns a file name pattern into a file name that cannot leave its folder, and writes each raw
 * record under such a name. substitute fills "%u" and "%n" and leaves the time conversions for
 * strftime. formatTime expands those, and validFileName accepts or refuses the result.
 * CheckRawDataPattern runs this chain with sample values for a dialog, and ExpandRawDataPattern
 * runs it for a real record. CRawDataAutosave keeps the settings, the device name and the running
 * number from Start to each Save, and the number advances only after a file was written.
 */
#include "core/plots/RawDataAutosave.h"

#include "core/base/AtomicFile.h"

#include <cstring>
#include <filesystem>

namespace qrn {

namespace {

bool isUnsafe(unsigned char c)
{
    // Control characters, DEL and the listed separators and wildcards are refused. Bytes from 0x80
    // up pass, so UTF-8 text in a name stays intact.
    return c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr;
}

// strftime conversions that give text fit for a file name (no "%c", "%x", "%X", "%D", "%r",
// "%R", "%T", which may hold "/" or ":").
bool isTimeConversion(char c)
{
    return std::strchr("aAbBCdeFgGhHIjmMnpStuUVwWyYzZ%", c) != nullptr && c != 'n' && c != 't';
}

bool validFileName(const std::string& name)
{
    // The 200-byte limit applies to the name before ExpandRawDataPattern appends ".bin".
    if (name.empty() || name.size() > 200 || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (isUnsafe(c))
            return false;
    return true;
}

// Replaces %u and %n, keeps every other "%x" for strftime; false on a dangling or unknown "%".
bool substitute(const std::string& pattern, const std::string& device, const std::string& number, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 >= pattern.size())
            return false;
        // Example: "%u_%n_%H" with device "FM1" and number "7" gives "FM1_7_%H". "%%" stays "%%",
        // so strftime prints one "%". "%x" or "%c" make the whole pattern fail.
        const char c = pattern[++i];
        if (c == 'u')
            out += device;
        else if (c == 'n')
            out += number;
        else if (isTimeConversion(c))
            out += '%', out += c;
        else
            return false;
    }
    return true;
}

std::string formatTime(const std::string& pattern, const std::tm& time)
{
    char buffer[512];
    const std::size_t n = std::strftime(buffer, sizeof buffer, pattern.c_str(), &time);
    // strftime returns 0 both for an empty result and for one that does not fit the 512 bytes. A
    // non-empty pattern that yields 0 gives an empty text, which validFileName then refuses.
    return n > 0 || pattern.empty() ? std::string(buffer, n) : std::string();
}

} // namespace

std::string SanitizedDeviceName(const std::string& name)
{
    // Example: "Pump/1..A" first becomes "Pump_1..A", then "Pump_1__A".
    std::string out;
    for (unsigned char c : name)
        out += isUnsafe(c) ? '_' : static_cast<char>(c);
    // ".." anywhere (not only alone) would read as a step up on some file systems' tools.
    for (std::size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at))
        out.replace(at, 2, "__");
    // An empty input gives "_", so "%u" never vanishes from the name.
    return out.empty() ? std::string("_") : out;
}

ERawPatternCheck CheckRawDataPattern(const std::string& pattern, const std::string& deviceName)
{
    std::string text;
    if (!substitute(pattern, SanitizedDeviceName(deviceName), "123", text))
        return ERawPatternCheck::BadPlaceholder;
    // The current local time stands in for a record's time, so each conversion is judged by what
    // it prints now.
    std::tm now{};
    const std::time_t t = std::time(nullptr);
    localtime_r(&t, &now);
    return validFileName(formatTime(text, now)) ? ERawPatternCheck::Ok : ERawPatternCheck::BadFileName;
}

std::string ExpandRawDataPattern(const std::string& pattern, const std::string& deviceName, int number,
                                 const std::tm& time)
{
    std::string text;
    if (!substitute(pattern, SanitizedDeviceName(deviceName), std::to_string(number), text))
        return {};
    const std::string name = formatTime(text, time);
    return validFileName(name) ? name + ".bin" : std::string();
}

void CRawDataAutosave::Start(sRawAutosaveSettings settings, std::string deviceName)
{
    m_settings = std::move(settings);
    m_deviceName = std::move(deviceName);
    m_running = true;
    m_saved = 0;
    m_next = 1;
}

std::string CRawDataAutosave::Save(const std::string& record, std::time_t when, std::string& error)
{
    std::tm local{};
    localtime_r(&when, &local);
    // Each file takes m_next, which Start sets to 1 and which grows only after a successful write.
    // A failed save therefore leaves the number for the next one.
    const std::string name = ExpandRawDataPattern(m_settings.pattern, m_deviceName, m_next, local);
    if (name.empty()) {
        error = "invalid file name pattern";
        return {};
    }
    namespace fs = std::filesystem;
    fs::path path = fs::path(m_settings.folder) / name;
    std::error_code ec;
    // With overwrite on, the atomic write replaces an existing file of that name. Without it, a
    // taken "FM1_7_14.bin" leads to "FM1_7_14_2.bin", then "_3" and so on. An error from exists
    // ends the search with the last name tried.
    if (!m_settings.overwrite) {
        const std::string stem = path.stem().string();
        for (int copy = 2; fs::exists(path, ec); ++copy)
            path = fs::path(m_settings.folder) / (stem + "_" + std::to_string(copy) + ".bin");
    }
    // writeFileAtomically reports a failure as non-empty text, which reaches the caller unchanged.
    error = writeFileAtomically(path.string(), record);
    if (!error.empty())
        return {};
    ++m_next;
    ++m_saved;
    return path.string();
}

} // namespace qrn
