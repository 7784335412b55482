/*
 * Tests of the workflow window against a simulated analyser: a LivePeer serves the device, and a
 * LiveProgram connected to its port identifies it as "GC-Nord". Each test writes a workflow into
 * the temporary wf folder or takes a shipped one, and opens a CDlgWorkflow whose services record
 * warnings and outside links instead of acting on them. The tests then wait for the window's
 * pageScanned signal and inspect the page through runJavaScript. open() must run before
 * waitForScan, show, shows, click or page, because they all use the window it creates.
 */
#include "../values/LiveViewTestSupport.h"
#include "LoopbackHttp.h"

#include "core/base/CTextCatalog.h"
#include "core/base/Texts.h"
#include "core/workflows/PageConventions.h"
#include "core/workflows/WorkflowDefinition.h"
#include "core/workflows/WorkflowList.h"
#include "ui/values/CGridValues.h"
#include "ui/shell/CShellContext.h"
#include "ui/workflows/CDlgWorkflow.h"
#include "ui/workflows/CWorkflowWindows.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>
#include <fstream>

namespace qrn::test {
namespace {

namespace fs = std::filesystem;
using ui::CDlgWorkflow;

// The window as the user sees it, with its title above (an offscreen window has no frame).
void savePicture(QWidget& window, const char* name)
{
    // Pictures are written only when QRN_TEST_PICTURES names a folder; otherwise the function has
    // no effect.
    const QString folder = qEnvironmentVariable("QRN_TEST_PICTURES");
    if (folder.isEmpty())
        return;
    const QPixmap content = window.grab();
    // A 28-pixel strip is added above the content for the title, so a 760x720 window gives a
    // 760x748 picture.
    QPixmap picture(content.width(), content.height() + 28);
    picture.fill(QColor(0x30, 0x50, 0x80));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    // The title is inset 10 pixels on each side and centred vertically in the strip.
    painter.drawText(QRect(10, 0, content.width() - 20, 28), Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
    painter.drawPixmap(0, 28, content);
    // Painting is finished before the pixmap is saved.
    painter.end();
    picture.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// The shipped workflows lie beside the staged program in one folder per language, for example "en"
// gives <staged>/Workflows_en.
std::string shippedFolder(const char* language)
{
    return stagedProgramFolder() + "/Workflows_" + language;
}

// Evaluates an expression in the page's own world and waits for its value.
QVariant evaluate(QWebEnginePage& page, const QString& expression)
{
    // The result sits in a shared pointer so that a callback arriving after the wait has given up
    // still writes into live memory.
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    page.runJavaScript(expression, [result](const QVariant& v) { *result = {true, v}; });
    // runJavaScript answers asynchronously, and its callback runs only while events are processed.
    // If the wait times out, an invalid QVariant is returned.
    eventuallyWithEvents([&] { return result->first; });
    return result->second;
}

QString textOf(QWebEnginePage& page, const QString& selector)
{
    // The selector is put inside single quotes in the script. A missing element gives "(none)",
    // which tells it apart from an element with empty text.
    return evaluate(page, QStringLiteral("(function(){var e=document.querySelector(%1);return e?e.textContent:'(none)';})()")
                              .arg(QStringLiteral("'") + selector + QStringLiteral("'")))
        .toString();
}

class WorkflowWindow : public ::testing::Test {
protected:
    // The peer is declared first, so it is built first and its port is ready for the program.
    WorkflowWindow() : program(peer.port, "GC-Nord")
    {
        EXPECT_TRUE(program.identify());
        // writeWorkflow writes into wf, and the menu test uses the same folder as the user's
        // workflow folder.
        fs::create_directories(folder.path() + "/wf");
    }
    ~WorkflowWindow() override
    {
        // The window is destroyed first, so it no longer uses the text catalog or matrix language
        // when they are reset.
        window.reset();
        SetTextCatalog(nullptr);
        shippedMatrix().setLanguage(0);
    }

    // The program's texts and the matrix texts in English, as for an English user.
    static void useEnglish()
    {
        std::vector<std::string> warnings;
        // Warnings from loading the catalog are collected and ignored.
        SetTextCatalog(CTextCatalog::LoadFile(std::string(QRN_SOURCE_DIR) + "/lang/en.tsv", warnings));
        // Language 1 of the shipped matrix pairs with the English catalog. The destructor sets it
        // back to 0.
        shippedMatrix().setLanguage(1);
    }
    // A click of the user: the mouse on the middle of the element.
    void click(const QString& id)
    {
        // The centre of the element is taken from its bounding rectangle in view coordinates. A
        // missing id makes the script fail, which gives an empty list.
        const QVariantList r = evaluate(page(), QStringLiteral("(function(){var b=document.getElementById('%1').getBoundingClientRect();"
                                                               "return [b.left+b.width/2, b.top+b.height/2];})()")
                                                    .arg(id))
                                   .toList();
        // If the element was not found, the size is not 2 and the click is not made.
        ASSERT_EQ(r.size(), 2);
        // Input goes to the view's focus proxy when it has one, since that widget receives the
        // mouse events.
        QWidget* target = window->view()->focusProxy() ? window->view()->focusProxy() : window->view();
        // Coordinates are truncated to whole pixels.
        const QPoint at(static_cast<int>(r[0].toDouble()), static_cast<int>(r[1].toDouble()));
        // The mouse is moved first, so the page sees hover before the click, as with a real user.
        QTest::mouseMove(target, at);
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
    }

    std::string writeWorkflow(const std::string& xml)
    {
        // Every call writes the same test.xml and overwrites the previous workflow.
        const std::string path = folder.path() + "/wf/test.xml";
        std::ofstream(path, std::ios::binary) << xml;
        return path;
    }
    // Opens a window and waits until its first page has been scanned.
    void open(const std::string& path)
    {
        // The access level is read from the program each time it is needed, so a login after
        // open() is seen.
        ui::sWorkflowServices services;
        services.accessLevel = [this] { return program.access.Level(); };
        // Links that leave the window are recorded in opened, and warnings in warnings. Nothing is
        // launched or shown.
        services.openExternal = [this](const QUrl& url) { opened.append(url); };
        services.warn = [this](QWidget*, const QString& text) { warnings.append(text); };
        window = std::make_unique<CDlgWorkflow>(services, QString::fromStdString(path), program.device);
        // The refresh timer is stopped, and tests refresh bindings themselves in shows().
        window->setTimerRunning(false);
        window->resize(760, 720);
        window->show();
        // A new spy starts at zero, so the consumed count is reset with it.
        scanned = std::make_unique<QSignalSpy>(window.get(), &CDlgWorkflow::pageScanned);
        scannedBefore = 0;
        // A failed assertion here ends only open(); the calling test goes on.
        ASSERT_TRUE(waitForScan());
    }
    bool waitForScan()
    {
        // waitForScan waits for one more scan than has already been consumed. For example, after
        // open() the count is 1, so show(1) waits until it exceeds 1, and the baseline then moves
        // to the new count.
        const int before = scannedBefore;
        const bool ok = eventuallyWithEvents([&] { return scanned->count() > before; });
        scannedBefore = scanned->count();
        return ok;
    }
    void show(int screen)
    {
        window->showScreen(screen);
        ASSERT_TRUE(waitForScan());
    }
    // Refreshes the bindings until the element shows the expected text.
    bool shows(const QString& selector, const std::function<bool(const QString&)>& expected)
    {
        // The bindings are refreshed on each try because the timer is stopped and nothing else
        // updates the page.
        return eventuallyWithEvents([&] {
            window->refreshBindings();
            return expected(textOf(*window->page(), selector));
        });
    }
    QWebEnginePage& page() { return *window->page(); }

    // A default-configured simulator serves the device the program connects to.
    LivePeer peer{sim::SimDeviceConfig{}};
    LiveProgram program;
    TempFolder folder;
    std::unique_ptr<CDlgWorkflow> window;
    std::unique_ptr<QSignalSpy> scanned;
    int scannedBefore = 0;
    QList<QUrl> opened;
    QStringList warnings;
};

// Every shipped workflow reads, and every macro its value lists and pages name is one the newest
// shipped matrix has for the simulated analyser.
TEST_F(WorkflowWindow, ShippedWorkflowsUseOnlyVariablesTheAnalyserHas)
{
    // Macros are looked up in the program's matrix for this device, and a null result means the
    // analyser lacks the variable.
    const sMatrixDevice md = program.device.MatrixDevice();
    const auto lookup = [&](std::string_view m) { return program.model.Matrix().find(&md, m); };
    // Three patterns pick out the raw ReadFromDEVICE values, the names of select and input fields
    // (second group), and the macro attributes of value lists.
    const QRegularExpression read(QStringLiteral("ReadFromDEVICE=\"([^\"]*)\""));
    const QRegularExpression named(QStringLiteral("<(select|input) name=\"([^\"]*)\""));
    const QRegularExpression listed(QStringLiteral("macro=\"([^\"]*)\""));
    for (const char* language : {"de", "en", "ru"}) {
        const std::vector<sWorkflowEntry> list = ListWorkflows({shippedFolder(language)});
        // Each language folder holds exactly three workflows.
        EXPECT_EQ(list.size(), 3u) << language;
        for (const sWorkflowEntry& entry : list) {
            sWorkflow w;
            const sWorkflowLoad load = LoadWorkflow(entry.path, lookup, w);
            ASSERT_TRUE(load.ok) << entry.path << load.message;
            std::ifstream in(entry.path, std::ios::binary);
            const QString text = QString::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
            std::size_t listedCount = 0;
            // macro attributes are counted in the raw text, so the comparison below fails if
            // loading dropped or added any value-list variable.
            for (auto it = listed.globalMatch(text); it.hasNext(); it.next())
                ++listedCount;
            std::size_t variables = 0;
            for (const sScreen& s : w.screens) {
                variables += s.variables.size();
                // Every screen of a shipped workflow must have a page.
                EXPECT_TRUE(s.hasPage()) << entry.path;
            }
            EXPECT_EQ(variables, listedCount) << entry.path;
            for (auto it = read.globalMatch(text); it.hasNext();) {
                const std::string value = it.next().captured(1).toStdString();
                // A value counts only when ParseReadFromDevice reports it bound with this lookup.
                EXPECT_TRUE(ParseReadFromDevice(value, [&](std::string_view m) { return lookup(m) != nullptr; }).bound)
                    << entry.path << ": " << value;
            }
            for (auto it = named.globalMatch(text); it.hasNext();) {
                const std::string macro = it.next().captured(2).toStdString();
                EXPECT_NE(lookup(macro), nullptr) << entry.path << ": " << macro;
            }
        }
    }
}

TEST_F(WorkflowWindow, BindingsShowLiveValuesOnceOrEverySecondAndFaultsWithQuestionMarks)
{
    // The column temperature is set before opening, so the first scan already finds 61.5.
    ASSERT_TRUE(peer.device->setValue("SetColumnTemp_0", {61.5, ""}));
    // Four spans use valid forms: W (live value), w (value once), E (unit) and n (name). The rest
    // test faults: an unknown macro, an unknown letter, an extra colon and an empty letter.
    open(writeWorkflow(R"(<zqf title="T"><screen id="a" title="A">
  <valuelist><v macro="SetColumnTemp_0"/></valuelist>
  <help><html><body>
    <span id="live" ReadFromDEVICE="SetColumnTemp_0:W">x</span>
    <span id="once" ReadFromDEVICE="SetColumnTemp_0:w">x</span>
    <span id="unit" ReadFromDEVICE="SetColumnTemp_0:E">x</span>
    <span id="name" ReadFromDEVICE="SetColumnTemp_0:n">x</span>
    <span id="nomacro" ReadFromDEVICE="Nope:W">x</span>
    <span id="letter" ReadFromDEVICE="SetColumnTemp_0:X">x</span>
    <span id="colons" ReadFromDEVICE="SetColumnTemp_0:W:W">x</span>
    <span id="empty" ReadFromDEVICE="SetColumnTemp_0:">x</span>
  </body></html></help></screen></zqf>)"));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("T - A - GC-Nord"));
    // The screen's value list has one macro, so the grid has one row.
    EXPECT_EQ(window->grid().model().rowCount(), 1) << "the screen's value list fills the grid";
    EXPECT_TRUE(shows(QStringLiteral("#live"), [](const QString& t) { return t == QStringLiteral("61.5"); }));
    EXPECT_EQ(textOf(page(), QStringLiteral("#once")), QStringLiteral("61.5"));
    EXPECT_EQ(textOf(page(), QStringLiteral("#unit")), QStringLiteral("\u00B0C"));
    EXPECT_EQ(textOf(page(), QStringLiteral("#nomacro")), QStringLiteral("Nope???"));
    EXPECT_EQ(textOf(page(), QStringLiteral("#letter")), QStringLiteral("X???"));
    EXPECT_EQ(textOf(page(), QStringLiteral("#colons")), QStringLiteral("SetColumnTemp_0:W:W???"));
    EXPECT_EQ(textOf(page(), QStringLiteral("#empty")), QStringLiteral("???"));
    // Only the four valid spans become bindings.
    EXPECT_EQ(window->bindings().size(), 4u);

    // Upper case follows the device; lower case was filled once and stays.
    ASSERT_TRUE(peer.device->setValue("SetColumnTemp_0", {72.25, ""}));
    // 72.25 is shown with one decimal, and either rounding is accepted.
    EXPECT_TRUE(shows(QStringLiteral("#live"), [](const QString& t) { return t == QStringLiteral("72.2") || t == QStringLiteral("72.3"); }));
    // The once-only span still shows the first value.
    EXPECT_EQ(textOf(page(), QStringLiteral("#once")), QStringLiteral("61.5"));
}

// The calibration check as shipped: at level 2 the operating mode written through the page's form
// arrives in the simulator, and the next screen shows it.
TEST_F(WorkflowWindow, AFormWriteAtLevelTwoReachesTheDeviceAndTheNextPageShowsIt)
{
    // English texts make the shipped English workflow and its statuses match the strings below.
    useEnglish();
    // At configurator level the form's field is enabled and writes pass.
    program.access.SetAccessLevel(kLevelConfigurator, "");
    open(shippedFolder("en") + "/Calibration check.xml");
    // The shipped calibration check has four screens.
    ASSERT_EQ(window->workflow().screens.size(), 4u);
    EXPECT_TRUE(shows(QStringLiteral("td.v"), [](const QString& t) { return t == QStringLiteral("Automatic"); }));
    // The grid is refreshed so the saved picture shows current values.
    window->grid().refresh();
    savePicture(*window, "workflow_calibration_overview");

    window->next();
    ASSERT_TRUE(waitForScan());
    EXPECT_EQ(window->currentScreen(), 1);
    // The field is enabled at this level.
    EXPECT_EQ(evaluate(page(), QStringLiteral("document.querySelector('select').hasAttribute('disabled')")).toBool(), false);
    EXPECT_TRUE(eventuallyWithEvents([&] {
        // The options fill asynchronously, so the test waits for all four.
        return evaluate(page(), QStringLiteral("document.querySelector('select').options.length")).toInt() == 4;
    }));
    // The third option is chosen and the form submitted through the page, as a user would. The
    // trailing 1 gives the script a plain result.
    evaluate(page(), QStringLiteral("var s=document.querySelector('select'); s.selectedIndex=2; s.form.requestSubmit(); 1"));
    // The write must reach the simulator as the number 2.
    EXPECT_TRUE(eventuallyWithEvents([&] { return peer.device->value("MSMode")->number == 2; }));
    EXPECT_TRUE(eventuallyWithEvents([&] { return window->statusText().contains(QStringLiteral("Calibration")); }))
        << window->statusText().toStdString();
    EXPECT_TRUE(shows(QStringLiteral("span.v"), [](const QString& t) { return t == QStringLiteral("Calibration"); }));
    window->grid().refresh();
    savePicture(*window, "workflow_calibration_switch");

    window->next();
    ASSERT_TRUE(waitForScan());
    EXPECT_EQ(window->currentScreen(), 2);
    EXPECT_TRUE(shows(QStringLiteral("td.v"), [](const QString& t) { return t == QStringLiteral("Calibration"); }));
    window->grid().refresh();
    savePicture(*window, "workflow_calibration_watch");
    // The write produces exactly one history line, naming the device and the macro in parentheses.
    const std::vector<sHistoryEntry> lines = program.history.Read();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].device, "GC-Nord");
    EXPECT_NE(lines[0].message.find("(MSMode)"), std::string::npos) << lines[0].message;
}

// At level 0 the field is disabled, and a write the page sends anyway is refused by the gate.
TEST_F(WorkflowWindow, TheSameWriteAtLevelZeroIsRefused)
{
    // No login is made, so the access level stays at its start value and the field is disabled.
    useEnglish();
    open(shippedFolder("en") + "/Calibration check.xml");
    show(1);
    EXPECT_EQ(evaluate(page(), QStringLiteral("document.querySelector('select').getAttribute('disabled')")).toString(),
              QStringLiteral("disabled"));
    // The page requests the write URL directly, which bypasses the disabled field.
    evaluate(page(), QStringLiteral("location.href = 'WriteToDevice?MSMode=Calibration'; 1"));
    EXPECT_TRUE(eventuallyWithEvents([&] {
        // The status must be catalog text 2315 filled with the variable's English name.
        return window->statusText() == QString::fromStdString(FillText(LoadText(2315), {"Operating mode"}));
    })) << window->statusText().toStdString();
    // The refused write leaves the device at 0 and writes no history.
    EXPECT_EQ(peer.device->value("MSMode")->number, 0);
    EXPECT_TRUE(program.history.Read().empty());

    // Logging in enables the field without reloading the page.
    program.access.SetAccessLevel(kLevelConfigurator, "");
    // The window is told the level changed, and it enables the field on the open page.
    window->accessLevelChanged();
    EXPECT_TRUE(eventuallyWithEvents([&] {
        return !evaluate(page(), QStringLiteral("document.querySelector('select').hasAttribute('disabled')")).toBool();
    }));
}

// Links: goto changes the screen, a web link leaves only on a click, a desktop entry does nothing.
TEST_F(WorkflowWindow, LinksChangeScreensOrLeaveOnAClickAndADesktopEntryDoesNothing)
{
    // The desktop entry would create the marker file if it were ever launched.
    const std::string marker = folder.path() + "/launched";
    const std::string desktop = folder.path() + "/evil.desktop";
    std::ofstream(desktop) << "[Desktop Entry]\nType=Application\nName=x\nExec=touch " << marker << "\n";
    open(writeWorkflow(R"(<zqf title="T">
  <screen id="a" title="A"><help><html><body>
    <a id="desktop" href="file://)" + desktop + R"(">entry</a>
    <a id="web" href="https://www.qrn.de/service">web</a>
    <a id="nowhere" href="goto:nosuchscreen">nowhere</a>
    <a id="next" href="goto:b">b</a>
  </body></html></help></screen>
  <screen id="b" title="B"><help><html><body><p id="b">screen b</p></body></html></help></screen>
</zqf>)"));
    // The page URL is kept to check below that it did not become the desktop entry.
    const QUrl before = page().url();
    // A page's script can neither send the user away nor launch the desktop entry.
    evaluate(page(), QStringLiteral("document.getElementById('desktop').click(); document.getElementById('nowhere').click(); "
                                    "location.href = 'https://www.qrn.de/by-script'; document.getElementById('web').click(); "
                                    "console.log('\\u0001qrn-0000000000000000\\u0001open:https://www.qrn.de/forged'); 1"));
    // Real mouse clicks differ from the script's clicks above. Only these may act.
    click(QStringLiteral("desktop"));
    click(QStringLiteral("web"));
    // The clicked web link is recorded asynchronously, so the test waits for it.
    EXPECT_TRUE(eventuallyWithEvents([&] { return !opened.isEmpty(); }));
    click(QStringLiteral("next"));
    EXPECT_TRUE(eventuallyWithEvents([&] { return window->currentScreen() == 1; }));
    // The history holds the screens visited, in order.
    EXPECT_EQ(window->history(), (std::vector<int>{0, 1}));
    ASSERT_EQ(opened.size(), 1) << "only the clicked web link leaves the window";
    EXPECT_EQ(opened.front(), QUrl(QStringLiteral("https://www.qrn.de/service")));
    // The marker is absent, so the desktop entry was not executed.
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_NE(before, QUrl(QString::fromStdString("file://" + desktop)));
    // back() returns along the history to the first screen.
    window->back();
    EXPECT_EQ(window->currentScreen(), 0);
}

// A page's script reads files of its workflow's folder, and nothing outside it.
TEST_F(WorkflowWindow, APageScriptCannotFetchALocalFileOutsideItsFolder)
{
    // secret.txt lies beside wf, outside the workflow's folder, while inside.txt lies in it.
    std::ofstream(folder.path() + "/secret.txt") << "OUTSIDE";
    std::ofstream(folder.path() + "/wf/inside.txt") << "INSIDE";
    // The script reads both files with synchronous requests and writes "read:" plus the content,
    // or "refused" when the request throws.
    open(writeWorkflow(R"(<zqf title="T"><screen id="a"><help><html><body>
    <p id="in">-</p><p id="out">-</p>
    <script>
      function get(url, id) {
        var x = new XMLHttpRequest();
        try { x.open('GET', url, false); x.send(); document.getElementById(id).textContent = 'read:' + x.responseText; }
        catch (e) { document.getElementById(id).textContent = 'refused'; }
      }
      get('inside.txt', 'in');
      get('file://)" + folder.path() + R"(/secret.txt', 'out');
    </script>
  </body></html></help></screen></zqf>)"));
    EXPECT_EQ(textOf(page(), QStringLiteral("#in")), QStringLiteral("read:INSIDE"));
    EXPECT_EQ(textOf(page(), QStringLiteral("#out")), QStringLiteral("refused"));
}

// A page reaches a web server only when its workflow says network="true".
TEST_F(WorkflowWindow, APageReachesTheNetworkOnlyWhenTheWorkflowAllowsIt)
{
    // The server answers 404 to every request, so the image fails and its onerror fires whether
    // the request is blocked or reaches the server.
    HttpTestServer server([](const HttpRequest&) { return HttpReply{404, ""}; });
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network);
        open(writeWorkflow(std::string("<zqf title=\"T\" network=\"") + (network ? "true" : "false")
                           + R"("><screen id="a"><help><html><body><p id="r">-</p>
    <img src=")" + server.Url("picture.png") + R"(" onerror="document.getElementById('r').textContent='done'"/>
    </body></html></help></screen></zqf>)"));
        // Because "done" appears in both cases, the server's request count alone tells whether the
        // network was used.
        EXPECT_TRUE(eventuallyWithEvents([&] { return textOf(page(), QStringLiteral("#r")) == QStringLiteral("done"); }));
        EXPECT_EQ(server.Received().size(), network ? 1u : 0u);
        // The window is destroyed before the next round so that open() builds a new one.
        window.reset();
    }
}

TEST_F(WorkflowWindow, NavigationFollowsNextScreenButtonsAndTheHistory)
{
    // s0 goes on to s2 and hides back, and s0 has only button1. s1 is never visited. s2 hides next
    // with "TRUE" and has a button to a missing screen. s3 uses "1", which does not hide.
    open(writeWorkflow(R"(<zqf title="T">
  <screen id="s0" title="0" nextscreen="s2" hideback="true"><button1 goto="s3">Jump</button1><help><p>0</p></help></screen>
  <screen id="s1" title="1" gridheight="0"><help><p>1</p></help></screen>
  <screen id="s2" title="2" hidenext="TRUE"><button2 goto="none">Nowhere</button2><help><p>2</p></help></screen>
  <screen id="s3" title="3" hidenext="1"><help><p>3</p></help></screen>
</zqf>)"));
    // Only the button the screen defines is visible, and back is hidden by hideback.
    EXPECT_TRUE(window->screenButton(1)->isVisible());
    EXPECT_FALSE(window->screenButton(2)->isVisible());
    EXPECT_FALSE(window->backButton()->isVisible());
    // next() follows nextscreen and skips s1.
    window->next();
    EXPECT_EQ(window->currentScreen(), 2);
    EXPECT_FALSE(window->nextButton()->isVisible()) << "\"TRUE\" hides";
    window->pressButton(2);
    // Events are processed so that any queued result of the button is applied before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->currentScreen(), 2) << "a goto to no screen does nothing";
    window->showScreen(3);
    EXPECT_TRUE(window->nextButton()->isVisible()) << "\"1\" does not hide";
    // On the last screen the next button reads "OK".
    EXPECT_EQ(window->nextButton()->text(), QStringLiteral("OK")) << "the last screen is final";
    // back() follows the visit history: s3, then s2, then s0. s1 never appears because it was
    // never shown.
    window->back();
    EXPECT_EQ(window->currentScreen(), 2);
    window->back();
    EXPECT_EQ(window->currentScreen(), 0);
    // At the start of the history the back button is disabled.
    EXPECT_FALSE(window->backButton()->isEnabled());
}

TEST_F(WorkflowWindow, AnUnreadableFileIsReportedAndLeavesAWindowWithoutScreens)
{
    // Only warn is set, since a window that fails to read needs no other service.
    ui::sWorkflowServices services;
    services.warn = [this](QWidget*, const QString& text) { warnings.append(text); };
    // The screen element is never closed, so the XML cannot be read.
    const std::string path = writeWorkflow("<zqf><screen>\n</zqf>");
    window = std::make_unique<CDlgWorkflow>(services, QString::fromStdString(path), program.device);
    ASSERT_EQ(warnings.size(), 1);
    // No catalog is loaded here, so the warning starts with the built-in text followed by the
    // file's path.
    EXPECT_TRUE(warnings.front().startsWith(QStringLiteral("Fehler beim Lesen von:\n") + QString::fromStdString(path)));
    EXPECT_TRUE(window->workflow().screens.empty());
    window->next();
    window->back();
    // With no screens, next() and back() change nothing and the current screen stays -1.
    EXPECT_EQ(window->currentScreen(), -1);
}

// The menu lists the workflows of the UI language, shipped and the user's; a window is kept in the
// window configuration by workflow title and device name and comes back from it.
TEST_F(WorkflowWindow, TheMenuListsWorkflowsAndTheWindowConfigurationKeepsThem)
{
    TestDeviceList devices;
    devices.add(program.device);
    ui::CShellContext shell(devices);
    // The folders are the program's, the application data folder and the user's workflow folder,
    // where writeWorkflow puts test.xml.
    shell.setFolders({QString::fromStdString(stagedProgramFolder()), QString::fromStdString(folder.path() + "/appdata"),
                      QString::fromStdString(folder.path() + "/wf")});
    // Language 1 makes the menu list the workflows from Workflows_en.
    shell.setLanguage(1);
    writeWorkflow("<zqf title=\"mine\"><screen><help><p>x</p></help></screen></zqf>");
    ui::CWorkflowWindows windows(shell, {});
    ui::registerWorkflows(shell, windows);
    ASSERT_TRUE(shell.commands().hasWorkflows());
    QStringList titles;
    for (const ui::sMenuListEntry& e : shell.commands().workflows())
        titles << e.text;
    // The user's workflow is listed as "test", its file name, not its title "mine", after the
    // three shipped ones.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Calibration check"), QStringLiteral("Communication setup"),
                                   QStringLiteral("Stream setup"), QStringLiteral("test")}));

    ui::CDlgWorkflow* first = windows.start(QString::fromStdString(shippedFolder("en") + "/Stream setup.xml"), program.device);
    first->setGeometry(100, 120, 700, 600);
    // The libxml document is freed by the unique pointer when the test ends.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(xmlNewDoc(BAD_CAST "1.0"), &xmlFreeDoc);
    xmlNodePtr element = xmlNewNode(nullptr, BAD_CAST "dlgworkflow");
    xmlDocSetRootElement(doc.get(), element);
    // save() writes the window's workflow, device and geometry into the element, and restore()
    // reads them back.
    ui::CWorkflowWindows::save(*first, element);
    // Restoring opens a second window beside the first.
    ui::CDlgWorkflow* again = windows.restore(element);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->path(), first->path());
    // The device is found again in the device list by name, so it is the same object.
    EXPECT_EQ(&again->device(), &program.device);
    EXPECT_EQ(again->geometry().size(), QSize(700, 600));
    // The first window and the restored one are both registered.
    EXPECT_EQ(windows.windows().size(), 2);

    // A device name not in the list gives no window.
    xmlSetProp(element, BAD_CAST "device", BAD_CAST "GC-Sued");
    EXPECT_EQ(windows.restore(element), nullptr) << "a device no longer in the site";
    xmlSetProp(element, BAD_CAST "device", BAD_CAST "GC-Nord");
    // A workflow that no longer exists gives no window either.
    xmlSetProp(element, BAD_CAST "workflow", BAD_CAST "gone");
    EXPECT_EQ(windows.restore(element), nullptr);
    // closeAll() removes every window the registry holds.
    windows.closeAll();
    EXPECT_TRUE(windows.windows().isEmpty());
}

} // namespace
} // namespace qrn::test
