#pragma once

#include <QDialog>

class QComboBox;
class QRadioButton;

namespace qrn {
class CVariableMatrix;
}

namespace qrn::ui {

// The type choice for a new list: four modes, and for an upgrade list the older and the newer
// matrix version to compare.
class CDlgAddCustomList : public QDialog {
    Q_OBJECT
public:
    // `newestFirstDevice`: the version of the site's first device (-1 when there is none).
    CDlgAddCustomList(const qrn::CVariableMatrix& matrix, int firstDeviceVersion, QWidget* parent = nullptr);

    int mode() const;
    void setMode(int mode);
    int olderVersion() const;
    int newerVersion() const;

private:
    QRadioButton* m_modes[4];
    QComboBox* m_older;
    QComboBox* m_newer;
};

} // namespace qrn::ui
