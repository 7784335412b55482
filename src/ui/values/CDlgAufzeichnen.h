#pragma once

#include <QDialog>

class QLineEdit;

namespace qrn::ui {

// "Daten aufzeichnen": the recording file and the interval. OK checks both and keeps the dialog
// open on the field that is wrong.
class CDlgAufzeichnen : public QDialog {
    Q_OBJECT
public:
    CDlgAufzeichnen(const QString& path, int interval, const QString& userDataFolder, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    int interval() const { return m_interval; }
    QLineEdit* pathEdit() const { return m_pathEdit; }
    QLineEdit* intervalEdit() const { return m_intervalEdit; }

    void accept() override;

private:
    void browse();

    QLineEdit* m_pathEdit;
    QLineEdit* m_intervalEdit;
    QString m_userDataFolder;
    QString m_path;
    int m_interval = 1;
};

} // namespace qrn::ui
