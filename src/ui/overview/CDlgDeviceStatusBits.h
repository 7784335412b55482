#pragma once

#include "core/matrix/CBitNames.h"
#include "ui/overview/OverviewServices.h"

#include <QTimer>
#include <QWidget>
#include <vector>

class QComboBox;

namespace qrn::ui {

class CGridDeviceStatusBits;

// A top-level window showing one status word of a device bit by bit and stream by stream, with
// the seconds each bit has been seen set. Several can be open at once.
class CDlgDeviceStatusBits : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 510;

    CDlgDeviceStatusBits(const sOverviewServices& services, DeviceHandle device, QWidget* parent = nullptr);

    // Chooses a device of the site (fills the word chooser, keeps the remembered word).
    void chooseDevice(DeviceHandle device);
    // Chooses a word by its macro; false when the device has no such word.
    bool chooseMacro(const QString& macro);
    void chooseWord(int index);

    DeviceHandle device() const { return m_device; }
    QString deviceName() const;
    QString macro() const;
    QStringList wordNames() const;
    int streamColumns() const { return m_streamColumns; }
    CGridDeviceStatusBits& grid() const { return *m_grid; }

    // Per-stream words get 6 columns, 7 or 8 when a device of the site has such a stream.
    static int streamColumnsFor(const std::vector<const qrn::CDevice*>& devices);

protected:
    // An open window follows a change of the language: title, word names, bit names, headers.
    void changeEvent(QEvent* event) override;

private:
    void fillDevices();
    void fitSize();

    sOverviewServices m_services;
    DeviceHandle m_device = kNoDevice;
    std::vector<qrn::sBitNameEntry> m_words;
    QString m_rememberedMacro;
    QString m_rememberedName;
    int m_streamColumns = 6;
    int m_shownVersion = -1; // matrix version the word list was made for
    QTimer m_versionWatch;
    QComboBox* m_deviceCombo = nullptr;
    QComboBox* m_wordCombo = nullptr;
    CGridDeviceStatusBits* m_grid = nullptr;
};

} // namespace qrn::ui
