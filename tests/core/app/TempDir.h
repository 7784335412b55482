/*
 * Test helpers shared by these tests: a temp folder that removes itself, whole-file write and
 * read, and an environment lookup built from a fixed table instead of the process environment.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "core/app/AppFolders.h"

namespace qrn::test {

// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qrnapp-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the writable buffer and creates the folder.
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    // Joins with a plain "/" and returns a string, so the results can be compared with the app's
    // string paths.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void writeFile(const std::string& path, const std::string& content)
{
    // Missing parent folders are created first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode writes the bytes exactly, with no line-end conversion.
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An environment made of a fixed table.
inline EnvLookup tableEnvironment(std::map<std::string, std::string> table)
{
    // The table is moved into the lambda, and a name it lacks gives nullopt, like an unset
    // variable.
    return [table = std::move(table)](const std::string& name) -> std::optional<std::string> {
        auto it = table.find(name);
        if (it == table.end())
            return std::nullopt;
        return it->second;
    };
}

} // namespace qrn::test
