#include "core/matrix/CDeviceValue.h"
#include "core/plots/PlotFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Any legacy plot text reads without crashing; every plot it yields has entries and a name of
// its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto numeric = [] {
        auto* v = new qrn::CDeviceValue();
        v->macro = "ColumnTemp_0";
        v->type = qrn::EValueType::Float;
        return v;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto result = qrn::ParseLegacyPlotIni(
        text, "usrplot.ini", [](std::string_view macro) { return macro == numeric->macro ? numeric : nullptr; }, {});
    for (std::size_t i = 0; i < result.plots.size(); ++i) {
        if (result.plots[i].entries.empty())
            __builtin_trap();
        for (std::size_t j = 0; j < i; ++j)
            if (result.plots[j].name == result.plots[i].name)
                __builtin_trap();
    }
    return 0;
}
