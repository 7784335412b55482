/*
 * Tests the folder rules. Folders come from XDG variables with defaults below HOME, the documents
 * folder is read from user-dirs.dirs, and the program folder is found by a marker file. Site file
 * names have their unsafe characters replaced. Environments are built from tables, so the process
 * environment is not read.
 */
#include "core/app/AppFolders.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace qrn;
using qrn::test::TempDir;
using qrn::test::writeFile;

TEST(AppFolders, XdgVariablesOrTheirDefaults)
{
    // With only HOME set, each XDG folder takes its default below HOME, temp falls back to /tmp,
    // and the runtime folder gets the user id appended.
    auto plain = test::tableEnvironment({{"HOME", "/home/u"}});
    sAppFolders f = MakeAppFolders(plain, "/opt/qrn/bin/qrnviewgc");
    EXPECT_EQ(f.AppDataFolder, "/home/u/.local/share/QRNViewGC2.0");
    EXPECT_EQ(f.MatrixFolder, "/home/u/.local/share/QRNViewGC2.0/zqx");
    EXPECT_EQ(f.SettingsFile, "/home/u/.config/QRN/QRNViewGC.ini");
    EXPECT_EQ(f.TempFolder, "/tmp/QRNViewGC2.0");
    EXPECT_EQ(f.RuntimeFolder, "/tmp/QRNViewGC2.0-" + std::to_string(::getuid()));
    EXPECT_EQ(f.MachineSettingsFile, "/etc/xdg/QRN/QRNViewGC2.0.ini");

    // The trailing slash of XDG_DATA_HOME is dropped before the subfolder is appended.
    auto xdg = test::tableEnvironment({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d/"}, {"XDG_CONFIG_HOME", "/c"},
                                       {"TMPDIR", "/t"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}});
    f = MakeAppFolders(xdg, "/opt/qrn/bin/qrnviewgc");
    EXPECT_EQ(f.AppDataFolder, "/d/QRNViewGC2.0");
    EXPECT_EQ(f.SettingsFile, "/c/QRN/QRNViewGC.ini");
    EXPECT_EQ(f.TempFolder, "/t/QRNViewGC2.0");
    EXPECT_EQ(f.RuntimeFolder, "/run/user/1000");

    auto relative = test::tableEnvironment({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "rel"}});
    EXPECT_EQ(XdgDataHome(relative), "/home/u/.local/share") << "relative paths are ignored";
}

TEST(AppFolders, DocumentsFolderFromUserDirs)
{
    TempDir dir;
    auto env = test::tableEnvironment({{"HOME", dir / "home"}, {"XDG_CONFIG_HOME", dir / "cfg"}});
    // Without a user-dirs.dirs file the documents folder is Documents under HOME.
    EXPECT_EQ(DefaultUserDataFolder(env), dir / "home/Documents/QRNViewGC2.0");
    // $HOME in the file is replaced by the HOME variable; comments and other keys are ignored.
    writeFile(dir / "cfg/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(DocumentsFolder(env), dir / "home/Dokumente");
    writeFile(dir / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");
    EXPECT_EQ(DocumentsFolder(env), "/srv/docs");
}

TEST(AppFolders, ProgramFolderIsWhereTheMarkerIs)
{
    TempDir dir;
    // The marker file sits in the parent of the program's folder, which makes the parent the
    // program folder.
    writeFile(dir / "stage/fehtab.csv", "");
    writeFile(dir / "stage/bin/qrnviewgc", "");
    EXPECT_EQ(FindProgramFolder(dir / "stage/bin/qrnviewgc"), dir / "stage");
    writeFile(dir / "stage/bin/fehtab.csv", "");
    EXPECT_EQ(FindProgramFolder(dir / "stage/bin/qrnviewgc"), dir / "stage/bin") << "its own folder comes first";
    writeFile(dir / "plain/qrnviewgc", "");
    EXPECT_EQ(FindProgramFolder(dir / "plain/qrnviewgc"), dir / "plain") << "no marker: the program's folder";
}

TEST(AppFolders, SiteFileNamesReplaceUnsafeCharacters)
{
    EXPECT_EQ(GetSiteFilePath("/a", "  Werk: Nord/Süd * ? \" < > | \\  "), "/a/Werk_ Nord_Süd _ _ _ _ _ _ _.xml");
    // An empty site name still yields a path, with ".xml" alone as the file name.
    EXPECT_EQ(GetSiteFilePath("/a", ""), "/a/.xml");
}
