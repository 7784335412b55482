#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;

namespace qrn::ui {

// Asks for a new device name by the device rename rules; accepted only with a name that may be
// used (the caller then renames the device through the site store).
class CDlgRenameDevice : public QDialog {
    Q_OBJECT
public:
    CDlgRenameDevice(const QString& currentName, const QStringList& otherNames, QWidget* parent = nullptr);

    QString newName() const { return m_newName; }
    QLineEdit* nameField() const { return m_edit; }

    // OK: closes when the name is taken or unchanged (as cancelled), else warns and stays open.
    void accept() override;

private:
    QString m_current;
    QStringList m_others;
    QString m_newName;
    QLineEdit* m_edit;
};

} // namespace qrn::ui
