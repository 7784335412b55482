#pragma once

#include "tools/cli/CliOptions.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <ostream>

namespace qrn::cli {

// The client side of the program's live-value service: "live get ITEM..." prints each item's
// text once, "live watch ITEM..." prints the texts the program pushes once a second. Items are
// written as the service takes them: MACRO:KIND[:DEVICE].
int RunLiveClient(const sCliOptions& options, std::ostream& out, std::ostream& err,
                  const std::atomic<bool>& interrupted, QDBusConnection connection);

// Receives the Value signals of the service on one connection.
class CLiveValueListener : public QObject {
    Q_OBJECT
public slots:
    void take(const QString& item, const QString& text);

public:
    QList<QStringList> received;
};

} // namespace qrn::cli
