/*
 * Drives the parameter write dialog. start builds a CParWriter over the set without the chosen
 * blacklist's macros and sends its first entry to the device's Modbus master. Each result comes
 * back through a CWriteResultRelay into onResult, which asks the writer for the next entry until
 * none is left. Failed writes go through askOnError, whose Abort and Ignore answers collect lines
 * that endRun writes after the reader's log into an errors file beside the parameter file.
 * Cancelling during a run only tells the writer to stop.
 */
#include "ui/params/CDlgParWriter.h"

#include "core/base/Texts.h"
#include "core/comm/ModbusFrame.h"
#include "core/params/CParWriter.h"
#include "core/device/CDevice.h"
#include "core/lists/ICustomLists.h"
#include "core/params/DeviceFiles.h"
#include "ui/controls/CMessageBox.h"
#include "ui/values/CWriteResultRelay.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace qrn::ui {

namespace {

QString text(int id)
{
    return QString::fromStdString(qrn::LoadText(id));
}

CDlgParWriter::ErrorResponder& errorResponder()
{
    // One responder is shared by all dialogs; while it is unset, askOnError shows a message box.
    static CDlgParWriter::ErrorResponder responder;
    return responder;
}

// The device's answer to data it does not take (exception code 3), in the words of the log.
std::string refusedText()
{
    // Builds an exception reply with code 3 and lets CheckException word it, so the text is the
    // one that check gives for such a reply.
    const auto response = modbus::BuildExceptionResponse(1, modbus::kFcWrite, 3);
    return modbus::CheckException(response).text;
}

} // namespace

void CDlgParWriter::setErrorResponder(ErrorResponder responder)
{
    errorResponder() = std::move(responder);
}

CDlgParWriter::CDlgParWriter(sParWriterSetup setup, QWidget* parent)
    : QDialog(parent)
    , m_setup(std::move(setup))
    , m_blacklist(new QComboBox(this))
    , m_progress(new QProgressBar(this))
    , m_status(new QLabel(this))
    , m_errorsNote(new QLabel(this))
    , m_skipped(new QPlainTextEdit(this))
    , m_start(new QPushButton(text(3633), this))
    , m_cancel(new QPushButton(text(2), this))
{
    setWindowTitle(text(834) + QStringLiteral(": ")
                   + QString::fromStdString(qrn::NameOfPath(m_setup.parameterFile)));
    if (m_setup.lists)
        for (const std::string& title : m_setup.lists->UserListTitles())
            m_blacklist->addItem(QString::fromStdString(title));
    // The "-" entry is always last, and start treats the last index as no blacklist; index 0 is
    // the first user list, or "-" when there is none.
    m_blacklist->addItem(QStringLiteral("-")); // no blacklist
    m_blacklist->setCurrentIndex(0);
    // The bar runs over the entries of the set; showState keeps the writer's index clamped into
    // it.
    m_progress->setRange(0, static_cast<int>(m_setup.set.size()));
    m_progress->setValue(0);
    m_status->setMinimumWidth(360);
    m_errorsNote->setWordWrap(true);
    m_errorsNote->hide();

    // Rows of the file this device cannot take are named, not silently dropped.
    m_skipped->setReadOnly(true);
    if (m_setup.skipped.empty()) {
        m_skipped->hide();
    } else {
        // Text 3639 heads the list, followed by one skipped row per line.
        QString lines = text(3639);
        for (const std::string& row : m_setup.skipped)
            lines += QLatin1Char('\n') + QString::fromStdString(row);
        m_skipped->setPlainText(lines);
        m_skipped->setMinimumHeight(90);
    }

    connect(m_start, &QPushButton::clicked, this, &CDlgParWriter::start);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgParWriter::reject);

    auto* form = new QFormLayout;
    form->addRow(text(3632), m_blacklist);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addWidget(m_skipped);
    layout->addWidget(m_errorsNote);
    layout->addLayout(buttons);

    // Write results arrive through the relay; the lambda drops the second value and passes the
    // outcome on.
    m_relay = std::make_shared<CWriteResultRelay>(this, [this](int outcome, int) { onResult(outcome); });
}

CDlgParWriter::~CDlgParWriter()
{
    // Detached because the relay is shared with queued writes, so results still in flight no
    // longer reach this dialog.
    m_relay->detach();
}

QString CDlgParWriter::status() const
{
    return m_status->text();
}

QString CDlgParWriter::skippedText() const
{
    return m_skipped->toPlainText();
}

bool CDlgParWriter::running() const
{
    return m_writer && m_writer->Running();
}

bool CDlgParWriter::ended() const
{
    return m_writer && m_writer->End() != qrn::EParWriterEnd::NotEnded;
}

void CDlgParWriter::start()
{
    // A run starts only once per dialog; further clicks do nothing.
    if (m_started)
        return;
    const bool noBlacklist = m_blacklist->currentIndex() == m_blacklist->count() - 1;
    // Writing without a blacklist needs an OK from the user; Cancel leaves the dialog unstarted.
    if (noBlacklist && !CMessageBox::okCancel(this, text(3637)))
        return;
    std::set<std::string> blacklist;
    if (!noBlacklist && m_setup.lists)
        m_setup.lists->MacrosOfList(m_blacklist->currentText().toStdString(), blacklist);

    qrn::sParWriterHooks hooks;
    hooks.askOnError = [this](const qrn::sParWert& entry, int outcome) { return askOnError(entry, outcome); };
    // Without an access level callback writing is refused; level 2 or higher may write.
    hooks.mayWrite = [this] { return m_setup.accessLevel && m_setup.accessLevel() >= 2; };
    // The name is copied into the hook so each history line carries the device it was written to.
    const std::string deviceName = m_setup.device->Name();
    hooks.history = [this, deviceName](const std::string& line) {
        if (m_setup.history)
            m_setup.history(deviceName, line);
    };
    m_writer = std::make_unique<qrn::CParWriter>(m_setup.set, std::move(blacklist), std::move(hooks));
    m_started = true;
    m_start->setEnabled(false);
    m_blacklist->setEnabled(false);
    // Start returns the first entry to write, or null when there is none, which ends the run at
    // once.
    const qrn::sParWert* first = m_writer->Start();
    showState();
    if (first)
        send(first);
    else
        endRun();
}

void CDlgParWriter::send(const qrn::sParWert* entry)
{
    auto data = std::make_shared<qrn::sMbWriteData>();
    // Copies at most the write buffer's size; the register count is bytes / 2, e.g. 6 bytes give 3
    // registers.
    const std::size_t bytes = std::min(entry->registers.size(), data->data.size());
    std::memcpy(data->data.data(), entry->registers.data(), bytes);
    m_setup.device->Master().QueueWrite(entry->variable->registerNo, static_cast<int>(bytes / 2), data, m_relay);
}

void CDlgParWriter::onResult(int outcome)
{
    // Results that arrive with no writer or after the run has stopped are ignored.
    if (!m_writer || !m_writer->Running())
        return;
    const qrn::sParWert* next = m_writer->OnResult(outcome);
    showState();
    if (next)
        send(next);
    else
        endRun();
}

qrn::EParWriteChoice CDlgParWriter::askOnError(const qrn::sParWert& entry, int outcome)
{
    QString message = QString::fromStdString(qrn::FillText(qrn::LoadText(3638), {entry.variable->texts[0]}));
    // A refused write adds the exception text on a second line.
    if (outcome == qrn::kMbWriteRefused)
        message += QLatin1Char('\n') + QString::fromStdString(refusedText());
    qrn::EParWriteChoice choice = qrn::EParWriteChoice::Abort;
    if (errorResponder()) {
        choice = errorResponder()(message);
    } else {
        QMessageBox box(QMessageBox::Critical, CMessageBox::caption(), message,
                        QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, this);
        switch (box.exec()) {
        case QMessageBox::Retry: choice = qrn::EParWriteChoice::Retry; break;
        case QMessageBox::Ignore: choice = qrn::EParWriteChoice::Ignore; break;
        default: choice = qrn::EParWriteChoice::Abort; break;
        }
    }
    // Retry records nothing; Abort and Ignore record the coordinate with text 2314 for a refused
    // write or 2313 otherwise, filled with the macro and entry text.
    if (choice != qrn::EParWriteChoice::Retry)
        m_unwritten.push_back(entry.variable->coordinate.text() + " "
                              + qrn::FillText(qrn::LoadText(outcome == qrn::kMbWriteRefused ? 2314 : 2313),
                                              {entry.variable->macro, entry.text}));
    return choice;
}

void CDlgParWriter::showState()
{
    if (!m_writer)
        return;
    // Clamped into 0..Count so that an index past the end shows a full bar.
    m_progress->setValue(std::clamp(m_writer->Index(), 0, m_writer->Count()));
    m_status->setText(QString::fromStdString(m_writer->Status()));
}

void CDlgParWriter::endRun()
{
    showState();
    // The cancel button gets text 3634, the same label reject sets when stopping a run.
    m_cancel->setText(text(3634));
    if (!m_unwritten.empty()) {
        // The values that stayed unwritten, after what the reader rejected, beside the file.
        std::string contents = m_setup.readerLog;
        for (const std::string& line : m_unwritten)
            contents += line + "\r\n";
        std::string error;
        m_errorsFile = qrn::WriteProtErrors(m_setup.parameterFile, contents, error);
        // An empty path means the file could not be written; the error text is shown instead of
        // the note.
        if (m_errorsFile.empty()) {
            CMessageBox::warning(this, QString::fromStdString(error));
        } else {
            m_errorsNote->setText(QString::fromStdString(qrn::FillText(qrn::LoadText(3646), {m_errorsFile})));
            m_errorsNote->show();
        }
    }
    // Emitted on every ending, including a set with nothing to write.
    emit runEnded();
}

void CDlgParWriter::reject()
{
    // While writing, "Abbrechen" stops the run: the write in flight completes and ends it.
    if (running()) {
        // The writer is only told to stop and the dialog stays open; a later click once the run is
        // no longer running closes it.
        m_writer->Cancel();
        m_cancel->setText(text(3634));
        return;
    }
    QDialog::reject();
}

} // namespace qrn::ui
