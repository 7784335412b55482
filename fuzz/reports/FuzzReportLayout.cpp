// A report layout file of either encoding: decoded, split, its tokens, positions, ask fields and
// placeholders expanded, and drawn into a PDF kept in memory (image lines left out: they name
// files to read).
#include "core/pdf/CPdfWriter.h"
#include "core/reports/LayoutRenderer.h"
#include "core/reports/ReportLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Fontconfig keeps its font caches for the life of the process; they are not leaks of the layout.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto text = qrn::DecodeLayoutText(bytes);
    if (!text)
        return 0;
    std::vector<std::string> lines;
    for (const std::string& line : qrn::LayoutLinesForRendering(*text)) {
        const auto token = qrn::MatchToken(line, 0, qrn::kLineKeywords);
        if (token) {
            if (token->length > line.size())
                std::abort();
            (void)qrn::ParsePosition(token->argument);
            if (token->keyword == qrn::kLineJpg)
                continue;
        }
        lines.push_back(line);
    }
    qrn::sLayoutData layout;
    layout.find = [](const std::string& macro) -> std::optional<qrn::sProtocolRow> {
        if (macro.empty() || macro[0] != 'M')
            return std::nullopt;
        return qrn::sProtocolRow{macro, "1.2.3", "Name", "1.5", "bar", 1, "1.2.0 Gruppe", "1: Kapitel"};
    };
    layout.askFields = qrn::CollectAskFields(lines);
    for (qrn::CAskField& field : layout.askFields)
        field.answer = field.name;
    layout.layoutFolder = "/nonexistent";
    qrn::CPdfWriter writer;
    (void)qrn::DrawLayout(writer, lines, layout, qrn::sLayoutMessages{});
    // What the editor writes reads back as the same rows.
    const std::vector<std::string> rows = qrn::SplitLayoutLines(*text);
    bool plain = true;
    for (const std::string& row : rows)
        plain = plain && row.find('\n') == std::string::npos && row.find('\r') == std::string::npos;
    if (plain) {
        const auto again = qrn::DecodeLayoutText(qrn::EncodeLayoutFile(rows));
        if (!again || qrn::SplitLayoutLines(*again) != rows)
            std::abort();
    }
    return 0;
}
