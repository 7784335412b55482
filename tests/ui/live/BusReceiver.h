#pragma once

#include <QObject>
#include <QStringList>

namespace qrn::test {

// Collects the Value(item, text) signals that reach one bus connection.
class BusReceiver : public QObject {
    Q_OBJECT
public slots:
    void take(const QString& item, const QString& text) { values.append(QStringList{item, text}); }

public:
    QList<QStringList> values;
};

} // namespace qrn::test
