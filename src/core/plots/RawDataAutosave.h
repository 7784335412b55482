#pragma once

#include <ctime>
#include <string>

namespace qrn {

// A device name as it may stand in a file name: path separators, "..", control characters and
// the characters that Windows refuses become "_", so a name can never lead out of the folder.
std::string SanitizedDeviceName(const std::string& name);

// The autosave file name pattern: "%u" the device name, "%n" the running number, every other
// "%x" a strftime conversion of the time of the record.
enum class ERawPatternCheck { Ok, BadPlaceholder, BadFileName };
// The check of the autosave dialog: "%u" replaced with the device name and "%n" with "123",
// then every placeholder must be a known conversion and the result a valid file name.
ERawPatternCheck CheckRawDataPattern(const std::string& pattern, const std::string& deviceName);
// The file name for one record (without folder), ".bin" appended.
std::string ExpandRawDataPattern(const std::string& pattern, const std::string& deviceName, int number,
                                 const std::tm& time);

struct sRawAutosaveSettings {
    std::string folder;
    std::string pattern = "%u_%H_%M_%S";
    bool overwrite = true;
};

// Continuous raw data recording: one .bin file (the record as the device sent it) per record
// read while it runs. Without overwriting, a name already taken gets "_2", "_3", ... before the
// extension, so no earlier file is lost.
class CRawDataAutosave {
public:
    void Start(sRawAutosaveSettings settings, std::string deviceName);
    void Stop() { m_running = false; }
    bool Running() const { return m_running; }
    int Saved() const { return m_saved; }
    // Writes one record atomically; returns the file's path, or an empty text and `error` set.
    std::string Save(const std::string& record, std::time_t when, std::string& error);

private:
    sRawAutosaveSettings m_settings;
    std::string m_deviceName;
    bool m_running = false;
    int m_saved = 0;
    int m_next = 1;
};

} // namespace qrn
