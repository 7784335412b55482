/*
 * Helpers for report tests: they build protocol rows without a device and inspect a rendered PDF
 * by running pdftotext on it, either as the laid-out text of one page or as word boxes. A plain
 * substring counter completes the set. The PDF helpers rely on commandOutput from the included PDF
 * support header and on pdftotext being available to the shell.
 */
#pragma once

#include "tests/core/pdf/PdfTestSupport.h"

#include "core/reports/ProtocolRows.h"

#include <regex>
#include <string>
#include <vector>

namespace qrn::test {

// Rows of a protocol without a device: `count` rows of one group.
inline std::vector<sProtocolRow> groupRows(int group, const std::string& heading, int count,
                                           const std::string& prefix)
{
    std::vector<sProtocolRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({prefix + std::to_string(i), std::to_string(group) + "." + std::to_string(i) + ".0",
                        prefix + " Name " + std::to_string(i), std::to_string(i * 10), "bar", group, heading, "???"});
    return rows;
}

inline std::string pageText(const std::string& pdf, int page)
{
    // Setting both -f and -l to the same page limits the output to that one page; -layout keeps
    // the columns in place and the path is wrapped in single quotes for the shell.
    return commandOutput("pdftotext -layout -enc UTF-8 -f " + std::to_string(page) + " -l " + std::to_string(page)
                         + " '" + pdf + "' -");
}

// Top edges (points) of the words of a PDF that equal `word`, in reading order.
inline std::vector<double> wordTops(const std::string& pdf, const std::string& word)
{
    // With -bbox the output is XHTML with one word element per word, carrying its bounding box in
    // points.
    const std::string html = commandOutput("pdftotext -bbox -enc UTF-8 '" + pdf + "' -");
    std::vector<double> tops;
    // Group 1 captures yMin and group 2 the word text; a word element is matched only when xMin
    // comes right before yMin in its attributes.
    const std::regex pattern("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), pattern); it != std::sregex_iterator(); ++it)
        if ((*it)[2] == word)
            tops.push_back(std::stod((*it)[1]));
    return tops;
}

inline std::size_t countOf(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    // Each search restarts after the end of the previous match, so overlapping occurrences are not
    // counted: "aa" occurs once in "aaa".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

} // namespace qrn::test
