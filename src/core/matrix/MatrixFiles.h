#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qrn {

// One matrix file found in the matrix folder.
struct sMatrixFile {
    int versionNumber = 0;
    std::string fileName;
    bool operator==(const sMatrixFile&) const = default;
};

// Name of a matrix file: "GC_%3.3d%c.zqx".
std::string matrixFileName(int versionNumber, char edition);

// Version number of a file name that "GC_%d%c" scans followed by exactly ".zqx" with the given
// edition letter; false otherwise.
bool parseMatrixFileName(const std::string& name, char edition, int& versionNumber);

// Matrix files of the edition in `folder`, ascending by version (one file per number).
std::vector<sMatrixFile> findMatrixFiles(const std::string& folder, char edition);

// Copies each file of `from` whose name ends in `suffix` into `to` unless a file of that name
// exists there already.
void copyMissingFiles(const std::string& from, const std::string& to, const std::string& suffix);

// Newest modification time (seconds since 1970) of the matrix files, their "_ru" companions
// and the three bit-name files of `folder`.
std::int64_t newestMatrixFileTime(const std::string& folder, const std::vector<sMatrixFile>& files);

// zlib CRC-32 (start 0) over the version numbers as 32-bit little-endian integers.
std::uint32_t versionListCheck(const std::vector<sMatrixFile>& files);

} // namespace qrn
