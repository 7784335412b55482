/*
 * Tests saving and reopening window arrangements with CWindowConfiguration. An arrangement covers
 * main windows with their placement, devices, screens and screen settings, plus any extra window
 * kind registered through addWindowKind. The fixture makes the values screen a SplitScreen, so a
 * splitter position travels through the file. It also registers NoteWindows, whose labels are
 * saved and restored by their text. ParseWindowConfiguration reads a file into a result carrying
 * an error text, and open takes that result and returns how many main windows it opened. This lets
 * parse errors, unknown versions and sparse or off-screen entries each be checked.
 */
#include "ShellFixture.h"

#include "core/base/AtomicFile.h"
#include "ui/shell/CScreen.h"
#include "ui/shell/CWindowConfiguration.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace qrn::ui {
namespace {

// A value screen stand-in that keeps a splitter position in its element.
class SplitScreen : public CScreen {
public:
    explicit SplitScreen(QWidget* parent) : CScreen(true, parent) {}
    QString className() const override { return QStringLiteral("CScreenValues"); }
};

// Another kind of top-level window the configuration keeps, with a text of its own.
struct NoteWindows {
    std::vector<std::unique_ptr<QLabel>> open;
    // A kind is a name plus three functions: one lists the open windows, one writes a window into
    // its element, and one creates a window from an element.
    sConfiguredWindowKind kind()
    {
        return {QStringLiteral("note"),
                [this] {
                    QList<QWidget*> list;
                    for (auto& w : open)
                        list.append(w.get());
                    return list;
                },
                [](QWidget* window, xmlNodePtr element) {
                    // Windows of this kind are QLabels, made either by the restore function below
                    // or by the test, so the cast holds.
                    setChildText(element, "text", static_cast<QLabel*>(window)->text());
                },
                [this](xmlNodePtr element) { open.push_back(std::make_unique<QLabel>(childText(element, "text"))); }};
    }
};

class WindowConfiguration : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Registered before the configuration is made, so every values screen opened in these
        // tests is a SplitScreen.
        context->setScreenFactory(kScreenValues, [](CMainFrame&, QWidget* parent) { return new SplitScreen(parent); });
        configuration = std::make_unique<CWindowConfiguration>(*context, *manager);
        configuration->addWindowKind(notes.kind());
    }
    void TearDown() override
    {
        // The configuration was built on the context and the manager, so it goes before
        // ShellFixture::TearDown destroys them.
        configuration.reset();
        ShellFixture::TearDown();
    }
    QString path(const char* name) const { return settingsDir.path() + QLatin1Char('/') + name; }
    void write(const char* name, const std::string& text) { writeFileAtomically(path(name).toStdString(), text); }
    // Works like the fixture's teardown but also closes the notes, and keeps the configuration so
    // the arrangement can be reopened.
    void closeAll()
    {
        for (CMainFrame* frame : manager->mainWindows()) {
            frame->setAttribute(Qt::WA_DeleteOnClose, false);
            delete frame;
        }
        notes.open.clear();
    }

    NoteWindows notes;
    std::unique_ptr<CWindowConfiguration> configuration;
};

TEST_F(WindowConfiguration, SavedWindowsComeBackWithTheirDevicesScreensAndSettings)
{
    qrn::sWindowPlacement where;
    where.showCmd = kShowNormal;
    where.normal = {40, 50, 640, 450};
    CMainFrame* first = manager->openMainWindow(gc1, gc1, kScreenValues, &where);
    // 333 lies inside the splitter range, so it should come back unchanged.
    static_cast<CScreen*>(first->screen(kScreenValues))->setSplitterPos(333);
    where.normal = {60, 70, 660, 470};
    // Opened with kNoDevice selected; after reopening, the selection is gc3, read back from the
    // device element.
    manager->openMainWindow(gc3, kNoDevice, kScreenErrors, &where);
    notes.open.push_back(std::make_unique<QLabel>(QStringLiteral("Säule 1")));
    // save returns an error text, which is empty on success.
    ASSERT_EQ(configuration->save(path("arrangement.zqw")), "");

    closeAll();
    ASSERT_TRUE(manager->mainWindows().empty());
    const sParsedWindowConfiguration parsed = ParseWindowConfiguration(path("arrangement.zqw"));
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    // open counts main windows only; the note window is restored as well but not counted.
    EXPECT_EQ(configuration->open(parsed), 2);

    const auto frames = manager->mainWindows();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->currentDevice(), gc1);
    EXPECT_EQ(frames[0]->currentScreen(), kScreenValues);
    EXPECT_EQ(frames[0]->screen(kScreenValues)->splitterPos(), 333);
    EXPECT_EQ(frames[0]->placement().normal, (qrn::sScreenRect{40, 50, 640, 450}));
    EXPECT_EQ(frames[1]->currentDevice(), gc3);
    EXPECT_EQ(frames[1]->currentScreen(), kScreenErrors);
    EXPECT_EQ(frames[1]->selectedDevice(), gc3) << "the selected device comes back from \"device\"";
    ASSERT_EQ(notes.open.size(), 1u);
    EXPECT_EQ(notes.open[0]->text(), QStringLiteral("Säule 1"));
}

TEST_F(WindowConfiguration, ABrokenOrForeignFileOpensNothing)
{
    write("broken.zqw", "<winconf version=\"1\">\n<mainframe>\n</winconf>\n");
    const sParsedWindowConfiguration broken = ParseWindowConfiguration(path("broken.zqw"));
    EXPECT_TRUE(broken.error.startsWith(QStringLiteral("Fehler beim Lesen von:\n") + path("broken.zqw")))
        << broken.error.toStdString();
    EXPECT_TRUE(broken.error.contains(QStringLiteral("\nZeile: 4\n"))) << broken.error.toStdString(); // the end of the data
    EXPECT_EQ(configuration->open(broken), 0);

    // A file of a later version parses without error but is marked not usable, and opening it
    // opens nothing.
    write("v2.zqw", "<winconf version=\"2\"><mainframe><tab>2</tab></mainframe></winconf>");
    const sParsedWindowConfiguration newer = ParseWindowConfiguration(path("v2.zqw"));
    EXPECT_TRUE(newer.error.isEmpty());
    EXPECT_FALSE(newer.usable());
    EXPECT_EQ(configuration->open(newer), 0);
    EXPECT_TRUE(manager->mainWindows().empty());

    const sParsedWindowConfiguration missing = ParseWindowConfiguration(path("missing.zqw"));
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST_F(WindowConfiguration, MissingValuesTakeTheirDefaultsAndWindowsStayOnTheScreens)
{
    settings->Values().Startmaske = kScreenValues;
    // The first window gives only a device and a show state. The second names a device the fixture
    // lacks, a non-numeric tab, and a rectangle far off any screen.
    write("sparse.zqw", "<winconf version=\"1\">"
                        "<mainframe><device>GC-Süd</device><show>2</show></mainframe>"
                        "<mainframe><device>GC-Ost</device><tab>x</tab>"
                        "<left>-30000</left><top>-30000</top><right>-29000</right><bottom>-29500</bottom></mainframe>"
                        "</winconf>");
    EXPECT_EQ(configuration->open(ParseWindowConfiguration(path("sparse.zqw"))), 2);
    const auto frames = manager->mainWindows();
    ASSERT_EQ(frames.size(), 2u);
    // "GC-Süd" is the fixture's second device, gc2.
    EXPECT_EQ(frames[0]->currentDevice(), gc2);
    EXPECT_EQ(frames[0]->currentScreen(), kScreenValues) << "no tab: the start screen of the settings";
    EXPECT_FALSE(frames[0]->isMinimized()) << "a minimized window comes back normal";
    EXPECT_EQ(frames[1]->currentDevice(), gc1) << "an unknown device: the first one";
    EXPECT_EQ(frames[1]->selectedDevice(), kNoDevice) << "and all devices on the error screen";
    // Only an overlap with the primary screen's available area is checked, not an exact position.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const qrn::sScreenRect placed = frames[1]->placement().normal;
    EXPECT_TRUE(screen.intersects(QRect(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top)))
        << "a window far off every screen is moved onto one";
}

} // namespace
} // namespace qrn::ui
