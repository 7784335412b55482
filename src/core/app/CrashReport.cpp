#include "core/app/CrashReport.h"

#include "core/base/CMessageLists.h"
#include "core/base/AtomicFile.h"

#include <array>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace qrn {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Everything the handler needs is prepared before a crash: it may only use async-signal-safe
// calls, so no allocation, no stdio, no locale.
char g_logPath[4096];
std::array<char, 64 * 1024> g_altStack;

void writeText(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// Decimal digits of a non-negative number, at least `width` of them.
void writeNumber(int fd, long long value, int width = 1)
{
    char buf[24];
    int i = sizeof buf;
    buf[--i] = '\0';
    bool negative = value < 0;
    unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        buf[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while ((v > 0 || sizeof buf - 1 - i < static_cast<size_t>(width)) && i > 1);
    if (negative)
        buf[--i] = '-';
    writeText(fd, buf + i);
}

// UTC date and time from seconds since 1970 (days-to-civil conversion; no library calls).
void writeUtcTime(int fd, std::time_t t)
{
    long long secs = static_cast<long long>(t);
    long long days = secs / 86400;
    long long rem = secs % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long doe = days - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long day = doy - (153 * mp + 2) / 5 + 1;
    long long month = mp < 10 ? mp + 3 : mp - 9;
    long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    writeNumber(fd, year, 4);
    writeText(fd, "-");
    writeNumber(fd, month, 2);
    writeText(fd, "-");
    writeNumber(fd, day, 2);
    writeText(fd, " ");
    writeNumber(fd, rem / 3600, 2);
    writeText(fd, ":");
    writeNumber(fd, rem / 60 % 60, 2);
    writeText(fd, ":");
    writeNumber(fd, rem % 60, 2);
    writeText(fd, " UTC");
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGABRT: return "SIGABRT (abort)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    default: return "fatal signal";
    }
}

void onFatalSignal(int sig)
{
    int fd = ::open(g_logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, "QRNViewGC2.0 crashed\ntime: ");
        writeUtcTime(fd, std::time(nullptr));
        writeText(fd, "\nprocess: ");
        writeNumber(fd, ::getpid());
        writeText(fd, "\nsignal: ");
        writeNumber(fd, sig);
        writeText(fd, " ");
        writeText(fd, signalName(sig));
        writeText(fd, "\nbacktrace:\n");
        void* frames[64];
        int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        writeText(fd, "\n");
        ::close(fd);
    }
    // The handler was reset to the default on entry; the signal, pending until this handler
    // returns, then ends the process with its usual status (and core dump).
    ::raise(sig);
}

} // namespace

std::string WriteCrashReportIni(const std::string& appDataFolder, const std::string& settingsFile,
                                const std::string& siteName, const std::string& siteFilePath)
{
    std::string text = "; XCrashReport.ini automatically created by QRNViewGC\n";
    text += "[FilesToAdd]\nFile001=CRASH.DMP,Crash Dump,DMP File\nFile002=ERRORLOG.TXT,Crash log,Text Document\n";
    text += formatPrintf("File003=%s/usrlist.xml,Universal Lists,XML Document\n", appDataFolder.c_str());
    text += formatPrintf("File004=%s/usrplot.xml,Universal Plots,XML Document\n", appDataFolder.c_str());
    if (!siteName.empty()) {
        text += formatPrintf("File005=%s/sites.xml,Sites,XML Document\n", appDataFolder.c_str());
        text += formatPrintf("File006=%s,Selected Site,XML Document\n", siteFilePath.c_str());
    }
    // The program's settings travel with the report.
    text += formatPrintf("File007=%s,Settings,INI File\n", settingsFile.c_str());
    text += "\n[Email]\nTo=service@qrn-analytics.example\nToName=QRN Service\n";
    return writeFileAtomically(appDataFolder + "/XCrashReport.ini", text);
}

bool ArmCrashHandler(const std::string& folder)
{
    const std::string path = folder + "/ERRORLOG.TXT";
    if (path.size() >= sizeof g_logPath)
        return false;
    std::memcpy(g_logPath, path.c_str(), path.size() + 1);
    // backtrace() loads its unwinder on first use; do that now rather than inside the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    // An alternate stack lets the handler run after a stack overflow.
    stack_t alt {};
    alt.ss_sp = g_altStack.data();
    alt.ss_size = g_altStack.size();
    ::sigaltstack(&alt, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    bool ok = true;
    for (int sig : kFatalSignals)
        ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
    return ok;
}

} // namespace qrn
