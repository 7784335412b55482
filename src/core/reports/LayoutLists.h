#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qrn {

// The three menu lists of report layouts.
enum ELayoutList {
    kUserLayouts = 0,      // "benutzerdefinierte Protokolle": the user data folder
    kPredefinedLayouts = 1, // "Vordefinierte Protokolle": "rpr_cust_<lang>" in the program folder
    kTestCertificates = 2, // "Prüfscheine": "rpr_test_cert_<lang>" in the program folder
};
inline constexpr int kLayoutListCount = 3;

// One layout of a list.
struct sRpr {
    std::string path; // full path of the file
    std::string name; // file name with extension, the menu text
    int list = 0;
    bool operator==(const sRpr&) const = default;
};

// Folder of a list; `languageCode` "de", "en" or "ru".
std::string LayoutFolder(int list, const std::string& userDataFolder, const std::string& programFolder,
                         const std::string& languageCode);

// Every "*.rpr" file of the folder (no subfolders), sorted by name in byte order.
std::vector<sRpr> ScanLayoutFolder(const std::string& folder, int list);

// The lists, each kept with its folder and the folder's modification time and read again when
// the folder changes (another folder, or a file added, removed or renamed in it).
class CLayoutLists {
public:
    using FolderOf = std::function<std::string(int list)>;
    explicit CLayoutLists(FolderOf folderOf) : m_folderOf(std::move(folderOf)) {}

    const std::vector<sRpr>& Get(int list);
    std::string Folder(int list) const { return m_folderOf(list); }

private:
    struct Cached {
        std::string folder;
        std::filesystem::file_time_type modified{};
        bool valid = false;
        std::vector<sRpr> layouts;
    };
    FolderOf m_folderOf;
    Cached m_lists[kLayoutListCount];
};

} // namespace qrn
