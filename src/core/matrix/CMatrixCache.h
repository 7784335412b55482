#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qrn {

class CVariableMatrix;

// The compiled matrix cache "zqxcache.bin": the matrix and the bit-name table in one binary
// file, valid for one build of the program, for the installed version list and for matrix and
// bit-name files not newer than its time stamp.
class CMatrixCache {
public:
    static constexpr std::size_t kStampSize = 28;
    static constexpr std::size_t kMaxStringLength = 200;
    static constexpr std::uint32_t kMaxListCount = 100;

    // "ZQXBIN " + the build's date and time + a zero byte.
    static std::string buildStamp();

    // The cache image of a loaded matrix.
    static std::string serialize(const CVariableMatrix& matrix, std::int64_t newestFileTime,
                                 std::uint32_t versionListCheck,
                                 std::string_view stamp = buildStamp());
    // Fills an empty matrix from a cache image; false (matrix left empty) when any check fails
    // or the image is short or malformed.
    static bool deserialize(CVariableMatrix& matrix, std::string_view bytes,
                            std::int64_t newestFileTime, std::uint32_t versionListCheck,
                            std::string_view stamp = buildStamp());

    // Writes atomically; does nothing when the file cannot be written.
    static void write(const std::string& path, const CVariableMatrix& matrix,
                      std::int64_t newestFileTime, std::uint32_t versionListCheck);
    static bool read(const std::string& path, CVariableMatrix& matrix,
                     std::int64_t newestFileTime, std::uint32_t versionListCheck);
};

} // namespace qrn
