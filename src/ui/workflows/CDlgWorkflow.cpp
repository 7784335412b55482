/*
 * Runs one workflow file for one device in its own window. The constructor loads the file, builds
 * a private web profile with a request guard and a page carrying the injected link listener, then
 * shows the first screen. Each showScreen fills the value grid and loads the screen's page; when
 * loading finishes, a scan in the window's script world lists the bound elements, and applyScan
 * turns them into bindings subscribed to the device's read set. A one-second timer pushes values
 * into those elements, form submissions arrive as navigation requests and become gated writes, and
 * write results come back by tag through the relay.
 */
#include "ui/workflows/CDlgWorkflow.h"

#include "core/access/AccessLevels.h"
#include "core/base/StringFormat.h"
#include "core/base/Texts.h"
#include "core/comm/sMbQueue.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CMatrixTexts.h"
#include "core/workflows/PageConventions.h"
#include "ui/controls/CatalogText.h"
#include "ui/values/CGridValues.h"
#include "ui/values/CWriteResultRelay.h"
#include "ui/workflows/CWorkflowPage.h"
#include "ui/workflows/CWorkflowRequestGuard.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace qrn::ui {

namespace {

// Turns the core's UTF-8 standard strings into Qt strings.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The window's designed size and grid height, in pixels.
constexpr int kDesignedWidth = 640;
// Also used when the file gives a height under 200.
constexpr int kDesignedHeight = 660;
// Only the starting value; each screen's own gridHeight is applied in setGridHeight.
constexpr int kDesignedGridHeight = 220;
// The page's own scripts run in the main world; the window's scripts run apart from them, so a
// page can neither see nor replace them (they share only the document).
constexpr quint32 kWindowWorld = QWebEngineScript::ApplicationWorld;
// Clicks on "goto:" links and on links that leave the window are caught in the window's world and
// reported as console lines that start with a mark holding a secret of the window: the page's
// own scripts neither see the mark nor can they write it. A link leaves only on a real click of
// the user (a script's click is no trusted event), and the engine never sees these addresses
// ("goto:" is no scheme it knows; a web address would open in the pane).
const char* kLinkListener = R"(
(function (mark, webInPane) {
  document.addEventListener('click', function (e) {
    var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
    if (!a) return;
    var href = (a.getAttribute('href') || '').trim();
    if (href.toLowerCase().indexOf('goto:') === 0) {
      e.preventDefault();
      console.log(mark + 'goto:' + href.substring(5));
      return;
    }
    var target = a.href || '';
    var web = /^https?:/i.test(target);
    if (/^mailto:/i.test(target) || (web && !webInPane)) {
      e.preventDefault();
      if (e.isTrusted) console.log(mark + 'open:' + target);
    }
  }, true);
})(%1, %2);
)";

// Every element in document order: those with ReadFromDEVICE, and the input fields and
// selection lists of forms, with their form's action. The elements are kept for later calls.
const char* kScanScript = R"(
(function () {
  var kept = [], found = [];
  var all = document.getElementsByTagName('*');
  for (var i = 0; i < all.length; i++) {
    var e = all[i];
    var r = e.getAttribute('ReadFromDEVICE');
    if (r) { found.push({k: 1, v: r, i: kept.length}); kept.push(e); continue; }
    var t = e.tagName.toLowerCase();
    if ((t === 'input' || t === 'select') && e.form) {
      found.push({k: t === 'input' ? 2 : 3, v: e.getAttribute('name') || '', a: e.form.getAttribute('action') || '', i: kept.length});
      kept.push(e);
    }
  }
  window.__qrnKept = kept;
  return found;
})()
)";

} // namespace

// The relay passes each finished write's outcome and tag to onWriteResult; the destructor detaches
// it before the window goes.
CDlgWorkflow::CDlgWorkflow(sWorkflowServices services, const QString& path, qrn::CDevice& device, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_services(std::move(services))
    , m_path(path)
    , m_device(device)
    , m_relay(std::make_shared<CWriteResultRelay>(this, [this](int outcome, int tag) { onWriteResult(outcome, tag); }))
{
    // Closing the window, including through Cancel, deletes it and runs the destructor's teardown.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(400, 200);

    // An own profile per window, kept in memory only: no cookies or storage shared between
    // workflows, and the guard sees every request of this window's pages.
    m_profile = new QWebEngineProfile(this);
    m_guard = new CWorkflowRequestGuard(m_profile);
    m_profile->setUrlRequestInterceptor(m_guard);
    // Every download a page starts is cancelled at once, so no file is saved from a workflow page.
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });
    m_page = new CWorkflowPage(m_profile, this);
    // Every navigation the engine asks about goes to checkNavigation, whose answer decides whether
    // the pane loads the address.
    m_page->setNavigationCheck([this](const QUrl& url, QWebEnginePage::NavigationType, bool) { return checkNavigation(url); });
    // Console lines reach onPageMessage, which acts only on those that start with m_mark.
    m_page->setConsoleHandler([this](const QString& message) { onPageMessage(message); });
    // Each finished load, successful or not, starts a scan of the new page for bindings.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool) { scanPage(); });

    m_grid = new CGridValues(this);
    m_grid->setDeviceColumnShown(false);
    // Without an accessLevel service, the grid and the page's writes are judged at kLevelMonitor.
    m_grid->setAccessLevelSource([this] { return m_services.accessLevel ? m_services.accessLevel() : kLevelMonitor; });
    connect(m_grid, &CGridValues::writeMessage, this, &CDlgWorkflow::writeMessage);
    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->addWidget(m_grid);
    m_splitter->addWidget(m_view);
    m_splitter->setChildrenCollapsible(false);
    m_status = new QLabel(this);
    // Write outcomes from the grid and from page forms share this status line; a failure turns it
    // red, and a success resets the colour.
    connect(this, &CDlgWorkflow::writeMessage, m_status, [this](const QString& text, bool failed) {
        m_status->setText(text);
        m_status->setStyleSheet(failed ? QStringLiteral("color: #b00000") : QString());
    });

    m_button1 = new QPushButton(this);
    m_button2 = new QPushButton(this);
    m_back = new QPushButton(this);
    m_next = new QPushButton(this);
    m_cancel = new QPushButton(this);
    m_next->setDefault(true);
    connect(m_button1, &QPushButton::clicked, this, [this] { pressButton(1); });
    connect(m_button2, &QPushButton::clicked, this, [this] { pressButton(2); });
    connect(m_back, &QPushButton::clicked, this, &CDlgWorkflow::back);
    connect(m_next, &QPushButton::clicked, this, &CDlgWorkflow::next);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_button1);
    buttons->addWidget(m_button2);
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    // Defaults before loading; the file may replace them.
    m_workflow.width = -1;
    // -1 means the file gave no size; the sizing step below then picks the designed one.
    m_workflow.height = -1;
    m_workflow.gridHeight = kDesignedGridHeight;
    const qrn::sMatrixDevice md = m_device.MatrixDevice();
    const qrn::CVariableMatrix& matrix = m_device.Model().Matrix();
    // Each macro named in the file is resolved through the lambda to this device's variable in the
    // matrix.
    const qrn::sWorkflowLoad load = qrn::LoadWorkflow(
        m_path.toStdString(), [&](std::string_view macro) { return matrix.find(&md, macro); }, m_workflow);
    // A failed load is only reported; the window still opens with whatever screens m_workflow
    // holds, possibly none.
    if (!load.ok && !load.message.empty() && m_services.warn)
        m_services.warn(this, qs(load.message));
    // The guard learns the folder and the network permission before any page loads, so the first
    // request is already checked.
    m_guard->setWorkflow(qs(m_workflow.folder), m_workflow.network);
    // Remote addresses from local pages are allowed only when the workflow enables the network,
    // overriding the page's default of false.
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, m_workflow.network);
    // A new mark is made for each window: a 64-bit random number as 16 zero-padded hex digits
    // between two \x01 characters; for example, 0xabc becomes "0000000000000abc".
    m_mark = QStringLiteral("\x01qrn-%1\x01").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    QWebEngineScript links;
    links.setName(QStringLiteral("qrn-links"));
    // JSON-encoding the mark as a one-element array and cutting off the brackets leaves a quoted,
    // escaped JavaScript string literal for %1; %2 becomes the literal true or false.
    links.setSourceCode(QString::fromLatin1(kLinkListener)
                            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{m_mark}).toJson(QJsonDocument::Compact)).mid(1).chopped(1),
                                 m_workflow.network ? QStringLiteral("true") : QStringLiteral("false")));
    // It is injected when each document is created, in every frame, before the page's own scripts
    // run.
    links.setInjectionPoint(QWebEngineScript::DocumentCreation);
    links.setWorldId(kWindowWorld);
    links.setRunsOnSubFrames(true);
    m_page->scripts().insert(links);

    // Example: width -1 gives 640, and a file width of 300 is raised to 400 by the max below; a
    // height of -1 or 150 becomes 660.
    const int width = m_workflow.width == -1 ? kDesignedWidth : m_workflow.width;
    const int height = m_workflow.height == -1 || m_workflow.height < 200 ? kDesignedHeight : m_workflow.height;
    resize(std::max(width, 400), height);

    retranslate();
    // With no screens m_current stays -1, so next, back, the screen buttons and scans do nothing.
    if (m_workflow.screens.empty()) {
        setWindowTitle(qs(LoadText(3800))); // the window without a workflow has only its designed caption
        m_page->setUrl(QUrl(QStringLiteral("about:blank")));
        m_back->setEnabled(false);
    } else {
        showScreen(0);
    }
    // Bound page elements are refreshed once a second; setTimerRunning can stop this.
    connect(&m_timer, &QTimer::timeout, this, &CDlgWorkflow::refreshBindings);
    m_timer.start(1000);
}

CDlgWorkflow::~CDlgWorkflow()
{
    // Once detached, late write results no longer reach onWriteResult; the timer stops before the
    // reads this window subscribed are released.
    m_relay->detach();
    m_timer.stop();
    m_readSet.ReleaseAll();
    // The page goes before its profile, the view before its page.
    delete m_view;
    m_view = nullptr;
    // The profile is a child of this window and is deleted afterwards by the QObject destructor,
    // so the page and view must already be gone.
    delete m_page;
    m_page = nullptr;
}

QWebEnginePage* CDlgWorkflow::page() const
{
    return m_page;
}

QString CDlgWorkflow::statusText() const
{
    return m_status->text();
}

void CDlgWorkflow::setTimerRunning(bool on)
{
    // Starts or stops both the window's refresh timer and the grid's own timer.
    if (on)
        m_timer.start(1000);
    else
        m_timer.stop();
    m_grid->setTimerRunning(on);
}

void CDlgWorkflow::showScreen(int index)
{
    // Out-of-range indexes are ignored, which is why Next past the last screen does nothing.
    if (index < 0 || index >= static_cast<int>(m_workflow.screens.size()))
        return;
    // Raising the generation makes any scan still running for the old page drop its result.
    ++m_generation;
    m_bindings.clear();
    // The old page's bindings and reads are dropped before the new page can be scanned.
    m_readSet.ReleaseAll();
    // Every shown screen is pushed, including one reached by back, which pops it first.
    m_history.push_back(index);
    m_current = index;
    const qrn::sScreen& screen = m_workflow.screens[static_cast<std::size_t>(index)];
    setWindowTitle(QStringLiteral("%1 - %2 - %3").arg(qs(m_workflow.title), qs(screen.title), qs(m_device.Name())));

    std::vector<std::pair<qrn::CDevice*, const qrn::CDeviceValue*>> rows;
    for (const qrn::CDeviceValue* v : screen.variables)
        rows.emplace_back(&m_device, v);
    m_grid->fillFromVariables(rows, qs(m_workflow.title));
    setGridHeight(screen.gridHeight);
    m_status->clear();
    retranslate();

    // An address is loaded only when ClassifyNavigation calls it in-pane, otherwise about:blank;
    // inline HTML gets the workflow folder as base URL, so its relative links resolve inside that
    // folder.
    if (!screen.pageAddress.empty()) {
        const qrn::ENavigation kind =
            qrn::ClassifyNavigation(screen.pageAddress, m_workflow.folder, m_workflow.network).kind;
        m_page->setUrl(kind == qrn::ENavigation::InPane ? QUrl(qs(screen.pageAddress)) : QUrl(QStringLiteral("about:blank")));
    } else {
        m_page->setHtml(QString::fromUtf8(screen.inlinePage.data(), static_cast<int>(screen.inlinePage.size())),
                        QUrl(qs(qrn::FileUrlOfPath(m_workflow.folder) + "/")));
    }
    updateButtons();
}

void CDlgWorkflow::setGridHeight(int height)
{
    // Reads the current screen, so it must run only after showScreen has set m_current; the view
    // keeps at least 40 pixels when the screen has a page.
    const bool hasPage = m_workflow.screens[static_cast<std::size_t>(m_current)].hasPage();
    m_view->setMinimumHeight(hasPage ? 40 : 0);
    // A zero or negative height hides the grid completely.
    if (height <= 0) {
        m_grid->hide();
        return;
    }
    m_grid->show();
    m_grid->setMinimumHeight(40);
    // Example: 30 becomes 60, giving sizes {60, 440} in a 500-pixel splitter; before layout, when
    // the splitter is smaller than height + 80, 220 gives {220, 80}.
    height = std::max(height, 60);
    const int total = std::max(m_splitter->height(), height + 80);
    m_splitter->setSizes({height, std::max(total - height, 0)});
}

void CDlgWorkflow::updateButtons()
{
    if (m_current < 0)
        return;
    const qrn::sScreen& screen = m_workflow.screens[static_cast<std::size_t>(m_current)];
    // Back needs a previous screen in the history, and each screen button shows only when it has a
    // caption.
    m_back->setEnabled(m_history.size() > 1);
    m_next->setVisible(!screen.hideNext);
    m_back->setVisible(!screen.hideBack);
    m_button1->setText(qs(screen.button1.caption));
    m_button1->setVisible(!screen.button1.caption.empty());
    m_button2->setText(qs(screen.button2.caption));
    m_button2->setVisible(!screen.button2.caption.empty());
}

void CDlgWorkflow::retranslate()
{
    // On a final screen Next closes the window, so its text changes; showScreen calls this again
    // for each screen.
    const bool final = m_current >= 0 && m_workflow.screens[static_cast<std::size_t>(m_current)].final;
    m_next->setText(qs(LoadText(final ? 1 : 984)));
    m_back->setText(qs(LoadText(985)));
    m_cancel->setText(qs(LoadText(2)));
    m_grid->retranslate();
}

void CDlgWorkflow::changeEvent(QEvent* event)
{
    // On a language change the button texts and the grid are reloaded before the base class
    // handles the event.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CDlgWorkflow::next()
{
    if (m_current < 0)
        return;
    const qrn::sScreen& screen = m_workflow.screens[static_cast<std::size_t>(m_current)];
    // On a final screen Next closes the window; otherwise nextScreen names the target, and an
    // empty or unknown name falls back to the following index.
    if (screen.final) {
        close();
        return;
    }
    int target = m_current + 1;
    if (!screen.nextScreen.empty()) {
        const int named = m_workflow.screenIndex(screen.nextScreen);
        if (named >= 0)
            target = named;
    }
    showScreen(target);
}

void CDlgWorkflow::back()
{
    // Example: history [0,1,3] pops 3, reads 1, and pops 1 too because showScreen(1) pushes it
    // again, leaving [0,1].
    if (m_history.size() <= 1)
        return;
    m_history.pop_back();
    const int previous = m_history.back();
    m_history.pop_back();
    showScreen(previous);
}

void CDlgWorkflow::pressButton(int number)
{
    if (m_current < 0)
        return;
    const qrn::sScreen& screen = m_workflow.screens[static_cast<std::size_t>(m_current)];
    // Any number other than 1 uses button 2's target.
    gotoScreen(number == 1 ? screen.button1.gotoId : screen.button2.gotoId);
}

void CDlgWorkflow::gotoScreen(const std::string& id)
{
    const int index = m_workflow.screenIndex(id);
    // An id that names no screen is ignored.
    if (index < 0)
        return;
    // Not from inside the page's own call into the window: the page is replaced.
    QMetaObject::invokeMethod(this, [this, index] { showScreen(index); }, Qt::QueuedConnection);
}

bool CDlgWorkflow::checkNavigation(const QUrl& url)
{
    // The address is classified in fully encoded form against the workflow's folder and network
    // setting; returning false keeps the engine from loading it, because the window handles writes
    // and screen changes itself.
    const qrn::sNavigation n =
        qrn::ClassifyNavigation(url.toString(QUrl::FullyEncoded).toStdString(), m_workflow.folder, m_workflow.network);
    switch (n.kind) {
    case qrn::ENavigation::Write:
        writeFields(n.fields);
        return false;
    case qrn::ENavigation::GotoScreen:
        gotoScreen(n.screenId);
        return false;
    case qrn::ENavigation::OpenExternal:
        // The engine calls a script's navigation a link click too: what leaves the window comes
        // only from the link listener, on a trusted click.
        return false;
    case qrn::ENavigation::InPane:
        return true;
    case qrn::ENavigation::Refuse:
        return false;
    }
    // Any kind not listed above is refused.
    return false;
}

void CDlgWorkflow::onPageMessage(const QString& message)
{
    // Lines without the mark, such as the page's own console output, are ignored.
    if (!message.startsWith(m_mark))
        return;
    const QString what = message.mid(m_mark.size());
    if (what.startsWith(QLatin1String("goto:"))) {
        // The goto text is classified again only to get the screen id; gotoScreen drops an unknown
        // one.
        gotoScreen(qrn::ClassifyNavigation(what.toStdString(), m_workflow.folder, false).screenId);
    } else if (what.startsWith(QLatin1String("open:"))) {
        const QUrl url(what.mid(5));
        // The reported address is classified again, so only what ClassifyNavigation itself calls
        // external is opened, whatever the page sent.
        if (qrn::ClassifyNavigation(url.toString(QUrl::FullyEncoded).toStdString(), m_workflow.folder, false).kind
            != qrn::ENavigation::OpenExternal)
            return;
        // The openExternal service handles it when set; otherwise the desktop's default handler
        // does.
        if (m_services.openExternal)
            m_services.openExternal(url);
        else
            QDesktopServices::openUrl(url);
    }
}

void CDlgWorkflow::writeFields(const std::vector<qrn::sFormField>& fields)
{
    const qrn::sMatrixDevice md = m_device.MatrixDevice();
    const qrn::CValueModel& model = m_device.Model();
    const int level = m_services.accessLevel ? m_services.accessLevel() : kLevelMonitor;
    // Each field is looked up by name in this device's matrix variant and gated on its own; one
    // rejected field does not stop the others.
    for (const qrn::sFormField& field : fields) {
        const qrn::CDeviceValue* variable = model.Matrix().find(&md, field.name);
        sValueRow row;
        if (!variable || !CGridValuesModel::makeRow(m_device, variable, row))
            continue; // an unknown macro is no write
        // The value grid's gate: a disabled field in the page is not what keeps users out.
        if (!MayWriteVariable(level, row.writable)) {
            // Refused for the access level: it is reported and not written.
            emit writeMessage(catalogText(2315, {row.name}), true);
            continue;
        }
        const QString text = qs(field.value);
        // Each write gets a new tag; its outcome arrives later through the relay under that tag.
        const int tag = m_nextTag++;
        const std::string error = model.WriteFromText(row.variable, m_device, field.value, true, m_relay, tag);
        // A non-empty error means the text was not taken as a value, so nothing was sent and
        // nothing waits.
        if (!error.empty()) {
            emit writeMessage(catalogText(2316, {row.name, text}), true);
            continue;
        }
        // Name and text are kept until onWriteResult reports the outcome.
        m_pending[tag] = {row.name, text};
    }
}

void CDlgWorkflow::onWriteResult(int outcome, int tag)
{
    const auto it = m_pending.find(tag);
    // An unknown tag, such as one already answered, is ignored.
    if (it == m_pending.end())
        return;
    // The pair is copied before the entry is erased.
    const auto [name, text] = it->second;
    m_pending.erase(it);
    // kMbWriteOk, kMbWriteRefused and any other outcome each pick their own catalog text; only
    // kMbWriteOk is shown as success.
    const int number = outcome == qrn::kMbWriteOk ? 2312 : outcome == qrn::kMbWriteRefused ? 2314 : 2313;
    emit writeMessage(catalogText(number, {name, text}), outcome != qrn::kMbWriteOk);
}

void CDlgWorkflow::scanPage()
{
    if (m_current < 0)
        return;
    // The result is applied only while the window exists and no other screen was shown in the
    // meantime.
    const int generation = m_generation;
    QPointer<CDlgWorkflow> self(this);
    m_page->runJavaScript(QString::fromLatin1(kScanScript), kWindowWorld, [self, generation](const QVariant& found) {
        if (self && self->m_generation == generation)
            self->applyScan(found);
    });
}

// found is the scan's list of maps: k 1 is a ReadFromDEVICE element, 2 an input and 3 a select; v
// is the attribute or field name, a the form action, and i the index into window.__qrnKept.
void CDlgWorkflow::applyScan(const QVariant& found)
{
    const qrn::sMatrixDevice md = m_device.MatrixDevice();
    const qrn::CValueModel& model = m_device.Model();
    const qrn::CVariableMatrix& matrix = model.Matrix();
    const auto known = [&](std::string_view macro) { return matrix.find(&md, macro) != nullptr; };
    // One call into the page sets every element's first text and the selection lists' options.
    QVariantList initial;
    for (const QVariant& item : found.toList()) {
        const QVariantMap e = item.toMap();
        const int kind = e.value(QStringLiteral("k")).toInt();
        const int element = e.value(QStringLiteral("i")).toInt();
        const QString value = e.value(QStringLiteral("v")).toString();
        sWert binding;
        binding.kind = kind;
        binding.element = element;
        binding.text = value;
        // Element text is set even when no known variable is bound, so the page shows elementText
        // in either case.
        if (kind == 1) {
            const qrn::sReadFromDevice read = qrn::ParseReadFromDevice(value.toStdString(), known);
            initial.append(QVariant(QVariantList{element, 1, qs(read.elementText)}));
            if (!read.bound)
                continue;
            binding.variable = matrix.find(&md, read.macro);
            binding.letter = read.letter;
            binding.continuous = read.continuous;
        } else {
            // Inputs and selects are bound only in forms whose action is a write address; the
            // field's name is the macro.
            if (!qrn::IsWriteAddress(e.value(QStringLiteral("a")).toString().toStdString()))
                continue;
            binding.variable = matrix.find(&md, value.toStdString());
            QStringList options;
            if (kind == 3) {
                // A selection list offers the options of an enumeration; anything else leaves it empty.
                if (binding.variable && binding.variable->type == qrn::EValueType::Menue)
                    for (const std::string& o : binding.variable->options[static_cast<std::size_t>(matrix.language())])
                        options << qs(o);
                else
                    binding.variable = nullptr;
                // An unbound list is sent an empty options list, which clears it.
                initial.append(QVariant(QVariantList{element, 4, options}));
            }
            // Every form with a bound field is switched to GET.
            initial.append(QVariant(QVariantList{element, 5, 0})); // the form sends its data in the address
            // A name that is not found leaves the field unbound, with no subscription, refresh or
            // write enabling.
            if (!binding.variable)
                continue;
        }
        // The subscription adds the variable's reads to m_readSet, which the next showScreen or
        // the destructor releases.
        model.Subscribe(m_readSet, binding.variable, m_device);
        m_bindings.push_back(binding);
    }
    const QString data = QString::fromUtf8(QJsonDocument::fromVariant(initial).toJson(QJsonDocument::Compact));
    // Item codes: [i, 1, text] sets the text, [i, 4, options] refills a list with nothing
    // selected, and [i, 5, 0] sets the form method to GET.
    runInPage(QStringLiteral(R"((function (items) {
  var kept = window.__qrnKept || [];
  items.forEach(function (it) {
    var e = kept[it[0]];
    if (!e) return;
    if (it[1] === 1) e.textContent = it[2];
    else if (it[1] === 4) {
      while (e.options.length) e.remove(0);
      it[2].forEach(function (t) { var o = document.createElement('option'); o.text = t; e.add(o); });
      e.selectedIndex = -1;
    } else if (it[1] === 5 && e.form) e.form.method = 'get';
  });
})(%1))")
                  .arg(data));
    // Fields are enabled by access level and filled at once, without waiting for the timer;
    // pageScanned is emitted even when nothing was bound.
    applyWriteEnable();
    refreshBindings();
    emit pageScanned();
}

void CDlgWorkflow::runInPage(const QString& script)
{
    // Runs in the same world as the scan, which is where window.__qrnKept lives.
    m_page->runJavaScript(script, kWindowWorld);
}

void CDlgWorkflow::applyWriteEnable()
{
    // Only input fields and lists are changed; a field is enabled only when makeRow accepts its
    // variable and the level may write it.
    const int level = m_services.accessLevel ? m_services.accessLevel() : kLevelMonitor;
    QVariantList states;
    for (const sWert& b : m_bindings) {
        if (b.kind == 1)
            continue;
        sValueRow row;
        const bool may = CGridValuesModel::makeRow(m_device, b.variable, row) && MayWriteVariable(level, row.writable);
        states.append(QVariant(QVariantList{b.element, may}));
    }
    // With no bound fields, no script is sent.
    if (states.isEmpty())
        return;
    const QString data = QString::fromUtf8(QJsonDocument::fromVariant(states).toJson(QJsonDocument::Compact));
    runInPage(QStringLiteral(R"((function (items) {
  var kept = window.__qrnKept || [];
  items.forEach(function (it) {
    var e = kept[it[0]];
    if (!e) return;
    if (it[1]) e.removeAttribute('disabled'); else e.setAttribute('disabled', 'disabled');
  });
})(%1))")
                  .arg(data));
}

void CDlgWorkflow::accessLevelChanged()
{
    // Updates the page's fields and the grid's edit rules together after a login change.
    applyWriteEnable();
    m_grid->applyEditRules();
}

QString CDlgWorkflow::bindingText(const sWert& b) const
{
    const qrn::CValueModel& model = m_device.Model();
    // Example: 'K' with letterCoordinate "A" and letterNumber 3 gives "A-3"; 'N' gives the
    // variable's name text for this device, 'E' its unit, and 'W' or any other letter the current
    // value.
    switch (b.letter) {
    case 'K':
        return qs(formatPrintf("%s-%d", b.variable->letterCoordinate.c_str(), b.variable->letterNumber));
    case 'N':
        return qs(qrn::CMatrixTexts(model.Matrix()).text(*b.variable, m_device.MatrixDevice()));
    case 'E':
        return qs(model.UnitText(b.variable, m_device));
    default:
        return qs(model.ValueAsText(b.variable, m_device));
    }
}

void CDlgWorkflow::refreshBindings()
{
    // Nothing is pushed until every subscribed read is valid.
    if (m_bindings.empty() || !m_readSet.AllValid())
        return;
    const qrn::CVariableMatrix& matrix = m_device.Model().Matrix();
    QVariantList items;
    for (sWert& b : m_bindings) {
        if (!b.continuous && b.filled)
            continue;
        const QString text = bindingText(b);
        if (text != QLatin1String("???"))
            b.filled = true;
        // A list's text is matched against the option texts in the matrix's language; with no
        // match, -1 clears the selection.
        if (b.kind == 3) {
            int index = -1;
            const auto& options = b.variable->options[static_cast<std::size_t>(matrix.language())];
            for (std::size_t i = 0; i < options.size(); ++i)
                if (qs(options[i]) == text) {
                    index = static_cast<int>(i);
                    break;
                }
            items.append(QVariant(QVariantList{b.element, 3, index}));
        } else {
            // Kind 2 sets the input's value attribute, and kind 1 the element's text.
            items.append(QVariant(QVariantList{b.element, b.kind, text}));
        }
    }
    // When every binding is already filled, no script is sent.
    if (items.isEmpty())
        return;
    const QString data = QString::fromUtf8(QJsonDocument::fromVariant(items).toJson(QJsonDocument::Compact));
    runInPage(QStringLiteral(R"((function (items) {
  var kept = window.__qrnKept || [];
  items.forEach(function (it) {
    var e = kept[it[0]];
    if (!e) return;
    if (it[1] === 1) e.textContent = it[2];
    else if (it[1] === 2) e.setAttribute('value', it[2]);
    else e.selectedIndex = it[2];
  });
})(%1))")
                  .arg(data));
}

} // namespace qrn::ui
