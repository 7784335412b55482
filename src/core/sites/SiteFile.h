#pragma once

#include "core/sites/sDeviceRecord.h"
#include "core/base/TextParsing.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// One "device" element of a site file.
struct sSiteDeviceEntry {
    std::string name;
    std::uint32_t messwerknr = 0;
    int state_messwerknr = 0; // 0 unknown, 1 confirmed, 2 declared impossible
    sDeviceRecord record;
    bool operator==(const sSiteDeviceEntry&) const = default;
};

// A user's gas composition (mole fractions in percent), element "preset" of "aga10presets".
struct sGasPreset {
    static constexpr std::size_t kComponentCount = 22;
    // Element names of the components, in the order of the file.
    static const char* const kComponents[kComponentCount];
    std::string name;
    std::array<double, kComponentCount> fractions{};
    bool operator==(const sGasPreset&) const = default;
};

// The contents of one site file. The elements that other features own ("usrlist", "usrplot",
// "usrplot") are kept as their serialized XML so that a load and save never loses what a user
// stored, whether or not that feature has read them. The gas presets are read here; the six
// built-in ones are never written.
struct sSiteFile {
    std::string client;
    std::string location;
    std::string country;
    std::string image_for_reports;
    std::vector<sSiteDeviceEntry> devices; // in file order, over every "devices" element
    std::vector<std::string> usrlist;      // serialized "usrlist" elements, in file order
    std::vector<std::string> usrplot;
    std::vector<sGasPreset> aga10presets;
    bool operator==(const sSiteFile&) const = default;
};

// Reads a site file from memory. Returns an empty string on success, else why the file cannot be
// used (not XML, root not "site"); then `out` is left untouched. Refused or missing values keep
// the record defaults; each refused value is named in `warnings` (device, element, text).
std::string ParseSiteFile(std::string_view bytes, sSiteFile& out, std::vector<std::string>* warnings = nullptr);

// The site file text: UTF-8 with declaration, indented, elements in a fixed order.
std::string WriteSiteFile(const sSiteFile& site);

// Site file name rule: trimmed, each of \ / : * ? " < > | replaced by "_", + ".xml", in `folder`.
std::string SiteFilePath(const std::string& folder, const std::string& name);

// The nine characters that file names may not hold.
bool HasInvalidFileNameCharacter(std::string_view name);

// Text forms of the site file's values (exposed for the device settings export and tests).
std::string FormatSiteDouble(double value);                      // "%lf", point as separator
bool ParseSiteDouble(std::string_view text, double& value);      // "," or "." accepted
bool ParseSiteInt(std::string_view text, int& value);            // "%d"
bool ParseSiteUnsigned(std::string_view text, std::uint32_t& value); // "%u", "-" refused
bool ParseSiteBool(std::string_view text, bool& value);          // exactly "true"/"false"

} // namespace qrn
