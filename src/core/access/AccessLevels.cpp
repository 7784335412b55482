/*
 * Maps access level numbers to their display names, and command-line names back to level numbers,
 * with both tables indexed by level 0..3.
 */
#include "core/access/AccessLevels.h"

#include <array>

namespace qrn {

namespace {
constexpr std::array<std::string_view, 4> kNames = {"Monitor", "Operator", "Konfigurator", "Experte"};
constexpr std::array<std::string_view, 4> kCommandLineNames = {"Monitor", "Operator", "Configurator", "Expert"};
} // namespace

std::string_view AccessLevelName(int level)
{
    return (level >= 0 && level < 4) ? kNames[static_cast<size_t>(level)] : std::string_view{};
}

int AccessLevelFromCommandLineName(std::string_view name)
{
    for (size_t i = 0; i < kCommandLineNames.size(); ++i)
        if (kCommandLineNames[i] == name)
            return static_cast<int>(i);
    // Matching is exact and case-sensitive, and any unknown or empty name gives Monitor, level 0.
    return kLevelMonitor;
}

} // namespace qrn
