/*
 * Writes the arrangement of the open windows to an XML file with root "winconf" version 1, and
 * rebuilds windows from such a file. save stores each main window's placement, devices by name and
 * screen, then lets the frame and each registered window kind add their own content. open reads
 * the same elements back in document order, matching devices by name. restoreCommand parses the
 * chosen file before closing anything, then closes the other windows, opens the saved ones and
 * closes the issuing frame last. Both commands enter the context's command table at construction.
 */
#include "ui/shell/CWindowConfiguration.h"

#include "core/app/CAppSettings.h"
#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "ui/controls/CMessageBox.h"
#include "ui/shell/CCommandTable.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CScreen.h"
#include "ui/shell/CShellContext.h"
#include "ui/shell/CWindowManager.h"
#include "ui/shell/ShellTypes.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <libxml/parser.h>

#include <algorithm>
#include <optional>

namespace qrn::ui {

namespace {

// Element names shared by save and open. Changing them would make files written before unreadable.
constexpr const char* kRoot = "winconf";
constexpr const char* kMainFrame = "mainframe";

QString text(int id)
{
    return QString::fromStdString(LoadText(id));
}

std::optional<int> childNumber(xmlNodePtr element, const char* name)
{
    bool found = false;
    const QString value = childText(element, name, &found);
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    // A missing child and text that is not an integer both give nullopt, so the caller keeps its
    // default. " 42 " gives 42 after trimming.
    return found && ok ? std::optional<int>(number) : std::nullopt;
}

// A rectangle that lies on none of the screens there are now (a configuration saved on a larger
// desktop) is moved onto the nearest one and made to fit it.
sScreenRect onAScreen(sScreenRect rect)
{
    std::vector<sScreenRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->availableGeometry();
        // QRect's right() and bottom() are inclusive, so one is added to get the widths the code
        // below takes as right minus left. A 1920-wide screen at 0 gives right 1920.
        monitors.push_back({g.left(), g.top(), g.right() + 1, g.bottom() + 1});
    }
    // Without any screens the rectangle stays as saved.
    if (monitors.empty() || LiesOnAMonitor(rect, monitors))
        return rect;
    const sScreenRect& monitor = NearestMonitor(rect, monitors);
    // The window keeps its size where the monitor is big enough and shrinks to it otherwise,
    // placed at the monitor's top-left. For example, a 2000 by 900 window and a 1920 by 1080
    // monitor at 0,0 give 0,0,1920,900.
    const int width = std::min(rect.right - rect.left, monitor.right - monitor.left);
    const int height = std::min(rect.bottom - rect.top, monitor.bottom - monitor.top);
    return {monitor.left, monitor.top, monitor.left + width, monitor.top + height};
}

QString fileFilter()
{
    return QStringLiteral("QRNViewGC Windows Configuration (*.zqw)");
}

} // namespace

bool sParsedWindowConfiguration::usable() const
{
    // Usable means a parsed document whose root is named kRoot and whose version attribute is
    // exactly "1". xmlGetProp returns an allocated copy, freed right after the comparison.
    if (!document)
        return false;
    xmlNodePtr root = xmlDocGetRootElement(document.get());
    if (!root || xmlStrcmp(root->name, BAD_CAST kRoot) != 0)
        return false;
    xmlChar* version = xmlGetProp(root, BAD_CAST "version");
    const bool one = version && xmlStrcmp(version, BAD_CAST "1") == 0;
    xmlFree(version);
    return one;
}

sParsedWindowConfiguration ParseWindowConfiguration(const QString& path)
{
    sParsedWindowConfiguration parsed;
    std::string bytes;
    // Fills parsed.error with text 807 holding the path, then text 548 with a line number and the
    // trimmed message. It returns the result, so each failure leaves in one statement with the
    // document still null.
    auto report = [&](int line, const QString& message) {
        parsed.error = QString::fromStdString(FillText(LoadText(807), {path.toStdString()})) +
                       QStringLiteral("\n%1: %2\n%3\n").arg(text(548)).arg(line).arg(message.trimmed());
        return parsed;
    };
    if (!readWholeFile(path.toStdString(), bytes))
        return report(0, QStringLiteral("cannot read the file"));
    // No network, no entities, no DTD: the file is data only.
    xmlDocPtr document = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document) {
        const xmlError* error = xmlGetLastError();
        return report(error ? error->line : 0,
                      error && error->message ? QString::fromUtf8(error->message) : QStringLiteral("not XML"));
    }
    // The shared_ptr owns the document with xmlFreeDoc as deleter, so copies of the result share
    // one document.
    parsed.document.reset(document, xmlFreeDoc);
    return parsed;
}

CWindowConfiguration::CWindowConfiguration(CShellContext& context, CWindowManager& windows)
    : m_context(context), m_windows(windows)
{
    m_context.commands().setCommand(cmd::kSaveWorkspace, [this](CMainFrame& frame) { saveCommand(frame); });
    m_context.commands().setCommand(cmd::kRestoreWorkspace, [this](CMainFrame& frame) { restoreCommand(frame); });
}

QString CWindowConfiguration::save(const QString& path) const
{
    // The unique_ptr frees the document on every return path.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc);
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST kRoot);
    xmlDocSetRootElement(document.get(), root);
    xmlNewProp(root, BAD_CAST "version", BAD_CAST "1");

    const IDeviceList& devices = m_context.devices();
    for (CMainFrame* frame : m_windows.mainWindows()) {
        xmlNodePtr element = xmlNewChild(root, nullptr, BAD_CAST kMainFrame, nullptr);
        // Only the normal rectangle and the show command are written, so a maximized window keeps
        // its normal size for later.
        const sWindowPlacement placement = frame->placement();
        setChildText(element, "left", QString::number(placement.normal.left));
        setChildText(element, "top", QString::number(placement.normal.top));
        setChildText(element, "right", QString::number(placement.normal.right));
        setChildText(element, "bottom", QString::number(placement.normal.bottom));
        setChildText(element, "show", QString::number(placement.showCmd));
        setChildText(element, "device", devices.name(frame->currentDevice()));
        // Left empty when the window shows all devices (kNoDevice).
        setChildText(element, "deviceall",
                     frame->selectedDevice() == kNoDevice ? QString() : devices.name(frame->selectedDevice()));
        setChildText(element, "tab", QString::number(frame->currentScreen()));
        // The frame adds each screen's own settings under this element; open hands the element to
        // restoreScreens.
        frame->saveScreens(element);
    }
    // Other window kinds follow the main windows, one element per window, named after its kind, in
    // the order the kind's windows() returns.
    for (const sConfiguredWindowKind& kind : m_kinds)
        for (QWidget* window : kind.windows())
            kind.save(window, xmlNewChild(root, nullptr, BAD_CAST kind.element.toUtf8().constData(), nullptr));

    xmlChar* memory = nullptr;
    int size = 0;
    // Writes indented UTF-8. libxml allocates the buffer, which is copied into bytes and freed; a
    // null buffer gives an empty string.
    xmlDocDumpFormatMemoryEnc(document.get(), &memory, &size, "UTF-8", 1);
    const std::string bytes = memory ? std::string(reinterpret_cast<const char*>(memory), static_cast<std::size_t>(size))
                                     : std::string();
    xmlFree(memory);
    // The text from writeFileAtomically is passed on as is: empty on success, otherwise the
    // reason.
    return QString::fromStdString(writeFileAtomically(path.toStdString(), bytes));
}

int CWindowConfiguration::open(const sParsedWindowConfiguration& configuration)
{
    // An unusable configuration opens nothing, returns 0 and shows no message.
    if (!configuration.usable())
        return 0;
    const IDeviceList& devices = m_context.devices();
    // Returns the first device whose name matches exactly, so duplicate names resolve to the
    // earliest in list order. Returns kNoDevice when none matches.
    auto deviceNamed = [&](const QString& name) {
        for (int i = 0; i < devices.count(); ++i)
            if (devices.name(devices.deviceAt(i)) == name)
                return devices.deviceAt(i);
        return kNoDevice;
    };
    int opened = 0;
    xmlNodePtr root = xmlDocGetRootElement(configuration.document.get());
    for (xmlNodePtr element = root->children; element; element = element->next) {
        if (element->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcmp(element->name, BAD_CAST kMainFrame) == 0) {
            // Each value the element lacks falls back, field by field, to the program's stored
            // placement.
            sWindowPlacement placement = m_context.winpos();
            placement.normal.left = childNumber(element, "left").value_or(placement.normal.left);
            placement.normal.top = childNumber(element, "top").value_or(placement.normal.top);
            placement.normal.right = childNumber(element, "right").value_or(placement.normal.right);
            placement.normal.bottom = childNumber(element, "bottom").value_or(placement.normal.bottom);
            // A minimized window comes back normal; only "maximized" is kept.
            placement.showCmd = childNumber(element, "show").value_or(kShowNormal) == kShowMaximized ? kShowMaximized
                                                                                                      : kShowNormal;
            placement.normal = onAScreen(placement.normal);
            const DeviceHandle named = deviceNamed(childText(element, "device"));
            // A device that is no longer listed shows the first device, while named stays
            // kNoDevice and is passed as the selection.
            const DeviceHandle current = named != kNoDevice ? named : devices.first();
            // Without settings the default screen is 1; otherwise it is the settings' Startmaske.
            const int settingsScreen = m_context.settings() ? m_context.settings()->Values().Startmaske : 1;
            // For example, a saved tab 12 becomes kScreenCount - 1, and -3 becomes 0.
            const int screen = std::clamp(childNumber(element, "tab").value_or(settingsScreen), 0, kScreenCount - 1);
            CMainFrame* frame = m_windows.openMainWindow(current, named, screen, &placement);
            // openMainWindow has already shown the frame; the saved screen settings are applied
            // afterwards.
            frame->restoreScreens(element);
            ++opened;
            continue;
        }
        // Elements matching no registered kind are skipped.
        for (const sConfiguredWindowKind& kind : m_kinds)
            if (xmlStrcmp(element->name, BAD_CAST kind.element.toUtf8().constData()) == 0)
                kind.open(element);
    }
    return opened;
}

void CWindowConfiguration::saveCommand(CMainFrame& frame)
{
    QFileDialog dialog(&frame, text(758), m_context.folders().userData, fileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("zqw"));
    // Cancelling, or accepting without a file, does nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString error = save(dialog.selectedFiles().front());
    if (!error.isEmpty())
        CMessageBox::warning(&frame, error);
}

void CWindowConfiguration::restoreCommand(CMainFrame& frame)
{
    // If the issuing frame refuses to close, nothing happens and no dialog opens.
    if (!frame.mayClose())
        return;
    QFileDialog dialog(&frame, text(758), m_context.folders().userData, fileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The whole file is read before any window closes: a broken one changes nothing.
    const sParsedWindowConfiguration configuration = ParseWindowConfiguration(dialog.selectedFiles().front());
    if (!configuration.error.isEmpty()) {
        CMessageBox::warning(&frame, configuration.error);
        return;
    }
    // A document that parses but is not a version 1 "winconf" is ignored silently, and every
    // window stays open.
    if (!configuration.usable())
        return;
    // Every other main window, the tool windows and the windows of each registered kind close
    // before the saved windows open.
    for (CMainFrame* other : m_windows.mainWindows())
        if (other != &frame)
            other->close();
    m_windows.closeToolWindows();
    for (const sConfiguredWindowKind& kind : m_kinds)
        for (QWidget* window : kind.windows())
            window->close();
    open(configuration);
    // The issuing frame closes only once the restored windows are in the manager's list. That way
    // the list does not run empty during a restore, which onFrameClosing would treat as the last
    // window closing.
    frame.close();
}

} // namespace qrn::ui
