/*
 * Renders PDF pages through cairo onto a stream surface whose output collects in memory, with
 * pango laying out the text. The bytes reach a file only in Save. Impl holds the cairo context,
 * the current font and the page state that every drawing call shares, and each text call builds a
 * fresh pango layout from it. Drawing calls do nothing once Save has set `finished`. JpegImageSize
 * gives Jpeg an image's pixel size from its header without decoding it.
 */
#include "core/pdf/CPdfWriter.h"

#include "core/base/AtomicFile.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qrn {

namespace {

// Families the program's layouts and exports name, and the installed families with the same
// metrics (or, for the Unicode family, the same coverage) that stand in for them.
struct FontStandIn {
    const char* named;
    const char* installed;
};
constexpr FontStandIn kFontStandIns[] = {
    {"Arial", "Liberation Sans"},
    {"Arial Unicode MS Standard", "DejaVu Sans"},
    {"Arial Unicode MS", "DejaVu Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

// The cairo stream callback. `closure` is Impl::bytes, so each chunk cairo emits is appended to
// the in-memory document, and success is always reported.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::optional<std::pair<int, int>> JpegImageSize(std::string_view bytes)
{
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return std::nullopt;
    // Segments follow the start-of-image marker: 0xFF, a marker byte, a 16-bit big-endian length
    // that counts itself. A frame header (SOF0..SOF15 except DHT, JPG and DAC) holds the size.
    std::size_t pos = 2;
    while (pos + 4 <= bytes.size()) {
        if (at(pos) != 0xFF)
            return std::nullopt;
        const unsigned char marker = at(pos + 1);
        // Any number of 0xFF fill bytes may come before a marker; they are skipped one byte at a
        // time.
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        // The start-of-image, restart and TEM markers stand alone, with no length field.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        const std::size_t length = (static_cast<std::size_t>(at(pos + 2)) << 8) | at(pos + 3);
        // A length below 2 cannot count its own two bytes. A segment running past the data means
        // the bytes are cut off.
        if (length < 2 || pos + 2 + length > bytes.size())
            return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The frame header needs the length field, the precision byte and four size bytes, 7
            // bytes in all. With that and the bounds check above, pos + 8 lies inside the data.
            if (length < 7)
                return std::nullopt;
            // Height comes before width. For FF C0 00 11 08 01 E0 02 80 the height is 0x01E0 = 480
            // and the width is 0x0280 = 640.
            const int height = (at(pos + 5) << 8) | at(pos + 6);
            const int width = (at(pos + 7) << 8) | at(pos + 8);
            if (width <= 0 || height <= 0)
                return std::nullopt;
            return std::make_pair(width, height);
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image or scan data before any frame
            return std::nullopt;
        pos += 2 + length;
    }
    return std::nullopt;
}

struct CPdfWriter::Impl {
    std::string bytes; // the document as cairo writes it
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoFontDescription* font = nullptr;
    sPageSize page;
    int pageNumber = 1;
    bool finished = false;

    cairo_font_options_t* fontOptions = nullptr;

    explicit Impl(sPageSize size) : page(size)
    {
        // Nothing reaches the disk while pages are drawn: cairo hands its output to
        // appendToString, which collects it in `bytes`.
        surface = cairo_pdf_surface_create_for_stream(appendToString, &bytes, size.width, size.height);
        cr = cairo_create(surface);
        font = pango_font_description_from_string("Liberation Sans 10");
        // Unhinted metrics: text widths scale exactly with the size, as the layouts' positions
        // expect, and do not snap to whole points.
        fontOptions = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(fontOptions, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(fontOptions, CAIRO_HINT_STYLE_NONE);
    }
    ~Impl()
    {
        if (fontOptions)
            cairo_font_options_destroy(fontOptions);
        if (font)
            pango_font_description_free(font);
        // The context is released before the surface it draws on. After Save, `cr` is already
        // null.
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
    }

    PangoLayout* layoutFor(std::string_view utf8) const
    {
        // Each call returns a new layout, which the caller must release with g_object_unref.
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoContext* context = pango_layout_get_context(layout);
        pango_cairo_context_set_font_options(context, fontOptions);
        pango_context_set_round_glyph_positions(context, FALSE);
        // The layout must be told its context changed before it uses the font options and
        // unrounded glyph positions just set. The explicit length lets a string_view with no
        // terminating zero serve as the text.
        pango_layout_context_changed(layout);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
        return layout;
    }
};

CPdfWriter::CPdfWriter(sPageSize firstPage) : m_impl(std::make_unique<Impl>(firstPage)) {}

CPdfWriter::~CPdfWriter() = default;

std::string CPdfWriter::FontFamilyFor(const std::string& family)
{
    for (const FontStandIn& standIn : kFontStandIns)
        if (family == standIn.named)
            return standIn.installed;
    return family;
}

void CPdfWriter::NewPage(std::optional<sPageSize> size)
{
    if (m_impl->finished)
        return;
    cairo_show_page(m_impl->cr);
    // The new size is set only after the current page is shown, so it applies to the page that
    // follows. A size equal to the current one is not set again.
    if (size && !(*size == m_impl->page)) {
        m_impl->page = *size;
        cairo_pdf_surface_set_size(m_impl->surface, size->width, size->height);
    }
    ++m_impl->pageNumber;
}

int CPdfWriter::PageNumber() const
{
    return m_impl->pageNumber;
}

sPageSize CPdfWriter::PageSize() const
{
    return m_impl->page;
}

void CPdfWriter::SetFont(const std::string& family, double sizePoints, bool bold)
{
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, FontFamilyFor(family).c_str());
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // The surface's units are points, so an absolute size in device units is a size in points.
    pango_font_description_set_absolute_size(font, std::max(sizePoints, 0.5) * PANGO_SCALE);
    pango_font_description_free(m_impl->font);
    m_impl->font = font;
}

void CPdfWriter::Text(double x, double y, std::string_view utf8)
{
    if (m_impl->finished || utf8.empty())
        return;
    PangoLayout* layout = m_impl->layoutFor(utf8);
    cairo_set_source_rgb(m_impl->cr, 0, 0, 0);
    // pango_cairo_show_layout puts the layout's top-left corner at the current point, so (x, y) is
    // the top-left of the line box.
    cairo_move_to(m_impl->cr, x, y);
    pango_cairo_show_layout(m_impl->cr, layout);
    g_object_unref(layout);
}

double CPdfWriter::TextWidth(std::string_view utf8) const
{
    PangoLayout* layout = m_impl->layoutFor(utf8);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    g_object_unref(layout);
    // pango reports sizes in pango units; dividing by PANGO_SCALE gives points.
    return static_cast<double>(width) / PANGO_SCALE;
}

double CPdfWriter::LineHeight() const
{
    // A one-line sample with an accented capital and a descender is measured. Its logical height
    // is taken as the line box of the current font.
    PangoLayout* layout = m_impl->layoutFor("Ág");
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    g_object_unref(layout);
    return static_cast<double>(height) / PANGO_SCALE;
}

void CPdfWriter::Line(double x1, double y1, double x2, double y2, double lineWidth)
{
    if (m_impl->finished)
        return;
    cairo_t* cr = m_impl->cr;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, lineWidth);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

void CPdfWriter::Rectangle(double x, double y, double width, double height, double lineWidth, bool filled)
{
    if (m_impl->finished)
        return;
    cairo_t* cr = m_impl->cr;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, lineWidth);
    cairo_rectangle(cr, x, y, width, height);
    if (filled)
        cairo_fill(cr);
    else
        cairo_stroke(cr);
}

std::string CPdfWriter::Jpeg(const std::string& path, double x, double y, double width, double height)
{
    if (m_impl->finished)
        return "the document is finished";
    std::string data;
    if (!readWholeFile(path, data))
        return "cannot read " + path;
    const auto size = JpegImageSize(data);
    if (!size)
        return path + " is not a JPEG image";
    // The PDF surface embeds the JPEG data attached to an image surface as it is; the surface's
    // own pixels are never used, so they stay blank.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size->first, size->second);
    auto owned = std::make_unique<std::string>(std::move(data));
    const cairo_status_t status = cairo_surface_set_mime_data(
        image, CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(owned->data()), owned->size(),
        [](void* bytes) { std::unique_ptr<std::string>(static_cast<std::string*>(bytes)); }, owned.get());
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return cairo_status_to_string(status);
    }
    owned.release(); // the image surface frees the bytes through the callback above
    cairo_t* cr = m_impl->cr;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Scaling maps pixels to points: a 640 px wide image drawn 320 points wide gets a factor of
    // 0.5. Save and restore keep this transform from reaching later drawing.
    cairo_scale(cr, width / size->first, height / size->second);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
    return {};
}

std::string CPdfWriter::Save(const std::string& path)
{
    if (m_impl->finished)
        return "the document is finished";
    // `finished` is set before anything can fail, so after a failed Save the writer still refuses
    // any further use.
    m_impl->finished = true;
    cairo_destroy(m_impl->cr);
    m_impl->cr = nullptr;
    // Finishing the surface flushes the rest of the document through appendToString into `bytes`;
    // only then is the document complete.
    cairo_surface_finish(m_impl->surface);
    const cairo_status_t status = cairo_surface_status(m_impl->surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return cairo_status_to_string(status);
    return writeFileAtomically(path, m_impl->bytes);
}

} // namespace qrn
