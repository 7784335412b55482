#pragma once

// Reads PDFs back with poppler's command-line tools, an implementation independent of the writer.

#include "../app/TempDir.h"

#include <cstdio>
#include <string>

namespace qrn::test {

inline std::string commandOutput(const std::string& command)
{
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The text of a PDF in reading order ("-layout" keeps the columns of a line on one line).
inline std::string pdfText(const std::string& path)
{
    return commandOutput("pdftotext -layout -enc UTF-8 '" + path + "' -");
}

inline std::string pdfInfo(const std::string& path)
{
    return commandOutput("pdfinfo '" + path + "'");
}

// The value of one "Name:   value" line of pdfinfo, with runs of blanks in the line taken as one
// blank: pdfInfoValue(path, "Pages"), or pdfInfoValue(path, "Page 2 size", 2) for one page.
inline std::string pdfInfoValue(const std::string& path, const std::string& name, int page = 0)
{
    const std::string pages = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    std::string info;
    for (char c : commandOutput("pdfinfo" + pages + " '" + path + "'"))
        if (c != ' ' || info.empty() || info.back() != ' ')
            info += c;
    const std::string key = "\n" + name + ": ";
    const std::size_t at = ("\n" + info).find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size() - 1;
    return info.substr(start, info.find('\n', start) - start);
}

// A folder of its own for a test's files.
using ScratchFolder = TempDir;

} // namespace qrn::test
