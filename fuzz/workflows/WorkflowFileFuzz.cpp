#include "core/matrix/CDeviceValue.h"
#include "core/workflows/PageConventions.h"
#include "core/workflows/WorkflowDefinition.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Workflow files come from users and other installations: any bytes give a workflow or a reason,
// a loaded workflow keeps its invariant (the last screen ends it), and the page conventions take
// whatever the pages say.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static qrn::CDeviceValue known;
    known.macro = "CalCount";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qrn::sWorkflow workflow;
    const qrn::sWorkflowLoad load = qrn::ParseWorkflow(
        bytes, "/fuzz/w.xml", [](std::string_view m) { return m == "CalCount" ? &known : nullptr; }, workflow);
    if (load.ok && !workflow.screens.empty() && !workflow.screens.back().final)
        std::abort();
    if (!load.ok && !workflow.screens.empty())
        std::abort();
    for (const qrn::sScreen& s : workflow.screens)
        for (const qrn::CDeviceValue* v : s.variables)
            if (v != &known)
                std::abort();
    // The same bytes as page texts and addresses.
    const qrn::sReadFromDevice read = qrn::ParseReadFromDevice(bytes, [](std::string_view m) { return m == "CalCount"; });
    if (read.bound && read.macro != "CalCount")
        std::abort();
    const qrn::sNavigation n = qrn::ClassifyNavigation(bytes, "/fuzz", false);
    if (n.kind == qrn::ENavigation::InPane && bytes.substr(0, 5) == "http:")
        std::abort();
    return 0;
}
