#pragma once

#include "core/reports/ProtocolRows.h"
#include "core/reports/ReportLayout.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class CPdfWriter;

// What a layout is rendered with: the variables of the device (by macro), the answers of its
// ask fields, the folder relative image names are taken from, and the time it shows.
struct sLayoutData {
    std::function<std::optional<sProtocolRow>(const std::string& macro)> find;
    std::vector<CAskField> askFields;
    std::string layoutFolder;
    std::time_t now = 0;
};

// Texts of the error lines ("Zeile %d: %s: %s").
struct sLayoutMessages {
    std::string line = "Zeile";
    std::string macroNotFound = "Macro nicht gefunden";
    std::string fileNotFound = "File nicht gefunden";
    std::string invalidToken = "invalid token";
};
sLayoutMessages LayoutMessages(); // from the text catalog

struct sLayoutOutcome {
    int pages = 0;
    std::string errorLog; // one line per missing value, image or unknown line
};

// Renders the lines of a layout into `writer`, whose first page is the report's first page.
// Missing content is marked "###" in the document and listed in the error log.
sLayoutOutcome DrawLayout(CPdfWriter& writer, const std::vector<std::string>& lines, const sLayoutData& data,
                          const sLayoutMessages& messages);

// Renders and saves the report (written as a whole at the end). `error` is empty on success.
struct sLayoutReport {
    std::string error;
    sLayoutOutcome outcome;
};
sLayoutReport WriteLayoutReport(const std::string& pdfPath, const std::vector<std::string>& lines,
                                const sLayoutData& data, const sLayoutMessages& messages);

// The text of a layout's "$(TEXT" line after replacing its placeholders (rows of "$(Z:" are not
// drawn here); what the renderer draws. Exposed for tests of the placeholder language.
std::string ExpandLayoutText(std::string_view text, const sLayoutData& data, int page,
                             const std::function<void(const std::string& item)>& macroMissing = {},
                             const std::function<void(const sProtocolRow&)>& row = {});

} // namespace qrn
