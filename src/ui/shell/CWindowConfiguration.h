#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <libxml/tree.h>

#include <functional>
#include <memory>
#include <vector>

namespace qrn::ui {

class CMainFrame;
class CShellContext;
class CWindowManager;

// A window configuration file (".zqw") read completely: the document and, when it cannot be used,
// why. Parsing comes before any window is touched, so a broken file leaves the open windows as
// they are.
struct sParsedWindowConfiguration {
    std::shared_ptr<xmlDoc> document; // null when the file could not be read or parsed
    QString error;                    // the warning to show; empty when there is nothing to say
    // Root "winconf" with "version" 1: anything else opens nothing, without a message.
    bool usable() const;
};
sParsedWindowConfiguration ParseWindowConfiguration(const QString& path);

// A kind of top-level window, other than the main windows, that a configuration keeps
// (status bits windows, workflow windows): its element name, its open windows front to back,
// how one writes its element and how one is opened from an element.
struct sConfiguredWindowKind {
    QString element;
    std::function<QList<QWidget*>()> windows;
    std::function<void(QWidget* window, xmlNodePtr element)> save;
    std::function<void(xmlNodePtr element)> open;
};

// Saving and restoring the arrangement of the program's windows: main windows with their
// placement, device, screen and each screen's settings, then the registered kinds of other
// windows. Registers the menu commands "Fenster-Konfiguration abspeichern/wiederherstellen".
class CWindowConfiguration {
public:
    CWindowConfiguration(CShellContext& context, CWindowManager& windows);

    void addWindowKind(sConfiguredWindowKind kind) { m_kinds.push_back(std::move(kind)); }

    // The arrangement as a document; written atomically. Returns an empty text on success, else
    // why the file could not be written.
    QString save(const QString& path) const;
    // Opens the windows of a usable configuration; returns the number of main windows opened.
    int open(const sParsedWindowConfiguration& configuration);

private:
    void saveCommand(CMainFrame& frame);
    void restoreCommand(CMainFrame& frame);

    CShellContext& m_context;
    CWindowManager& m_windows;
    std::vector<sConfiguredWindowKind> m_kinds;
};

} // namespace qrn::ui
