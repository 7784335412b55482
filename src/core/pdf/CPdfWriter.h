#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qrn {

// A page size in PDF points (1/72 inch).
struct sPageSize {
    double width = 0;
    double height = 0;
    bool operator==(const sPageSize&) const = default;
};

inline constexpr double kPointsPerCm = 28.3465;
// 210 x 297 mm in points.
inline constexpr sPageSize kA4Portrait{595.2756, 841.8898};
inline constexpr sPageSize kA4Landscape{841.8898, 595.2756};

// Writes a PDF document: pages of a given size, text in a named font and size (any Unicode text,
// Cyrillic included), lines, rectangles and JPEG images, drawn with cairo and pango so that the
// core and the command-line companion write PDFs without a display.
//
// Positions are in points from the top-left corner of the page, y growing downwards; a text
// position names the top-left corner of the text's line box. Fonts are named as the program's
// layouts name them ("Arial", "Arial Unicode MS Standard") and mapped to installed fonts with the
// same metrics. JPEG files are embedded as they are, not decoded and re-encoded.
//
// The document is kept in memory and written by Save as a temporary file that is renamed over
// the target, so a failed or abandoned run never leaves half a PDF or destroys an older one.
class CPdfWriter {
public:
    explicit CPdfWriter(sPageSize firstPage = kA4Portrait);
    ~CPdfWriter();
    CPdfWriter(const CPdfWriter&) = delete;
    CPdfWriter& operator=(const CPdfWriter&) = delete;

    // Ends the current page and starts the next one (of `size`, default: the current size).
    void NewPage(std::optional<sPageSize> size = std::nullopt);
    int PageNumber() const; // 1 for the first page
    sPageSize PageSize() const;

    // The font for the following texts; `family` is mapped by FontFamilyFor.
    void SetFont(const std::string& family, double sizePoints, bool bold = false);
    void Text(double x, double y, std::string_view utf8);
    // Width and height of a text's line box in the current font, in points.
    double TextWidth(std::string_view utf8) const;
    double LineHeight() const;

    void Line(double x1, double y1, double x2, double y2, double lineWidth = 0.5);
    void Rectangle(double x, double y, double width, double height, double lineWidth = 0.5, bool filled = false);
    // Draws the JPEG file scaled into the rectangle. Returns why not when the file is no readable
    // baseline or progressive JPEG; nothing is drawn then.
    std::string Jpeg(const std::string& path, double x, double y, double width, double height);

    // Finishes the document and writes it to `path` atomically. Returns an empty text on
    // success, else why the file could not be written. The writer cannot be used afterwards.
    std::string Save(const std::string& path);

    // The installed family that stands in for a family the program names.
    static std::string FontFamilyFor(const std::string& family);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Pixel width and height of a JPEG image, read from its frame header; nullopt when the bytes are
// not a JPEG with a frame header.
std::optional<std::pair<int, int>> JpegImageSize(std::string_view bytes);

} // namespace qrn
