#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace qrn {

// One dashboard row in use, as the reference file names it.
struct sReferenceRow {
    std::string name;
    std::string macro;
    std::string unit;
};

// The reference store of one device: 24 slots of one time stamp and one value per dashboard row,
// written to "<name>.ref.csv" in the application data folder when the measuring unit number is
// learnt or changes and when the store is reset. Nothing fills the slots, so the file carries
// its header lines only.
class CReferenceStore {
public:
    static constexpr int kSlots = 24;
    static constexpr int kRows = 176;

    CReferenceStore(std::string appDataFolder, const std::string& deviceName);

    const std::string& Path() const { return m_path; }
    const std::string& Message() const { return m_message; }

    // Writes the file (atomically); false with Message() "kann %s nicht öffnen" on failure.
    bool WriteReferenceFile(std::uint32_t messwerknr, const std::vector<sReferenceRow>& rows);
    // All slots invalid, then the file is written.
    bool ResetReferenceStore(std::uint32_t messwerknr, const std::vector<sReferenceRow>& rows);
    // Follows a new device name: the file moves to the new path.
    void RenameReferenceFile(const std::string& deviceName);

private:
    struct sSlot {
        bool valid = false;
        std::time_t time = 0;
        std::array<double, kRows> values{};
    };
    std::string m_appDataFolder;
    std::string m_path;
    std::string m_message;
    std::array<sSlot, kSlots> m_slots{};
};

} // namespace qrn
