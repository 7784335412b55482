/*
 * Shows the stored plots in a list and draws the chosen one as live curves, with header buttons
 * for the plot commands. The list is rebuilt from the plot store after each change the store
 * reports, and also on a language or device change. Each plot row carries the plot's address and
 * name, and a rebuild reselects the plot by the remembered name. Choosing a plot turns its entries
 * into curves for concrete devices and updates the buttons. Creating, editing and deleting only
 * call the store's Change, and the screen then follows through the observer.
 */
#include "ui/plots/CScreenPlots.h"

#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/plots/CPlotStore.h"
#include "core/plots/CurvePalette.h"
#include "ui/charts/CChart.h"
#include "ui/controls/CMessageBox.h"
#include "ui/devices/DeviceHandles.h"
#include "ui/plots/CDlgAddPlot.h"
#include "ui/plots/CDlgEditPlot.h"
#include "ui/plots/CDlgPlotExportJpg.h"
#include "ui/plots/CDlgPrintArea.h"
#include "ui/plots/CWidgetPEPlot.h"
#include "ui/shell/CShellContext.h"

#include <QFileDialog>
#include <QListWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QToolButton>

namespace qrn::ui {

namespace {

constexpr int kTextTitle = 850;         // "Plots"
constexpr int kTextUniversal = 945;     // "Universell"
constexpr int kTextSiteSpecific = 946;  // "Anlagenspezifisch"
constexpr int kTextPrinterFailed = 748; // "Fehler bei Druckerinitialisierung"
constexpr int kTextAskDelete = 3429;    // "Wollen Sie die Plot %s wirklich löschen?"
constexpr int kTextImageFailed = 3430;  // "Das Bild %s konnte nicht geschrieben werden."
constexpr int kTextSaveAs = 547;        // "Speichern unter..."
constexpr int kTextFiles = 2381;        // "Files"
// Indexed by the Button enum, so the order must match it; the Default entry is replaced while the
// current plot is the default.
constexpr int kTooltips[CScreenPlots::ButtonCount] = {883, 884, 1585, 888, 253, 885, 886, 920};
constexpr int kTextIsDefault = 1586;    // "Plot ist Default"

QString text(int id) { return QString::fromStdString(qrn::LoadText(id)); }

// The list rows: a plot's place in the store, or a heading or spacer without one.
constexpr int kPlotRole = Qt::UserRole + 1;

} // namespace

CScreenPlots::CScreenPlots(CShellContext& shell, sPlotScreenServices& services, DeviceHandle device, QWidget* parent)
    : CScreen(true, parent), m_shell(shell), m_services(services), m_device(deviceOf(device)),
      m_list(new QListWidget(this)), m_plot(new CWidgetPEPlot(this))
{
    m_list->setObjectName(QStringLiteral("plotList"));
    // Without a clock the plot widget keeps its own time source.
    if (m_services.clock)
        m_plot->setClock(m_services.clock);
    // One icon per Button value, in enum order.
    const QStyle::StandardPixmap icons[ButtonCount] = {
        QStyle::SP_TrashIcon,          QStyle::SP_FileIcon,          QStyle::SP_DialogApplyButton,
        QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogSaveButton, QStyle::SP_DesktopIcon,
        QStyle::SP_FileDialogListView, QStyle::SP_BrowserReload};
    for (int b = 0; b < ButtonCount; ++b) {
        m_buttons[b] = new QToolButton(this);
        m_buttons[b]->setAutoRaise(true);
        m_buttons[b]->setIconSize(QSize(20, 20));
        m_buttons[b]->setIcon(style()->standardIcon(icons[b]));
    }
    // Its checked state shows whether the current plot is the default; updateButtons sets it.
    m_buttons[Default]->setCheckable(true);
    connect(m_buttons[Delete], &QToolButton::clicked, this, &CScreenPlots::deleteCurrent);
    connect(m_buttons[New], &QToolButton::clicked, this, &CScreenPlots::newPlot);
    connect(m_buttons[Default], &QToolButton::clicked, this, &CScreenPlots::toggleDefault);
    connect(m_buttons[Edit], &QToolButton::clicked, this, &CScreenPlots::editCurrent);
    connect(m_buttons[Print], &QToolButton::clicked, this, &CScreenPlots::print);
    // The chart's current pixel size is the preset. The size and file-name hooks replace the real
    // dialogs when set. An empty path means the user cancelled.
    connect(m_buttons[Jpeg], &QToolButton::clicked, this, [this] {
        QSize size = m_plot->chart().size();
        const bool ok = m_services.jpegSize ? m_services.jpegSize(this, size) : CDlgPlotExportJpg::ask(this, size);
        if (!ok)
            return;
        const QString filter = text(kTextFiles) + QStringLiteral(" (*.jpg)");
        const QString path = m_services.saveFileName ? m_services.saveFileName(this, filter)
                                                     : QFileDialog::getSaveFileName(this, text(kTextSaveAs), {}, filter);
        if (path.isEmpty())
            return;
        if (const QString error = exportJpeg(path, size); !error.isEmpty())
            CMessageBox::warning(this, error);
    });
    connect(m_buttons[Csv], &QToolButton::clicked, this, [this] {
        const QString filter = text(kTextFiles) + QStringLiteral(" (*.csv)");
        const QString path = m_services.saveFileName ? m_services.saveFileName(this, filter)
                                                     : QFileDialog::getSaveFileName(this, text(kTextSaveAs), {}, filter);
        if (path.isEmpty())
            return;
        if (const QString error = exportCsv(path); !error.isEmpty())
            CMessageBox::warning(this, error);
    });
    connect(m_buttons[ZoomReset], &QToolButton::clicked, this, [this] { m_plot->chart().resetZoom(); });
    // Zooming shows or hides ZoomReset, and the header is laid out again.
    connect(m_plot, &CWidgetPEPlot::zoomChanged, this, &CScreenPlots::updateButtons);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // While refillList clears and fills the list, the row signals are ignored; refillList
        // makes its own selection afterwards.
        if (m_filling || row < 0)
            return;
        const QVariant v = m_list->item(row)->data(kPlotRole);
        // Headings and the spacer carry no plot address, so making them current changes nothing.
        if (v.isValid())
            choose(static_cast<const qrn::sPlotList*>(v.value<const void*>()));
    });
    if (m_services.store) {
        // Before a change, a current plot that is about to be replaced or removed is dropped so no
        // stale pointer is drawn. After the change the list is rebuilt, and m_selectedName decides
        // the new selection.
        m_observer = m_services.store->AddObserver([this](bool after, const qrn::sPlotList* oldPlot, const qrn::sPlotList*) {
            if (!after) {
                if (oldPlot && oldPlot == m_current)
                    m_current = nullptr; // it is about to go; keep its name for the new selection
                return;
            }
            refillList();
        });
    }
    refillList();
    retranslate();
}

CScreenPlots::~CScreenPlots()
{
    // Unregisters the callback, which captures this, before the screen goes away.
    if (m_services.store)
        m_services.store->RemoveObserver(m_observer);
}

int CScreenPlots::language() const { return m_shell.language(); }

// Entries refer to devices by position in this list; handles without a device are skipped and do
// not count.
std::vector<qrn::CDevice*> CScreenPlots::siteDevices() const
{
    std::vector<qrn::CDevice*> out;
    for (int i = 0; i < m_shell.devices().count(); ++i)
        if (qrn::CDevice* d = deviceOf(m_shell.devices().deviceAt(i)))
            out.push_back(d);
    return out;
}

qrn::CDevice* CScreenPlots::deviceAtIndex(int index) const
{
    const auto devices = siteDevices();
    // An out-of-range index gives null, and rebuildCurves adds no curve for it.
    return index >= 0 && index < static_cast<int>(devices.size()) ? devices[std::size_t(index)] : nullptr;
}

// Every plot not in Specific mode goes under the first heading. The spacer, the second heading and
// the Specific plots follow only when at least one Specific plot exists.
void CScreenPlots::refillList()
{
    m_filling = true;
    m_list->clear();
    auto addHeading = [this](const QString& title) {
        auto* item = new QListWidgetItem(title, m_list);
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
        item->setFlags(Qt::ItemIsEnabled);
    };
    auto addPlot = [this](const qrn::sPlotList& plot) {
        auto* item = new QListWidgetItem(QStringLiteral("  ") + QString::fromStdString(plot.ShownName(language())), m_list);
        item->setData(kPlotRole, QVariant::fromValue(static_cast<const void*>(&plot)));
        // The plain name is kept apart from the shown, language-dependent text, because selectPlot
        // and the remembered selection match on it.
        item->setData(Qt::UserRole + 2, QString::fromStdString(plot.name));
    };
    addHeading(text(kTextUniversal));
    bool anySpecific = false;
    if (m_services.store) {
        for (const auto& p : m_services.store->Plots()) {
            if (p->deviceMode == qrn::EPlotDeviceMode::Specific)
                anySpecific = true;
            else
                addPlot(*p);
        }
        if (anySpecific) {
            auto* spacer = new QListWidgetItem(QString(), m_list);
            spacer->setFlags(Qt::NoItemFlags);
            addHeading(text(kTextSiteSpecific));
            for (const auto& p : m_services.store->Plots())
                if (p->deviceMode == qrn::EPlotDeviceMode::Specific)
                    addPlot(*p);
        }
    }
    m_filling = false;
    // The plot chosen before stays chosen; else the default plot, else the first.
    QString wanted = m_selectedName;
    // Example: after a delete m_selectedName is empty, so the default plot is tried next, then the
    // first plot row. With no plots at all, the chart is emptied.
    if (wanted.isEmpty() || !selectPlot(wanted)) {
        const std::string defaultName = m_services.store ? m_services.store->DefaultPlotName() : std::string();
        if (defaultName.empty() || !selectPlot(QString::fromStdString(defaultName))) {
            bool chosen = false;
            for (int row = 0; row < m_list->count() && !chosen; ++row)
                if (m_list->item(row)->data(kPlotRole).isValid()) {
                    m_list->setCurrentRow(row);
                    chosen = true;
                }
            if (!chosen)
                choose(nullptr);
        }
    }
}

bool CScreenPlots::selectPlot(const QString& name)
{
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        if (item->data(kPlotRole).isValid() && item->data(Qt::UserRole + 2).toString() == name) {
            // setCurrentRow on the row that is already current emits no signal, so choose is
            // called directly to rebuild the curves.
            if (m_list->currentRow() == row)
                choose(static_cast<const qrn::sPlotList*>(item->data(kPlotRole).value<const void*>()));
            else
                m_list->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

void CScreenPlots::choose(const qrn::sPlotList* plot)
{
    m_current = plot;
    // A null plot leaves m_selectedName as it was, so the name can still be found after a later
    // refill.
    if (plot)
        m_selectedName = QString::fromStdString(plot->name);
    rebuildCurves();
    updateButtons();
    update();
}

void CScreenPlots::rebuildCurves()
{
    CSubsArray curves;
    if (m_current) {
        const auto devices = siteDevices();
        std::vector<std::uint32_t> used;
        // Colours of single-device entries are reserved first, so an all-devices entry never takes
        // one of them, even one listed later.
        for (const qrn::CPlotEntry& e : m_current->entries)
            if (e.device != qrn::CPlotEntry::kAllDevices)
                used.push_back(e.color);
        for (const qrn::CPlotEntry& e : m_current->entries) {
            auto add = [&](qrn::CDevice* device, std::uint32_t color) {
                if (device)
                    curves.push_back({device, e.value, e.wmin, e.wmax, color, e.lineType});
            };
            if (e.device == qrn::CPlotEntry::kSelectedDevice) {
                // With no chosen device, m_device is null and the entry draws nothing.
                add(m_device, e.color);
            } else if (e.device == qrn::CPlotEntry::kAllDevices) {
                // One curve per device of the site, each in a colour of its own.
                for (qrn::CDevice* d : devices) {
                    // Each pick is added to used, so devices get different colours. Example:
                    // entries with colours A and B, plus one all-devices entry over three devices,
                    // give three further colours that are neither A nor B.
                    const std::uint32_t color = qrn::CurvePalette::FirstUnused(used);
                    used.push_back(color);
                    add(d, color);
                }
            } else {
                add(deviceAtIndex(e.device), e.color);
            }
        }
    }
    // Autoscale is on only when there is a current plot that asks for it.
    m_plot->setCurves(std::move(curves), m_current && m_current->autoscale);
}

void CScreenPlots::updateButtons()
{
    // Plots from the Default source are read-only here. Delete is disabled and Edit hidden for
    // them, matching the guards in deleteCurrent and editCurrent.
    const bool isDefaultSource = m_current && m_current->source == qrn::EPlotSource::Default;
    m_buttons[Delete]->setEnabled(m_current && !isDefaultSource);
    m_buttons[Edit]->setVisible(m_current && !isDefaultSource);
    m_buttons[Default]->setVisible(m_current != nullptr);
    const bool isDefault = m_current && m_services.store && m_services.store->DefaultPlotName() == m_current->name;
    m_buttons[Default]->setChecked(isDefault);
    m_buttons[Default]->setToolTip(text(isDefault ? kTextIsDefault : kTooltips[Default]));
    m_buttons[Print]->setEnabled(m_current != nullptr);
    m_buttons[Jpeg]->setEnabled(m_current != nullptr);
    m_buttons[Csv]->setEnabled(m_current != nullptr);
    m_buttons[ZoomReset]->setVisible(m_plot->chart().isZoomed());
    // Shown and hidden buttons change the positions, so the header is laid out again.
    layoutChildren();
}

void CScreenPlots::layoutChildren()
{
    const sPane left = leftPane(false);
    m_list->setGeometry(left.list);
    m_plot->setGeometry(rightPane());
    // Right to left, the hidden buttons leave no gap.
    int x = headerButtonX() - 4;
    for (int b = 0; b < ButtonCount; ++b) {
        if (m_buttons[b]->isHidden())
            continue;
        m_buttons[b]->setGeometry(x, 22, 28, 28);
        x -= 32;
    }
}

void CScreenPlots::paintEvent(QPaintEvent* event)
{
    CScreen::paintEvent(event);
    QPainter p(this);
    QString title = text(kTextTitle);
    if (m_current)
        title += QStringLiteral("   ") + QString::fromStdString(m_current->ShownName(language()));
    paintHeader(p, title);
}

// The list is refilled because plot names are shown in the current language. updateButtons runs
// after the loop so the Default tooltip reflects the default state.
void CScreenPlots::retranslate()
{
    for (int b = 0; b < ButtonCount; ++b)
        m_buttons[b]->setToolTip(text(kTooltips[b]));
    m_plot->retranslate();
    refillList();
    updateButtons();
    update();
}

void CScreenPlots::deviceChosen(DeviceHandle device)
{
    m_device = deviceOf(device);
    // The refill reselects the same plot, and choose rebuilds the curves for the new device.
    refillList();
}

void CScreenPlots::deviceListChanged()
{
    // A chosen device that has left the site list is replaced by the first one.
    if (m_device && !m_shell.devices().contains(handleOf(m_device)))
        m_device = deviceOf(m_shell.devices().first());
    refillList();
}

void CScreenPlots::saveSettings(xmlNodePtr element) const
{
    CScreen::saveSettings(element);
    setChildText(element, "selectedplot", m_selectedName);
}

void CScreenPlots::restoreSettings(xmlNodePtr element)
{
    CScreen::restoreSettings(element);
    bool found = false;
    // An empty or absent name keeps the selection already made; an unknown name also leaves it.
    const QString name = childText(element, "selectedplot", &found);
    if (found && !name.isEmpty())
        selectPlot(name);
}

// Returns an error text, empty on success. Without settings the default CSV options and a dot
// decimal are used.
QString CScreenPlots::exportCsv(const QString& path)
{
    const qrn::CAppSettings* settings = m_shell.settings();
    qrn::sPlotCsvOptions options;
    bool comma = false;
    if (settings) {
        options.separator = settings->SeparatorChar();
        options.minitab = settings->Values().AufzAsMinitab;
        options.numbered = settings->Values().AufzMitNr;
        comma = settings->DecimalChar() == ',';
    }
    return QString::fromStdString(qrn::WritePlotCsv(path.toStdString(), m_plot->csvText(options, comma)));
}

QString CScreenPlots::exportJpeg(const QString& path, const QSize& size)
{
    // The message is the stored text with the path filled in.
    if (!m_plot->chart().exportImage(path, size, "JPEG"))
        return QString::fromStdString(qrn::FillText(qrn::LoadText(kTextImageFailed), {path.toStdString()}));
    return {};
}

void CScreenPlots::toggleDefault()
{
    if (!m_current || !m_services.store)
        return;
    const bool isDefault = m_services.store->DefaultPlotName() == m_current->name;
    // An empty name clears the default, so pressing the button on the default plot unmarks it.
    m_services.store->SetDefaultPlot(isDefault ? std::string() : m_current->name);
    updateButtons();
}

void CScreenPlots::deleteCurrent()
{
    if (!m_current || !m_services.store || m_current->source == qrn::EPlotSource::Default)
        return;
    const std::string question =
        qrn::FillText(qrn::LoadText(kTextAskDelete), {m_current->ShownName(language())});
    if (!CMessageBox::question(this, QString::fromStdString(question)))
        return;
    // Cleared before the store change so the refill it triggers falls back to the default or first
    // plot instead of searching for the deleted one.
    m_selectedName.clear();
    std::string error;
    m_services.store->Change(m_current, nullptr, &error);
    if (!error.empty())
        CMessageBox::warning(this, QString::fromStdString(error));
}

void CScreenPlots::newPlot()
{
    if (!m_services.store)
        return;
    const auto mode = CDlgAddPlot::ask(this);
    if (!mode)
        return;
    qrn::sPlotList plot;
    plot.deviceMode = *mode;
    // Site-specific plots get the Site source, the others the User source. All three names start
    // as the store's new name.
    plot.source = *mode == qrn::EPlotDeviceMode::Specific ? qrn::EPlotSource::Site : qrn::EPlotSource::User;
    plot.name = plot.name_de = plot.name_ru = m_services.store->NewPlotName();
    CDlgEditPlot editor(m_shell, plot, m_device, siteDevices(), this);
    // A null result means every row was removed in the editor, so nothing is created.
    if (editor.exec() != QDialog::Accepted || !editor.result())
        return;
    // Set before Change so the refill triggered by the store selects the new plot.
    m_selectedName = QString::fromStdString(editor.result()->name);
    std::string error;
    m_services.store->Change(nullptr, std::make_unique<qrn::sPlotList>(*editor.result()), &error);
    if (!error.empty())
        CMessageBox::warning(this, QString::fromStdString(error));
}

void CScreenPlots::editCurrent()
{
    if (!m_current || !m_services.store || m_current->source == qrn::EPlotSource::Default)
        return;
    CDlgEditPlot editor(m_shell, *m_current, m_device, siteDevices(), this);
    // An unchanged plot leaves the store untouched.
    if (editor.exec() != QDialog::Accepted || !editor.changed())
        return;
    std::unique_ptr<qrn::sPlotList> result;
    // A null result passes nullptr to Change, which removes the edited plot.
    if (editor.result()) {
        result = std::make_unique<qrn::sPlotList>(*editor.result());
        m_selectedName = QString::fromStdString(result->name);
    }
    std::string error;
    m_services.store->Change(m_current, std::move(result), &error);
    if (!error.empty())
        CMessageBox::warning(this, QString::fromStdString(error));
}

void CScreenPlots::print()
{
    if (!m_current)
        return;
    qrn::CAppSettings* settings = m_shell.settings();
    sPrintArea area;
    if (settings) {
        const auto& v = settings->Values();
        // Without settings, the sPrintArea defaults are used.
        area = {v.PEPrintBreite, v.PEPrintHoehe, v.PEPrintRandOben, v.PEPrintRandLinks, v.PEPrintOrientierung};
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(area.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    CDlgPrintArea dialog(printer, area, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    area = dialog.area();
    QPrintDialog printDialog(&printer, this);
    if (printDialog.exec() != QDialog::Accepted)
        return;
    // The orientation is read back because the user may change it in the system dialog. The
    // settings are written before printing, so they are kept even when printing then fails.
    area.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    if (settings) {
        auto& v = settings->Values();
        v.PEPrintBreite = area.width;
        v.PEPrintHoehe = area.height;
        v.PEPrintRandOben = area.top;
        v.PEPrintRandLinks = area.left;
        v.PEPrintOrientierung = area.orientation;
    }
    if (!printTo(printer, area))
        CMessageBox::warning(this, text(kTextPrinterFailed));
}

// Converts the millimetre area with the device's horizontal logical DPI for both axes, truncating
// to whole dots. Example: at 1200 dpi, 47.24 dots per mm give a 200 mm width of 9448 dots. Returns
// false when painting cannot begin or end.
bool CScreenPlots::printTo(QPagedPaintDevice& device, const sPrintArea& area) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    const QRect target(int(area.left * dotsPerMm), int(area.top * dotsPerMm), int(area.width * dotsPerMm),
                       int(area.height * dotsPerMm));
    m_plot->chart().render(painter, target);
    return painter.end();
}

} // namespace qrn::ui
