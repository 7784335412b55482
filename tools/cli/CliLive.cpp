/*
 * Reads live values from a running program over the session D-Bus. RunLiveClient first checks the
 * bus and the service, then sends Advise for each item and collects the Value signals through a
 * CLiveValueListener. It pumps the Qt event loop until "get" has a value for every advised item or
 * the time-out passes, or until "watch" is interrupted or has counted its rounds. "get" fills any
 * gap with a Request call, and every advised item is sent Unadvise at the end.
 */
#include "tools/cli/CliLive.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>

#include <map>

namespace qrn::cli {

namespace {

// Well-known bus name, object path and interface that every call and the Value signal subscription
// use.
constexpr const char* kService = "de.qrn.qrnview";
constexpr const char* kPath = "/value";
constexpr const char* kInterface = "de.qrn.qrnview.Value";

QDBusMessage callService(QDBusConnection& connection, const char* method, const QString& item)
{
    // Each service method takes the item text as its only argument.
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    m << item;
    // Waiting runs the event loop, so a service in the same process (tests) can answer.
    return connection.call(m, QDBus::BlockWithGui, 5000);
}

} // namespace

// Stores each signal as a two-element list {item, text}; RunLiveClient reads and clears the list
// after every pass of the event loop.
void CLiveValueListener::take(const QString& item, const QString& text)
{
    received.append(QStringList{item, text});
}

int RunLiveClient(const sCliOptions& options, std::ostream& out, std::ostream& err,
                  const std::atomic<bool>& interrupted, QDBusConnection connection)
{
    if (!connection.isConnected()) {
        err << "error: no session D-Bus (" << connection.lastError().message().toStdString() << ")\n";
        return kExitConnection;
    }
    if (!connection.interface()->isServiceRegistered(kService).value()) {
        err << "error: the program's live-value service (" << kService
            << ") is not on the session bus; switch it on in the user settings of a running program\n";
        return kExitConnection;
    }
    // ParseCliOptions accepts "live" only with get or watch plus at least one item, so front()
    // names the mode.
    const bool watch = options.args.front() == "watch";
    const QStringList items = [&] {
        QStringList list;
        for (std::size_t i = 1; i < options.args.size(); ++i)
            list << QString::fromStdString(options.args[i]);
        return list;
    }();

    CLiveValueListener listener;
    // An empty service name matches the Value signal from any sender on this path and interface.
    connection.connect(QString(), kPath, kInterface, QStringLiteral("Value"), &listener, SLOT(take(QString, QString)));
    QStringList advised;
    int result = kExitOk;
    for (const QString& item : items) {
        const QDBusMessage reply = callService(connection, "Advise", item);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            err << "error: " << item.toStdString() << ": " << reply.errorMessage().toStdString() << "\n";
            // A refused item only sets exit code 3; the remaining items are still advised and
            // printed.
            result = kExitRefused;
        } else {
            advised << item;
        }
    }
    if (advised.isEmpty())
        return result;

    // The service pushes every advised item once a second, but only after all of their values
    // have been read once; "get" waits for that first round (or the time-out) and prints it.
    std::map<QString, QString> latest;
    int rounds = 0;
    QElapsedTimer clock;
    clock.start();
    // Seconds to milliseconds, for example the default 15.0 gives 15000.
    const qint64 limitMs = static_cast<qint64>(options.timeout * 1000);
    while (!interrupted) {
        // Delivers pending D-Bus signals into listener.received for at most 50 ms per pass.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (const QStringList& value : listener.received) {
            latest[value[0]] = value[1];
            if (watch) {
                out << value[0].toStdString() << "  " << value[1].toStdString() << "\n";
                out.flush();
            }
            // A round is counted each time the first advised item arrives, which is what --count
            // limits in watch mode.
            if (value[0] == advised.front())
                ++rounds;
        }
        listener.received.clear();
        // "get" ends once every advised item has a value or the time-out has passed; "watch" is
        // not bounded by the time-out.
        if (!watch && (latest.size() == static_cast<std::size_t>(advised.size()) || clock.elapsed() > limitMs))
            break;
        if (watch && options.count > 0 && rounds >= options.count)
            break;
    }
    if (!watch) {
        for (const QString& item : advised) {
            const auto found = latest.find(item);
            const QString text = found != latest.end()
                                     ? found->second
                                     : callService(connection, "Request", item).arguments().value(0).toString();
            out << item.toStdString() << "  " << text.toStdString() << "\n";
        }
    }
    // Ends the pushes for every item that was advised, whether the loop ended by completion,
    // time-out or interruption.
    for (const QString& item : advised)
        callService(connection, "Unadvise", item);
    return result;
}

} // namespace qrn::cli
