/*
 * Checks the crash handling: a fatal signal in a process with the handler armed appends a report
 * to ERRORLOG.TXT in the given folder, and the process is still ended by that same signal. The INI
 * description file for crash reports lists a fixed set of files and adds the site files once a
 * site is known.
 */
#include "core/app/CrashReport.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qrn;
using qrn::test::readFile;
using qrn::test::TempDir;

namespace {

// Crashes a child process with the handler armed; returns the signal that ended it.
int crashChild(const std::string& folder, int how)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        // Turns core dumps off so that the crashing child leaves no core file.
        rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Exit code 3 is not a signal, so a failure to arm the handler makes crashChild return -1.
        if (!ArmCrashHandler(folder))
            ::_exit(3);
        if (how == SIGSEGV) {
            // The volatile pointer keeps the null write from being optimised away.
            volatile int* volatile nowhere = nullptr;
            *nowhere = 1;
        }
        // Raises SIGABRT for the abort case, and also if the null write did not end the process.
        std::abort();
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

} // namespace

TEST(CrashReport, FatalSignalWritesACrashLogAndStillEndsTheProcess)
{
    TempDir dir;
    for (int sig : {SIGSEGV, SIGABRT}) {
        // The handler must let the original signal end the child, or the result is another signal
        // or -1.
        EXPECT_EQ(crashChild(dir.path(), sig), sig);
    }
    // Both crashes write into the same ERRORLOG.TXT.
    const std::string log = readFile(dir / "ERRORLOG.TXT");
    EXPECT_NE(log.find("signal: 11 SIGSEGV"), std::string::npos) << log;
    EXPECT_NE(log.find("signal: 6 SIGABRT"), std::string::npos) << log;
    EXPECT_NE(log.find("backtrace:\n"), std::string::npos);
    EXPECT_NE(log.find("UTC"), std::string::npos);
}

TEST(CrashReport, DescriptionFileListsTheSiteFilesOnceASiteIsKnown)
{
    TempDir dir;
    // An empty return means the file was written. Without a site, neither File005 nor File006 is
    // listed.
    ASSERT_EQ(WriteCrashReportIni(dir.path(), "/cfg/QRNViewGC.ini", "", ""), "");
    std::string text = readFile(dir / "XCrashReport.ini");
    EXPECT_EQ(text.rfind("; XCrashReport.ini automatically created by QRNViewGC\n[FilesToAdd]\n", 0), 0u);
    EXPECT_NE(text.find("File003=" + dir.path() + "/usrlist.xml,Universal Lists,XML Document\n"), std::string::npos);
    EXPECT_EQ(text.find("File005"), std::string::npos);
    EXPECT_NE(text.find("[Email]"), std::string::npos);

    // With a site, the list gains the sites file and the chosen site's own file.
    ASSERT_EQ(WriteCrashReportIni(dir.path(), "/cfg/QRNViewGC.ini", "Nord", dir / "Nord.xml"), "");
    text = readFile(dir / "XCrashReport.ini");
    EXPECT_NE(text.find("File005=" + dir.path() + "/sites.xml,Sites,XML Document\n"), std::string::npos);
    EXPECT_NE(text.find("File006=" + dir.path() + "/Nord.xml,Selected Site,XML Document\n"), std::string::npos);
}
