/*
 * Loads the variable matrix and answers lookups into it. load prepares the per-user folders, then
 * either fills the matrix from the cache or parses every version file through CMatrixBuilder and
 * writes a new cache. Descriptors sharing a macro are linked into a ring through nextVariant, each
 * member carrying a mask of the versions it is valid in; lookups resolve a device to its version
 * and walk the ring for a member whose mask holds that version's bit. findOrCollect records names
 * that resolve to nothing, and missingReport turns them into text and empties the list.
 */
#include "core/matrix/CVariableMatrix.h"

#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "core/matrix/CMatrixBuilder.h"
#include "core/matrix/CMatrixCache.h"
#include "core/matrix/CMatrixLoadError.h"
#include "core/matrix/MatrixFiles.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <filesystem>

namespace qrn {

namespace {
constexpr int kTextProgramName = 62;
constexpr int kTextNoMatrixFile = 667;
constexpr int kTextMore = 298;
constexpr int kTextInNoVersion = 780;
constexpr int kTextFromVersion = 781;
constexpr std::size_t kMaxReportLines = 31;
} // namespace

void CVariableMatrix::load(const sMatrixFolders& folders)
{
    namespace fs = std::filesystem;
    const std::string matrixFolder = folders.matrixFolder();
    std::error_code ec;
    // Errors land in ec and are not checked here; the load goes on either way.
    fs::create_directories(folders.appDataFolder, ec);
    fs::create_directories(matrixFolder, ec);
    copyMissingFiles(folders.programFolder, matrixFolder, ".zqx");
    copyMissingFiles(folders.programFolder, folders.appDataFolder, ".csv");
    // The bit-name files travel with the matrix files.
    for (const char* name : CBitValues::kFileNames) {
        fs::path source = fs::path(folders.programFolder) / name;
        if (fs::is_regular_file(source, ec))
            fs::copy_file(source, fs::path(matrixFolder) / name, fs::copy_options::skip_existing, ec);
    }

    const std::vector<sMatrixFile> files = findMatrixFiles(matrixFolder, kEdition);
    // The newest file time and the version-list check go to both read and write, so the cache is
    // checked against the same values it is later written with.
    const std::int64_t newest = newestMatrixFileTime(matrixFolder, files);
    const std::uint32_t check = versionListCheck(files);
    const std::string cachePath = folders.appDataFolder + "/zqxcache.bin";

    // The matrix is emptied first because the cache reader expects an empty matrix; a failed read
    // falls through to parsing.
    clear();
    if (CMatrixCache::read(cachePath, *this, newest, check)) {
        m_loadedFromCache = true;
        return;
    }
    if (files.empty())
        throw CMatrixLoadError(FillText(LoadText(kTextNoMatrixFile), {matrixFolder, LoadText(kTextProgramName)}));
    m_bitValues.loadFolder(matrixFolder);
    CMatrixBuilder builder(*this);
    for (const sMatrixFile& file : files)
        builder.addVersionFile(file.versionNumber, matrixFolder + "/" + file.fileName);
    CMatrixCache::write(cachePath, *this, newest, check);
}

void CVariableMatrix::clear()
{
    m_all.clear();
    m_macroHeads.clear();
    m_versions.clear();
    m_bitValues.clear();
    // The map's keys are views into the macro strings of descriptors owned by m_all, so it is
    // emptied along with them.
    m_headByMacro.clear();
    m_loadWarnings.clear();
    m_loadedFromCache = false;
}

void CVariableMatrix::buildIndexes()
{
    // Rebuilds only when the map's size differs from the head list, so a repeated call after an
    // unchanged load does no work; emplace keeps the first head for a duplicate macro.
    if (m_headByMacro.size() != m_macroHeads.size()) {
        m_headByMacro.clear();
        for (const CDeviceValue* head : m_macroHeads)
            m_headByMacro.emplace(head->macro, head);
    }
}

const CDeviceWerte* CVariableMatrix::versionOf(const sMatrixDevice* device) const
{
    if (!device)
        return nullptr;
    // A device without a version of its own uses the first loaded version; with none loaded the
    // result is null.
    if (device->version)
        return device->version;
    return m_versions.empty() ? nullptr : m_versions.front().get();
}

const CDeviceWerte* CVariableMatrix::version(int versionNumber) const
{
    for (const auto& version : m_versions)
        if (version->versionNumber == versionNumber)
            return version.get();
    return nullptr;
}

const CDeviceValue* CVariableMatrix::find(const sMatrixDevice* device, std::string_view macro) const
{
    auto found = m_headByMacro.find(macro);
    if (found == m_headByMacro.end())
        return nullptr;
    const CDeviceWerte* version = versionOf(device);
    // Without a version (null device or nothing loaded) the head stored for the macro is returned
    // as is.
    if (!version)
        return found->second;
    // The ring holds every descriptor of the macro; a version normally has one of them. Should
    // a version have several rows of one macro, the first in its coordinate order is meant.
    const CDeviceValue* best = nullptr;
    const CDeviceValue* member = found->second;
    // Walks the ring once, stopping at a null link or back at the start, keeping the valid member
    // with the lowest coordinate, then lowest index; e.g. masks 0b01 and 0b10 with version bit
    // 0b10 yield the second. Null results when no member is valid for the version.
    do {
        if ((member->versionMask & version->versionBit)
            && (!best || member->coordinate < best->coordinate
                || (member->coordinate == best->coordinate && member->index < best->index)))
            best = member;
        member = member->nextVariant;
    } while (member && member != found->second);
    return best;
}

const CDeviceValue* CVariableMatrix::findIgnoreCase(const sMatrixDevice& device, std::string_view macro) const
{
    const CDeviceWerte* version = versionOf(&device);
    if (!version)
        return nullptr;
    // Compares lowered bytes after an equal-length check; descriptors are scanned in the version's
    // order and the first match is returned.
    auto equal = [macro](const std::string& candidate) {
        return candidate.size() == macro.size()
            && std::equal(candidate.begin(), candidate.end(), macro.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    for (const CDeviceValue* value : version->descriptors)
        if (equal(value->macro))
            return value;
    return nullptr;
}

const CDeviceValue* CVariableMatrix::findByRegister(const sMatrixDevice* device, int registerNo) const
{
    const CDeviceWerte* version = versionOf(device);
    const auto& list = version ? version->descriptors : m_macroHeads;
    for (const CDeviceValue* value : list)
        if (value->registerNo == registerNo)
            return value;
    return nullptr;
}

const CDeviceValue* CVariableMatrix::findOrCollect(const sMatrixDevice* device, std::string_view macro)
{
    const CDeviceValue* found = find(device, macro);
    if (!found && m_collectMissing
        && std::find(m_missing.begin(), m_missing.end(), macro) == m_missing.end())
        m_missing.emplace_back(macro);
    return found;
}

const CDeviceValue& CVariableMatrix::variantForDevice(const CDeviceValue& value, const sMatrixDevice& device) const
{
    const CDeviceWerte* version = versionOf(&device);
    if (version) {
        const CDeviceValue* member = &value;
        do {
            if (member->versionMask & version->versionBit)
                return *member;
            member = member->nextVariant;
        } while (member && member != &value);
    }
    // exchange sets the flag even when no handler is installed, so at most one warning is given in
    // the matrix's lifetime, and the descriptor passed in is the fallback.
    if (!m_variantWarned.exchange(true) && m_warn)
        m_warn(formatPrintf("%s: keine passende Version für mw %d", value.macro.c_str(), device.versionNumber));
    return value;
}

bool CVariableMatrix::existsForDevice(const CDeviceValue& value, const sMatrixDevice& device) const
{
    const CDeviceWerte* version = versionOf(&device);
    // Unlike variantForDevice there is no fallback: no version means the descriptor does not exist
    // for the device.
    if (!version)
        return false;
    const CDeviceValue* member = &value;
    do {
        if (member->versionMask & version->versionBit)
            return true;
        member = member->nextVariant;
    } while (member && member != &value);
    return false;
}

const sAccessKind* CVariableMatrix::accessKind(const CDeviceValue& value, const sMatrixDevice& device) const
{
    const CDeviceValue& variant = variantForDevice(value, device);
    return device.alternateAccess ? variant.alternateAccessKind : variant.accessKind;
}

const CDeviceWerte* CVariableMatrix::firstVersion(const CDeviceValue& value) const
{
    std::uint32_t mask = 0;
    const CDeviceValue* member = &value;
    do {
        mask |= member->versionMask;
        member = member->nextVariant;
    } while (member && member != &value);
    if (mask == 0)
        return nullptr;
    // The lowest set bit of the combined masks serves as an index into m_versions; e.g. mask
    // 0b1100 gives position 2 and so m_versions[2], or null if fewer versions are loaded.
    auto position = static_cast<std::size_t>(std::countr_zero(mask));
    return position < m_versions.size() ? m_versions[position].get() : nullptr;
}

std::string CVariableMatrix::missingReport()
{
    std::string report;
    std::size_t lines = 0;
    for (const std::string& macro : m_missing) {
        // At most 31 name lines are written; e.g. with 40 names the more-text follows the 31st
        // line and the other nine are dropped when the list is cleared.
        if (lines == kMaxReportLines) {
            report += LoadText(kTextMore);
            break;
        }
        // A null device makes find return the stored head, so firstVersion looks across the whole
        // ring rather than one version.
        const CDeviceValue* head = find(nullptr, macro);
        const CDeviceWerte* first = head ? firstVersion(*head) : nullptr;
        std::string where = first ? FillText(LoadText(kTextFromVersion), {std::to_string(first->versionNumber)})
                                  : LoadText(kTextInNoVersion);
        report += formatPrintf("%-15s (%s)\n", macro.c_str(), where.c_str());
        ++lines;
    }
    m_missing.clear();
    return report;
}

} // namespace qrn
