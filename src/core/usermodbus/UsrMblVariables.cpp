/*
 * Builds the lookup that the list check uses: a closure that finds a macro among the device's
 * variables in the matrix and returns the variable's register, type and displayed name.
 */
#include "core/usermodbus/UsrMblVariables.h"

#include "core/matrix/CMatrixTexts.h"
#include "core/matrix/CVariableMatrix.h"

namespace qrn {

UsrMblLookup MatrixUsrMblLookup(const CVariableMatrix& matrix, const sMatrixDevice& device)
{
    // The matrix is held by reference and the device by copy; the lookup searches with the address
    // of its own copy.
    return [&matrix, device](std::string_view macro) -> std::optional<sUsrMblVariable> {
        const CDeviceValue* value = matrix.find(&device, macro);
        if (!value)
            return std::nullopt;
        // The name text is looked up again on each call, so it follows the matrix's current
        // language.
        return sUsrMblVariable{value->registerNo, value->type, CMatrixTexts(matrix).text(*value, device)};
    };
}

} // namespace qrn
