#pragma once

#include "core/base/StringFormat.h"
#include "core/reports/ProtocolRows.h"

#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// The texts of the protocol's table titles, in the user's language.
struct sProtocolTitles {
    std::string position = "Position";
    std::string name = "Name";
    std::string value = "Wert";
    std::string unit = "Einheit";
};

// The titles from the text catalog.
sProtocolTitles ProtocolTitles();

// The HTML parameter protocol: UTF-8 with byte order mark, one table per group with a heading,
// paragraphs that ask a printer for a page break before a group that would not fit the page.
// `logoPath`: a picture shown at the top right (empty: none).
std::string ComposeHtmlProtocol(const std::vector<sProtocolRow>& rows, const sProtocolTitles& titles,
                                const std::string& logoPath = {});

// Writes it atomically: an existing protocol stays as it was until the new one is complete.
// Returns an empty text on success, else the message for the user.
std::string WriteHtmlProtocol(const std::string& path, const std::vector<sProtocolRow>& rows,
                              const sProtocolTitles& titles, const std::string& logoPath = {});

// A local file as a "file://" address, with the characters an address cannot hold percent-encoded.
std::string FileUrl(const std::string& path);

} // namespace qrn
