#pragma once

#include "ui/plots/CDlgPrintArea.h"
#include "ui/shell/CScreen.h"

#include <QString>
#include <functional>
#include <memory>

class QListWidget;
class QPagedPaintDevice;
class QToolButton;

namespace qrn {
class CDevice;
class CPlotStore;
struct sPlotList;
} // namespace qrn

namespace qrn::ui {

class CShellContext;
class CWidgetPEPlot;

// What the plot screen takes from the program.
struct sPlotScreenServices {
    qrn::CPlotStore* store = nullptr;
    // Seconds since 1970 (UTC); tests fix it. Unset: the system clock.
    std::function<std::int64_t()> clock;
    // Dialog hooks for tests; unset: the real dialogs.
    std::function<QString(QWidget* parent, const QString& filter)> saveFileName;
    std::function<bool(QWidget* parent, QSize& size)> jpegSize;
};

// The plot screen: the list of plots on the left ("Universell", "Anlagenspezifisch") and the
// live plot of the chosen plot on the right, with the header buttons to delete, create, edit,
// print and export plots, to mark the default plot and to reset the zoom.
class CScreenPlots : public CScreen {
    Q_OBJECT
public:
    enum Button { Delete, New, Default, Edit, Print, Jpeg, Csv, ZoomReset, ButtonCount };

    CScreenPlots(CShellContext& shell, sPlotScreenServices& services, DeviceHandle device, QWidget* parent = nullptr);
    ~CScreenPlots() override;

    QString className() const override { return QStringLiteral("CScreenPlots"); }
    QSize minimumScreenSize() const override { return {640, 300}; }
    void layoutChildren() override;
    void saveSettings(xmlNodePtr element) const override;
    void restoreSettings(xmlNodePtr element) override;
    void deviceChosen(DeviceHandle device) override;
    void retranslate() override;
    void deviceListChanged() override;

    // Chooses a plot by name in the list; false when there is none of that name.
    bool selectPlot(const QString& name);
    const qrn::sPlotList* currentPlot() const { return m_current; }
    CWidgetPEPlot& plot() const { return *m_plot; }
    QListWidget& list() const { return *m_list; }
    QToolButton& button(Button b) const { return *m_buttons[b]; }

    // The header commands (the buttons call them).
    QString exportCsv(const QString& path);
    QString exportJpeg(const QString& path, const QSize& size);
    void toggleDefault();
    void deleteCurrent();
    void newPlot();
    void editCurrent();
    void print();
    // The chart into the print area of a page (millimetres); false when the device cannot start.
    bool printTo(QPagedPaintDevice& device, const sPrintArea& area) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refillList();
    void choose(const qrn::sPlotList* plot);
    void rebuildCurves();
    void updateButtons();
    qrn::CDevice* deviceAtIndex(int index) const;
    std::vector<qrn::CDevice*> siteDevices() const;
    int language() const;

    CShellContext& m_shell;
    sPlotScreenServices& m_services;
    qrn::CDevice* m_device = nullptr;
    QListWidget* m_list = nullptr;
    CWidgetPEPlot* m_plot = nullptr;
    QToolButton* m_buttons[ButtonCount] = {};
    const qrn::sPlotList* m_current = nullptr;
    QString m_selectedName;
    bool m_filling = false;
    int m_observer = 0;
};

} // namespace qrn::ui
