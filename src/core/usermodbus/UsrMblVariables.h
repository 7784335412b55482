#pragma once

#include "core/matrix/CDeviceValue.h"
#include "core/matrix/CDeviceWerte.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qrn {

class CVariableMatrix;

// What the list check needs to know of a variable of the device.
struct sUsrMblVariable {
    int registerNo = 0;               // the variable's own first register
    EValueType type = EValueType::Integer;
    std::string name;                 // shown in the list's name column
};

// Finds a variable of the device by its exact macro name; none when the device has no such one.
using UsrMblLookup = std::function<std::optional<sUsrMblVariable>(std::string_view macro)>;

// The lookup over the variable matrix for a device's matrix version, with names in the matrix's
// current UI language. The matrix must outlive the lookup.
UsrMblLookup MatrixUsrMblLookup(const CVariableMatrix& matrix, const sMatrixDevice& device);

} // namespace qrn
