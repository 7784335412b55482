// The simulated front panel: its pages, its update encoding read back by the program's own
// decoder, and the program's client against the running simulator on loopback.

#include "SimTestSupport.h"

#include "LoopbackModbus.h"
#include "core/remote/CVNCException.h"
#include "core/remote/CVncClient.h"
#include "core/remote/CVncUpdateDecoder.h"
#include "core/remote/VncWire.h"
#include "tools/gcsim/SimLoopback.h"
#include "tools/gcsim/SimPanel.h"
#include "tools/gcsim/SimVncSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace qrn::sim {
namespace {

using EPage = SimPanel::EPage;

// One key sequence fed to a fresh panel, with the page and menu selection it must end on.
struct NavigationCase {
    const char* name;
    std::vector<std::uint16_t> keys;
    EPage page;
    int selection;
};

class SimPanelNavigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(SimPanelNavigation, KeysMoveThroughThePages)
{
    auto device = test::makeTestDevice();
    SimPanel panel(*device);
    for (std::uint16_t key : GetParam().keys)
        panel.key(key);
    EXPECT_EQ(SimPanel::pageName(panel.page()), SimPanel::pageName(GetParam().page));
    EXPECT_EQ(panel.menuSelection(), GetParam().selection);
}

INSTANTIATE_TEST_SUITE_P(Keys, SimPanelNavigation, ::testing::Values(
    NavigationCase{"FrontKeyOpensTheMenu", {227}, EPage::Menu, 0},
    NavigationCase{"FrontKeyAgainCloses", {227, 227}, EPage::Main, 0},
    NavigationCase{"DownAndEnterOpenTheSecondEntry", {227, 0x28, 0x0D}, EPage::Columns, 1},
    NavigationCase{"UpFromTheFirstEntryWraps", {227, 0x26, 0x0D}, EPage::Info, 3},
    NavigationCase{"EscapeLeadsFromAPageToTheMenu", {227, 0x0D, 0x1B}, EPage::Menu, 0},
    NavigationCase{"EscapeLeadsFromTheMenuToTheMainPage", {227, 0x1B}, EPage::Main, 0},
    NavigationCase{"EnterOnTheMainPageOpensTheMenu", {0x0D}, EPage::Menu, 0},
    NavigationCase{"RightWalksThePages", {0x27, 0x27}, EPage::Columns, 0},
    NavigationCase{"LeftFromTheMainPageWraps", {0x25}, EPage::Info, 0},
    NavigationCase{"UpAndDownOutsideTheMenuDoNothing", {0x28, 0x26}, EPage::Main, 0},
    NavigationCase{"OtherKeysDoNothing", {0x41, 0x70}, EPage::Main, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A point one pixel above the button bar, or two pixels left of button 1, hits nothing and returns
// false. From the main page button 0 opens the menu and button 3 leaves it, button 2 moves to
// Values and button 1 back to Main.
TEST(SimPanel, TheButtonsActLikeTheirKeysAndClicksBesideThemDoNothing)
{
    auto device = test::makeTestDevice();
    SimPanel panel(*device);
    const int y = SimPanel::kButtonTop + SimPanel::kButtonHeight / 2;
    auto centre = [](int i) { return SimPanel::buttonLeft(i) + SimPanel::kButtonWidth / 2; };
    EXPECT_FALSE(panel.click(centre(0), SimPanel::kButtonTop - 1));
    EXPECT_FALSE(panel.click(SimPanel::buttonLeft(1) - 2, y)) << "the gap between two buttons";
    EXPECT_EQ(panel.page(), EPage::Main);
    EXPECT_TRUE(panel.click(centre(0), y));
    EXPECT_EQ(panel.page(), EPage::Menu);
    EXPECT_TRUE(panel.click(centre(3), y));
    EXPECT_EQ(panel.page(), EPage::Main);
    EXPECT_TRUE(panel.click(centre(2), y));
    EXPECT_EQ(panel.page(), EPage::Values);
    EXPECT_TRUE(panel.click(centre(1), y));
    EXPECT_EQ(panel.page(), EPage::Main);
}

// Feeds a fixed message to the decoder; asking for more bytes than remain throws QuietException,
// so a decoder that reads past the rectangle fails ASSERT_NO_THROW. m_pos never passes
// m_bytes.size(), so the subtraction cannot wrap.
class MemorySource : public IVncByteSource {
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    void Read(std::uint8_t* into, std::size_t size) override
    {
        if (m_bytes.size() - m_pos < size)
            throw QuietException();
        std::memcpy(into, m_bytes.data() + m_pos, size);
        m_pos += size;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

// A rectangle to encode and the encoding EncodePanelRectangle must choose for it.
struct EncodingCase {
    const char* name;
    int x, y, w, h;
    std::int32_t encoding;
};

class SimPanelEncoding : public ::testing::TestWithParam<EncodingCase> {};

// The simulator's rectangles, read by the program's decoder, give back the simulator's pixels.
TEST_P(SimPanelEncoding, RectanglesDecodeToTheSamePixels)
{
    const EncodingCase& c = GetParam();
    SimPanelCanvas canvas;
    canvas.fill(0, 0, SimPanelCanvas::kWidth, SimPanelCanvas::kHeight, VncPixelFromRgb(16, 24, 40));
    canvas.text(70, 10, "STROM 3 C1 90.125 %", 2, VncPixelFromRgb(235, 240, 245));
    // Adjacent pixels differ by 131 across and 977 down, so the 80 by 40 block at 300..379,
    // 100..139 has no runs of one colour.
    for (int y = 100; y < 140; ++y)
        for (int x = 300; x < 380; ++x)
            canvas.fill(x, y, 1, 1, static_cast<std::uint16_t>(x * 131 + y * 977)); // no two alike

    // Framebuffer update header: the message type, a padding byte, then the rectangle count 1 as a
    // big-endian 16-bit number.
    std::vector<std::uint8_t> message{vnc::kFramebufferUpdate, 0, 0, 1};
    const auto rect = EncodePanelRectangle(canvas, c.x, c.y, c.w, c.h);
    // The rectangle header is x, y, w and h as 16-bit values, followed by the 32-bit encoding at
    // offset 8.
    EXPECT_EQ(static_cast<std::int32_t>(ReadBe32(rect.data() + 8)), c.encoding);
    message.insert(message.end(), rect.begin(), rect.end());
    CVncFramebuffer image;
    // Starting from all zero, every pixel outside the rectangle must still be 0 afterwards, so the
    // decoder may not paint beyond it.
    image.Fill(0);
    CVncLog log;
    MemorySource source(message);
    CVncUpdateDecoder decoder(source, image, log);
    ASSERT_NO_THROW(decoder.ReadMessage());
    for (int y = 0; y < SimPanelCanvas::kHeight; ++y)
        for (int x = 0; x < SimPanelCanvas::kWidth; ++x) {
            const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
            const std::uint32_t want = inside ? VncPixelToRgb(canvas.pixel(x, y)) : 0u;
            ASSERT_EQ(image.Pixel(x, y), want) << "at " << x << "," << y;
        }
}

// The first tile lies wholly in plain background, the second covers part of the scale-2 text drawn
// at 70,10, and the third covers noisy pixels from x 320 to 379 and plain background up to 383.
INSTANTIATE_TEST_SUITE_P(Tiles, SimPanelEncoding, ::testing::Values(
    EncodingCase{"PlainBackgroundIsOneRre", 0, 200, 64, 8, vnc::kEncodingRre},
    EncodingCase{"TextIsRreRuns", 64, 10, 64, 8, vnc::kEncodingRre},
    EncodingCase{"NoisyPixelsAreRaw", 320, 104, 64, 8, vnc::kEncodingRaw}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's client and the running simulator on loopback.
struct LivePanel {
    // Guards lines, which the trace callback fills and traced() searches.
    std::mutex lock;
    std::vector<std::string> lines;
    // Holds the running simulator: error is empty when it started, and panelPort is where its
    // panel listens.
    SimLoopbackDevice gc;
    CVncFramebuffer image;
    CVncLog log;
    // Counted by the client's callbacks: one per display update and one per connection end.
    std::atomic<int> updates{0};
    std::atomic<int> ended{0};
    // Declared after image and log, so both exist when the client is built from them.
    CVncClient client{image, log, sVncClientEvents{[this] { ++updates; }, [this](bool) { ++ended; }}};

    explicit LivePanel(const std::string& password)
    {
        SimDeviceConfig config;
        config.name = "GC-Nord";
        // The panel is enabled with a fixed password, and the client offers whatever password the
        // test passed in, so a mismatch exercises the refusal.
        gc = startLoopbackDevice(std::string(QRN_BINARY_DIR) + "/stage", config, 0, {true, "front5820"},
                                 [this](const std::string& line) {
                                     std::lock_guard guard(lock);
                                     lines.push_back(line);
                                 });
        client.SetHost("127.0.0.1", gc.panelPort);
        client.SetPasswordSource([password]() -> std::optional<CVncSecret> { return CVncSecret(password); });
    }
    bool traced(const std::string& text)
    {
        std::lock_guard guard(lock);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // Copies a w by h block row by row, for comparing the display before and after a change.
    std::vector<std::uint32_t> region(int x, int y, int w, int h)
    {
        std::vector<std::uint32_t> out;
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                out.push_back(image.Pixel(col, row));
        return out;
    }
};

TEST(SimPanelLive, TheClientLogsInGetsTheWholeDisplayAndAKeyChangesThePage)
{
    LivePanel live("front5820");
    ASSERT_EQ(live.gc.error, "");
    // Tick starts the connection; results arrive asynchronously and are polled with WaitUntil.
    live.client.Tick();
    ASSERT_TRUE(qrn::test::WaitUntil([&] { return live.updates >= 1; }));
    EXPECT_TRUE(live.traced("GC-Nord: panel login ok, page Hauptseite"));
    // The first update covers the whole display: the title bar's corner and the button bar.
    EXPECT_EQ(live.image.Pixel(0, 0), VncPixelToRgb(VncPixelFromRgb(0, 70, 140)));
    EXPECT_EQ(live.image.Pixel(SimPanel::buttonLeft(3) + 2, SimPanel::kButtonTop + 2),
              VncPixelToRgb(VncPixelFromRgb(60, 80, 110)));
    // The far corner being painted shows that the first update reached the last pixel.
    EXPECT_NE(live.image.Pixel(639, 239), CVncFramebuffer::kBlank);

    // The title area before the key press; the page change must alter it.
    const auto title = live.region(250, 6, 200, 14);
    // A press and a release; the trace names the key by its code, 39.
    ASSERT_TRUE(live.client.SendKey(SimPanel::kKeyRight, true));
    ASSERT_TRUE(live.client.SendKey(SimPanel::kKeyRight, false));
    EXPECT_TRUE(qrn::test::WaitUntil([&] { return live.traced("GC-Nord: panel key 39 pressed, page Messwerte"); }));
    EXPECT_TRUE(qrn::test::WaitUntil([&] { return live.region(250, 6, 200, 14) != title; }));

    // The front key goes as a special key, is traced as 227 and opens the menu.
    ASSERT_TRUE(live.client.SendSpecialKey(vnc::kFrontKey));
    EXPECT_TRUE(qrn::test::WaitUntil([&] { return live.traced("GC-Nord: panel key 227 pressed, page Menue"); }));

    live.client.Disconnect();
    EXPECT_TRUE(qrn::test::WaitUntil([&] { return live.traced("GC-Nord: panel connection closed by the program"); }));
}

TEST(SimPanelLive, AWrongPasswordIsRefusedAndTheConnectionClosed)
{
    LivePanel live("falsch");
    ASSERT_EQ(live.gc.error, "");
    live.client.Tick();
    // The end callback must fire exactly once, with no display update before the refusal.
    ASSERT_TRUE(qrn::test::WaitUntil([&] { return live.ended == 1; }));
    EXPECT_TRUE(live.traced("GC-Nord: panel login refused (wrong password), connection closed"));
    EXPECT_EQ(live.updates, 0);
}

} // namespace
} // namespace qrn::sim
