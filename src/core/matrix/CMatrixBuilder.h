#pragma once

#include "core/matrix/CVariableMatrix.h"

#include <memory>
#include <string>
#include <string_view>

namespace qrn {

// Builds a matrix version by version: parses a version's unscrambled text row by row, merges
// each row into the matrix (sharing identical rows between versions) and post-processes the
// version (coordinate order, groups, head groups, unit references). Errors throw
// CMatrixLoadError with the text to show.
class CMatrixBuilder {
public:
    explicit CMatrixBuilder(CVariableMatrix& matrix);

    // Reads, unscrambles and adds one matrix file.
    void addVersionFile(int versionNumber, const std::string& path);
    // Adds a version from its unscrambled bytes (UTF-16LE with byte-order mark).
    void addVersion(int versionNumber, const std::string& path, std::string_view utf16Bytes);
    // Same from UTF-8 text (the matrix tool checks readable sources with it).
    void addVersionUtf8(int versionNumber, const std::string& path, std::string_view utf8Text);

    // Recomputes groups and head groups of every version from the descriptor lists (the
    // cache does not store them), in version order as loading does.
    static void rebuildGroups(CVariableMatrix& matrix);

private:
    struct Impl;
    void checkVersionCount() const;
    CVariableMatrix& m_matrix;
    std::shared_ptr<Impl> m_impl;
};

} // namespace qrn
