/*
 * Publishes the registry's live values on a D-Bus connection. Incoming calls reach the Advise,
 * Unadvise and Request slots, which identify the caller by its bus name and pass the work to
 * CLiveValueRegistry. A service watcher drops all of a client's items when its name leaves the
 * bus. A one-second timer sends whatever Tick returns as targeted signals. The timer runs only
 * after start succeeds, and the destructor unregisters only what start registered.
 */
#include "ui/live/CLiveValueService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>

namespace qrn::ui {

CLiveValueService::CLiveValueService(const CValueModel& model, CLiveValueRegistry::DeviceList devices,
                                     QDBusConnection connection, char decimalSeparator, QObject* parent)
    : QObject(parent),
      m_registry(model, std::move(devices), decimalSeparator),
      m_connection(std::move(connection)),
      m_clients(std::make_unique<QDBusServiceWatcher>())
{
    m_clients->setConnection(m_connection);
    m_clients->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    // The name is no longer watched here, so a client that returns under the same name is watched
    // again after its next successful Advise.
    connect(m_clients.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& client) {
        m_registry.RemoveClient(client.toStdString());
        m_clients->removeWatchedService(client);
    });
    // The interval is set here, but ticking begins only in start, once the object and the name are
    // registered.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CLiveValueService::tick);
}

CLiveValueService::~CLiveValueService()
{
    if (m_serving) {
        m_connection.unregisterObject(kObjectPath);
        m_connection.unregisterService(kServiceName);
    }
}

bool CLiveValueService::start()
{
    if (m_serving)
        return true;
    if (!m_connection.isConnected())
        return false;
    if (!m_connection.registerObject(kObjectPath, this, QDBusConnection::ExportAllSlots))
        return false;
    // When the bus name cannot be taken, the object is unregistered again, so a failed start
    // leaves nothing exported.
    if (!m_connection.registerService(kServiceName)) {
        m_connection.unregisterObject(kObjectPath);
        return false;
    }
    m_serving = true;
    m_timer.start();
    return true;
}

QString CLiveValueService::caller() const
{
    // Outside a D-Bus call, for example a direct C++ call, the client is an empty name.
    return calledFromDBus() ? message().service() : QString();
}

void CLiveValueService::Advise(const QString& item)
{
    const QString client = caller();
    const std::string error = m_registry.Advise(client.toStdString(), item.toStdString());
    if (!error.empty()) {
        // A direct C++ call gets no error reply, so its failure goes unreported.
        if (calledFromDBus())
            sendErrorReply(kNotRegisteredError, QString::fromStdString(error));
        return;
    }
    // Only a client whose Advise succeeded is watched, and each name is added once.
    if (!client.isEmpty() && !m_clients->watchedServices().contains(client))
        m_clients->addWatchedService(client);
}

void CLiveValueService::Unadvise(const QString& item)
{
    m_registry.Unadvise(caller().toStdString(), item.toStdString());
}

QString CLiveValueService::Request(const QString& item)
{
    return QString::fromStdString(m_registry.Request(caller().toStdString(), item.toStdString()));
}

void CLiveValueService::tick()
{
    // Each client receives only its own items: the signal goes to its connection alone.
    for (const auto& push : m_registry.Tick()) {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(QString::fromStdString(push.client), kObjectPath,
                                                                 kInterface, QStringLiteral("Value"));
        signal << QString::fromStdString(push.item) << QString::fromStdString(push.text);
        m_connection.send(signal);
    }
}

} // namespace qrn::ui
