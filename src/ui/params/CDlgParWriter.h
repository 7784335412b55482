#pragma once

#include "core/params/sParWert.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qrn {
class CDevice;
class CParWriter;
class ICustomLists;
enum class EParWriteChoice;
} // namespace qrn

namespace qrn::ui {

class CWriteResultRelay;

// What the writer dialog works on, prepared from the chosen parameter file.
struct sParWriterSetup {
    qrn::CDevice* device = nullptr;
    std::string parameterFile;
    qrn::sParSet set;                  // the entries writable on the device, in file order
    std::vector<std::string> skipped;  // read-only rows of the file ("coordinate macro")
    std::string readerLog;             // what the reader rejected (already in "prot_errors.csv")
    const qrn::ICustomLists* lists = nullptr;
    std::function<int()> accessLevel;
    std::function<void(const std::string& device, const std::string& line)> history;
};

// "<DEVICE_NAME> parametrieren: <file>": writes a parameter set into the device one variable after
// the other, leaving out the macros of the chosen blacklist. Each failed write asks Abort, Retry
// or Ignore; values that stayed unwritten are listed in "prot_errors.csv" beside the parameter
// file. The access level is asked again when the run starts and before every write.
class CDlgParWriter : public QDialog {
    Q_OBJECT
public:
    CDlgParWriter(sParWriterSetup setup, QWidget* parent = nullptr);
    ~CDlgParWriter() override;

    // Tests answer the Abort/Retry/Ignore box instead of a user.
    using ErrorResponder = std::function<qrn::EParWriteChoice(const QString& text)>;
    static void setErrorResponder(ErrorResponder responder);

    QComboBox* blacklistChooser() const { return m_blacklist; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* cancelButton() const { return m_cancel; }
    QProgressBar* progress() const { return m_progress; }
    QString status() const;
    QString skippedText() const;
    bool running() const;
    bool ended() const;
    const qrn::CParWriter& writer() const { return *m_writer; }
    // "prot_errors.csv" when values stayed unwritten, else empty.
    const std::string& errorsFile() const { return m_errorsFile; }

    void reject() override;

signals:
    // The run has ended (done, aborted or cancelled).
    void runEnded();

private:
    void start();
    void send(const qrn::sParWert* entry);
    void onResult(int outcome);
    void showState();
    void endRun();
    qrn::EParWriteChoice askOnError(const qrn::sParWert& entry, int outcome);

    sParWriterSetup m_setup;
    std::unique_ptr<qrn::CParWriter> m_writer;
    std::shared_ptr<CWriteResultRelay> m_relay;
    std::vector<std::string> m_unwritten; // lines for "prot_errors.csv"
    std::string m_errorsFile;
    bool m_started = false;
    QComboBox* m_blacklist;
    QProgressBar* m_progress;
    QLabel* m_status;
    QLabel* m_errorsNote;
    QPlainTextEdit* m_skipped;
    QPushButton* m_start;
    QPushButton* m_cancel;
};

} // namespace qrn::ui
