/*
 * Finds workflow files for the menu. WorkflowFolders builds the ordered folder list; ListWorkflows
 * then scans each folder for ".xml" files and keeps those in which TextNamesWorkflow finds "<zqf".
 * Each file is read whole and the check is a plain substring search rather than an XML parse, so a
 * listed file can still be refused when it is loaded.
 */
#include "core/workflows/WorkflowList.h"

#include "core/base/TextCodec.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qrn {

namespace fs = std::filesystem;

std::vector<std::string> WorkflowFolders(const std::string& appDataFolder, const std::string& programFolder,
                                         const std::string& userDataFolder, const std::string& languageCode)
{
    std::vector<std::string> folders;
    const std::string sub = "Workflows_" + languageCode;
    // Example: appData "/a" with code "de" gives "/a/Workflows_de". The user data folder is used
    // as given, without a language subfolder.
    if (!appDataFolder.empty())
        folders.push_back((fs::path(appDataFolder) / sub).string());
    if (!programFolder.empty())
        folders.push_back((fs::path(programFolder) / sub).string());
    if (!userDataFolder.empty())
        folders.push_back(userDataFolder);
    return folders;
}

bool TextNamesWorkflow(std::string_view bytes)
{
    // Bytes FF FE at the start are the little-endian UTF-16 byte order mark.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // An odd trailing byte cannot be part of the text.
        const std::optional<std::string> text = utf16ToUtf8(bytes.substr(0, bytes.size() & ~std::size_t{1}));
        if (text)
            return text->find("<zqf") != std::string::npos;
        // When strict conversion fails, the text is rebuilt from the byte after the mark, two
        // bytes per unit with the low byte first, and converted leniently; for example, bytes '<',
        // 0 give u'<'.
        std::u16string units;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])
                                                  | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return Utf16ToUtf8Lenient(units).find("<zqf") != std::string::npos;
    }
    // "<zqf" has no line break in it, so a search of the whole text finds what a line search finds.
    return bytes.find("<zqf") != std::string_view::npos;
}

std::vector<sWorkflowEntry> ListWorkflows(const std::vector<std::string>& folders)
{
    std::vector<sWorkflowEntry> list;
    for (const std::string& folder : folders) {
        // An error on a missing or unreadable folder ends only that folder's scan; the remaining
        // folders are still searched.
        std::error_code ec;
        std::vector<fs::path> files;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& p = it->path();
            std::string extension = p.extension().string();
            // The extension is lower-cased first, so ".XML" counts as well.
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The is_regular_file check excludes directories whose names end in ".xml".
            if (extension == ".xml" && it->is_regular_file(ec))
                files.push_back(p);
        }
        // Sorting by path fixes the order within one folder; the folders themselves keep the order
        // they were given in.
        std::sort(files.begin(), files.end());
        for (const fs::path& p : files) {
            std::ifstream in(p, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A file that cannot be opened yields no bytes and so fails the "<zqf" test as well.
            if (in.bad() || !TextNamesWorkflow(bytes))
                continue;
            // The title is the stem, for example "Setup.v2.xml" gives "Setup.v2".
            list.push_back({p.stem().string(), p.string()});
        }
    }
    return list;
}

} // namespace qrn
