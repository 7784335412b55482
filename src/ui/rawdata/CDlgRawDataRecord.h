#pragma once

#include "core/plots/RawDataAutosave.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace qrn::ui {

// "Start Autosave Mode": the folder (with a folder browser), the file name pattern and
// whether existing files are overwritten. OK offers to create a missing folder and checks the
// pattern with the device's name before it accepts.
class CDlgRawDataRecord : public QDialog {
    Q_OBJECT
public:
    CDlgRawDataRecord(const qrn::sRawAutosaveSettings& settings, QString deviceName, QWidget* parent = nullptr);

    qrn::sRawAutosaveSettings settings() const;
    QLineEdit& folderEdit() { return *m_folder; }
    QLineEdit& patternEdit() { return *m_pattern; }
    QCheckBox& overwriteBox() { return *m_overwrite; }

    static bool ask(QWidget* parent, qrn::sRawAutosaveSettings& settings, const QString& deviceName);

public slots:
    void accept() override;

private:
    QString m_deviceName;
    QLineEdit* m_folder;
    QLineEdit* m_pattern;
    QCheckBox* m_overwrite;
};

} // namespace qrn::ui
