#pragma once

#include "core/device/CDeviceEvents.h"

#include <QDialog>
#include <cstdint>

class QPushButton;
class QRadioButton;

namespace qrn {
class CDevice;
}

namespace qrn::ui {

// Asks what an unexpected measuring unit number means: the device was exchanged, or the number
// cannot be right. OK stays disabled until a choice is made.
class CDlgMesswerkNrUnexpected : public QDialog {
    Q_OBJECT
public:
    CDlgMesswerkNrUnexpected(const qrn::CDevice& device, std::uint32_t expected, std::uint32_t reported,
                             QWidget* parent = nullptr);

    // The device reader's question, answered by the user. A dialog closed without a choice
    // counts as "cannot be": it overwrites nothing.
    static qrn::EMesswerkChoice ask(QWidget* parent, const qrn::CDevice& device, std::uint32_t expected,
                                    std::uint32_t reported);

    // Body text: the device's address, the expected and the reported number.
    static QString bodyText(const qrn::CDevice& device, std::uint32_t expected, std::uint32_t reported);

    qrn::EMesswerkChoice choice() const;
    QRadioButton* exchangedOption() const { return m_exchanged; }
    QRadioButton* cannotBeOption() const { return m_cannotBe; }
    QPushButton* okButton() const { return m_ok; }

private:
    QRadioButton* m_exchanged;
    QRadioButton* m_cannotBe;
    QPushButton* m_ok;
};

// The question of an old device software when the first main window opens: text 300 and the
// missing names (`question` from MissingValuesQuestion). True to go on; an empty question asks
// nothing.
bool askMissingValues(QWidget* parent, const std::string& question);

} // namespace qrn::ui
