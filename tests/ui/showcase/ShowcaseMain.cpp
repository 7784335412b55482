// Opens a main window on a demo site with a plot screen and writes pictures of it, the menu,
// the user settings dialog and the about box: a check of the program's look on a real display.
#include "core/app/CAppSettings.h"
#include "core/app/CIni.h"
#include "ui/charts/CChart.h"
#include "ui/controls/Theme.h"
#include "ui/shell/CDlgAbout.h"
#include "ui/shell/CDlgUserSettings.h"
#include "ui/shell/CMainForm.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CMainMenu.h"
#include <QTabWidget>
#include "ui/shell/CScreen.h"
#include "ui/shell/CShellContext.h"
#include "ui/shell/CSimpleDeviceList.h"
#include "ui/shell/CWindowManager.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <cmath>

using namespace qrn::ui;

namespace {

// A plot screen as the plot view will look: list of plots left of the splitter, chart right.
class DemoPlotScreen : public CScreen {
public:
    // The constructor fills a fixed demo chart model once; the list and the chart are children
    // positioned by layoutChildren.
    explicit DemoPlotScreen(QWidget* parent)
        : CScreen(true, parent)
        , m_list(new QListWidget(this))
        , m_chart(new CChart(this))
    {
        m_list->addItems({"Brennwert", "Normdichte", "Methan / Ethan", "Säulentemperaturen", "Trägergasdruck"});
        m_list->setCurrentRow(0);
        m_list->setFrameShape(QFrame::NoFrame);
        auto& m = m_chart->model();
        m.xIsTime = true;
        // Points equal to kNoValuePlot count as missing, which the gap below relies on.
        m.noValue = qrn::ui::chart::kNoValuePlot;
        m.title = "Brennwert";
        m.yLabel = "kWh/m³";
        const double start = 1765526400; // 08:00
        const qrn::ui::chart::Rgb colors[] = {0x0092AA, 0xD2452F, 0x2E9E45, 0x7B4FB3};
        const char* names[] = {"Hs S1", "Hs S2", "Hs S3", "Hs S4"};
        for (int c = 0; c < 4; ++c) {
            qrn::ui::chart::sCurve curve;
            curve.name = names[c];
            curve.color = colors[c];
            curve.width = 1;
            // 14400 samples one second apart give four curves covering four hours from start.
            for (int i = 0; i < 14400; ++i) {
                curve.x.push_back(start + i);
                // Each curve is offset by 0.15 per index and carries a slow and a fast sine wave,
                // so the four curves stay apart and look noisy.
                double v = 11.2 + 0.15 * c + 0.08 * std::sin(i / 900.0 + c) + 0.004 * std::sin(i * 0.37 * (c + 1));
                // Samples 6001 to 6599 of the second curve are missing, about ten minutes. The
                // marker line below sits at sample 6000, where the gap begins.
                if (c == 1 && i > 6000 && i < 6600)
                    v = qrn::ui::chart::kNoValuePlot; // connection lost for ten minutes
                curve.y.push_back(v);
            }
            m.curves.push_back(std::move(curve));
        }
        m.lines.push_back({start + 6000, "Verbindung unterbrochen", 0xD2452F});
        m.tables.push_back({qrn::ui::chart::sTableAnnotation::BottomRight, {"Kurve", "Min", "Max"},
                            {{"Hs S1", "11.11", "11.29"}, {"Hs S2", "11.26", "11.44"}}, {0x0092AA, 0xD2452F}});
        // The chart is rebuilt once the model is complete, so it draws the new data.
        m_chart->rebuild();
    }
    QString className() const override { return QStringLiteral("CScreenPlots"); }
    void layoutChildren() override
    {
        // The list fills the left pane without a title, and the chart fills the whole right pane.
        const sPane left = leftPane(false);
        m_list->setGeometry(left.list);
        m_chart->setGeometry(rightPane());
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // The base paint runs first, so the header is drawn on top of it.
        CScreen::paintEvent(e);
        QPainter p(this);
        paintHeader(p, QStringLiteral("Plots"));
    }

private:
    QListWidget* m_list;
    CChart* m_chart;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    theme::applyProgramStyle(app);
    // Arguments are the output folder (default: the current folder), the screen id (default: the
    // plot screen), and an optional size written as width x height.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const int screen = argc > 2 ? std::atoi(argv[2]) : kScreenPlots;

    CSimpleDeviceList devices;
    const auto gc = devices.add("GC5820 Nord", {"verbunden, 192.168.10.21", ConnectionLevel::Ok});
    // One device has a fault state, so the device list shows both states.
    devices.add("GC5830 Gateway", {"keine Verbindung", ConnectionLevel::Fault});
    devices.add("GC5820 Süd", {"verbunden", ConnectionLevel::Ok});
    CShellContext context(devices);
    context.setSite("Raffinerie Heide", true);
    // Settings go to a temporary INI, leaving any real settings file untouched.
    QTemporaryDir settingsDir;
    qrn::CIni ini(settingsDir.path().toStdString() + "/QRNView.ini");
    qrn::CAppSettings settings(ini);
    settings.Values().UserDataDir = QDir::homePath().toStdString();
    context.setSettings(&settings);
    context.winpos().normal = {40, 40, 1240, 800};
    context.setScreenFactory(kScreenPlots, [](CMainFrame&, QWidget* parent) { return new DemoPlotScreen(parent); });
    CWindowManager windows(context);
    CMainFrame* frame = windows.openMainWindow(gc, gc, screen);
    if (argc > 3) {
        const QStringList size = QString::fromLatin1(argv[3]).split(QLatin1Char('x'));
        // The size is applied only when splitting gives exactly two parts; a part that is not a
        // number becomes 0.
        if (size.size() == 2)
            frame->resize(size[0].toInt(), size[1].toInt());
    }

    // The pictures are taken from timers that fire after the event loop has started, the first
    // after 600 ms, so the window has been shown and laid out by then.
    QTimer::singleShot(600, [&] {
        frame->grab().save(out + "/mainwindow.png");
        // The first popup is taken as the file menu and opened just below the menu bar.
        QMenu* file = frame->mainMenu()->popups().first();
        file->popup(frame->mapToGlobal(QPoint(4, frame->menuBar()->height())));
        // file is captured by value because the outer lambda's local is gone when this lambda
        // runs. The other captures live in main until exec returns.
        QTimer::singleShot(300, [&, file] {
            file->grab().save(out + "/menu.png");
            file->hide();
            CDlgUserSettings dialog(context, settings, frame);
            dialog.show();
            // Each processEvents lets the dialog or screen lay out and paint before grab is
            // called.
            QApplication::processEvents();
            dialog.grab().save(out + "/usersettings.png");
            // Index 1 switches the dialog to its CSV page.
            dialog.tabs()->setCurrentIndex(1);
            QApplication::processEvents();
            dialog.grab().save(out + "/usersettings-csv.png");
            CDlgAbout about(frame);
            about.show();
            QApplication::processEvents();
            about.grab().save(out + "/about.png");
            frame->setCurrentScreen(kScreenErrors);
            QApplication::processEvents();
            frame->grab().save(out + "/errors.png");
            // Quitting ends exec, so main returns once every picture is written.
            app.quit();
        });
    });
    return app.exec();
}
