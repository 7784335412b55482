#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// The conventions by which a workflow page talks to the device:
//  - an element with the attribute ReadFromDEVICE="Macro:L" shows a variable: L is "K" (letter
//    coordinate), "N" (name), "W" (value) or "E" (unit); a lower-case letter fills the element
//    once, an upper-case one keeps it up to date;
//  - the input fields and selection lists of a form whose action is "WriteToDevice" (or
//    "WriteToDEVICE") are bound to the variables their names give, and submitting the form
//    writes their values;
//  - a link "goto:<id>" opens another screen of the workflow.

// What a ReadFromDEVICE attribute asks for, and what its element shows at once.
struct sReadFromDevice {
    bool bound = false;       // a binding is made
    std::string macro;
    char letter = 0;          // 'K', 'N', 'W' or 'E'
    bool continuous = false;  // the letter was upper case
    std::string elementText;  // "???" for a binding, else the part at fault followed by "???"
    bool operator==(const sReadFromDevice&) const = default;
};
using KnownMacro = std::function<bool(std::string_view macro)>;
sReadFromDevice ParseReadFromDevice(std::string_view value, const KnownMacro& known);

// Whether a form action or a navigation address names the write: its path (without query and
// fragment) ends in "WriteToDevice" or "WriteToDEVICE" as a whole path segment.
bool IsWriteAddress(std::string_view address);

struct sFormField {
    std::string name;
    std::string value;
    bool operator==(const sFormField&) const = default;
};
// Submitted form data ("a=1&b=x+y"): pieces split at "&", each at "=", parts trimmed; only pieces
// of exactly two parts count. Names and values are percent-decoded as UTF-8 ("+" is a blank); a
// piece that does not decode to valid UTF-8 is dropped.
std::vector<sFormField> DecodeFormData(std::string_view data);
// Percent-decoding of a text that must come out as UTF-8; nullopt when it does not.
std::optional<std::string> PercentDecodeUtf8(std::string_view text, bool plusIsBlank);

// What becomes of a navigation of the page pane. The write and goto rules come first: their
// addresses may well resolve to a "file://" address beside the page.
enum class ENavigation {
    Write,        // the form data are written; the pane stays
    GotoScreen,   // another screen of the workflow opens
    OpenExternal, // http(s) and mailto: may leave the window, and only on the user's click
    InPane,       // a page of the workflow's own folder (or an inline page) loads in the pane
    Refuse,       // anything else does nothing
};
struct sNavigation {
    ENavigation kind = ENavigation::Refuse;
    std::string screenId;           // GotoScreen
    std::vector<sFormField> fields; // Write
    bool operator==(const sNavigation&) const = default;
};
// `workflowFolder` is the local folder of the workflow file; a "file:" address inside it loads
// in the pane. With `network` (the workflow allows it) http(s) pages may load in the pane too.
sNavigation ClassifyNavigation(std::string_view address, const std::string& workflowFolder, bool network);

// Whether a local path lies inside the folder, after resolving "." and ".." by name.
bool PathInsideFolder(const std::string& path, const std::string& folder);

} // namespace qrn
