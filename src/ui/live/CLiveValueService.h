#pragma once

#include "core/live/CLiveValueRegistry.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QTimer>

#include <memory>

class QDBusServiceWatcher;

namespace qrn::ui {

// The live-value service on the session D-Bus: other programs on the desktop read the site's
// live values by item name ("MACRO:KIND[:DEVICE]"), as a spreadsheet would. Read-only: a client
// advises items (Advise), asks for their texts (Request) and receives the text of each advised
// item once a second as the targeted signal Value(item, text); Unadvise ends one item, and a
// client that leaves the bus loses all of its items.
//
//   bus name  "de.qrn.qrnview"   object "/value"   interface "de.qrn.qrnview.Value"
class CLiveValueService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "de.qrn.qrnview.Value")

public:
    static constexpr const char* kServiceName = "de.qrn.qrnview";
    static constexpr const char* kObjectPath = "/value";
    static constexpr const char* kInterface = "de.qrn.qrnview.Value";
    static constexpr const char* kNotRegisteredError = "de.qrn.qrnview.Error.NotRegistered";

    // Float and Double values reach clients with `decimalSeparator`, by default that of the
    // user's numeric locale.
    CLiveValueService(const CValueModel& model, CLiveValueRegistry::DeviceList devices,
                      QDBusConnection connection, char decimalSeparator = EnvironmentDecimalSeparator(),
                      QObject* parent = nullptr);
    ~CLiveValueService() override;

    // Registers the object and the bus name; false (and nothing served) when either fails.
    bool start();
    bool isServing() const { return m_serving; }

    // A device leaves the site: its items end before the device is deleted.
    void removeDevice(const CDevice& device) { m_registry.RemoveDevice(device); }
    CLiveValueRegistry& registry() { return m_registry; }

public slots:
    // Registers the item for the calling client; a registration that cannot be made is answered
    // with the error kNotRegisteredError and its reason.
    void Advise(const QString& item);
    void Unadvise(const QString& item);
    // The item's text, or the item name followed by " not found" when the caller has not
    // advised it.
    QString Request(const QString& item);

private:
    void tick();
    QString caller() const;

    CLiveValueRegistry m_registry;
    QDBusConnection m_connection;
    QTimer m_timer;
    std::unique_ptr<QDBusServiceWatcher> m_clients;
    bool m_serving = false;
};

} // namespace qrn::ui
