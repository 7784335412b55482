// A parameter file of any layout (current, older UTF-8, ANSI report), read strictly and leniently
// against a small matrix of every value type; what is read must compare with itself.
#include "core/matrix/CMatrixBuilder.h"
#include "core/params/CParameterFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

const char* const kMatrix =
    "Register;Coordinate;Macro;Count;Type;R5;R6;Access;AltAccess;Id;Unit;Format;MenuEN;MenuRU;Min;Max;Def;TextDE;TextEN;TextRU;Desc;R21\n"
    "0;1.0.0;H_1;0;Head;;;A;;0;;{};{};{};;;;Kopf;Head;Head;;\n"
    "100;1.1.1;F;2;Float;;;E;A;1;°C;%.1f;;;;;;F;F;F;;\n"
    "102;1.1.2;I;1;Integer;;;C;A;2;;%d;;;;;;I;I;I;;\n"
    "103;1.1.3;X;1;Integer;;;C;A;3;;%04X;;;;;;X;X;X;;\n"
    "104;1.1.4;M;1;Menue;;;C;A;4;;{aus|ein};{off|on};{off|on};;;;M;M;M;;\n"
    "105;1.1.5;D;4;Double;;;Z;A;5;;%g;;;;;;D;D;D;;\n"
    "109;1.1.6;U;2;Unixtime;;;C;A;6;;;;;;;;U;U;U;;\n"
    "111;1.1.7;T;5;Text;;;C;A;7;;%s;;;;;;T;T;T;;\n"
    "116;1.1.8;L;2;Long;;;N;A;8;;%ld;;;;;;L;L;L;;\n"
    "118;1.1.9;C;3;Code;;;C;A;9;;%s;;;;;;C;C;C;;\n";

const qrn::CVariableMatrix& matrix()
{
    static qrn::CVariableMatrix m;
    // The lambda runs only on the first call and builds the matrix as version 310; later calls
    // return the same matrix.
    static const bool built = [] {
        qrn::CMatrixBuilder builder(m);
        builder.addVersionUtf8(310, "fuzz", kMatrix);
        return true;
    }();
    (void)built;
    return m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const qrn::CVariableMatrix& m = matrix();
    // The device is version 310 of that matrix, and the time is fixed, so a finding replays the
    // same way.
    const qrn::sParContext context{&m, qrn::sMatrixDevice{m.version(310), 310, false}, {}, 1700000000};
    // Lenient first, then strict, each into its own empty set.
    for (const bool strict : {false, true}) {
        qrn::sParSet set;
        const qrn::sParReadResult result = qrn::ParseParameterFile(context, bytes, "fuzz.csv", set, strict);
        // A read that reports success must leave its log empty.
        if (result.ok && !result.log.empty())
            std::abort();
        // Every entry must name its variable and hold 2 bytes per register, e.g. 10 bytes for the
        // 5-register T.
        for (const qrn::sParWert& entry : set)
            if (!entry.variable || entry.registers.size() != static_cast<std::size_t>(entry.variable->registerCount) * 2)
                std::abort();
        // A set compared with itself must give no differences.
        if (!qrn::CompareSets(m, context.device, set, set, false).empty())
            std::abort();
    }
    (void)qrn::SplitParameterLine(bytes, ';');
    return 0;
}
