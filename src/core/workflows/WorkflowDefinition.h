#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

struct CDeviceValue;

// A screen-defined button: its caption (empty: the window hides it) and the screen it opens.
struct sWorkflowButton {
    std::string caption;
    std::string gotoId;
    bool operator==(const sWorkflowButton&) const = default;
};

// One screen of a workflow.
struct sScreen {
    std::string id;
    std::string title;
    std::string pageAddress; // a URL; empty when the page is inline or missing
    std::string inlinePage;  // UTF-8 HTML with a base element pointing at the workflow's folder
    bool hideNext = false;
    bool hideBack = false;
    bool final = false;
    std::string nextScreen;
    int gridHeight = 0;
    // The variables of the "valuelist" that the device's matrix version knows, in file order.
    std::vector<const CDeviceValue*> variables;
    sWorkflowButton button1;
    sWorkflowButton button2;
    bool hasPage() const { return !pageAddress.empty() || !inlinePage.empty(); }
    bool operator==(const sScreen&) const = default;
};

// A workflow read from its file. The window sets the defaults of width, height and gridheight
// before loading; a number attribute that is not one whole decimal integer keeps them.
struct sWorkflow {
    std::string title;
    int width = -1;
    int height = -1;
    int gridHeight = 0;
    // Pages may reach the network (web addresses, scripts fetching from servers) only when the
    // workflow's root says so with network="true"; local pages are the rule.
    bool network = false;
    std::vector<sScreen> screens;
    std::string folder; // of the workflow file
    int screenIndex(std::string_view id) const; // first screen with that id; -1 when none
};

// Macro lookup in the matrix version of the workflow's device; nullptr for an unknown macro.
using WorkflowMacroLookup = std::function<const CDeviceValue*(std::string_view macro)>;

// Why a workflow could not be loaded. `message` is the warning to show (empty for a wrong root
// element, which is refused without a message).
struct sWorkflowLoad {
    bool ok = false;
    std::string message;
};

// Parses a workflow file's bytes (any encoding the XML declaration names). Nothing is fetched:
// no network, no external DTD, no entity substitution. `path` names the file in the warning and
// gives the folder that relative page addresses and inline pages resolve against.
sWorkflowLoad ParseWorkflow(std::string_view bytes, const std::string& path, const WorkflowMacroLookup& lookup,
                            sWorkflow& workflow);
// Reads and parses the file.
sWorkflowLoad LoadWorkflow(const std::string& path, const WorkflowMacroLookup& lookup, sWorkflow& workflow);

// The "file:///" URL of a local path, every byte outside the unreserved set and "/" percent-encoded.
std::string FileUrlOfPath(const std::string& path);
std::string PercentEncodePath(std::string_view path);

} // namespace qrn
