/*
 * Lays out the parameter protocol, a table of grouped rows over A4 pages, each page with a header.
 * ProtocolPages walks the rows once, keeping the running position in centimetres from the top and
 * the page count. Before each row it decides whether a new page must start, and draws the header
 * and the group heading there. At each group change it looks ahead with followingInGroup so that a
 * group which fits on a page is not split. WritePdfProtocol draws into a new writer and saves it.
 */
#include "core/reports/PdfProtocol.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/pdf/CPdfWriter.h"

#include <optional>

namespace qrn {

namespace {

constexpr const char* kProtocolFont = "Arial Unicode MS Standard";
// Left edges of the coordinate, name, value and unit columns, in the order DrawProtocolRow draws
// them.
constexpr double kColumnsCm[] = {2, 4, 11, 18};
constexpr double kRowHeightCm = 0.4;
// Equals the two 0.6 cm steps that heading takes.
constexpr double kHeadingHeightCm = 1.2;
// A group taller than a page is broken anyway; it starts on the current page only when that is
// already filled below this line.
constexpr double kTallGroupStartCm = 18.7;

struct sLogo {
    std::string path;
    int width = 0;
    int height = 0;
};

// Gives no logo for an empty path, an unreadable file or data that JpegImageSize rejects;
// otherwise it keeps the pixel size for the aspect ratio.
std::optional<sLogo> loadLogo(const std::string& path)
{
    std::string bytes;
    if (path.empty() || !readWholeFile(path, bytes))
        return std::nullopt;
    const auto size = JpegImageSize(bytes);
    if (!size)
        return std::nullopt;
    return sLogo{path, size->first, size->second};
}

// Number of rows after `from` that belong to its group without a break in between.
int followingInGroup(const std::vector<sProtocolRow>& rows, std::size_t from)
{
    int n = 0;
    // Counts only the run right after `from`: for groups 5, 5, 5, 7 and `from` 0 it returns 2.
    for (std::size_t i = from + 1; i < rows.size() && rows[i].group == rows[from].group; ++i)
        ++n;
    return n;
}

class ProtocolPages {
public:
    ProtocolPages(CPdfWriter& writer, const sPdfProtocolOptions& options)
        : m_writer(writer), m_options(options), m_logo(loadLogo(options.logoPath)),
          m_date(ReportDateText(options.created))
    {
    }

    int draw(const std::vector<sProtocolRow>& rows)
    {
        // Without rows the protocol is a single page holding only the header.
        if (rows.empty())
            header();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const bool groupChanged = i == 0 || rows[i].group != rows[i - 1].group;
            bool newPage = i == 0;
            if (groupChanged && !newPage) {
                // Heading and row heights count only once the first ones have been drawn.
                const double g = m_headingHeight + m_rowHeight * followingInGroup(rows, i);
                // A group needing more than the 23.7 cm of an empty page cannot be kept on one
                // page.
                const bool tall = kReportPageTopCm + g > kReportPageBottomCm;
                // A shorter group must fit whole: at y 20 with nine following rows, 20 + 1.2 + 3.6
                // = 24.8 stays on the page; at y 23 the group moves to a new page.
                const bool fits = tall ? m_y > kTallGroupStartCm : m_y + g < kReportPageBottomCm;
                newPage = !fits;
            }
            // A row that would pass the bottom line starts a new page, even inside a group.
            if (!newPage && m_y + m_rowHeight > kReportPageBottomCm)
                newPage = true;
            if (newPage) {
                // The writer already has the first page, so only later pages are added.
                if (m_pages > 0)
                    m_writer.NewPage();
                header();
                // A new page always repeats the current row's group heading, which is how a
                // continued group gets its heading again.
                heading(rows[i]);
            } else if (groupChanged) {
                heading(rows[i]);
            }
            DrawProtocolRow(m_writer, rows[i], m_y);
            m_y += kRowHeightCm;
            m_rowHeight = kRowHeightCm;
        }
        return m_pages;
    }

private:
    void header()
    {
        ++m_pages;
        m_y = 1;
        m_writer.SetFont(kProtocolFont, CmToPoints(0.6));
        m_writer.Text(CmToPoints(2), CmToPoints(m_y), m_options.title);
        m_y += 0.8;
        m_writer.SetFont(kProtocolFont, CmToPoints(0.35));
        m_writer.Text(CmToPoints(2), CmToPoints(m_y),
                      m_date + "     " + m_options.pageWord + " " + std::to_string(m_pages));
        // The logo is 2.6 cm wide at 16.4 cm, its height scaled by the pixel ratio: 300 x 150
        // pixels give 1.3 cm.
        if (m_logo)
            m_writer.Jpeg(m_logo->path, CmToPoints(16.4), CmToPoints(1), CmToPoints(2.6),
                          CmToPoints(2.6) * m_logo->height / m_logo->width);
        // Rows start at the fixed top line whatever height the header took.
        m_y = kReportPageTopCm;
    }

    void heading(const sProtocolRow& row)
    {
        m_y += 0.6;
        m_writer.SetFont(kProtocolFont, CmToPoints(0.45));
        m_writer.Text(CmToPoints(2), CmToPoints(m_y), row.groupHeading);
        m_y += 0.6;
        // From now on the group look-ahead counts the heading's height.
        m_headingHeight = kHeadingHeightCm;
    }

    CPdfWriter& m_writer;
    const sPdfProtocolOptions& m_options;
    std::optional<sLogo> m_logo;
    std::string m_date;
    double m_y = kReportPageTopCm;
    double m_headingHeight = 0;
    double m_rowHeight = 0;
    int m_pages = 0;
};

} // namespace

double CmToPoints(double cm)
{
    return cm * kPointsPerCm;
}

std::string ReportDateText(std::time_t when)
{
    std::tm tm{};
    localtime_r(&when, &tm);
    char buffer[128];
    // strftime returns 0 when the text does not fit the buffer or is empty; the date text is then
    // empty.
    if (std::strftime(buffer, sizeof buffer, "%c", &tm) == 0)
        return {};
    return buffer;
}

sPdfProtocolOptions PdfProtocolOptions(const std::string& logoPath)
{
    // Field order of sPdfProtocolOptions: title, page word, logo path, creation time.
    return {LoadText(3645), LoadText(3112), logoPath, std::time(nullptr)};
}

void DrawProtocolRow(CPdfWriter& writer, const sProtocolRow& row, double yCm)
{
    writer.SetFont(kProtocolFont, CmToPoints(0.3));
    const std::string* texts[] = {&row.coordinate, &row.name, &row.value, &row.unit};
    for (int i = 0; i < 4; ++i)
        writer.Text(CmToPoints(kColumnsCm[i]), CmToPoints(yCm), *texts[i]);
}

int DrawPdfProtocol(CPdfWriter& writer, const std::vector<sProtocolRow>& rows, const sPdfProtocolOptions& options)
{
    ProtocolPages pages(writer, options);
    return pages.draw(rows);
}

std::string WritePdfProtocol(const std::string& path, const std::vector<sProtocolRow>& rows,
                             const sPdfProtocolOptions& options)
{
    CPdfWriter writer(kA4Portrait);
    // The page count is not needed here; a save error is wrapped in a catalog text.
    DrawPdfProtocol(writer, rows, options);
    if (const std::string error = writer.Save(path); !error.empty())
        return FillText(LoadText(3113), {error});
    return {};
}

} // namespace qrn
