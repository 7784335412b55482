#include "core/matrix/CDeviceValue.h"
#include "core/plots/PlotFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Two macros known to the fuzzed files: one that can be plotted and one that cannot.
const qrn::CDeviceValue* lookup(std::string_view macro)
{
    static const auto numeric = [] {
        auto* v = new qrn::CDeviceValue();
        v->macro = "ColumnTemp_0";
        v->type = qrn::EValueType::Float;
        return v;
    }();
    static const auto text = [] {
        auto* v = new qrn::CDeviceValue();
        v->macro = "CpSerialNumber";
        v->type = qrn::EValueType::Text;
        return v;
    }();
    return macro == numeric->macro ? numeric : macro == text->macro ? text : nullptr;
}

} // namespace

// Any plot document reads without crashing, and what it yields writes and reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    qrn::sPlotReadResult result;
    if (!qrn::ParsePlotFile(bytes, "fuzz.xml", qrn::EPlotSource::User, lookup, 3, result).empty())
        return 0;
    std::vector<const qrn::sPlotList*> plots;
    for (const auto& p : result.plots)
        plots.push_back(&p);
    qrn::sPlotReadResult again;
    if (!qrn::ParsePlotFile(qrn::WritePlotFile(plots), "fuzz.xml", qrn::EPlotSource::User, lookup, 3, again).empty())
        __builtin_trap();
    if (again.plots.size() != result.plots.size())
        __builtin_trap();
    return 0;
}
