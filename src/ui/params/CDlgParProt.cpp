/*
 * Provides a non-native save or open file dialog with an extra device combo box added to its grid
 * layout. In save mode the file name box holds the default protocol name. DefaultProtocolFileName
 * builds it from the folder, prefix, chosen device name, extension and a clock taken at
 * construction. The name is redone whenever the device, folder, prefix, extension or chosen file
 * type changes.
 */
#include "ui/params/CDlgParProt.h"

#include "core/base/Texts.h"
#include "core/params/DeviceFiles.h"
#include "ui/shell/IDeviceList.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

namespace qrn::ui {

CDlgParProt::CDlgParProt(IDeviceList& devices, DeviceHandle current, EMode mode, QWidget* parent)
    : QFileDialog(parent), m_devices(devices), m_mode(mode), m_chooser(new QComboBox(this))
{
    // The chooser lives in the dialog's own layout, which only Qt's dialog has.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(mode == EMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(mode == EMode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    for (int i = 0; i < devices.count(); ++i) {
        const DeviceHandle handle = devices.deviceAt(i);
        // Each item stores its handle as quintptr so device() can read it back from the current
        // item.
        m_chooser->addItem(devices.name(handle), QVariant::fromValue<quintptr>(handle));
        if (handle == current)
            m_chooser->setCurrentIndex(i);
    }
    auto* label = new QLabel(QString::fromStdString(qrn::LoadText(756)) + QLatin1Char(':'), this);
    // Without a grid layout the label and the chooser are not placed in the dialog.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(m_chooser, row, 1);
    }
    // Taken once, so every default name this dialog builds uses the same time.
    m_now = std::time(nullptr);
    if (mode == EMode::Save) {
        connect(m_chooser, &QComboBox::currentIndexChanged, this, [this] { applyDefaultName(); });
        connect(this, &QFileDialog::directoryEntered, this, [this] { applyDefaultName(); });
        // A name still the default one takes the extension of the chosen file type.
        connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
            const int star = filter.indexOf(QLatin1String("(*."));
            if (star < 0)
                return;
            // Example: "(*.html *.htm)" gives ".html *.htm)", then ".html"; "(*.pdf)" gives
            // ".pdf)", then ".pdf".
            const QString extension = filter.mid(star + 2).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')'));
            // A name the user typed is left alone; only a selection still ending in the current
            // default name is replaced.
            if (path().endsWith(defaultName()) && extension != m_extension) {
                m_extension = extension;
                // setDefaultSuffix takes the extension without its dot.
                setDefaultSuffix(extension.mid(1));
                applyDefaultName();
            }
        });
    }
}

void CDlgParProt::setDefaultExtension(const QString& extension)
{
    m_extension = extension;
    setDefaultSuffix(extension.mid(1));
    applyDefaultName();
}

DeviceHandle CDlgParProt::device() const
{
    return m_chooser->currentData().value<quintptr>();
}

QString CDlgParProt::path() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

QString CDlgParProt::defaultName() const
{
    const DeviceHandle handle = device();
    // With no devices in the chooser there is no default name.
    if (m_chooser->count() == 0)
        return {};
    const std::string folder = directory().absolutePath().toStdString();
    // The existence callback lets the generator move past names of files already in the folder.
    const std::string path = qrn::DefaultProtocolFileName(
        folder, m_prefix.toStdString(), m_devices.name(handle).toStdString(), m_extension.toStdString(), m_now,
        [](const std::string& p) { return QFileInfo::exists(QString::fromStdString(p)); });
    // Only the file name is returned; selectFile places it in the current folder.
    return QFileInfo(QString::fromStdString(path)).fileName();
}

void CDlgParProt::setNamePrefix(const QString& prefix)
{
    m_prefix = prefix;
    applyDefaultName();
}

void CDlgParProt::applyDefaultName()
{
    if (m_mode == EMode::Save)
        selectFile(defaultName());
}

} // namespace qrn::ui
