/*
 * Shared helpers for the matrix tests. TempDir makes and removes a scratch folder. Row builds one
 * matrix source line in the 22-column layout or in the narrower ones, and head makes a group row.
 * source and source22 join lines under a first "Header" line. installMatrix compiles such a text
 * and writes it under the matrix file name for a version, which lets a test load a matrix from
 * plain rows.
 */
#pragma once

#include "core/base/AtomicFile.h"
#include "core/matrix/CMatrixBuilder.h"
#include "core/matrix/CVariableMatrix.h"
#include "core/matrix/MatrixFiles.h"
#include "core/matrix/MatrixSourceCompiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace qrn::test {

// A fresh folder under the system's temp folder, removed again at the end of the test.
class TempDir {
public:
    TempDir()
    {
        // Two random numbers in the name keep tests that run at the same time from sharing a
        // folder.
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path()
            / ("qrn-matrix-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // Copying is deleted so that only one object removes the folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path() const { return m_path.string(); }
    // Joins a name onto the folder and returns it as a string, so tests can write dir / "file".
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// One matrix row in the 22-column layout.
struct Row {
    // Every column has a default, so a test sets only the fields it is about; for example
    // Row{.macro = "New"} still has register 100 and type Float.
    std::string reg = "100";
    std::string coord = "1.1.1";
    std::string macro = "Value";
    std::string count = "2";
    std::string type = "Float";
    std::string access = "A";
    std::string alternate = "";
    std::string hex = "1F";
    std::string unit = "";
    std::string format = "%.2f"; // column 11: format, or German options of Menue and Head
    std::string menuEn = "";
    std::string menuRu = "";
    std::string de = "Wert";
    std::string en = "Value";
    std::string ru = "Значение";
    std::string description = "";

    std::string line22() const
    {
        // Columns count from zero, as in the format column's comment. Columns 6 and 7 stay empty,
        // columns 14 to 16 hold fixed fillers, and each line ends with a ';'.
        return reg + ";" + coord + ";" + macro + ";" + count + ";" + type + ";;;" + access + ";" + alternate + ";"
            + hex + ";" + unit + ";" + format + ";" + menuEn + ";" + menuRu + ";t14;t15;t16;" + de + ";" + en + ";"
            + ru + ";" + description + ";";
    }
    // Without the Russian columns (13 and 19).
    std::string line20Russian() const
    {
        return reg + ";" + coord + ";" + macro + ";" + count + ";" + type + ";;;" + access + ";" + alternate + ";"
            + hex + ";" + unit + ";" + format + ";" + menuEn + ";t14;t15;t16;" + de + ";" + en + ";" + description + ";";
    }
    // Without columns 6 and 8.
    std::string line20Kinds() const
    {
        return reg + ";" + coord + ";" + macro + ";" + count + ";" + type + ";;" + access + ";" + hex + ";" + unit
            + ";" + format + ";" + menuEn + ";" + menuRu + ";t14;t15;t16;" + de + ";" + en + ";" + ru + ";"
            + description + ";";
    }
    // Without columns 6, 8, 13 and 19.
    std::string line18() const
    {
        return reg + ";" + coord + ";" + macro + ";" + count + ";" + type + ";;" + access + ";" + hex + ";" + unit
            + ";" + format + ";" + menuEn + ";t14;t15;t16;" + de + ";" + en + ";" + description + ";";
    }
};

// A group row with register 0, register count 0, empty option lists and the same text in all three
// languages.
inline Row head(std::string coord, std::string macro, std::string de)
{
    Row r;
    r.reg = "0";
    r.coord = std::move(coord);
    r.macro = std::move(macro);
    r.count = "0";
    r.type = "Head";
    r.format = "{}";
    r.menuEn = "{}";
    r.menuRu = "{}";
    r.de = de;
    r.en = de;
    r.ru = de;
    return r;
}

// Puts a first line "Header" before the rows and ends every line with a single \n.
inline std::string source(const std::vector<std::string>& lines)
{
    std::string text = "Header\n";
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

inline std::string source22(const std::vector<Row>& rows)
{
    std::vector<std::string> lines;
    for (const auto& row : rows)
        lines.push_back(row.line22());
    return source(lines);
}

// Writes in binary and truncates any earlier contents, without checking whether the write
// succeeded.
inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Installs a readable source as matrix file of `version` in `folder`.
inline std::string installMatrix(const std::string& folder, int version, const std::string& text)
{
    // The file is named by matrixFileName with the letter 's', which is the letter
    // parseMatrixFileName is tested to accept.
    std::string path = folder + "/" + matrixFileName(version, 's');
    writeBytes(path, compileMatrixSource(text));
    return path;
}

inline std::string shippedFolder()
{
    // QRN_BINARY_DIR is a macro set at build time; the matrix files are expected in its stage
    // subfolder.
    return std::string(QRN_BINARY_DIR) + "/stage";
}

} // namespace qrn::test
