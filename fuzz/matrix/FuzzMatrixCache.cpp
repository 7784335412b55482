// The matrix cache reader, behind a valid stamp, time and version check.
#include "core/matrix/CMatrixCache.h"
#include "core/matrix/CMatrixTexts.h"
#include "core/matrix/CVariableMatrix.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The fuzz bytes follow the stamp from buildStamp() and 12 zero bytes, so they are read as
    // what comes after that header.
    std::string bytes = qrn::CMatrixCache::buildStamp() + std::string(12, '\0');
    bytes.append(reinterpret_cast<const char*>(data), size);
    qrn::CVariableMatrix matrix;
    // A refused cache leaves nothing to walk; only an accepted matrix goes on to the lookups
    // below.
    if (!qrn::CMatrixCache::deserialize(matrix, bytes, 0, 0))
        return 0;
    // Whatever was accepted must be safe to walk.
    qrn::CMatrixTexts texts(matrix);
    for (std::size_t v = 0; v < matrix.versionCount(); ++v) {
        // Each stored version stands in as a device with its own version number and the flag
        // false, so every descriptor is looked up once per version.
        qrn::sMatrixDevice device{&matrix.versionAt(v), matrix.versionAt(v).versionNumber, false};
        for (std::size_t i = 0; i < matrix.descriptorCount(); ++i) {
            const qrn::CDeviceValue& value = matrix.descriptorAt(i);
            matrix.variantForDevice(value, device);
            texts.groupPath(value, device);
            texts.optionText(value, 1);
        }
        // The status words are asked for once per version, after all its descriptors.
        matrix.bitValues().statusWords(matrix.versionAt(v), false);
    }
    return 0;
}
