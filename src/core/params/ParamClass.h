#pragma once

#include "core/matrix/CVariableMatrix.h"

namespace qrn {

// Class bits of a variable for the parameter reader, computed against one device. A variable is
// selected for an operation when (class AND mask) is not zero.
inline constexpr int kParClassNone = 0;       // menu group node: never selected
inline constexpr int kParClassValue = 1;      // readable only
inline constexpr int kParClassParameter = 2;  // writable on this device
inline constexpr int kParClassVersion = 5;    // chapter 29, the version information (bits 1 and 4)

inline constexpr int kParMaskParameters = 2;      // "Parameterprotokoll", the configuration check
inline constexpr int kParMaskWithVersions = 6;    // "Parameterprotokoll (inkl. Version Info)"
inline constexpr int kParMaskAll = 3;             // report layouts

int VariableClass(const CVariableMatrix& matrix, const CDeviceValue& variant, const sMatrixDevice& device);
inline bool IsSelected(int variableClass, int mask) { return (variableClass & mask) != 0; }

// The variables of the device's matrix version selected by `mask`, in matrix (menu) order.
std::vector<const CDeviceValue*> SelectedVariables(const CVariableMatrix& matrix, const sMatrixDevice& device,
                                                   int mask);

} // namespace qrn
