/*
 * Holds one device's name, the measuring unit number, the identification result and the stream
 * flags, and owns its Modbus master and device reader. The constructor picks the first installed
 * matrix version as a start. SelectMatrixVersion later replaces it with the reported number and
 * reports the change through the events object. DataOk joins the master's error state with the
 * reader's verdict on whether the device is of another kind.
 */
#include "core/device/CDevice.h"

#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "core/device/CDeviceEvents.h"
#include "core/device/CValueModel.h"
#include "core/device/sDeviceReader.h"
#include "core/matrix/MatrixFiles.h"


namespace qrn {

// A state of 2, or any value outside 0..2, is stored as 0. For example, -1 and 5 both become 0.
CDevice::CDevice(std::string name, std::uint32_t number, int state, CValueModel& model, CMessageLists& messages,
                 CDeviceEvents& events)
    : messwerknr(number),
      stateMesswerknr(state == 2 || state < 0 || state > 2 ? 0 : state),
      m_name(std::move(name)),
      m_model(model),
      m_messages(messages),
      m_events(events)
{
    const CVariableMatrix& matrix = model.Matrix();
    // With no installed version the pointer stays null until SelectMatrixVersion finds one.
    m_identity.matrixVersion = matrix.versionCount() > 0 ? &matrix.versionAt(0) : nullptr;
    m_master = std::make_unique<CModbusMaster>(messages, m_name);
    // The reader is built after the master, because its subscription refers to the master's cache.
    m_reader = std::make_unique<sDeviceReader>(*this);
    m_streamMask = kDefaultStreamMask;
    // With the default mask "11111100", streams 1 to 6 are enabled and streams 7 and 8 are
    // disabled.
    for (int i = 0; i < 8; ++i)
        m_streamEnabled[static_cast<std::size_t>(i)] = m_streamMask[static_cast<std::size_t>(i)] != '0';
}

CDevice::~CDevice()
{
    // The reader's subscription points into the master's cache; it lets go first.
    m_reader.reset();
    m_master->Stop();
}

void CDevice::SetName(std::string name)
{
    m_name = std::move(name);
    m_master->SetDeviceName(m_name);
}

sMatrixDevice CDevice::MatrixDevice() const
{
    return sMatrixDevice{m_identity.matrixVersion, m_identity.matrixVersionNumber, m_identity.alternateAccess};
}

bool CDevice::SelectMatrixVersion(int number)
{
    // An unchanged number returns false and raises no events. The first call always differs,
    // because the number starts at -1.
    if (number == m_identity.matrixVersionNumber)
        return false;
    m_identity.matrixVersionNumber = number;
    const CVariableMatrix& matrix = m_model.Matrix();
    const CDeviceWerte* version = matrix.version(number);
    // A number that is not installed falls back to the first installed version. The warning names
    // the requested file, the folder and the file actually used. If no version is installed at
    // all, the version stays null and no warning is shown.
    if (!version && matrix.versionCount() > 0) {
        version = &matrix.versionAt(0);
        const std::string requested = matrixFileName(number, CVariableMatrix::kEdition);
        std::string folder = version->filePath, used = version->filePath;
        // The path is split at the last slash or backslash. For example, "m/v3.mtx" gives folder
        // "m" and file "v3.mtx"; a path without a separator uses ".".
        if (auto slash = used.find_last_of("/\\"); slash != std::string::npos) {
            folder = used.substr(0, slash);
            used = used.substr(slash + 1);
        } else {
            folder = ".";
        }
        m_events.Warning(*this, FillText(LoadText(808), {m_name, requested, folder, used}));
    }
    m_identity.matrixVersion = version;
    m_events.MatrixVersionChanged(*this);
    m_events.RestartBackgroundWork(*this);
    return true;
}

void CDevice::SetStreamMask(const std::string& mask)
{
    // An empty mask is ignored, and so is an unchanged one, so no event fires.
    if (mask.empty() || mask == m_streamMask)
        return;
    m_streamMask = mask;
    // Characters missing from a short mask disable their streams. For example, "101" enables
    // streams 1 and 3 and disables 2 and 4 to 8.
    for (std::size_t i = 0; i < 8; ++i)
        m_streamEnabled[i] = i < mask.size() && mask[i] != '0';
    m_events.StreamMaskChanged(*this);
}

bool CDevice::DataOk() const
{
    return !m_master->ErrorState() && !m_reader->Foreign();
}

bool CDevice::IsForeign() const
{
    return m_reader->Foreign();
}

} // namespace qrn
