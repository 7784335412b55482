#include "core/plots/CRawPathChannel.h"
#include "core/plots/RawDataAutosave.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The device's path count answer, and the autosave name pattern (from the settings) with a
// device name (from the site file): a count is 0..8, and a file name made from any pattern and
// name never leaves its folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto count = qrn::ParseRawPathCount(text); count && (*count < 0 || *count > qrn::kMaxRawPaths))
        __builtin_trap();
    const std::size_t cut = text.find('\n');
    const std::string pattern = text.substr(0, cut);
    const std::string device = cut == std::string::npos ? std::string("GC") : text.substr(cut + 1);
    const std::string safe = qrn::SanitizedDeviceName(device);
    if (safe.empty() || safe.find('/') != std::string::npos || safe.find("..") != std::string::npos)
        __builtin_trap();
    qrn::CheckRawDataPattern(pattern, device);
    std::tm time{};
    time.tm_year = 126, time.tm_mon = 11, time.tm_mday = 13;
    const std::string name = qrn::ExpandRawDataPattern(pattern, device, 7, time);
    if (!name.empty() && (name.find('/') != std::string::npos || name == ".." || name == "."))
        __builtin_trap();
    return 0;
}
