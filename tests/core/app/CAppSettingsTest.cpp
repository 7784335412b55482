/*
 * Tests CAppSettings on a CIni file in a temporary folder. It covers the defaults when nothing is
 * stored, a round trip of every key, and saving only changed keys so that two instances and a hand
 * edit all survive. It also covers tolerance of wrongly typed values, the user-data folder rule,
 * and dialog folders and the last site being written at once.
 */
#include "core/app/CAppSettings.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using namespace qrn;
using qrn::test::TempDir;
using qrn::test::readFile;
using qrn::test::writeFile;

TEST(CAppSettings, MissingStoreGivesTheDefaultsAndTheLanguageByLocale)
{
    TempDir dir;
    CIni ini(dir / "s.ini");
    CAppSettings settings(ini);
    // With nothing stored, Sprache takes the language passed as the first argument. With no
    // screens given, the default rectangle stays at the origin.
    settings.Load(2, {});
    sSettings expected;
    expected.Sprache = 2;
    expected.Winpos.showCmd = 1;
    expected.Winpos.normal = {0, 0, 1306, 1024};
    EXPECT_EQ(settings.Values(), expected);
    EXPECT_EQ(settings.Values().AufzHeader, "%t\\n%e");
    // csv separator and decimal settings of 0 give ';' and '.'.
    EXPECT_EQ(settings.SeparatorChar(), ';');
    EXPECT_EQ(settings.DecimalChar(), '.');
}

TEST(CAppSettings, SaveAndLoadRoundTripEveryKey)
{
    TempDir dir;
    sSettings changed;
    changed.DefaultSite = "Nord";
    changed.Winpos.showCmd = 3;
    changed.Winpos.normal = {10, 20, 900, 700};
    changed.Sprache = 0;
    changed.Startmaske = 8;
    changed.UserDataDir = "/data/gc";
    changed.Tooltips = true;
    changed.PEPrintBreite = 150;
    changed.csvTrennzeichen = 1;
    changed.csvDezimalpunkt = 1;
    changed.csvApp = "libreoffice";
    changed.RawDataRecordOverwriteExistingFiles = false;
    changed.KennKorrWinpos.normal = {1, 2, 3, 4};
    changed.enable_ddeserver = true;
    {
        CIni ini(dir / "s.ini");
        CAppSettings settings(ini);
        settings.Values() = changed;
        // An empty string means success. The inner scope ends the first CIni before the file is
        // read again.
        ASSERT_EQ(settings.Save(), "");
    }
    CIni ini(dir / "s.ini");
    ini.Load();
    CAppSettings settings(ini);
    settings.Load(1, {});
    EXPECT_EQ(settings.Values(), changed);
    // Settings of 1 give a tab separator and a ',' decimal mark.
    EXPECT_EQ(settings.SeparatorChar(), '\t');
    EXPECT_EQ(settings.DecimalChar(), ',');
}

// Two instances (one per site) that each change a different setting: both changes survive their
// saves at exit, and so does a value the user edited by hand meanwhile.
TEST(CAppSettings, EachInstanceSavesOnlyWhatItChanged)
{
    TempDir dir;
    // Both instances load the same file before either saves.
    writeFile(dir / "s.ini", "[Settings]\nDefaultSite=\"Alt\"\ncsvApp=\"gnumeric\"\nProtTyp=1\n");
    CIni firstIni(dir / "s.ini");
    firstIni.Load();
    CAppSettings first(firstIni);
    first.Load(1, {});
    CIni secondIni(dir / "s.ini");
    secondIni.Load();
    CAppSettings second(secondIni);
    second.Load(1, {});

    first.Values().DefaultSite = "Nord";
    ASSERT_EQ(first.Save(), "");
    // The hand edit reaches the file between the saves. No later save overwrites it, because no
    // instance changed that key.
    writeFile(dir / "s.ini", readFile(dir / "s.ini") + "AufzCp=3\n"); // edited by hand
    second.Values().csvApp = "libreoffice";
    ASSERT_EQ(second.Save(), "");
    ASSERT_EQ(first.Save(), "") << "a second save with nothing changed writes nothing";

    CIni ini(dir / "s.ini");
    ini.Load();
    CAppSettings settings(ini);
    settings.Load(1, {});
    EXPECT_EQ(settings.Values().DefaultSite, "Nord");
    EXPECT_EQ(settings.Values().csvApp, "libreoffice");
    EXPECT_EQ(settings.Values().AufzCp, 3);
}

TEST(CAppSettings, WrongKindsAndATrailingSeparatorOnLoading)
{
    TempDir dir;
    // Startmaske and Sprache are stored as strings and Winpos as an unreadable string, so each
    // counts as missing and gets its default.
    writeFile(dir / "s.ini", "[Settings]\nStartmaske=\"4\"\nTooltips=7\nUserDataDir=\"/data/gc/\"\nWinpos=\"x\"\n"
                             "Sprache=\"0\"\nRawDataRecordOverwriteExistingFiles=0\n");
    CIni ini(dir / "s.ini");
    ini.Load();
    CAppSettings settings(ini);
    settings.Load(2, {{0, 0, 1920, 1200}});
    EXPECT_EQ(settings.Values().Startmaske, 1);
    // Tooltips holds 7, and any value other than 0 reads as true.
    EXPECT_TRUE(settings.Values().Tooltips) << "booleans are true when not 0";
    EXPECT_EQ(settings.Values().UserDataDir, "/data/gc");
    // The stored string is ignored, so the language passed to Load is used.
    EXPECT_EQ(settings.Values().Sprache, 2);
    EXPECT_FALSE(settings.Values().RawDataRecordOverwriteExistingFiles);
    // The default 1306 x 1024 rectangle is centred on the 1920 x 1200 screen: (1920 - 1306) / 2 =
    // 307 and (1200 - 1024) / 2 = 88.
    EXPECT_EQ(settings.Values().Winpos.normal, (sScreenRect{307, 88, 1613, 1112}));
}

TEST(CAppSettings, UserDataFolderRule)
{
    TempDir dir;
    const std::string data = dir / "Data";
    // As the expected folders show, 4711 is the number appended from this device list.
    const std::vector<sDeviceUnitInfo> devices{{5, 1234}, {7, 4711}, {7, 999}, {6, 55}};
    struct Case {
        const char* name;
        std::string folder;
        std::string current;
        std::vector<sDeviceUnitInfo> devices;
        bool accepted;
        std::string expected;
    } cases[] = {
        {"NewestDeviceNumberAppended", data, "", devices, true, data + "/4711"},
        {"NumberAlreadyInTheText", dir / "Data4711", "", devices, true, dir / "Data4711"},
        {"TrailingSeparatorDropped", data + "/", "", devices, true, data + "/4711"},
        {"NoDevicesNothingAppended", data, "", {}, true, data},
        {"UnchangedFolderStaysAsIs", data, data, devices, true, data},
        {"Empty", "", "/old", devices, false, "/old"},
        {"OneLevelIsCreated", dir / "New", "", {}, true, dir / "New"},
        {"TwoLevelsAreNot", dir / "A/B", "/old", {}, false, "/old"},
        {"AFileIsNoFolder", dir / "file", "/old", {}, false, "/old"},
    };
    // Only "Data", "Data4711" and the file exist when the cases run, so "New" is one level to
    // create and "A/B" is two.
    writeFile(dir / "file", "x");
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(dir / "Data4711");
    for (const auto& c : cases) {
        CIni ini(dir / "s.ini");
        CAppSettings settings(ini);
        settings.Values().UserDataDir = c.current;
        // A rejected folder leaves UserDataDir at its previous value.
        EXPECT_EQ(settings.SetUserDataFolder(c.folder, c.devices), c.accepted) << c.name;
        EXPECT_EQ(settings.Values().UserDataDir, c.expected) << c.name;
    }
}

TEST(CAppSettings, LastFoldersAndLastSelectedSiteAreStoredAtOnce)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "exports");
    {
        CIni ini(dir / "s.ini");
        CAppSettings settings(ini);
        settings.Values().UserDataDir = "/ud";
        // Without RememberUdLast, a named dialog has no stored folder and the unnamed one starts
        // in UserDataDir; with it, the unnamed one has no stored folder either.
        EXPECT_EQ(settings.InitialDialogFolder("csv"), std::nullopt);
        EXPECT_EQ(settings.InitialDialogFolder(""), "/ud");
        settings.Values().RememberUdLast = true;
        EXPECT_EQ(settings.InitialDialogFolder(""), std::nullopt);
        settings.RememberDialogFolder("csv", dir / "exports/a.csv");
        // The folder of this file does not exist, so it is not kept and FolderOfName falls back to
        // UserDataDir.
        settings.RememberDialogFolder("pdf", dir / "missing/a.pdf");
        settings.SetLastSelectedSite("Werk Süd");
        EXPECT_EQ(settings.FolderOfName("pdf"), "/ud");
    }
    CIni ini(dir / "s.ini");
    ini.Load();
    CAppSettings settings(ini);
    // The first instance never called Save, so these values were written when they were set.
    EXPECT_EQ(settings.InitialDialogFolder("csv"), dir / "exports");
    EXPECT_EQ(settings.InitialDialogFolder("pdf"), std::nullopt);
    EXPECT_EQ(settings.FolderOfName("csv"), dir / "exports");
    EXPECT_EQ(settings.LastSelectedSite(), "Werk Süd");
}
