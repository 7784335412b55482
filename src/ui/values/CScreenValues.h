#pragma once

#include "ui/shell/CScreen.h"
#include "ui/values/CGridValues.h"
#include "ui/values/CTree_Values.h"

#include <QTimer>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qrn {
class CDevice;
struct CDeviceWerte;
} // namespace qrn

namespace qrn::ui {

class CShellContext;

// The value screen: the menus of the device's matrix on the left, narrowed by a filter, and the
// value grid of the selected menu on the right, with CSV recording from the header.
class CScreenValues : public CScreen {
    Q_OBJECT
public:
    CScreenValues(CShellContext& shell, DeviceHandle device, QWidget* parent = nullptr);
    ~CScreenValues() override;

    QString className() const override { return QStringLiteral("CScreenValues"); }
    QSize minimumScreenSize() const override { return {640, 300}; }
    void layoutChildren() override;
    void saveSettings(xmlNodePtr element) const override;
    void restoreSettings(xmlNodePtr element) override;
    bool mayClose() override;

    void deviceChosen(DeviceHandle device) override;
    void retranslate() override;
    void deviceListChanged() override;
    void accessLevelChanged() override;
    void userSettingsChanged() override;

    CGridValues& grid() { return *m_grid; }
    CTree_Values& tree() { return *m_tree; }
    QLineEdit& filterEdit() { return *m_filter; }
    QString statusText() const;
    qrn::CDevice* device() const { return m_device; }

    // Starts a recording: the dialog with the default file name (tests set `runDialog`).
    void startRecording();
    // Runs the dialog; returns false when cancelled. The path and interval come back through it.
    std::function<bool(QString& path, int& interval)> runDialog;
    // Rebuilds the tree with the filter text now (the filter's timer does it after 500 ms).
    void applyFilter();
    // Selects a menu by its coordinate and fills the grid.
    bool selectMenu(const QString& coordinate);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setDevice(qrn::CDevice* device);
    void rebuild();
    void fillGrid();
    void showWriteMessage(const QString& text, bool failed);
    void updateRecordButton();
    QString headerTitle() const;

    CShellContext& m_shell;
    qrn::CDevice* m_device = nullptr;
    const qrn::CDeviceWerte* m_builtVersion = nullptr;
    QLineEdit* m_filter;
    CTree_Values* m_tree;
    CGridValues* m_grid;
    QToolButton* m_recordButton;
    QLabel* m_status;
    QTimer m_filterTimer;
    QTimer m_secondTimer;
    QString m_rememberedPath;
};

} // namespace qrn::ui
