/*
 * Sorts a device's variables into class bits and picks the ones a mask selects.
 */
#include "core/params/ParamClass.h"

namespace qrn {

int VariableClass(const CVariableMatrix& matrix, const CDeviceValue& variant, const sMatrixDevice& device)
{
    if (variant.type == EValueType::Head)
        return kParClassNone;
    const sAccessKind* kind = matrix.accessKind(variant, device);
    // Writability is tested before chapter 29, so a writable version entry counts as a parameter.
    // Any other version entry has class 5, which mask 2 leaves out (5 AND 2 = 0) and mask 6
    // selects.
    if (kind && kind->writable)
        return kParClassParameter;
    if (variant.coordinate.part[0] == 29)
        return kParClassVersion;
    return kParClassValue;
}

std::vector<const CDeviceValue*> SelectedVariables(const CVariableMatrix& matrix, const sMatrixDevice& device, int mask)
{
    std::vector<const CDeviceValue*> selected;
    if (!device.version)
        return selected;
    for (const CDeviceValue* value : device.version->descriptors)
        if (value->registerCount > 0 && IsSelected(VariableClass(matrix, *value, device), mask))
            selected.push_back(value);
    return selected;
}

} // namespace qrn
