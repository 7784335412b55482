#pragma once

#include "core/matrix/CBitNames.h"
#include "core/matrix/CVariableMatrix.h"

#include <string>

namespace qrn {

// The texts of descriptors in the matrix's current UI language, always taken from the variant
// that fits the device.
class CMatrixTexts {
public:
    explicit CMatrixTexts(const CVariableMatrix& matrix) : m_matrix(matrix) {}

    std::string text(const CDeviceValue& value, const sMatrixDevice& device) const;
    // The unit column as written; the unit shown for a reference ("&Macro") is the current
    // value of its unit source, which the value model reads.
    std::string unit(const CDeviceValue& value, const sMatrixDevice& device) const;
    std::string description(const CDeviceValue& value, const sMatrixDevice& device) const;
    std::string format(const CDeviceValue& value, const sMatrixDevice& device) const;
    std::string typeName(const CDeviceValue& value, const sMatrixDevice& device) const;
    std::string coordinateText(const CDeviceValue& value, const sMatrixDevice& device) const;
    // Option text of the current language; "??%d" when the index is out of range.
    std::string optionText(const CDeviceValue& value, int index) const;
    // Index of an option text, searching German, English, then Russian; -1 when none.
    int optionIndex(const CDeviceValue& value, const std::string& text) const;
    // Coordinate and text joined by "%s   %s".
    std::string treeLabel(const CDeviceValue& value, const sMatrixDevice& device) const;
    // Texts of the enclosing Heads, outermost first, joined by "->".
    std::string groupPath(const CDeviceValue& value, const sMatrixDevice& device) const;
    // Name of a bit in the current language (empty outside 0..15).
    std::string bitName(const CBitNames& entry, int bit) const;
    // Text of a status word for the status-word chooser (a stream family drops its number).
    std::string displayName(const sBitNameEntry& row) const;

private:
    const CVariableMatrix& m_matrix;
};

} // namespace qrn
