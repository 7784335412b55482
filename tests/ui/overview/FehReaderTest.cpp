/*
 * Tests the dashboard's error reader. A CFehReader is built from an error table path and a
 * CReportedFiles record, then attached to a live simulated device with a CMbId subscriber that
 * must become valid before Read() turns register bits into active errors. Each test steps the site
 * until the device's reader is ready before attaching, and releases the subscriber at the end. The
 * reported-files record decides whether a broken file's problems are returned again.
 */
#include "OverviewFixture.h"

#include "core/errors/CFehReader.h"

#include <QFile>
#include <QTemporaryDir>

namespace qrn::test {
namespace {

TEST(DashboardErrorReader, ErrorRegistersOfTheDeviceBecomeActiveErrors)
{
    LiveSite site;
    CDevice& gc = site.add("GC-Nord", LiveSite::analyser());
    // Bits 0 and 2 of this register are expected back as errors 32 and 34 below, while bit 1
    // (error 33) stays clear.
    ASSERT_TRUE(site.peers[0]->device->setValue("ErrorTab_2", {0x0005, ""}));
    ASSERT_TRUE(site.stepUntil([&] { return gc.Reader().Ready(); }));

    CReportedFiles reported;
    CFehReader reader(site.services.errorTablePath, reported);
    CMbId subscriber;
    EXPECT_TRUE(reader.Attach(gc, subscriber).empty());
    EXPECT_GE(reader.RegisterCount(), CFehReader::kRequiredRegisters);
    EXPECT_EQ(reader.FindByName("ERR_CARRIER_GAS_1"), 16);
    EXPECT_EQ(reader.FindByName("ERR_NOT_THERE"), -1);
    // Read is retried until the subscription has delivered valid values, because reading earlier
    // finds no data.
    ASSERT_TRUE(eventually([&] { return subscriber.AllValid() && reader.Read(); }));
    EXPECT_TRUE(reader.IsActive(32));
    EXPECT_TRUE(reader.IsActive(34));
    EXPECT_FALSE(reader.IsActive(33));
    EXPECT_FALSE(reader.IsActive(1600));
    subscriber.ReleaseAll();

    // A missing file is reported by every reader that tries to load it.
    for (int i = 0; i < 2; ++i) {
        // Both loop passes share one reported-files record, yet each still gets the missing-file
        // problem. This differs from a broken file's lines, which are returned only once.
        CFehReader missing(site.services.errorTablePath + ".none", reported);
        CMbId other;
        const std::vector<std::string> problems = missing.Attach(gc, other);
        ASSERT_EQ(problems.size(), 1u);
        // rfind at position 0 checks that the problem text begins with "kann ".
        EXPECT_EQ(problems[0].rfind("kann ", 0), 0u) << problems[0];
        other.ReleaseAll();
    }
}

// Every shipped error table loads without a problem on every shipped matrix version; a "#" entry
// shows the variable's text where the version has it and "???" where it does not.
TEST(DashboardErrorReader, ShippedTablesFitEveryShippedVersion)
{
    sim::SimMatrix simMatrix;
    ASSERT_EQ(simMatrix.load(stagedProgramFolder()), "");
    for (const int version : simMatrix.versionNumbers()) {
        for (const char* file : {"/gcfeh.csv", "/gcfeh_ru.csv"}) {
            SCOPED_TRACE(testing::Message() << "version " << version << file);
            LiveSite site;
            sim::SimDeviceConfig config = LiveSite::analyser();
            config.matrixVersion = version;
            CDevice& gc = site.add("GC-West", config);
            ASSERT_TRUE(site.stepUntil([&] { return gc.Reader().Ready(); }));
            // Whether this version has the DiWarnText_0 variable shows in setValue's result, and
            // that decides the expected text.
            const bool hasTexts = site.peers[0]->device->setValue("DiWarnText_0", {0, "Tor offen"});

            CReportedFiles reported;
            CFehReader reader(stagedProgramFolder() + file, reported);
            CMbId subscriber;
            EXPECT_EQ(reader.Attach(gc, subscriber), std::vector<std::string>{});
            const int input1 = reader.FindByName("WRN_DIGITAL_INPUT_1");
            ASSERT_GE(input1, 0);
            ASSERT_TRUE(eventually([&] { return subscriber.AllValid() && reader.Read(); }));
            const std::string expected = hasTexts ? "Tor offen" : "???";
            // Read is repeated because the text just set can arrive after the first valid read.
            EXPECT_TRUE(eventually([&] { return reader.Read() && reader.Text(input1, 0) == expected; }))
                << reader.Text(input1, 0);
            subscriber.ReleaseAll();
        }
    }
}

// The bad lines of a broken file come back as one text, and only the first time for the same
// record of reported files.
TEST(DashboardErrorReader, ABrokenFileIsReportedOnceAsOneText)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gcfeh.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString text = QStringLiteral("1;F;A;a;a;a\r\n2;F\r\nx;F;C;c;c;c\r\n");
        // The file is written as UTF-16 little-endian with a byte order mark.
        f.write("\xFF\xFE", 2);
        f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    LiveSite site;
    CDevice& gc = site.add("GC-Nord", LiveSite::analyser());
    ASSERT_TRUE(site.stepUntil([&] { return gc.Reader().Ready(); }));
    const std::string file = path.toStdString();

    CReportedFiles reported;
    CMbId subscriber;
    CFehReader first(file, reported);
    EXPECT_EQ(first.Attach(gc, subscriber),
              std::vector<std::string>{file + " Syntaxfehler Zeile 2\n" + file + " Syntaxfehler Zeile 3"});
    CFehReader second(file, reported);
    // With the same record the problems are not returned again, but the good entry is still
    // loaded.
    EXPECT_EQ(second.Attach(gc, subscriber), std::vector<std::string>{}) << "shown once per run";
    EXPECT_TRUE(second.Table().Entry(1).defined);

    // A fresh record, as on a new run, returns the problems once more.
    CReportedFiles nextRun;
    CFehReader third(file, nextRun);
    EXPECT_EQ(third.Attach(gc, subscriber).size(), 1u);
    subscriber.ReleaseAll();
}

} // namespace
} // namespace qrn::test
