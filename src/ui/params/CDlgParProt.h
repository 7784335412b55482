#pragma once

#include "ui/shell/ShellTypes.h"

#include <QFileDialog>
#include <ctime>

class QComboBox;

namespace qrn::ui {

class IDeviceList;

// The file dialog of the parameter commands with a device chooser ("GC:") below the file name:
// in save mode the name box follows the chosen device with its default protocol name
// ("GC1_5Dec19.pdf", "_1", "_2", ... while such a file exists); in open mode the device is the
// one the chosen file is written into.
class CDlgParProt : public QFileDialog {
    Q_OBJECT
public:
    enum class EMode { Save, Open };

    CDlgParProt(IDeviceList& devices, DeviceHandle current, EMode mode, QWidget* parent = nullptr);

    // Save mode: the extension of the default name (".html", ".pdf", ".csv") and the clock.
    void setDefaultExtension(const QString& extension);
    void setNow(std::time_t now) { m_now = now; }
    // Save mode: text put before the device name of the default name (a layout's title + " ").
    void setNamePrefix(const QString& prefix);

    DeviceHandle device() const;
    QString path() const;
    QComboBox* deviceChooser() const { return m_chooser; }
    // The default name for the chosen device in the current folder.
    QString defaultName() const;

private:
    void applyDefaultName();

    IDeviceList& m_devices;
    EMode m_mode;
    QComboBox* m_chooser;
    QString m_extension = QStringLiteral(".csv");
    QString m_prefix;
    std::time_t m_now = 0;
};

} // namespace qrn::ui
