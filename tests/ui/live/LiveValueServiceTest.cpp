/*
 * Runs the live-value D-Bus service end to end on a private dbus-daemon. The fixture starts two
 * simulated analysers with different set points and waits until both readers are ready. It then
 * starts the service on its own bus connection with a decimal comma and opens a separate client
 * connection. Tests send Advise, Request and Unadvise as asynchronous calls and pump the event
 * loop until each reply arrives, because the service answers on the same thread. They check
 * formatted answers, error replies, Value signals for the advising client only, release of a
 * leaving client's items, and access through gdbus and the command-line client.
 */
#include "../overview/OverviewFixture.h"
#include "BusReceiver.h"
#include "tools/cli/CliLive.h"
#include "ui/live/CLiveValueService.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QProcess>

#include <atomic>
#include <csignal>
#include <sstream>
#include <cstdio>
#include <cstdlib>

namespace qrn::test {
namespace {

// A session bus of the test's own: a dbus-daemon started for this test binary, so the tests never
// touch the desktop's bus and run where none exists.
class PrivateBus {
public:
    // Reads the daemon's output through popen: --print-address=1 and --print-pid=1 put the address
    // on the first line and the pid on the second. If either read fails, the member keeps its
    // default, so a daemon that never started leaves the address empty.
    PrivateBus()
    {
        std::FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        char line[512] = {};
        if (out && std::fgets(line, sizeof line, out)) {
            // Trimmed to drop the trailing newline that fgets keeps, since connectToBus needs the
            // bare address.
            m_address = QString::fromUtf8(line).trimmed();
            // The pid is read only after an address arrived; otherwise m_pid stays 0.
            if (std::fgets(line, sizeof line, out))
                m_pid = std::atoi(line);
        }
        if (out)
            ::pclose(out);
    }
    // Signals only a positive pid, because kill with pid 0 would reach the test's own process
    // group.
    ~PrivateBus()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
    }
    // The name labels a Qt named connection. That connection lives on until disconnectFromBus is
    // called with the same name, which is why TearDown and the tests close "program", "client",
    // "other" and the rest explicitly.
    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(m_address, name); }
    const QString& address() const { return m_address; }

private:
    QString m_address;
    int m_pid = 0;
};

class LiveValueService : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every later step needs the bus, so a daemon that printed no address stops the test here.
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        nord = &site.add("GC-Nord", LiveSite::analyser(4711));
        sued = &site.add("GC-Süd", LiveSite::analyser(4712));
        // The two devices get distinct set points so each answer shows which device it came from.
        // Under the one-decimal display format, 85.25 reads as "85,2".
        ASSERT_TRUE(site.peers[0]->device->setValue("SetColumnTemp_0", {85.25, ""}));
        ASSERT_TRUE(site.peers[1]->device->setValue("SetColumnTemp_0", {61.5, ""}));
        // The service is built only after both readers are ready, so Request returns device values
        // rather than placeholders.
        ASSERT_TRUE(site.stepUntil([&] { return nord->Reader().Ready() && sued->Reader().Ready(); }));
        // A German desktop: numbers reach other programs with a decimal comma.
        service = std::make_unique<ui::CLiveValueService>(
            site.model, [this] { return std::vector<CDevice*>{nord, sued}; }, bus.connect("program"), ',');
        ASSERT_TRUE(service->start());
        client = std::make_unique<QDBusConnection>(bus.connect("client"));
    }
    // The service goes first so it is gone before its "program" connection is closed.
    void TearDown() override
    {
        service.reset();
        QDBusConnection::disconnectFromBus("program");
        QDBusConnection::disconnectFromBus("client");
    }

    // The item is the call's single argument. An ErrorMessage reply means the service refused the
    // item; the wait's result is not checked, so the returned reply is whatever the watcher holds
    // at that point.
    QDBusMessage call(const char* method, const QString& item)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(ui::CLiveValueService::kServiceName,
                                                        ui::CLiveValueService::kObjectPath,
                                                        ui::CLiveValueService::kInterface, method);
        m << item;
        // The service answers on this thread's event loop, so the call must not block it.
        QDBusPendingCall pending = client->asyncCall(m);
        QDBusPendingCallWatcher watcher(pending);
        eventuallyWithEvents([&] { return watcher.isFinished(); });
        return watcher.reply();
    }
    // The answer text is the reply's first argument. An error reply carries none, and value(0)
    // then gives an empty string.
    QString request(const QString& item) { return call("Request", item).arguments().value(0).toString(); }
    // Processes pending events before each check, so D-Bus replies, timers and signals can arrive
    // while eventually polls.
    static bool eventuallyWithEvents(const std::function<bool()>& condition)
    {
        return eventually([&] {
            QCoreApplication::processEvents();
            return condition();
        });
    }

    // Declared first, so the daemon exists before site and service connect and is stopped only
    // after every later member is destroyed.
    PrivateBus bus;
    LiveSite site;
    CDevice* nord = nullptr;
    CDevice* sued = nullptr;
    std::unique_ptr<ui::CLiveValueService> service;
    std::unique_ptr<QDBusConnection> client;
};

TEST_F(LiveValueService, AdvisedItemsAnswerRequestsByKindAndDevice)
{
    struct Case {
        const char* item;
        const char* text;
    } cases[] = {
        {"SetColumnTemp_0:W", "85,2"},          // first device, display format %.1f, decimal comma
        {"setcolumntemp_0 : w : #1", "61,5"},    // case-insensitive macro, blanks, second device by index
        {"SetColumnTemp_0:Wert:GC-Süd", "61,5"}, // device by name, only the first letter of the kind counts
        {"SetColumnTemp_0:E", "°C"},
        {"SetColumnTemp_0:N", "Sollwert Säulentemperatur"},
        {"SetColumnTemp_0:K", "-0"},
    };
    // Each item is advised and then requested with the identical string, because a Request finds
    // only items that were advised, as the last check shows.
    for (const Case& c : cases) {
        const QDBusMessage advised = call("Advise", QString::fromUtf8(c.item));
        EXPECT_EQ(advised.type(), QDBusMessage::ReplyMessage) << c.item << ": " << advised.errorMessage().toStdString();
        EXPECT_EQ(request(QString::fromUtf8(c.item)).toStdString(), c.text) << c.item;
    }
    // ColumnTemp_0:W was never advised, so Request answers with the item followed by "not found".
    EXPECT_EQ(request("ColumnTemp_0:W").toStdString(), "ColumnTemp_0:W not found") << "never advised";
}

TEST_F(LiveValueService, ARegistrationThatCannotBeMadeIsAnErrorReply)
{
    // Each item breaks one rule: an index past the two devices, an unknown kind letter, an unknown
    // variable, no kind at all, a fourth part, and an unknown device name.
    for (const char* item : {"SetColumnTemp_0:W:#9", "SetColumnTemp_0:X", "NoSuchMacro:W", "SetColumnTemp_0",
                             "SetColumnTemp_0:W:#1:x", "SetColumnTemp_0:W:GC-West"}) {
        const QDBusMessage reply = call("Advise", QString::fromUtf8(item));
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << item;
        EXPECT_EQ(reply.errorName(), ui::CLiveValueService::kNotRegisteredError) << item;
        EXPECT_EQ(request(QString::fromUtf8(item)).toStdString(), std::string(item) + " not found");
    }
    // No refused item may leave an entry behind in the registry.
    EXPECT_EQ(service->registry().Count(), 0u);
}

TEST_F(LiveValueService, AdvisedItemsArePushedOnceASecondToTheirClientOnly)
{
    // A third connection on the same bus: it subscribes to Value exactly like the client but never
    // advises anything.
    QDBusConnection other = bus.connect("other");
    BusReceiver forClient;
    BusReceiver forOther;
    const auto listen = [](QDBusConnection& connection, BusReceiver& receiver) {
        // An empty sender string subscribes to Value from any sender on that path and interface.
        return connection.connect(QString(), ui::CLiveValueService::kObjectPath, ui::CLiveValueService::kInterface,
                                  QStringLiteral("Value"), &receiver, SLOT(take(QString, QString)));
    };
    ASSERT_TRUE(listen(*client, forClient));
    ASSERT_TRUE(listen(other, forOther));
    ASSERT_EQ(call("Advise", "SetColumnTemp_0:W:#1").type(), QDBusMessage::ReplyMessage);
    // Waiting for two signals proves the value is pushed again and not just once after Advise.
    ASSERT_TRUE(eventuallyWithEvents([&] { return forClient.values.size() >= 2; }));
    EXPECT_EQ(forClient.values.front(), (QStringList{"SetColumnTemp_0:W:#1", "61,5"}));
    EXPECT_TRUE(forOther.values.isEmpty()) << "a signal goes to the client that advised the item";

    // Unadvise removes the item, so the registry is back to zero.
    ASSERT_EQ(call("Unadvise", "SetColumnTemp_0:W:#1").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(service->registry().Count(), 0u);
    QDBusConnection::disconnectFromBus("other");
}

// Nothing is pushed while a registered device has not answered; its value reads "???".
TEST_F(LiveValueService, NoPushBeforeEveryBlockWasRead)
{
    // With std::nullopt the device gets no simulated analyser, so it never answers.
    CDevice& silent = site.add("GC-Ost", std::nullopt);
    // The replacement runs on its own connection "program2". Assigning to the unique_ptr destroys
    // the fixture's service only after the new one is built.
    service = std::make_unique<ui::CLiveValueService>(
        site.model, [&] { return std::vector<CDevice*>{nord, sued, &silent}; }, bus.connect("program2"), ',');
    // The old connection is closed before start so the well-known name is free for the new
    // service.
    QDBusConnection::disconnectFromBus("program");
    ASSERT_TRUE(service->start());
    BusReceiver forClient;
    ASSERT_TRUE(client->connect(QString(), ui::CLiveValueService::kObjectPath, ui::CLiveValueService::kInterface,
                                QStringLiteral("Value"), &forClient, SLOT(take(QString, QString))));
    ASSERT_EQ(call("Advise", "SetColumnTemp_0:W").type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(call("Advise", "SetColumnTemp_0:W:GC-Ost").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(request("SetColumnTemp_0:W:GC-Ost"), "???");
    QElapsedTimer waited;
    waited.start();
    // Pumps events for 2.5 seconds, long enough for two one-second ticks.
    while (waited.elapsed() < 2500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(forClient.values.isEmpty()) << "two ticks passed without a push";
    QDBusConnection::disconnectFromBus("program2");
}

TEST_F(LiveValueService, AClientThatLeavesLosesItsItemsAndSwitchingOffFreesTheName)
{
    {
        // A connection of its own that is closed at the end of this block, so the service sees
        // this client leave the bus.
        QDBusConnection leaving = bus.connect("leaving");
        QDBusMessage m = QDBusMessage::createMethodCall(ui::CLiveValueService::kServiceName,
                                                        ui::CLiveValueService::kObjectPath,
                                                        ui::CLiveValueService::kInterface, "Advise");
        m << QStringLiteral("SetColumnTemp_0:W");
        QDBusPendingCallWatcher watcher(leaving.asyncCall(m));
        ASSERT_TRUE(eventuallyWithEvents([&] { return watcher.isFinished(); }));
        ASSERT_EQ(service->registry().Count(), 1u);
        // Closing the connection is the only signal of leaving; no Unadvise is sent.
        QDBusConnection::disconnectFromBus("leaving");
    }
    EXPECT_TRUE(eventuallyWithEvents([&] { return service->registry().Count() == 0; }));

    EXPECT_TRUE(client->interface()->isServiceRegistered(ui::CLiveValueService::kServiceName).value());
    // Destroying the service must release its well-known name on the bus.
    service.reset();
    EXPECT_FALSE(client->interface()->isServiceRegistered(ui::CLiveValueService::kServiceName).value());
}

// An independent client (GLib's gdbus) reaches the service with the same words.
TEST_F(LiveValueService, GdbusReachesTheService)
{
    // Runs gdbus against the private bus address. Stdout and stderr are joined, so both error
    // names and tuple-form replies can be matched.
    auto gdbus = [&](const QString& method, const QString& item) {
        QProcess process;
        process.start("gdbus", {"call", "--address", bus.address(), "--dest", ui::CLiveValueService::kServiceName,
                                "--object-path", ui::CLiveValueService::kObjectPath, "--method",
                                QString(ui::CLiveValueService::kInterface) + "." + method, item});
        eventuallyWithEvents([&] { return process.state() == QProcess::NotRunning; });
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    };
    EXPECT_TRUE(gdbus("Advise", "NoSuchMacro:W").contains(ui::CLiveValueService::kNotRegisteredError));
    // gdbus prints a reply as a tuple of its arguments.
    EXPECT_EQ(gdbus("Request", "SetColumnTemp_0:W").trimmed(), "('SetColumnTemp_0:W not found',)");
}

// The command-line companion's client: values with their items, refused items as errors.
TEST_F(LiveValueService, TheCommandLineClientGetsValuesAndReportsRefusedItems)
{
    cli::sCliOptions options;
    // An empty string from ParseCliOptions means the arguments parsed.
    ASSERT_EQ(cli::ParseCliOptions({"live", "get", "SetColumnTemp_0:W", "SetColumnTemp_0:E:#1", "Nope:W"}, options), "");
    std::ostringstream out, err;
    std::atomic<bool> interrupted{false};
    // The client runs to completion on its own connection "cli"; the service's replies come
    // through the event processing the test expects of it.
    const int code = cli::RunLiveClient(options, out, err, interrupted, bus.connect("cli"));
    // One refused item makes the exit code kExitRefused, while the accepted items are still
    // printed to out.
    EXPECT_EQ(code, cli::kExitRefused);
    EXPECT_EQ(out.str(), "SetColumnTemp_0:W  85,2\nSetColumnTemp_0:E:#1  °C\n");
    EXPECT_NE(err.str().find("error: Nope:W: no variable Nope on GC-Nord"), std::string::npos) << err.str();
    // Ending the run removes the client's items from the registry.
    EXPECT_TRUE(eventuallyWithEvents([&] { return service->registry().Count() == 0; })) << "items end with the run";
    QDBusConnection::disconnectFromBus("cli");

    cli::sCliOptions watch;
    // --count 2 ends the watch after two pushed values, so the run returns by itself.
    ASSERT_EQ(cli::ParseCliOptions({"live", "watch", "SetColumnTemp_0:W:#1", "--count", "2"}, watch), "");
    std::ostringstream watched;
    EXPECT_EQ(cli::RunLiveClient(watch, watched, err, interrupted, bus.connect("cli2")), cli::kExitOk);
    EXPECT_EQ(watched.str(), "SetColumnTemp_0:W:#1  61,5\nSetColumnTemp_0:W:#1  61,5\n");
    QDBusConnection::disconnectFromBus("cli2");
}

} // namespace
} // namespace qrn::test
