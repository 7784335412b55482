/*
 * Runs the server side of a remote-panel session over plain byte buffers and encodes the panel
 * display as framebuffer updates. greeting must come first, because it draws the 16-byte challenge
 * that take later checks the response against. take walks the states Challenge, Init and Running,
 * consuming only complete messages and leaving partial ones in the caller's buffer; in Running
 * each key or pointer event is applied to the panel and followed by refresh. refresh renders the
 * panel, has encodeChanges compare it tile by tile with the last canvas sent, and then stores it
 * as sent. EncodePanelRectangle chooses RRE or raw per tile by size.
 */
#include "tools/gcsim/SimVncSession.h"

#include "core/remote/VncAuth.h"
#include "core/remote/VncWire.h"
#include "tools/gcsim/SimDevice.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace qrn::sim {

namespace {

// Header fields go out big-endian (be16, be32), while pixel values go out little-endian (le16).
void be16(std::vector<std::uint8_t>& b, int v)
{
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void be32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    be16(b, static_cast<int>(v >> 16));
    be16(b, static_cast<int>(v & 0xFFFF));
}
void le16(std::vector<std::uint8_t>& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Returns at the first differing pixel.
bool tileDiffers(const SimPanelCanvas& a, const SimPanelCanvas& b, int x, int y, int w, int h)
{
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            if (a.pixel(col, row) != b.pixel(col, row))
                return true;
    return false;
}

} // namespace

std::vector<std::uint8_t> EncodePanelRectangle(const SimPanelCanvas& canvas, int x, int y, int w, int h)
{
    std::map<std::uint16_t, int> counts;
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            ++counts[canvas.pixel(col, row)];
    // The most frequent colour becomes the RRE background. On a tie max_element keeps the first,
    // which is the lowest pixel value because the map is ordered.
    const auto background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    // Sub-rectangles: the runs of other colours along each row.
    struct Run {
        std::uint16_t pixel;
        int x, y, w;
    };
    std::vector<Run> runs;
    // Each horizontal run of one non-background colour becomes a sub-rectangle one pixel high,
    // with coordinates relative to the rectangle.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w;) {
            const std::uint16_t p = canvas.pixel(x + col, y + row);
            int end = col + 1;
            while (end < w && canvas.pixel(x + end, y + row) == p)
                ++end;
            if (p != background)
                runs.push_back({p, col, row, end - col});
            col = end;
        }
    std::vector<std::uint8_t> out;
    be16(out, x);
    be16(out, y);
    be16(out, w);
    be16(out, h);
    // Both sizes leave out the 12-byte rectangle header. RRE costs 4 bytes of count, 2 of
    // background and 10 per run; raw costs 2 per pixel. A 64×8 tile is 1024 raw bytes, so RRE is
    // chosen with up to 101 runs (6 + 1010 = 1016).
    const std::size_t rawBytes = std::size_t(w) * h * 2;
    const std::size_t rreBytes = 6 + runs.size() * 10;
    if (rreBytes < rawBytes && runs.size() <= 999) {
        be32(out, static_cast<std::uint32_t>(vnc::kEncodingRre));
        be32(out, static_cast<std::uint32_t>(runs.size()));
        le16(out, background);
        for (const Run& r : runs) {
            le16(out, r.pixel);
            be16(out, r.x);
            be16(out, r.y);
            be16(out, r.w);
            be16(out, 1);
        }
    } else {
        be32(out, static_cast<std::uint32_t>(vnc::kEncodingRaw));
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                le16(out, canvas.pixel(col, row));
    }
    return out;
}

// The seed fixes the challenge sequence, so equal seeds give equal challenges. The panel is built
// from the device.
SimVncSession::SimVncSession(const SimDevice& device, std::string password, Trace trace, std::uint32_t seed)
    : m_device(device)
    , m_password(std::move(password))
    , m_trace(std::move(trace))
    , m_random(seed)
    , m_panel(device)
{
}

void SimVncSession::trace(const std::string& text) const
{
    if (m_trace)
        m_trace(m_device.name() + ": panel " + text);
}

std::vector<std::uint8_t> SimVncSession::greeting()
{
    // Each draw of the generator is cut to its low byte.
    for (auto& b : m_challenge)
        b = static_cast<std::uint8_t>(m_random());
    trace("connection opened, challenge sent");
    return {m_challenge.begin(), m_challenge.end()};
}

SimVncSession::Output SimVncSession::take(std::vector<std::uint8_t>& in)
{
    Output out;
    // used counts the bytes consumed in this call; they are erased from in only at the end.
    std::size_t used = 0;
    auto left = [&] { return in.size() - used; };
    while (!out.close) {
        if (m_state == State::Challenge) {
            // Waits for the full 16-byte response; a shorter tail stays in in for the next call.
            if (left() < 16)
                break;
            VncChallenge response{};
            std::copy_n(in.begin() + static_cast<long>(used), 16, response.begin());
            used += 16;
            // An empty password accepts any response.
            const bool accepted = m_password.empty() || response == VncResponse(m_challenge, m_password);
            // The result byte means nothing to the program; a refused login is simply closed.
            out.bytes.push_back(accepted ? 0 : 1);
            if (!accepted) {
                trace("login refused (wrong password), connection closed");
                m_state = State::Closed;
                out.close = true;
                break;
            }
            m_state = State::Init;
        } else if (m_state == State::Init) {
            if (left() < 1)
                break;
            // The one-byte client init is taken without looking at its value. The first refresh
            // then sends the whole display, because nothing has been sent yet.
            ++used;
            m_state = State::Running;
            trace("login ok, page " + SimPanel::pageName(m_panel.page()));
            const auto update = refresh();
            out.bytes.insert(out.bytes.end(), update.begin(), update.end());
        } else if (m_state == State::Running) {
            if (left() < 1)
                break;
            const std::uint8_t type = in[used];
            if (type == vnc::kKeyEvent) {
                if (left() < 4)
                    break;
                // A key event is the type byte, a flag where zero counts as a press, and a
                // little-endian 16-bit code; only presses reach the panel.
                const bool pressed = in[used + 1] == 0;
                const std::uint16_t code = ReadLe16(&in[used + 2]);
                used += 4;
                char text[96];
                if (pressed) {
                    const bool known = m_panel.key(code);
                    std::snprintf(text, sizeof text, "key %u pressed%s, page %s", code, known ? "" : " (no meaning)",
                                  SimPanel::pageName(m_panel.page()).c_str());
                } else {
                    std::snprintf(text, sizeof text, "key %u released", code);
                }
                trace(text);
            } else if (type == vnc::kPointerEvent) {
                if (left() < 6)
                    break;
                const std::uint8_t buttons = in[used + 1];
                const int x = ReadBe16(&in[used + 2]), y = ReadBe16(&in[used + 4]);
                used += 6;
                // A click fires only when the left button goes from up to down, judged against the
                // mask of the previous pointer event, so holding or dragging does not repeat it.
                const bool leftDown = (buttons & vnc::kButtonLeft) && !(m_buttons & vnc::kButtonLeft);
                m_buttons = buttons;
                if (leftDown && m_panel.click(x, y))
                    trace("button at " + std::to_string(x) + "," + std::to_string(y) + " pressed, page " +
                          SimPanel::pageName(m_panel.page()));
            } else {
                trace("unknown client message " + std::to_string(type) + ", connection closed");
                m_state = State::Closed;
                out.close = true;
                break;
            }
            // Every handled event is followed by the changes it caused, which may be none.
            const auto update = refresh();
            out.bytes.insert(out.bytes.end(), update.begin(), update.end());
        } else {
            break;
        }
    }
    // Drops the consumed bytes; an incomplete message stays at the front for the next call.
    in.erase(in.begin(), in.begin() + static_cast<long>(std::min(used, in.size())));
    return out;
}

std::vector<std::uint8_t> SimVncSession::refresh()
{
    if (m_state != State::Running)
        return {};
    SimPanelCanvas now;
    m_panel.render(now);
    // m_sentAny false means no canvas has been sent yet, so every tile goes out; later calls send
    // only the changed tiles.
    auto bytes = encodeChanges(now, !m_sentAny);
    m_sent = now;
    m_sentAny = true;
    return bytes;
}

std::vector<std::uint8_t> SimVncSession::encodeChanges(const SimPanelCanvas& now, bool everything)
{
    std::vector<std::uint8_t> rectangles;
    int count = 0;
    for (int y = 0; y < SimPanelCanvas::kHeight; y += kTileHeight)
        for (int x = 0; x < SimPanelCanvas::kWidth; x += kTileWidth) {
            // Tiles at the right and bottom edges are clipped to the canvas.
            const int w = std::min(kTileWidth, SimPanelCanvas::kWidth - x);
            const int h = std::min(kTileHeight, SimPanelCanvas::kHeight - y);
            if (!everything && !tileDiffers(now, m_sent, x, y, w, h))
                continue;
            const auto rect = EncodePanelRectangle(now, x, y, w, h);
            rectangles.insert(rectangles.end(), rect.begin(), rect.end());
            ++count;
        }
    // When no tile changed, no message is sent at all rather than an empty update.
    if (count == 0)
        return {};
    // The message type, one padding byte, then the big-endian rectangle count.
    std::vector<std::uint8_t> out{vnc::kFramebufferUpdate, 0};
    be16(out, count);
    out.insert(out.end(), rectangles.begin(), rectangles.end());
    return out;
}

} // namespace qrn::sim
