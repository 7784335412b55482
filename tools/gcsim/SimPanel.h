#pragma once

#include "tools/gcsim/SimPanelCanvas.h"

#include <cstdint>
#include <string>

namespace qrn::sim {

class SimDevice;

// The training panel a simulated analyser shows on its display: a main page with the current
// stream, its component concentrations and the device status, a menu and four pages behind it.
// The arrow keys, Enter, Escape and the round front key move through the pages, and so do the
// four buttons along the bottom edge. Drawn afresh from the device's live values on request.
class SimPanel {
public:
    enum class EPage { Main, Menu, Values, Columns, Status, Info };
    // Windows virtual-key codes the device understands, and its own front key.
    static constexpr std::uint16_t kKeyEnter = 0x0D;
    static constexpr std::uint16_t kKeyEscape = 0x1B;
    static constexpr std::uint16_t kKeyLeft = 0x25;
    static constexpr std::uint16_t kKeyUp = 0x26;
    static constexpr std::uint16_t kKeyRight = 0x27;
    static constexpr std::uint16_t kKeyDown = 0x28;
    static constexpr std::uint16_t kFrontKey = 227;
    // The buttons along the bottom edge: front key, left, right, Escape.
    static constexpr int kButtonTop = 210;
    static constexpr int kButtonHeight = 28;
    static constexpr int kButtonWidth = 150;
    static constexpr int kButtonCount = 4;
    static int buttonLeft(int index) { return 8 + index * 158; }

    explicit SimPanel(const SimDevice& device) : m_device(device) {}

    // A key press; false when the key means nothing to the panel.
    bool key(std::uint16_t code);
    // A click of the left button; false when it hit no button.
    bool click(int x, int y);

    EPage page() const { return m_page; }
    int menuSelection() const { return m_selection; }
    static std::string pageName(EPage page);

    void render(SimPanelCanvas& canvas) const;

private:
    void drawHeader(SimPanelCanvas& c, const std::string& title) const;
    void drawButtons(SimPanelCanvas& c) const;
    void drawMain(SimPanelCanvas& c) const;
    void drawMenu(SimPanelCanvas& c) const;
    void drawValues(SimPanelCanvas& c) const;
    void drawColumns(SimPanelCanvas& c) const;
    void drawStatus(SimPanelCanvas& c) const;
    void drawInfo(SimPanelCanvas& c) const;
    double number(const std::string& macro, double fallback = 0) const;
    int currentStream() const;

    const SimDevice& m_device;
    EPage m_page = EPage::Main;
    int m_selection = 0;
};

} // namespace qrn::sim
