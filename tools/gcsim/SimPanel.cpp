/*
 * Draws the simulated front-panel display and moves between its pages on key codes and mouse
 * clicks. `m_page` and the menu's `m_selection` are the only state that key() and click() change.
 * render() reads every shown number fresh from the device by macro name, so each frame shows the
 * device's current values. The button strip drawn by drawButtons() and the hit test in click()
 * share the same button geometry and the same order of four buttons.
 */
#include "tools/gcsim/SimPanel.h"

#include "core/remote/VncWire.h"
#include "tools/gcsim/SimDevice.h"
#include "tools/gcsim/SimProcess.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace qrn::sim {

namespace {

// Panel colours, converted once into the 16-bit pixel form that VncPixelFromRgb produces.
const std::uint16_t kBackground = VncPixelFromRgb(16, 24, 40);
const std::uint16_t kBar = VncPixelFromRgb(0, 70, 140);
const std::uint16_t kText = VncPixelFromRgb(235, 240, 245);
const std::uint16_t kDim = VncPixelFromRgb(140, 160, 180);
const std::uint16_t kAccent = VncPixelFromRgb(255, 200, 40);
const std::uint16_t kOk = VncPixelFromRgb(40, 200, 90);
const std::uint16_t kWarn = VncPixelFromRgb(250, 190, 30);
const std::uint16_t kError = VncPixelFromRgb(240, 50, 50);
const std::uint16_t kButton = VncPixelFromRgb(60, 80, 110);
const std::uint16_t kSelection = VncPixelFromRgb(0, 110, 200);

// First row of page content, just below the 26-pixel header bar.
constexpr int kContentTop = 34;

// The menu's entries and the pages they open; the page ring of the left and right keys.
constexpr std::array<SimPanel::EPage, 4> kMenuPages{SimPanel::EPage::Values, SimPanel::EPage::Columns,
                                                     SimPanel::EPage::Status, SimPanel::EPage::Info};
// Menu is not part of the ring, so left and right never land on it, and key() ignores them while
// the menu is open.
constexpr std::array<SimPanel::EPage, 5> kRing{SimPanel::EPage::Main, SimPanel::EPage::Values,
                                               SimPanel::EPage::Columns, SimPanel::EPage::Status,
                                               SimPanel::EPage::Info};

// Formats one number into a 64-byte buffer, and longer results are cut off by snprintf.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

int ringIndex(SimPanel::EPage page)
{
    for (std::size_t i = 0; i < kRing.size(); ++i)
        if (kRing[i] == page)
            return static_cast<int>(i);
    // Pages outside the ring map to index 0.
    return 0;
}

} // namespace

std::string SimPanel::pageName(EPage page)
{
    switch (page) {
    case EPage::Main: return "Hauptseite";
    case EPage::Menu: return "Menue";
    case EPage::Values: return "Messwerte";
    case EPage::Columns: return "Saeulen";
    case EPage::Status: return "Status";
    case EPage::Info: return "Info";
    }
    return {};
}

// Returns true when the key was taken, even when the page does not change (Enter on a data page).
// Up and down outside the menu, left and right inside it, and unknown codes return false.
bool SimPanel::key(std::uint16_t code)
{
    const int menuSize = static_cast<int>(kMenuPages.size());
    switch (code) {
    case kFrontKey:
        m_page = m_page == EPage::Menu ? EPage::Main : EPage::Menu;
        return true;
    case kKeyEscape:
        // Escape from Main or Menu goes to Main, and from any data page back to the menu.
        m_page = m_page == EPage::Main || m_page == EPage::Menu ? EPage::Main : EPage::Menu;
        return true;
    case kKeyEnter:
        if (m_page == EPage::Menu)
            m_page = kMenuPages[m_selection];
        else if (m_page == EPage::Main)
            m_page = EPage::Menu;
        return true;
    case kKeyUp:
    case kKeyDown:
        if (m_page != EPage::Menu)
            return false;
        // Adding menuSize - 1 steps back with wrap-around: Up from entry 0 gives (0 + 3) % 4 = 3.
        m_selection = (m_selection + (code == kKeyDown ? 1 : menuSize - 1)) % menuSize;
        return true;
    case kKeyLeft:
    case kKeyRight: {
        if (m_page == EPage::Menu)
            return false;
        const int n = static_cast<int>(kRing.size());
        // Wraps both ways: Right from Info gives (4 + 1) % 5 = 0, Main.
        m_page = kRing[(ringIndex(m_page) + (code == kKeyRight ? 1 : n - 1)) % n];
        return true;
    }
    default: return false;
    }
}

bool SimPanel::click(int x, int y)
{
    // Same order as the labels in drawButtons(), so button i sends the key of label i.
    static constexpr std::uint16_t kButtonKeys[kButtonCount] = {kFrontKey, kKeyLeft, kKeyRight, kKeyEscape};
    // Only the button strip reacts. Clicks elsewhere, and in the gaps between buttons, return
    // false.
    if (y < kButtonTop || y >= kButtonTop + kButtonHeight)
        return false;
    for (int i = 0; i < kButtonCount; ++i)
        if (x >= buttonLeft(i) && x < buttonLeft(i) + kButtonWidth) {
            // The click counts as handled even when key() ignores that key on the current page.
            key(kButtonKeys[i]);
            return true;
        }
    return false;
}

double SimPanel::number(const std::string& macro, double fallback) const
{
    const auto value = m_device.value(macro);
    // Falls back when the device has no variable of that macro, e.g. one missing from the running
    // matrix version.
    return value ? value->number : fallback;
}

int SimPanel::currentStream() const
{
    // The stream number is truncated to an int, and without the variable stream 1 is shown.
    return static_cast<int>(number("StreamNo_ALL", 1));
}

void SimPanel::render(SimPanelCanvas& c) const
{
    c.fill(0, 0, SimPanelCanvas::kWidth, SimPanelCanvas::kHeight, kBackground);
    drawHeader(c, pageName(m_page));
    switch (m_page) {
    case EPage::Main: drawMain(c); break;
    case EPage::Menu: drawMenu(c); break;
    case EPage::Values: drawValues(c); break;
    case EPage::Columns: drawColumns(c); break;
    case EPage::Status: drawStatus(c); break;
    case EPage::Info: drawInfo(c); break;
    }
    // Buttons are drawn last, so they stay on top of any page content that reaches into the strip.
    drawButtons(c);
}

void SimPanel::drawHeader(SimPanelCanvas& c, const std::string& title) const
{
    c.fill(0, 0, SimPanelCanvas::kWidth, 26, kBar);
    c.text(8, 6, m_device.name().empty() ? "GC5820" : m_device.name(), 2, kText);
    c.text(250, 6, title, 2, kAccent);
    // DeviceTime is read as seconds since the epoch and shown as UTC time of day.
    const auto seconds = static_cast<std::time_t>(number("DeviceTime", 0));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
    // Right-aligned with an 8-pixel margin: x = canvas width − 8 − text width at scale 2.
    c.text(SimPanelCanvas::kWidth - 8 - SimPanelCanvas::textWidth(clock, 2), 6, clock, 2, kText);
}

void SimPanel::drawButtons(SimPanelCanvas& c) const
{
    static constexpr const char* kLabels[kButtonCount] = {"MENU", "<", ">", "ESC"};
    for (int i = 0; i < kButtonCount; ++i) {
        const int x = buttonLeft(i);
        c.fill(x, kButtonTop, kButtonWidth, kButtonHeight, kButton);
        c.frame(x, kButtonTop, kButtonWidth, kButtonHeight, kDim);
        const int w = SimPanelCanvas::textWidth(kLabels[i], 2);
        // Centred: x + (button width − label width) / 2.
        c.text(x + (kButtonWidth - w) / 2, kButtonTop + 7, kLabels[i], 2, kText);
    }
}

void SimPanel::drawMain(SimPanelCanvas& c) const
{
    const int stream = currentStream();
    c.text(12, kContentTop + 4, "STROM " + std::to_string(stream), 3, kText);
    c.text(220, kContentTop + 4, format("LAUFZEIT %.0f S", number("CurrentRunningTime")), 2, kDim);
    c.text(220, kContentTop + 22, format("HO %.3f MJ/M3", number("Ho_S" + std::to_string(stream))), 2, kText);
    const auto& names = SimProcess::componentNames();
    // Component indices shown on the main page, in two columns of three. i = 4 gives column 1, row
    // 1, at x = 322, y = 106.
    static constexpr int kShown[6] = {0, 1, 2, 3, 9, 10};
    for (int i = 0; i < 6; ++i) {
        const int col = i / 3, row = i % 3;
        const std::string macro = std::string("Conc_") + names[kShown[i]] + "_" + std::to_string(stream);
        const int x = 12 + col * 310, y = kContentTop + 50 + row * 22;
        c.text(x, y, names[kShown[i]], 2, kDim);
        c.text(x + 110, y, format("%8.3f %%", number(macro)), 2, kText);
    }
    const double warn = number("WarnStatus"), error = number("ErrorStatus");
    // Any nonzero error status takes precedence over a warning, and both zero shows normal
    // operation.
    const char* state = error ? "FEHLER" : warn ? "WARNUNG" : "BETRIEB OK";
    const std::uint16_t colour = error ? kError : warn ? kWarn : kOk;
    c.fill(12, kContentTop + 124, 16, 16, colour);
    c.text(38, kContentTop + 125, state, 2, colour);
    c.text(330, kContentTop + 125, "FRONTTASTE: MENU", 2, kDim);
}

void SimPanel::drawMenu(SimPanelCanvas& c) const
{
    for (std::size_t i = 0; i < kMenuPages.size(); ++i) {
        // Rows are 40 pixels apart, and the selection bar starts 6 pixels above its row's text.
        const int y = kContentTop + 6 + static_cast<int>(i) * 40;
        if (static_cast<int>(i) == m_selection)
            c.fill(40, y - 6, 560, 34, kSelection);
        c.text(60, y, std::to_string(i + 1) + "  " + pageName(kMenuPages[i]), 3, kText);
    }
}

void SimPanel::drawValues(SimPanelCanvas& c) const
{
    const int stream = currentStream();
    const auto& names = SimProcess::componentNames();
    for (int i = 0; i < SimProcess::kComponentCount; ++i) {
        // Six components per column: component 7 lands in column 1, row 1.
        const int col = i / 6, row = i % 6;
        const std::string macro = std::string("Conc_") + names[i] + "_" + std::to_string(stream);
        const int x = 12 + col * 310, y = kContentTop + 6 + row * 28;
        c.text(x, y, names[i], 2, kDim);
        c.text(x + 110, y, format("%8.3f %%", number(macro)), 2, kText);
    }
}

void SimPanel::drawColumns(SimPanelCanvas& c) const
{
    c.text(12, kContentTop + 6, "SAEULE    SOLL    IST     DRUCK", 2, kDim);
    // Macros use column indices 0..2, and the display numbers them 1..3.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        const int y = kContentTop + 36 + i * 30;
        c.text(12, y, std::to_string(i + 1), 2, kText);
        c.text(120, y, format("%5.1f", number("SetColumnTemp_" + n)), 2, kText);
        c.text(216, y, format("%5.1f C", number("ColumnTemp_" + n)), 2, kText);
        c.text(336, y, format("%5.2f BAR", number("ColumnPressure_" + n)), 2, kText);
    }
    c.text(12, kContentTop + 136, format("MESSGAS %5.1f", number("SampleGas")), 2, kDim);
}

void SimPanel::drawStatus(SimPanelCanvas& c) const
{
    const struct {
        const char* label;
        const char* macro;
        std::uint16_t colour;
    } rows[] = {{"HINWEIS", "HinStatus", kAccent}, {"WARNUNG", "WarnStatus", kWarn}, {"FEHLER", "ErrorStatus", kError}};
    for (int i = 0; i < 3; ++i) {
        const double v = number(rows[i].macro);
        const int y = kContentTop + 10 + i * 36;
        // A nonzero status counts as active and is shown in its row's colour with its value,
        // rounded, in brackets.
        c.fill(12, y, 18, 18, v ? rows[i].colour : kButton);
        c.text(44, y + 2, rows[i].label, 2, kText);
        c.text(250, y + 2, v ? format("AKTIV (%.0f)", v) : std::string("-"), 2, v ? rows[i].colour : kDim);
    }
}

void SimPanel::drawInfo(SimPanelCanvas& c) const
{
    c.text(12, kContentTop + 8, "GC5820 SIMULATOR - SCHULUNGSANZEIGE", 2, kDim);
    c.text(12, kContentTop + 40, "MATRIXVERSION " + std::to_string(m_device.matrixVersion()), 2, kText);
    // Without a GasAnalyzerNo variable, the configured measuring unit number is shown.
    c.text(12, kContentTop + 68, format("MESSWERK NR %.0f", number("GasAnalyzerNo", m_device.config().measuringUnitNo)), 2, kText);
    c.text(12, kContentTop + 96, format("BETRIEBSSTUNDEN %.0f", number("OperatingHours")), 2, kText);
    c.text(12, kContentTop + 124, format("GERAETETEMPERATUR %.1f C", number("CabinetTemp")), 2, kText);
}

} // namespace qrn::sim
