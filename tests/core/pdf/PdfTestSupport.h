#pragma once

// Reads PDFs back with poppler's command-line tools, an implementation independent of the writer.

#include <cstdio>
#include <filesystem>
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

// A folder of its own under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qrnpdf-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace qrn::test
