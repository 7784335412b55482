/*
 * Renders a report layout, a list of text lines, into a PDF writer. DrawLayout hands the lines to
 * LayoutPages, which keeps a running vertical position in centimetres from the top and a page
 * count, and sends each line by its leading keyword to text, image or a page break. Text lines
 * pass through ExpandLayoutText, which fills in placeholders from sLayoutData and may draw whole
 * protocol rows through a callback while it expands. Anything that cannot be resolved is drawn as
 * "###" and added to the outcome's error log with its line number. WriteLayoutReport runs this on
 * a new A4 writer and saves the result.
 */
#include "core/reports/LayoutRenderer.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/pdf/CPdfWriter.h"
#include "core/reports/PdfProtocol.h"

namespace qrn {

namespace {

constexpr const char* kLayoutFont = "Arial";
// Drawn in place of a missing image or an unknown line, and appended to the text for a missing
// variable; each such case also adds an error log line.
constexpr const char* kMissing = "###";

// Meant for one draw call: draw sets the page count back to 1, but it does not clear the error log
// or the running position.
class LayoutPages {
public:
    LayoutPages(CPdfWriter& writer, const sLayoutData& data, const sLayoutMessages& messages)
        : m_writer(writer), m_data(data), m_messages(messages)
    {
    }

    sLayoutOutcome draw(const std::vector<std::string>& lines)
    {
        // The writer already holds the first page, so counting starts at one and each page break
        // adds one.
        m_outcome.pages = 1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Used by log as a 1-based prefix: for the third line it writes "<line word> 3: item:
            // message".
            m_lineNumber = static_cast<int>(i) + 1;
            drawLine(lines[i]);
        }
        return m_outcome;
    }

private:
    void log(const std::string& item, const std::string& message)
    {
        m_outcome.errorLog += m_messages.line + " " + std::to_string(m_lineNumber) + ": " + item + ": " + message + "\n";
    }

    void mark(double xCm, double yCm)
    {
        // Sets its own size, so the marker is always 0.6 cm whatever font the last text used.
        m_writer.SetFont(kLayoutFont, CmToPoints(0.6));
        m_writer.Text(CmToPoints(xCm), CmToPoints(yCm), kMissing);
    }

    void drawLine(const std::string& line)
    {
        const auto token = MatchToken(line, 0, kLineKeywords);
        // An unrecognised line is logged whole, marked at 2 cm and given 0.8 cm of height, so
        // later lines do not overlap the marker.
        if (!token) {
            log(line, m_messages.invalidToken);
            mark(2, m_y);
            m_y += 0.8;
            return;
        }
        switch (token->keyword) {
        case kLineText: text(token->argument, std::string_view(line).substr(token->length)); break;
        case kLineJpg: image(token->argument, std::string_view(line).substr(token->length)); break;
        // Any other line keyword starts a new page.
        default: pageBreak(); break;
        }
    }

    void text(const std::string& argument, std::string_view content)
    {
        const sLayoutPosition position = ParsePosition(argument);
        const double x = position.x.value_or(2);
        if (position.y)
            m_y = kReportPageHeightCm - *position.y;
        double h = position.h.value_or(0.4);
        const double t = position.t.value_or(0.3);
        // A font taller than the line height widens the line to 4/3 of the font: t 0.6 with h 0.4
        // gives h 0.8.
        if (t > h)
            h = t * 4 / 3;
        // An empty text line is a blank line of height h; a given y has still taken effect.
        if (content.empty()) {
            m_y += h;
            return;
        }
        // Row placeholders are drawn during expansion at the running position, each moving it down
        // 0.4 cm, so the line's own text lands below them.
        const std::string output = ExpandLayoutText(
            content, m_data, m_outcome.pages, [this](const std::string& item) { log(item, m_messages.macroNotFound); },
            [this](const sProtocolRow& row) {
                DrawProtocolRow(m_writer, row, m_y);
                m_y += 0.4;
            });
        // A line that expands to nothing, such as one with only row placeholders, adds no height
        // of its own.
        if (output.empty())
            return;
        m_writer.SetFont(kLayoutFont, CmToPoints(t));
        m_writer.Text(CmToPoints(x), CmToPoints(m_y), output);
        m_y += h;
    }

    void image(const std::string& argument, std::string_view content)
    {
        const sLayoutPosition position = ParsePosition(argument);
        const double x = position.x.value_or(2);
        // The image goes at the given or the running position and never moves the running
        // position.
        const double y = position.y ? kReportPageHeightCm - *position.y : m_y;
        const double h = position.h.value_or(0);
        const std::string file(TrimWhiteSpaceString(content));
        std::string path = file;
        // A bare file name is looked up in the layout's folder; a name containing either slash is
        // used as given.
        if (file.find_first_of("\\/") == std::string::npos && !m_data.layoutFolder.empty())
            path = m_data.layoutFolder + "/" + file;
        std::string bytes;
        std::optional<std::pair<int, int>> size;
        // An empty name, an unreadable file and data that JpegImageSize rejects all count as not
        // found.
        if (!file.empty() && readWholeFile(path, bytes))
            size = JpegImageSize(bytes);
        if (!size) {
            log(file, m_messages.fileNotFound);
            mark(x, y);
            return;
        }
        // Without a height the image keeps its pixel size, one pixel a point.
        const double height = h > 0 ? CmToPoints(h) : size->second;
        // With a height, the width keeps the aspect ratio: 400 x 200 pixels at h 2 cm give a
        // height of 2 cm in points and a width twice that.
        const double width = h > 0 ? height * size->first / size->second : size->first;
        // A non-empty return from Jpeg is an error text; it is reported like a missing file.
        if (!m_writer.Jpeg(path, CmToPoints(x), CmToPoints(y), width, height).empty()) {
            log(file, m_messages.fileNotFound);
            mark(x, y);
        }
    }

    void pageBreak()
    {
        m_writer.NewPage();
        ++m_outcome.pages;
        m_y = kReportPageTopCm;
    }

    static std::string TrimWhiteSpaceString(std::string_view text)
    {
        // Only ASCII white space is trimmed; content of white space alone gives an empty name.
        const auto first = text.find_first_not_of(" \t\r\n\v\f");
        if (first == std::string_view::npos)
            return {};
        const auto last = text.find_last_not_of(" \t\r\n\v\f");
        return std::string(text.substr(first, last - first + 1));
    }

    CPdfWriter& m_writer;
    const sLayoutData& m_data;
    const sLayoutMessages& m_messages;
    sLayoutOutcome m_outcome;
    double m_y = kReportPageTopCm;
    int m_lineNumber = 0;
};

} // namespace

sLayoutMessages LayoutMessages()
{
    // Catalog texts in the field order of sLayoutMessages: line word, then the macro, file and
    // token messages.
    return {LoadText(548), LoadText(3701), LoadText(3702), LoadText(3703)};
}

std::string ExpandLayoutText(std::string_view text, const sLayoutData& data, int page,
                             const std::function<void(const std::string& item)>& macroMissing,
                             const std::function<void(const sProtocolRow&)>& row)
{
    std::string output;
    // A single pass; where no placeholder starts, one character is copied and the scan moves on by
    // one.
    for (std::size_t pos = 0; pos < text.size();) {
        const auto token = MatchToken(text, pos, kPlaceholderKeywords);
        if (!token) {
            output += text[pos++];
            continue;
        }
        pos += token->length;
        // The argument's first character is dropped to get the name; an empty argument leaves the
        // name empty.
        const std::string name = token->argument.empty() ? std::string() : token->argument.substr(1);
        if (PlaceholderNeedsVariable(token->keyword)) {
            std::optional<sProtocolRow> variable;
            // Without an argument or a lookup function the variable counts as missing, and the
            // callback gets the name or an empty text.
            if (!token->argument.empty() && data.find)
                variable = data.find(name);
            if (!variable) {
                if (macroMissing)
                    macroMissing(token->argument.empty() ? std::string() : name);
                output += kMissing;
                continue;
            }
            switch (token->keyword) {
            case kPhCoordinate2:
            case kPhCoordinate: output += variable->coordinate; break;
            case kPhName: output += variable->name; break;
            case kPhValue: output += variable->value; break;
            case kPhUnit: output += variable->unit; break;
            case kPhChapter: output += variable->chapter; break;
            // Adds no text; the whole row goes to the caller, which draws it.
            case kPhRow:
                if (row)
                    row(*variable);
                break;
            default: break;
            }
            continue;
        }
        switch (token->keyword) {
        case kPhPage: output += std::to_string(page); break;
        case kPhDate: output += ReportDateText(data.now); break;
        case kPhAsk: {
            const CAskField* field = nullptr;
            // The loop does not stop at a match, so among fields with the same name the last one
            // wins.
            for (const CAskField& f : data.askFields)
                if (f.name == name)
                    field = &f;
            // With no matching field the name itself is shown; an empty answer shows a single
            // blank.
            output += !field ? name : field->answer.empty() ? std::string(" ") : field->answer;
            break;
        }
        // Any other keyword is dropped from the output.
        default: break;
        }
    }
    return output;
}

sLayoutOutcome DrawLayout(CPdfWriter& writer, const std::vector<std::string>& lines, const sLayoutData& data,
                          const sLayoutMessages& messages)
{
    LayoutPages pages(writer, data, messages);
    return pages.draw(lines);
}

sLayoutReport WriteLayoutReport(const std::string& pdfPath, const std::vector<std::string>& lines,
                                const sLayoutData& data, const sLayoutMessages& messages)
{
    sLayoutReport report;
    CPdfWriter writer(kA4Portrait);
    writer.SetFont(kLayoutFont, CmToPoints(0.6));
    report.outcome = DrawLayout(writer, lines, data, messages);
    // The outcome is returned even when saving fails; the save error is wrapped in a catalog text.
    if (const std::string error = writer.Save(pdfPath); !error.empty())
        report.error = FillText(LoadText(3113), {error});
    return report;
}

} // namespace qrn
