/*
 * Keeps the workflow windows opened by this program and ties them to the shell. start creates and
 * shows a window and tracks it through a QPointer. The shell's access-level and language signals
 * are passed on to every live window. save and restore write and read a window's title, device,
 * rectangle and maximised state as XML attributes. restore looks the title up in list() and the
 * device up by name, then calls start and fits the rectangle onto a screen. registerWorkflows
 * hands list and start to the command table.
 */
#include "ui/workflows/CWorkflowWindows.h"

#include "core/device/CDevice.h"
#include "core/workflows/WorkflowList.h"
#include "ui/devices/DeviceHandles.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace qrn::ui {

namespace {

// Trims the attribute and parses it as an int, giving nullopt when it is missing or not a number
// so callers can keep a default. The libxml string is freed on both paths.
std::optional<int> attributeNumber(xmlNodePtr element, const char* name)
{
    xmlChar* value = xmlGetProp(element, BAD_CAST name);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const int n = QString::fromUtf8(reinterpret_cast<const char*>(value)).trimmed().toInt(&ok);
    xmlFree(value);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Returns an empty string for a missing attribute, which restore reads as nothing to open.
QString attributeText(xmlNodePtr element, const char* name)
{
    xmlChar* value = xmlGetProp(element, BAD_CAST name);
    if (!value)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

} // namespace

CWorkflowWindows::CWorkflowWindows(CShellContext& shell, sWorkflowServices services, QObject* parent)
    : QObject(parent)
    , m_shell(shell)
    , m_services(std::move(services))
{
    // When the services carry no accessLevel function, windows read the shell's level through this
    // object.
    if (!m_services.accessLevel)
        m_services.accessLevel = [this] { return m_shell.accessLevel(); };
    connect(&shell, &CShellContext::accessLevelChanged, this, [this] {
        for (CDlgWorkflow* w : windows())
            w->accessLevelChanged();
    });
    connect(&shell, &CShellContext::languageChanged, this, [this] {
        for (CDlgWorkflow* w : windows())
            w->retranslate();
    });
}

CWorkflowWindows::~CWorkflowWindows()
{
    closeAll();
}

QList<sMenuListEntry> CWorkflowWindows::list() const
{
    const sFolders& f = m_shell.folders();
    QList<sMenuListEntry> entries;
    // Each workflow entry becomes a menu entry with its title as text and its path as data;
    // restore later matches titles against this text.
    for (const qrn::sWorkflowEntry& e : qrn::ListWorkflows(qrn::WorkflowFolders(
             f.appData.toStdString(), f.program.toStdString(), f.userData.toStdString(), m_shell.languageCode().toStdString())))
        entries.append({QString::fromStdString(e.title), QString::fromStdString(e.path)});
    return entries;
}

CDlgWorkflow* CWorkflowWindows::start(const QString& path, qrn::CDevice& device)
{
    // m_windows holds the window as a QPointer, which turns null once the window is destroyed
    // elsewhere; closeAll deletes the windows still alive.
    auto* window = new CDlgWorkflow(m_services, path, device);
    m_windows.append(window);
    // By the time destroyed is emitted the QPointer is already null, so removing the null entries
    // drops the closed window from the list.
    connect(window, &QObject::destroyed, this, [this] { m_windows.removeAll(nullptr); });
    window->show();
    return window;
}

QList<CDlgWorkflow*> CWorkflowWindows::windows() const
{
    QList<CDlgWorkflow*> list;
    for (const auto& w : m_windows)
        if (w)
            list.append(w);
    return list;
}

void CWorkflowWindows::closeAll()
{
    // Works on a copy because each delete triggers destroyed, which edits m_windows during the
    // loop.
    const auto list = windows();
    for (CDlgWorkflow* w : list)
        delete w;
    m_windows.clear();
}

void CWorkflowWindows::save(const CDlgWorkflow& window, xmlNodePtr element)
{
    // A maximised window saves its unmaximised rectangle whenever normalGeometry is valid.
    const QRect r = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    // Values are written as UTF-8 text. Right and bottom are one past QRect's inclusive edges:
    // left 10 with width 100 saves right 110. "show" is 3 when maximised and 1 otherwise.
    auto set = [element](const char* name, const QString& value) {
        xmlSetProp(element, BAD_CAST name, BAD_CAST value.toUtf8().constData());
    };
    set("workflow", QFileInfo(window.path()).completeBaseName());
    set("device", QString::fromStdString(window.device().Name()));
    set("left", QString::number(r.left()));
    set("top", QString::number(r.top()));
    set("right", QString::number(r.right() + 1));
    set("bottom", QString::number(r.bottom() + 1));
    set("show", QString::number(window.isMaximized() ? 3 : 1));
}

CDlgWorkflow* CWorkflowWindows::restore(xmlNodePtr element)
{
    const QString title = attributeText(element, "workflow");
    if (title.isEmpty())
        return nullptr;
    QString path;
    // The first menu entry whose title equals the attribute wins.
    for (const sMenuListEntry& e : list())
        if (e.text == title) {
            path = e.data;
            break;
        }
    if (path.isEmpty())
        return nullptr;
    const QString name = attributeText(element, "device");
    const IDeviceList& devices = m_shell.devices();
    qrn::CDevice* device = nullptr;
    // The loop stops at the first device in the site's list whose name matches.
    for (int i = 0; i < devices.count() && !device; ++i)
        if (devices.name(devices.deviceAt(i)) == name)
            device = deviceOf(devices.deviceAt(i));
    if (!device)
        return nullptr;
    // start shows the window before the saved rectangle is applied, so it appears first at its own
    // geometry.
    CDlgWorkflow* window = start(path, *device);
    QRect r = window->geometry();
    r.setLeft(attributeNumber(element, "left").value_or(r.left()));
    r.setTop(attributeNumber(element, "top").value_or(r.top()));
    // Subtracting 1 undoes save's exclusive edges: left 10 and right 110 give width 100 again.
    if (const auto right = attributeNumber(element, "right"))
        r.setRight(*right - 1);
    if (const auto bottom = attributeNumber(element, "bottom"))
        r.setBottom(*bottom - 1);
    // Onto the nearest screen, at least 400 x 200 and no larger than the screen.
    if (QScreen* screen = QGuiApplication::screenAt(r.center()) ? QGuiApplication::screenAt(r.center())
                                                                 : QGuiApplication::primaryScreen()) {
        // Example: a saved 300 x 150 window on a 1920 x 1080 area at the origin becomes 400 x 200.
        // A saved left of 1800 is then clamped to 1919 - 400 + 1 = 1520.
        const QRect area = screen->availableGeometry();
        // The screen's size wins over the 400 minimum when the screen is narrower.
        r.setWidth(std::min(std::max(r.width(), 400), area.width()));
        r.setHeight(std::min(std::max(r.height(), 200), area.height()));
        r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
        r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
    }
    window->setGeometry(r);
    // A missing or unreadable "show" counts as normal.
    if (attributeNumber(element, "show").value_or(1) == 3)
        window->showMaximized();
    return window;
}

void registerWorkflows(CShellContext& shell, CWorkflowWindows& windows)
{
    // Both lambdas hold windows by reference. The start command does nothing when the main window
    // has no current device.
    shell.commands().setWorkflows([&windows] { return windows.list(); },
                                  [&windows](CMainFrame& frame, const sMenuListEntry& entry) {
                                      if (qrn::CDevice* device = deviceOf(frame.currentDevice()))
                                          windows.start(entry.data, *device);
                                  });
}

} // namespace qrn::ui
