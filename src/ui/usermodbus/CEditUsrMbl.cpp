/*
 * A dialog for editing a user Modbus list: a tree of the device's variables on the left adds rows
 * to a table model that sits on a CUsrMblList. The list is opened and saved as a local CSV file
 * through file dialogs that can be replaced, or loaded from and saved to the device through
 * CUsrMblTransfer. Every edit goes through m_model.change, which resets the views and emits
 * listChanged; that signal, like the shell's accessLevelChanged, re-runs updateButtons. Transfers
 * run asynchronously, and their progress and end callbacks are posted to the UI thread with queued
 * invokeMethod calls. onTransferEnded collects the outcome with Finish, passes downloaded bytes
 * through the same parser as a local file, shows the result and emits transferEnded.
 */
#include "ui/usermodbus/CEditUsrMbl.h"

#include "core/usermodbus/CUsrMblList.h"
#include "core/usermodbus/CUsrMblTransfer.h"
#include "ui/usermodbus/UsrMblDeviceAccess.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/matrix/CMatrixTexts.h"
#include "core/matrix/CVariableMatrix.h"
#include "core/matrix/sAccessKind.h"
#include "core/usermodbus/UsrMblFile.h"
#include "ui/controls/CMessageBox.h"
#include "ui/shell/CShellContext.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qrn::ui {

namespace {

constexpr int kTextTitle = 1750;
constexpr int kTextFiles = 12;
constexpr int kTextCannotOpen = 28;
constexpr int kTextSave = 937;
constexpr int kTextCancel = 2;
constexpr int kTextListEmpty = 3887;
constexpr int kTextTransferOk = 3888;
constexpr int kTextTransferFailed = 3889;
constexpr int kTextChooseFile = 3891;
constexpr int kTextCsv = 3892;
constexpr int kTextLevelNeeded = 3893;
// Only variable leaves carry a macro under this role; menu headings have no data here, which is
// how addSelected and the double-click handler tell the two apart.
constexpr int kVariableRole = Qt::UserRole + 1;

QString text(int number)
{
    return QString::fromStdString(LoadText(number));
}

struct sButtonText {
    int label;
    // Tip numbers of 0 are skipped in the constructor loop, so those buttons get no tool tip.
    int tip; // 0: none
};

// Labels and tool tips of CEditUsrMbl::EButton, in its order.
constexpr sButtonText kButtonTexts[CEditUsrMbl::kButtonCount] = {
    {3872, 3871}, {3873, 3874}, {3875, 3876}, {3877, 3878}, {3879, 3880},
    {3881, 0},    {3882, 0},    {kTextSave, 0}, {3883, 0},  {kTextCancel, 0},
};

QString csvFilter()
{
    // The filter label is the two texts joined with no separator, followed by " (*.csv)".
    return text(kTextCsv) + text(kTextFiles) + QStringLiteral(" (*.csv)");
}

} // namespace

CEditUsrMbl::CEditUsrMbl(CShellContext& shell, const sUsrMblDeviceAccess& access, const sUsrMblFileDialogs& dialogs,
                         QWidget* parent)
    : QDialog(parent)
    , m_shell(shell)
    , m_access(std::make_unique<sUsrMblDeviceAccess>(access))
    , m_dialogs(std::make_unique<sUsrMblFileDialogs>(dialogs))
    , m_list(std::make_unique<qrn::CUsrMblList>())
    , m_model(*m_list)
    , m_tree(new QTreeWidget(this))
    , m_grid(new CEditUsrMblGridCtrl(this))
    , m_status(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_transfer(std::make_unique<qrn::CUsrMblTransfer>(access.ipAddress, access.httpPort))
{
    setWindowTitle(text(kTextTitle));
    // The callbacks take the filter before the folder, while QFileDialog takes the folder before
    // the filter, so the arguments are swapped here.
    if (!m_dialogs->open)
        m_dialogs->open = [](QWidget* parent, const QString& title, const QString& filter, const QString& folder) {
            return QFileDialog::getOpenFileName(parent, title, folder, filter);
        };
    if (!m_dialogs->save)
        m_dialogs->save = [](QWidget* parent, const QString& title, const QString& filter, const QString& folder) {
            return QFileDialog::getSaveFileName(parent, title, folder, filter);
        };
    // Without a matrix no lookup is set on the list, and buildTree later leaves the tree empty.
    if (m_access->matrix)
        m_list->setLookup(qrn::MatrixUsrMblLookup(*m_access->matrix, m_access->device));

    for (int i = 0; i < kButtonCount; ++i) {
        m_buttons[i] = new QPushButton(text(kButtonTexts[i].label), this);
        if (kButtonTexts[i].tip)
            m_buttons[i]->setToolTip(text(kButtonTexts[i].tip));
        // Without this a focused button would become the dialog's default, and Enter pressed in
        // the table would click it.
        m_buttons[i]->setAutoDefault(false);
    }
    m_tree->setHeaderHidden(true);
    m_grid->setModel(&m_model);
    m_grid->setColumnWidth(qrn::kUsrMblRegister, 80);
    m_grid->setColumnWidth(qrn::kUsrMblMacro, 180);
    m_grid->setColumnWidth(qrn::kUsrMblType, 50);
    m_status->setStyleSheet(QStringLiteral("color: rgb(128,0,0);"));
    m_status->setMinimumHeight(m_status->fontMetrics().height() + 4);
    // The bar runs from 0 to 1000 and is given the transfer's reported position as it is.
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(12);

    // Row 0 holds the tree with Add and the table with its edit buttons, row 1 the status line,
    // row 2 the progress bar and row 3 the file buttons; the left and right columns stretch in a
    // 2:3 ratio.
    auto* grid = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(m_tree, 1);
    left->addWidget(m_buttons[kAdd]);
    grid->addLayout(left, 0, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(m_grid, 1);
    auto* edits = new QHBoxLayout;
    for (EButton b : {kSort, kDef, kEnum, kDelete})
        edits->addWidget(m_buttons[b]);
    edits->addStretch();
    right->addLayout(edits);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->addWidget(m_status, 1, 0, 1, 2);
    grid->addWidget(m_progress, 2, 0, 1, 2);
    auto* files = new QHBoxLayout;
    for (EButton b : {kOpen, kLoadFromGc, kSave, kSaveToGc})
        files->addWidget(m_buttons[b]);
    files->addStretch();
    files->addWidget(m_buttons[kCancel]);
    grid->addLayout(files, 3, 0, 1, 2);

    connect(m_buttons[kAdd], &QPushButton::clicked, this, [this] { addSelected(); });
    connect(m_buttons[kSort], &QPushButton::clicked, this, [this] { sortRows(); });
    connect(m_buttons[kDef], &QPushButton::clicked, this, [this] { applyDefaults(); });
    connect(m_buttons[kEnum], &QPushButton::clicked, this, [this] { enumerate(); });
    connect(m_buttons[kDelete], &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(m_buttons[kOpen], &QPushButton::clicked, this, [this] { openFile(); });
    connect(m_buttons[kLoadFromGc], &QPushButton::clicked, this, [this] { loadFromDevice(); });
    connect(m_buttons[kSave], &QPushButton::clicked, this, [this] { saveFile(); });
    connect(m_buttons[kSaveToGc], &QPushButton::clicked, this, [this] { saveToDevice(); });
    connect(m_buttons[kCancel], &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking a heading only expands or collapses it; only variable leaves are added.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, kVariableRole).isValid())
            addSelected();
    });
    connect(m_grid, &CEditUsrMblGridCtrl::entered, this, &CEditUsrMbl::showCellMessage);
    connect(m_grid, &CEditUsrMblGridCtrl::deleteRequested, this, &CEditUsrMbl::deleteSelected);
    connect(&m_model, &CUsrMblTableModel::listChanged, this, &CEditUsrMbl::updateButtons);
    connect(&m_shell, &CShellContext::accessLevelChanged, this, &CEditUsrMbl::updateButtons);

    // Transfers report their progress to the bar, on the UI thread.
    QProgressBar* bar = m_progress;
    // The callback may run on the transfer's own thread, so it only posts the value to the bar's
    // thread rather than touching the widget directly.
    m_transfer->setProgress([bar](long long position) {
        QMetaObject::invokeMethod(bar, [bar, position] { bar->setValue(static_cast<int>(position)); }, Qt::QueuedConnection);
    });
    buildTree();
    updateButtons();
    resize(960, 600);
}

CEditUsrMbl::~CEditUsrMbl() = default;

bool CEditUsrMbl::transferRunning() const
{
    return m_transfer->running();
}

void CEditUsrMbl::buildTree()
{
    m_tree->clear();
    // Without a matrix or a device version the tree stays empty and nothing can be added.
    if (!m_access->matrix || !m_access->device.version)
        return;
    const qrn::CVariableMatrix& matrix = *m_access->matrix;
    const qrn::CMatrixTexts texts(matrix);
    for (const qrn::CTreeItem& menu : m_access->device.version->headGroups) {
        QTreeWidgetItem* head = nullptr;
        for (const qrn::CDeviceValue* value : menu.members) {
            const qrn::sAccessKind* kind = matrix.accessKind(*value, m_access->device);
            // Internal variables are not offered, as in the value tree.
            if (value->type == qrn::EValueType::Head || (kind && kind->letter == 'I'))
                continue;
            // Headings are created lazily, so a menu whose members are all heading entries or
            // internal ('I') variables gets no heading at all.
            if (!head)
                head = new QTreeWidgetItem(m_tree, QStringList(QString::fromStdString(texts.treeLabel(*menu.head, m_access->device))));
            auto* leaf = new QTreeWidgetItem(head, QStringList(QString::fromStdString(texts.treeLabel(*value, m_access->device))));
            leaf->setData(0, kVariableRole, QString::fromStdString(value->macro));
        }
    }
}

bool CEditUsrMbl::selectVariable(const std::string& macro)
{
    const QString wanted = QString::fromStdString(macro);
    // Walks every item depth first and selects the first leaf with that macro; returns false when
    // there is none.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, kVariableRole).toString() == wanted) {
            m_tree->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

bool CEditUsrMbl::addSelected()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->data(0, kVariableRole).isValid())
        return false; // a menu heading adds nothing
    const std::string macro = item->data(0, kVariableRole).toString().toStdString();
    // The row is appended at the end of the list, which is why the table scrolls to the bottom
    // next.
    m_model.change([&](qrn::CUsrMblList& list) { list.append(macro); });
    m_grid->scrollToBottom();
    return true;
}

void CEditUsrMbl::sortRows()
{
    m_model.change([](qrn::CUsrMblList& list) { list.sortByRegister(); });
}

void CEditUsrMbl::applyDefaults()
{
    m_model.change([](qrn::CUsrMblList& list) { list.applyDefaults(); });
}

void CEditUsrMbl::enumerate()
{
    m_model.change([](qrn::CUsrMblList& list) { list.enumerate(); });
}

void CEditUsrMbl::deleteSelected()
{
    // The grid returns the rows sorted and without duplicates.
    const std::vector<std::size_t> rows = m_grid->selectedRows();
    if (rows.empty())
        return;
    m_model.change([&](qrn::CUsrMblList& list) { list.remove(rows); });
}

bool CEditUsrMbl::takeFile(const std::string& bytes, const std::string& sourceName)
{
    const qrn::sUsrMblParse parse = qrn::ParseUsrMblFile(bytes, sourceName);
    if (!parse.error.empty()) {
        // The list being edited stays: a bad file must not cost the user his work.
        CMessageBox::warning(this, QString::fromStdString(parse.error));
        return false;
    }
    // The parsed rows replace the whole list, and the status line is cleared because its message
    // may belong to a row that no longer exists.
    m_model.change([&](qrn::CUsrMblList& list) { list.setRows(parse.rows); });
    m_status->clear();
    return true;
}

bool CEditUsrMbl::openFile()
{
    const QString path = m_dialogs->open(this, text(kTextChooseFile), csvFilter(), m_shell.folders().userData);
    if (path.isEmpty())
        return false;
    std::string bytes;
    if (!qrn::readWholeFile(path.toStdString(), bytes)) {
        // Text 28 is filled with the path; the same message is used when saving fails.
        CMessageBox::warning(this, QString::fromStdString(FillText(LoadText(kTextCannotOpen), {path.toStdString()})));
        return false;
    }
    return takeFile(bytes, path.toStdString());
}

bool CEditUsrMbl::saveFile()
{
    QString path = m_dialogs->save(this, text(kTextSave), csvFilter(), m_shell.folders().userData);
    if (path.isEmpty())
        return false;
    // A suffix is added only when there is none: "list" becomes "list.csv", while "list.txt" is
    // kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    const std::string error = qrn::writeFileAtomically(path.toStdString(), qrn::WriteUsrMblFile(m_list->rows()));
    if (!error.empty()) {
        CMessageBox::warning(this, QString::fromStdString(FillText(LoadText(kTextCannotOpen), {path.toStdString()}) +
                                                          "\n" + error));
        return false;
    }
    return true;
}

bool CEditUsrMbl::loadFromDevice()
{
    // The end callback may arrive on another thread, so it is posted back to the dialog. The
    // buttons are updated whether or not the transfer started, so a running transfer disables them
    // at once.
    const bool started = m_transfer->startDownload(
        [this] { QMetaObject::invokeMethod(this, [this] { onTransferEnded(); }, Qt::QueuedConnection); });
    updateButtons();
    return started;
}

bool CEditUsrMbl::saveToDevice()
{
    // Only the level check gives a message; an invalid list just returns false, because
    // updateButtons already disables the button in that case.
    if (m_shell.accessLevel() < kMinLevelSaveToGc) {
        CMessageBox::warning(this, text(kTextLevelNeeded));
        return false;
    }
    if (!m_list->allValid())
        return false;
    // An empty list is uploaded only after the user confirms the question.
    if (m_list->empty() && !CMessageBox::question(this, text(kTextListEmpty)))
        return false;
    const bool started = m_transfer->startUpload(qrn::WriteUsrMblFile(m_list->rows()), [this] {
        QMetaObject::invokeMethod(this, [this] { onTransferEnded(); }, Qt::QueuedConnection);
    });
    updateButtons();
    return started;
}

void CEditUsrMbl::onTransferEnded()
{
    // Finish gives the outcome of the transfer that ended. The bar is reset and the buttons are
    // re-enabled before any message box appears, so the dialog shows its idle state while the box
    // is open.
    const qrn::CUsrMblTransfer::sOutcome outcome = m_transfer->Finish();
    m_progress->setValue(0);
    updateButtons();
    if (outcome.direction == qrn::CUsrMblTransfer::kDownload) {
        if (outcome.error.empty())
            takeFile(outcome.bytes, outcome.source);
        else
            CMessageBox::warning(this, QString::fromStdString(outcome.error));
    } else if (outcome.error.empty()) {
        CMessageBox::information(this, text(kTextTransferOk));
    } else {
        CMessageBox::warning(this, text(kTextTransferFailed) + QStringLiteral(":\n") + QString::fromStdString(outcome.error));
    }
    emit transferEnded();
}

void CEditUsrMbl::showCellMessage(const QModelIndex& index)
{
    // An invalid index, such as the mouse leaving the cells, clears the line.
    m_status->setText(index.isValid() ? index.data(CUsrMblTableModel::kMessageRole).toString() : QString());
}

QString CEditUsrMbl::statusText() const
{
    return m_status->text();
}

void CEditUsrMbl::updateButtons()
{
    // Example: at level 1 with the device available and no transfer running, Load is enabled but
    // Save to device is disabled and shows the level tip. During a transfer Open, Load and Save to
    // device are all disabled.
    const bool idle = !m_transfer->running();
    const bool reachable = m_transfer->available() && idle;
    const bool mayWrite = m_shell.accessLevel() >= kMinLevelSaveToGc;
    m_buttons[kLoadFromGc]->setEnabled(reachable);
    m_buttons[kOpen]->setEnabled(idle);
    m_buttons[kSaveToGc]->setEnabled(reachable && mayWrite && m_list->allValid());
    m_buttons[kSaveToGc]->setToolTip(mayWrite ? QString() : text(kTextLevelNeeded));
}

} // namespace qrn::ui
