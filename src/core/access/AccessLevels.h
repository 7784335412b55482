#pragma once

#include <string>
#include <string_view>

namespace qrn {

// The four access levels. Level 0 needs no password; every start begins at level 0.
enum AccessLevel : int {
    kLevelMonitor = 0,
    kLevelOperator = 1,
    kLevelConfigurator = 2,
    kLevelExpert = 3,
};

// Name of a level in the login dialog, in history texts and in the password list
// ("Monitor", "Operator", "Konfigurator", "Experte"); empty for a level outside 0..3.
std::string_view AccessLevelName(int level);

// "--level" names: "Monitor", "Operator", "Configurator", "Expert"; any other word means 0.
int AccessLevelFromCommandLineName(std::string_view name);

// The write gate: writing a device variable needs level 2 or higher and a writable access kind
// (the alternate kind for a device with the alternate-access flag; the caller picks the kind).
inline bool MayWriteVariable(int level, bool accessKindWritable)
{
    return level >= kLevelConfigurator && accessKindWritable;
}

} // namespace qrn
