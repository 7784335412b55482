// The raw-data screen on the offscreen platform against simulated devices and their web
// servers: the path rows of a gateway, an analyser, a serial device and a silent web server,
// curves of records read over the channel, autosave files, the import of one of them, the PDF
// export (read back with pdftotext) and the colour and width dialog.
#include "../TestPictures.h"

#include "core/base/Texts.h"
#include "core/plots/RawPathRecord.h"
#include "tools/gcsim/SimHttpServer.h"
#include "ui/controls/CMessageBox.h"
#include "ui/rawdata/CDlgRawAttribs.h"
#include "ui/rawdata/CScreenRawData.h"
#include "ui/rawdata/CWidgetPERawData.h"
#include "ui/rawdata/CWidgetRawDataSelector.h"
#include "ui/shell/CShellContext.h"
#include "ui/shell/IDeviceList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

namespace qrn::test {
namespace {

using ui::CScreenRawData;
using ui::DeviceHandle;

// Devices by number: 1 the gateway, 2 an analyser, 3 a serial device, 4 a gateway whose web
// server does not answer.
class Devices : public ui::IDeviceList {
public:
    // An ordered map: deviceAt(index) walks to the index-th key, so indexes 0 to 3 give handles 1
    // to 4. An index past the end is not checked. Unknown handles get an empty name.
    std::map<DeviceHandle, QString> names{{1, "GW/../Nord"}, {2, "GC-Analyser"}, {3, "GC-Seriell"}, {4, "GW-Stumm"}};
    int count() const override { return static_cast<int>(names.size()); }
    DeviceHandle deviceAt(int index) const override { return std::next(names.begin(), index)->first; }
    QString name(DeviceHandle device) const override { return names.count(device) ? names.at(device) : QString(); }
    // Every device reports a default connection state.
    ui::sConnectionState connectionState(DeviceHandle) const override { return {}; }
};

// Records each message box text and answers true while it lives. The destructor removes the
// responder.
struct Boxes {
    std::vector<QString> shown;
    Boxes()
    {
        ui::CMessageBox::setResponder([this](ui::CMessageBox::EKind, const QString& text) {
            shown.push_back(text);
            return true;
        });
    }
    ~Boxes() { ui::CMessageBox::setResponder(nullptr); }
};

// Runs up to 2000 rounds of processing events, checking and sleeping 5 ms, so a condition gets
// about ten seconds plus event time. Returns true as soon as the condition holds.
bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000; ++i) {
        QCoreApplication::processEvents();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Only the web server of a device is asked here: no register layout is needed.
std::shared_ptr<sim::SimDevice> device(int variant)
{
    sim::SimDeviceConfig c;
    c.variant = variant;
    return std::make_shared<sim::SimDevice>(c, std::vector<sim::SimVariable>{}, 310);
}

class RawDataScreen : public ::testing::Test {
protected:
    // Both web servers start on port 0, which picks a free port. An empty string means the server
    // started.
    RawDataScreen() : shell(devices)
    {
        EXPECT_EQ(gatewayWeb.start(0), "");
        EXPECT_EQ(analyserWeb.start(0), "");
        // A port that was open a moment ago and is closed now: nobody answers there.
        {
            // This server is destroyed at the closing brace, so silentPort names a port that no
            // longer listens.
            sim::SimHttpServer gone(gateway, "127.0.0.1");
            EXPECT_EQ(gone.start(0), "");
            silentPort = gone.port();
        }
        // At level 0 the header window is refused until the level is raised.
        shell.setAccessLevel(0);
        // Devices 1, 2 and 4 get a loopback host and port. Device 3 and any other handle get an
        // empty source.
        services.rawPathSource = [this](DeviceHandle d) -> sRawPathSource {
            switch (d) {
            case 1: return {"127.0.0.1", gatewayWeb.port()};
            case 2: return {"127.0.0.1", analyserWeb.port()};
            case 4: return {"127.0.0.1", silentPort};
            default: return {};
            }
        };
        // The file dialogs are replaced: each records its dialog name and returns the path a test
        // set beforehand.
        services.saveFileName = [this](QWidget*, const QString&, const QString&, const QString& dialog, const QString&) {
            dialogs.push_back(dialog);
            return savePath;
        };
        services.openFileName = [this](QWidget*, const QString&, const QString&, const QString& dialog) {
            dialogs.push_back(dialog);
            return openPath;
        };
        // Opening a file only records its path.
        services.openFile = [this](const QString& path) { opened.push_back(path); };
        // Autosave settings are filled in without asking: the temporary folder, the pattern
        // "%u_%n_%Y" and no overwriting.
        services.askAutosave = [this](QWidget*, sRawAutosaveSettings& s, const QString&) {
            s.folder = folder.path().toStdString();
            s.pattern = "%u_%n_%Y";
            s.overwrite = false;
            return true;
        };
    }

    std::unique_ptr<CScreenRawData> open(DeviceHandle device)
    {
        auto screen = std::make_unique<CScreenRawData>(shell, services, device);
        screen->resize(1200, 720);
        screen->show();
        return screen;
    }
    // Settled once the screen has no pending requests; false after waitFor's limit.
    static bool settled(CScreenRawData& screen)
    {
        return waitFor([&] { return screen.pendingRequests() == 0; });
    }

    // Variant 1 serves as the gateway and variant 0 as the analyser. Both are declared before the
    // servers built on them.
    std::shared_ptr<sim::SimDevice> gateway = device(1);
    std::shared_ptr<sim::SimDevice> analyser = device(0);
    sim::SimHttpServer gatewayWeb{gateway, "127.0.0.1"};
    sim::SimHttpServer analyserWeb{analyser, "127.0.0.1"};
    int silentPort = 0;
    Devices devices;
    ui::CShellContext shell;
    ui::sRawDataServices services;
    QTemporaryDir folder;
    QString savePath;
    QString openPath;
    std::vector<QString> dialogs;
    std::vector<QString> opened;
};

TEST_F(RawDataScreen, PathRowsAreEnabledOnlyForADeviceWithTheChannel)
{
    struct Case {
        DeviceHandle device;
        int paths;
    };
    // Only the gateway offers its eight paths; the analyser, the serial device and the silent
    // gateway offer none. Device 1 comes again last, so a fresh screen must still find all eight
    // after the failing ones.
    for (const Case& c : {Case{1, 8}, Case{2, 0}, Case{3, 0}, Case{4, 0}, Case{1, 8}}) {
        auto screen = open(c.device);
        ASSERT_TRUE(settled(*screen)) << c.device;
        EXPECT_EQ(screen->pathSelector().pathCount(), c.paths) << "device " << c.device;
        // Each of the eight read buttons is enabled exactly when its path index is below the
        // count.
        for (int p = 0; p < 8; ++p)
            EXPECT_EQ(screen->pathSelector().readButton(p).isEnabled(), p < c.paths) << c.device << " path " << p;
    }
    // Changing the device on an open screen removes the curves of the paths it does not have.
    auto screen = open(1);
    ASSERT_TRUE(settled(*screen));
    // Path index 2, Up, is subset 2*2+0 = 4.
    screen->setDirectionShown(2, 0, true);
    ASSERT_TRUE(settled(*screen));
    EXPECT_TRUE(screen->chart().hasValues(4));
    // Choosing the analyser, which has no paths, clears the chart and the shown flags.
    screen->deviceChosen(2);
    ASSERT_TRUE(settled(*screen));
    EXPECT_EQ(screen->pathSelector().pathCount(), 0);
    EXPECT_FALSE(screen->chart().hasAnyValues());
    EXPECT_FALSE(screen->pathSelector().shown(2, 0));
}

TEST_F(RawDataScreen, ShownDirectionsAreDrawnAsSubsetTwoPathPlusDirection)
{
    auto screen = open(1);
    ASSERT_TRUE(settled(*screen));
    EXPECT_TRUE(screen->button(CScreenRawData::kPdf).isHidden()) << "no data yet";
    // With nothing shown, the chart carries text 1697 as its title. Once a curve is drawn the
    // title is empty.
    EXPECT_EQ(screen->chart().title(), QString::fromStdString(LoadText(1697)));

    // Path index 0 Up is subset 0, and path index 3 Down is 2*3+1 = 7. The other fourteen subsets
    // stay empty.
    screen->pathSelector().toggle(0, 0).click(); // path 1 Up
    screen->pathSelector().toggle(3, 1).click(); // path 4 Down
    ASSERT_TRUE(settled(*screen));
    for (int subset = 0; subset < 16; ++subset)
        EXPECT_EQ(screen->chart().hasValues(subset), subset == 0 || subset == 7) << subset;
    // Each direction has kSamplesPerDirection points.
    EXPECT_EQ(screen->chart().pointCount(0), static_cast<int>(sRawPathRecord::kSamplesPerDirection));
    EXPECT_TRUE(screen->chart().title().isEmpty());
    EXPECT_FALSE(screen->pathSelector().statusText(0).isEmpty()) << "time of the last update";
    EXPECT_TRUE(screen->pathSelector().statusText(1).isEmpty());
    EXPECT_FALSE(screen->button(CScreenRawData::kPdf).isHidden());
    EXPECT_FALSE(screen->button(CScreenRawData::kAutosave).isHidden());
    // The colours are the palette's first entries, Up then Down per path (0x00BBGGRR words).
    EXPECT_EQ(screen->chart().curveColour(0), QColor(0x84, 0xBD, 0x00));
    EXPECT_EQ(screen->chart().curveColour(7), QColor(0x00, 0x00, 0xFF));

    // Switching Down on for path 4's Up takes the record already there, no new read.
    screen->pathSelector().toggle(3, 0).click();
    EXPECT_EQ(screen->pendingRequests(), 0);
    EXPECT_TRUE(screen->chart().hasValues(6));
    screen->pathSelector().toggle(0, 0).click();
    // Switching path 1 Up off keeps the curve's points, but as no-values.
    EXPECT_FALSE(screen->chart().hasValues(0)) << "switched off: only no-value points";
    EXPECT_EQ(screen->chart().pointCount(0), static_cast<int>(sRawPathRecord::kSamplesPerDirection));

    // The report names the shown paths; the header window is for level 3 only.
    const QString report = screen->reportText();
    EXPECT_TRUE(report.startsWith(QStringLiteral("Header-Daten GW/../Nord\r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("Pfad 4\t\t")));
    EXPECT_FALSE(report.contains(QStringLiteral("Pfad 1\t\t")));
    EXPECT_TRUE(screen->button(CScreenRawData::kHeader).isHidden());
    // At level 0 no header window is made.
    screen->showHeaderWindow();
    EXPECT_EQ(screen->headerWindow(), nullptr);
    shell.setAccessLevel(3);
    // The screen sees the new level only after accessLevelChanged.
    screen->accessLevelChanged();
    EXPECT_FALSE(screen->button(CScreenRawData::kHeader).isHidden());
    screen->showHeaderWindow();
    ASSERT_NE(screen->headerWindow(), nullptr);
    // The header window holds the report, with CR LF line ends turned into LF.
    EXPECT_EQ(screen->headerWindow()->toPlainText().trimmed(), QString(report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
}

TEST_F(RawDataScreen, AutosaveWritesOneFilePerRecordUnderTheSanitizedNameAndImportShowsOneBack)
{
    auto screen = open(1);
    ASSERT_TRUE(settled(*screen));
    // Shows path 2 Up and path 6 Down.
    screen->setDirectionShown(1, 0, true);
    screen->setDirectionShown(5, 1, true);
    ASSERT_TRUE(settled(*screen));
    screen->toggleAutosave();
    ASSERT_TRUE(screen->autosaveRunning());
    // Continuous reading: each record of a shown path is followed by the next one.
    ASSERT_TRUE(waitFor([&] { return screen->autosaveCount() >= 6; }));
    screen->toggleAutosave();
    ASSERT_TRUE(settled(*screen));
    EXPECT_FALSE(screen->autosaveRunning());
    EXPECT_TRUE(screen->lastAutosaveError().isEmpty()) << screen->lastAutosaveError().toStdString();

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path().toStdString())) {
        names.push_back(entry.path().filename().string());
        // Each file holds exactly one record of kSize bytes.
        EXPECT_EQ(std::filesystem::file_size(entry.path()), sRawPathRecord::kSize);
    }
    EXPECT_EQ(static_cast<int>(names.size()), screen->autosaveCount());
    // In the device name GW/../Nord, the two slashes and two dots each become an underscore,
    // giving GW____Nord, followed by the running number and a year.
    const std::regex pattern(R"(GW____Nord_(\d+)_20\d\d\.bin)");
    std::set<int> numbers;
    for (const std::string& name : names) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(name, m, pattern)) << name;
        numbers.insert(std::stoi(m[1]));
    }
    EXPECT_EQ(static_cast<int>(numbers.size()), screen->autosaveCount()) << "running numbers are unique";
    // The running numbers start at 1.
    EXPECT_EQ(*numbers.begin(), 1);

    // Importing one file shows the path it names, both directions, on a screen of another device.
    std::string file;
    for (const std::string& name : names) {
        std::ifstream in(folder.filePath(QString::fromStdString(name)).toStdString(), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        // The record is parsed without a check on the result. pathNo 6 is path index 5, so subsets
        // 10 and 11.
        if (ParseRawPathRecord(bytes)->pathNo == 6)
            file = name;
    }
    ASSERT_FALSE(file.empty());
    // Device 3 has no path source, yet the imported record is shown.
    auto other = open(3);
    openPath = folder.filePath(QString::fromStdString(file));
    other->importRecord();
    EXPECT_EQ(dialogs.back(), QStringLiteral("RawDataBin"));
    EXPECT_TRUE(other->chart().hasValues(10));
    EXPECT_TRUE(other->chart().hasValues(11));
    EXPECT_TRUE(other->raw(5).valid);

    // A file that is no record is refused with a message and changes nothing.
    Boxes boxes;
    const QString bad = folder.filePath(QStringLiteral("kaputt.bin"));
    std::ofstream(bad.toStdString()) << "not a record";
    EXPECT_FALSE(other->importRecordFile(bad));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].contains(QStringLiteral("kaputt.bin")));
    // The record imported before stays on the chart.
    EXPECT_TRUE(other->chart().hasValues(10));
}

TEST_F(RawDataScreen, PdfExportHoldsTheChartAndTheReport)
{
    auto screen = open(1);
    ASSERT_TRUE(settled(*screen));
    // Clicking all 16 toggles shows every direction. Subset 15 is path 8 Down.
    for (int p = 0; p < 8; ++p)
        for (int d = 0; d < 2; ++d)
            screen->pathSelector().toggle(p, d).click();
    ASSERT_TRUE(settled(*screen));
    EXPECT_TRUE(screen->chart().hasValues(15));
    SavePictureOnRequest(*screen, "rawdata");

    // The save path has no extension. The export adds ".pdf" and opens that file.
    savePath = folder.filePath(QStringLiteral("rohdaten"));
    screen->exportPdf();
    EXPECT_EQ(dialogs.back(), QStringLiteral("RawDataPdf"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], savePath + QStringLiteral(".pdf"));
    const std::string txt = folder.filePath(QStringLiteral("rohdaten.txt")).toStdString();
    // The paths are quoted for the shell. system returns 0 when pdftotext succeeds.
    const std::string command = "pdftotext -layout '" + opened[0].toStdString() + "' '" + txt + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(txt);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("Header-Daten GW/../Nord"), std::string::npos);
    EXPECT_NE(text.find("Pfad 8"), std::string::npos);
    EXPECT_NE(text.find("AbschwaecherStatus"), std::string::npos);
    EXPECT_NE(text.find("Reserve"), std::string::npos);
    // pdfimages lists the chart's picture: one image at 1.5 times the chart's size.
    const std::string list = folder.filePath(QStringLiteral("images.txt")).toStdString();
    // pdfimages -list writes its table of images to a file.
    ASSERT_EQ(std::system(("pdfimages -list '" + opened[0].toStdString() + "' > '" + list + "'").c_str()), 0);
    std::ifstream images(list);
    const std::string table(std::istreambuf_iterator<char>(images), {});
    // A chart of 1000 by 600 would be listed as "1500 900". simplified joins the table's columns
    // with single spaces, so the pair can be found.
    const QString size = QStringLiteral("%1 %2").arg(screen->chart().width() * 3 / 2).arg(screen->chart().height() * 3 / 2);
    EXPECT_TRUE(QString::fromStdString(table).simplified().contains(size)) << table;
}

TEST_F(RawDataScreen, AttributesDialogRoundTripAndTheScreenTakesItsChoice)
{
    // Two curves, each with a name, a second value, a colour and a width.
    std::vector<ui::sRawCurveAttribs> curves{{"Pfad 1.1", 0, QColor(Qt::red), 2}, {"Pfad 2.2", 3, QColor(Qt::blue), 6}};
    ui::CDlgRawAttribs dialog(curves);
    ASSERT_EQ(dialog.grid().rowCount(), 2);
    EXPECT_EQ(dialog.grid().item(1, 0)->text(), QStringLiteral("Pfad 2.2"));
    EXPECT_EQ(dialog.grid().item(0, 1)->text(), QStringLiteral("Farbe"));
    EXPECT_EQ(dialog.widthBox(0).currentText(), QStringLiteral("2"));
    EXPECT_EQ(dialog.widthBox(1).currentText(), QStringLiteral("6"));
    dialog.setColour(0, QColor(0x12, 0x34, 0x56));
    // Index 3 in the width box gives width 4.
    dialog.widthBox(1).setCurrentIndex(3);
    dialog.accept();
    ASSERT_EQ(dialog.curves().size(), 2u);
    EXPECT_EQ(dialog.curves()[0].colour, QColor(0x12, 0x34, 0x56));
    // Width 2 is kept as given, as is the second row's blue.
    EXPECT_EQ(dialog.curves()[0].width, 2);
    EXPECT_EQ(dialog.curves()[1].colour, QColor(Qt::blue));
    EXPECT_EQ(dialog.curves()[1].width, 4);

    // The screen offers one row per shown direction, in path order, and takes the answer back.
    std::vector<QString> offered;
    // Records the offered names, sets every row to one colour and width 9, then sets the last
    // row's width to 5.
    services.askAttribs = [&offered](QWidget*, std::vector<ui::sRawCurveAttribs>& rows) {
        for (auto& row : rows) {
            offered.push_back(row.name);
            row.colour = QColor(0x10, 0x20, 0x30);
            row.width = 9; // not 1..6: taken as 1
        }
        rows.back().width = 5;
        return true;
    };
    auto screen = open(1);
    ASSERT_TRUE(settled(*screen));
    // Shown in the order path 5 Down, then path 1 Up, yet offered in path order as Pfad 1.1 and
    // Pfad 5.2.
    screen->setDirectionShown(4, 1, true);
    screen->setDirectionShown(0, 0, true);
    ASSERT_TRUE(settled(*screen));
    screen->chooseAttribs();
    EXPECT_EQ(offered, (std::vector<QString>{"Pfad 1.1", "Pfad 5.2"}));
    EXPECT_EQ(screen->chart().curveColour(0), QColor(0x10, 0x20, 0x30));
    // Width 9 comes back as 1 on subset 0. Subset 9, path index 4 Down, gets width 5.
    EXPECT_EQ(screen->chart().curveWidth(0), 1);
    EXPECT_EQ(screen->chart().curveWidth(9), 5);
    EXPECT_TRUE(screen->chart().hasValues(9)) << "redrawn after the new set-up";
}

} // namespace
} // namespace qrn::test
