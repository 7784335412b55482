// Unscrambled matrix file content, as UTF-16 (with byte-order mark) or as readable UTF-8 text.
#include "core/matrix/CMatrixBuilder.h"
#include "core/matrix/CMatrixLoadError.h"
#include "core/matrix/CMatrixTexts.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    qrn::CVariableMatrix matrix;
    qrn::CMatrixBuilder builder(matrix);
    try {
        // Twice, as an old and a new version: the second merges into the rings of the first.
        for (int version : {12, 300}) {
            if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
                builder.addVersion(version, "fuzz", input);
            else
                builder.addVersionUtf8(version, "fuzz", input);
        }
    } catch (const qrn::CMatrixLoadError&) {
        return 0;
    }
    qrn::CMatrixTexts texts(matrix);
    qrn::sMatrixDevice device{matrix.version(300), 300, true};
    for (const qrn::CDeviceValue* head : matrix.macroHeads()) {
        texts.groupPath(*head, device);
        texts.treeLabel(*head, device);
        matrix.accessKind(*head, device);
        matrix.firstVersion(*head);
    }
    return 0;
}
