/*
 * Builds a modal question for a device that reports a different number than expected. The body
 * names the connection (the IP address when mbisip is set, otherwise the COM port) and lists both
 * numbers. Below it are two exclusive radio choices and an OK button that stays disabled until one
 * of them is clicked. ask() runs the dialog modally and maps any rejection to CannotBe.
 * askMissingValues is a separate helper that shows a given question in a message box.
 */
#include "ui/sites/CDlgMesswerkNrUnexpected.h"

#include "core/device/CDevice.h"
#include "core/sites/CSiteStore.h"
#include "ui/controls/CMessageBox.h"
#include "ui/controls/Theme.h"
#include "ui/sites/SiteTexts.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qrn::ui {

// The first line names the connection, and each later line has the form "label:\t\t number", which
// the constructor splits into a grid.
QString CDlgMesswerkNrUnexpected::bodyText(const qrn::CDevice& device, std::uint32_t expected, std::uint32_t reported)
{
    const qrn::sDeviceRecord r = qrn::CSiteStore::RecordFromDevice(device);
    QString body = r.mbisip ? textFilled(1192, {QString::fromStdString(r.ipadresse)})
                            : textFilled(1193, {QString::fromStdString(r.comport)});
    body += QStringLiteral("\n%1:\t\t %2").arg(text(1194)).arg(expected);
    body += QStringLiteral("\n%1:\t\t %2").arg(text(1195)).arg(reported);
    return body;
}

CDlgMesswerkNrUnexpected::CDlgMesswerkNrUnexpected(const qrn::CDevice& device, std::uint32_t expected,
                                                   std::uint32_t reported, QWidget* parent)
    : QDialog(parent)
    , m_exchanged(new QRadioButton(text(1196), this))
    , m_cannotBe(new QRadioButton(text(1197), this))
    , m_ok(nullptr)
{
    setObjectName(QStringLiteral("CDlgMesswerkNrUnexpected"));
    setWindowTitle(QStringLiteral("%1: %2").arg(QString::fromStdString(device.Name()), text(1191)));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(text(1191), this);
    title->setFont(theme::titleFont());
    layout->addWidget(title);
    // The body's tab-separated number lines are shown as a small table: a label does not align
    // tabs.
    const QStringList lines = bodyText(device, expected, reported).split(QLatin1Char('\n'));
    auto* intro = new QLabel(lines.value(0), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* numbers = new QGridLayout;
    for (int i = 1; i < lines.size(); ++i) {
        // SkipEmptyParts drops the empty piece between the two tabs. With expected 12, "label:\t\t
        // 12" becomes ["label:", " 12"], and trimming leaves "12" in the right-aligned column.
        const QStringList cells = lines[i].split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        numbers->addWidget(new QLabel(cells.value(0), this), i - 1, 0);
        numbers->addWidget(new QLabel(cells.value(1).trimmed(), this), i - 1, 1, Qt::AlignRight);
    }
    // The empty third column takes the spare width, so the label and number columns stay at the
    // left.
    numbers->setColumnStretch(2, 1);
    numbers->setHorizontalSpacing(24);
    layout->addLayout(numbers);
    auto* group = new QButtonGroup(this);
    group->addButton(m_exchanged);
    group->addButton(m_cannotBe);
    layout->addWidget(m_exchanged);
    layout->addWidget(m_cannotBe);
    // Text 1580 is the hint of control 1581; a catalog without it leaves the line out.
    if (const QString hint = text(1580); !hint.isEmpty()) {
        auto* label = new QLabel(hint, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(text(815));
    // Neither radio is checked at first, so OK starts disabled. The group keeps the choices
    // exclusive, and the first click enables OK for good.
    m_ok->setEnabled(false);
    connect(group, &QButtonGroup::buttonClicked, this, [this] { m_ok->setEnabled(true); });
    // Only acceptance is wired. Closing the window rejects the dialog, and ask() handles that
    // case.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

qrn::EMesswerkChoice CDlgMesswerkNrUnexpected::choice() const
{
    // An unchecked pair, which OK cannot accept, also yields CannotBe.
    return m_exchanged->isChecked() ? qrn::EMesswerkChoice::DeviceExchanged : qrn::EMesswerkChoice::CannotBe;
}

qrn::EMesswerkChoice CDlgMesswerkNrUnexpected::ask(QWidget* parent, const qrn::CDevice& device, std::uint32_t expected,
                                                    std::uint32_t reported)
{
    CDlgMesswerkNrUnexpected dialog(device, expected, reported, parent);
    // A rejection, such as closing the window, is treated as CannotBe.
    if (dialog.exec() != QDialog::Accepted)
        return qrn::EMesswerkChoice::CannotBe;
    return dialog.choice();
}

bool askMissingValues(QWidget* parent, const std::string& question)
{
    // An empty question means there is nothing to ask, and it counts as yes.
    if (question.empty())
        return true;
    const QString textOfQuestion = QString::fromStdString(question);
    return CMessageBox::question(parent, textOfQuestion);
}

} // namespace qrn::ui
