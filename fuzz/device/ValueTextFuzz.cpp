#include "core/device/ValueConversion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// A user's text for any variable type, register count, signedness, coding and display format:
// it is either refused with a reason or gives exactly 2 x count wire bytes, which read back
// without harm. Display formats come from matrix files and are fuzzed too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    qrn::CDeviceValue variant;
    variant.type = static_cast<qrn::EValueType>(data[0] % qrn::kValueTypeCount);
    variant.registerCount = data[1] % 21;
    variant.isUnsigned = data[2] & 1;
    variant.isHexadecimal = data[2] & 2;
    const qrn::sValueCoding coding{data[2] >> 2 & 3, data[2] >> 4 & 3};
    const std::size_t formatLength = std::min<std::size_t>(data[3] % 16, size - 4);
    variant.format.assign(reinterpret_cast<const char*>(data + 4), formatLength);
    variant.options[0] = {"aus", "ein"};
    variant.options[1] = {"off", "on"};
    const std::string text(reinterpret_cast<const char*>(data + 4 + formatLength), size - 4 - formatLength);

    std::vector<std::uint8_t> wire;
    const std::string error = qrn::ParseValueText(variant, text, coding, wire, 1700000000);
    if (error.empty()) {
        if (wire.size() != static_cast<std::size_t>(variant.registerCount) * 2)
            std::abort();
        qrn::ConvertRegisters(variant.type, wire.data(), wire.size(), coding);
        (void)qrn::FormatConverted(variant, wire.data(), wire.size(), coding, {});
    }
    // The same bytes as register contents straight from a device.
    std::vector<std::uint8_t> raw(text.begin(), text.end());
    raw.resize(static_cast<std::size_t>(variant.registerCount) * 2);
    qrn::ConvertRegisters(variant.type, raw.data(), raw.size(), coding);
    (void)qrn::FormatConverted(variant, raw.data(), raw.size(), coding, {});
    double number = 0;
    if (qrn::ConvertedAsNumber(variant, raw.data(), raw.size(), number))
        (void)qrn::NumberAsText(variant, number, {});
    return 0;
}
