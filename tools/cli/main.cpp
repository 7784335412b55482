/*
 * Parses the arguments, handles usage errors and help, then sends "live" to the live-value client
 * and any other command to RunCli, both watching an interrupt flag set on SIGINT or SIGTERM.
 */
#include "tools/cli/CliOptions.h"
#include "tools/cli/CliSession.h"

#ifdef QRN_CLI_LIVE
#include "tools/cli/CliLive.h"

#include <QCoreApplication>
#endif

#include <atomic>
#include <csignal>
#include <iostream>

namespace {

// Atomic because the signal handler writes it while the running command reads it.
std::atomic<bool> g_interrupted{false};

void onSignal(int)
{
    g_interrupted = true;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace qrn::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    sCliOptions options;
    // A non-empty string means parsing failed; the message is printed before the usage text.
    if (std::string error = ParseCliOptions(args, options); !error.empty()) {
        std::cerr << "qrnviewgc-cli: " << error << "\n\n" << CliUsage();
        return kExitUsage;
    }
    if (options.help) {
        std::cout << CliUsage();
        return kExitOk;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    if (options.command == "live") {
#ifdef QRN_CLI_LIVE
        // Qt needs a QCoreApplication to exist before the session bus is used.
        QCoreApplication app(argc, argv);
        return RunLiveClient(options, std::cout, std::cerr, g_interrupted, QDBusConnection::sessionBus());
#else
        std::cerr << "qrnviewgc-cli: built without the live-value client\n";
        return kExitSetup;
#endif
    }
    return RunCli(options, DefaultCliFolders(), std::cout, std::cerr, g_interrupted);
}
