/*
 * Builds the text of a device's reference file and writes it in one atomic step, keeping the last
 * failure text for Message(). The path comes from the device name through ReferenceFilePath and
 * follows RenameReferenceFile. ResetReferenceStore clears every slot before writing, so after it
 * the file holds its three header lines only.
 */
#include "core/params/CReferenceStore.h"

#include "core/base/AtomicFile.h"
#include "core/base/StringFormat.h"
#include "core/base/Texts.h"
#include "core/params/DeviceFiles.h"

#include <filesystem>

namespace qrn {

namespace {

// Names the unit written in the file's unit line: ft/s appears as m/s and acfh as m3/h; any other
// unit is written unchanged.
std::string fileUnit(const std::string& unit)
{
    if (unit == "ft/s")
        return "m/s";
    if (unit == "acfh")
        return "m3/h";
    return unit;
}

} // namespace

CReferenceStore::CReferenceStore(std::string appDataFolder, const std::string& deviceName)
    : m_appDataFolder(std::move(appDataFolder)), m_path(ReferenceFilePath(m_appDataFolder, deviceName))
{
}

bool CReferenceStore::WriteReferenceFile(std::uint32_t messwerknr, const std::vector<sReferenceRow>& rows)
{
    std::string text = "QRNViewGC Reference File Ver2.0\r\n";
    text += formatPrintf("MesswerkNr %u\r\n", messwerknr);
    // Each header line starts with the separator, so its first column stays free for the time
    // stamps of the value lines.
    for (const sReferenceRow& row : rows)
        text += ";" + row.name;
    text += "\r\nTime";
    for (const sReferenceRow& row : rows)
        text += ";" + row.macro;
    text += "\r\n";
    for (const sReferenceRow& row : rows)
        text += ";" + fileUnit(row.unit);
    text += "\r\n";
    for (const sSlot& slot : m_slots) {
        if (!slot.valid)
            continue;
        std::tm tm{};
        localtime_r(&slot.time, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        text += stamp;
        // A slot line holds at most as many values as there are rows and as a slot has places
        // (kRows), each in %lf form, so 1.5 is written as 1.500000.
        for (std::size_t i = 0; i < rows.size() && i < slot.values.size(); ++i)
            text += formatPrintf(";%lf", slot.values[i]);
        text += "\r\n";
    }
    if (!writeFileAtomically(m_path, text).empty()) {
        m_message = FillText(LoadText(28), {m_path});
        return false;
    }
    m_message.clear();
    return true;
}

bool CReferenceStore::ResetReferenceStore(std::uint32_t messwerknr, const std::vector<sReferenceRow>& rows)
{
    for (sSlot& slot : m_slots)
        slot.valid = false;
    return WriteReferenceFile(messwerknr, rows);
}

void CReferenceStore::RenameReferenceFile(const std::string& deviceName)
{
    const std::string path = ReferenceFilePath(m_appDataFolder, deviceName);
    if (path == m_path)
        return;
    std::error_code error;
    // Errors of the check and of the move are kept in `error` and not reported. m_path takes the
    // new name either way, so the next write creates the file there.
    if (std::filesystem::exists(m_path, error))
        std::filesystem::rename(m_path, path, error);
    m_path = path;
}

} // namespace qrn
