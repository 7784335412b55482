#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// One entry of the workflow menu: the file name without folder and extension, and the file.
struct sWorkflowEntry {
    std::string title;
    std::string path;
    bool operator==(const sWorkflowEntry&) const = default;
};

// The folders searched for workflows, in this order: the user's copies in the application data
// folder ("Workflows_<code>"), the shipped ones beside the program ("Workflows_<code>"), then the
// user data folder. An empty folder name is left out.
std::vector<std::string> WorkflowFolders(const std::string& appDataFolder, const std::string& programFolder,
                                         const std::string& userDataFolder, const std::string& languageCode);

// Whether a file's text names a workflow: some line contains "<zqf". The text is UTF-16 when it
// starts with the little-endian byte order mark, 8-bit text otherwise.
bool TextNamesWorkflow(std::string_view bytes);

// Every "*.xml" file of the folders that names a workflow, folder by folder (files of one folder
// by name, so the menu keeps its order). A title may occur twice.
std::vector<sWorkflowEntry> ListWorkflows(const std::vector<std::string>& folders);

} // namespace qrn
