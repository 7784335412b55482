/*
 * Finds the ErrorTab_n registers of a device's matrix version, subscribes them with the device
 * model, and on each Evaluate turns their cached values into 16-bit words for CActiveErrors. The
 * register set is built on the first evaluation and again whenever the device's matrix version
 * differs from the one subscribed.
 */
#include "core/errors/CDeviceErrorMonitor.h"

#include "core/base/CMessageLists.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CVariableMatrix.h"

#include <cstdint>
#include <optional>

namespace qrn {

namespace {

std::string errorMacro(int index)
{
    return formatPrintf("ErrorTab_%d", index);
}

} // namespace

int CountErrorRegisters(const CVariableMatrix& matrix, const sMatrixDevice& device, int limit)
{
    if (!device.version)
        return 0;
    int count = 0;
    // Counting stops at the first gap: with ErrorTab_0..2 present and ErrorTab_3 missing the count
    // is 3, even if ErrorTab_4 exists.
    while (count < limit) {
        const CDeviceValue* value = matrix.find(&device, errorMacro(count));
        if (!value || !matrix.existsForDevice(*value, device))
            break;
        ++count;
    }
    return count;
}

sErrorTableLoad LoadGlobalErrorTable(CErrorTable& table, const std::string& programFolder)
{
    return table.Load(programFolder + "/gcfeh.csv");
}

CDeviceErrorMonitor::CDeviceErrorMonitor(CDevice& device, const CErrorTable& table)
    : m_device(device), m_table(table), m_active(table.Size())
{
}

CDeviceErrorMonitor::~CDeviceErrorMonitor()
{
    // Releases every block this monitor subscribed.
    m_subscriber.ReleaseAll();
}

void CDeviceErrorMonitor::subscribe()
{
    m_subscriber.ReleaseAll();
    m_registers.clear();
    const CVariableMatrix& matrix = m_device.Model().Matrix();
    const sMatrixDevice md = m_device.MatrixDevice();
    // Each register carries 16 error bits, so the table size divided by 16 bounds the count.
    const int count = CountErrorRegisters(matrix, md, m_table.Size() / 16);
    for (int i = 0; i < count; ++i) {
        const CDeviceValue* value = matrix.find(&md, errorMacro(i));
        m_device.Model().Subscribe(m_subscriber, value, m_device);
        m_registers.push_back(value);
    }
    m_subscribedVersion = md.version;
    m_subscribed = true;
}

void CDeviceErrorMonitor::Evaluate()
{
    if (!m_subscribed || m_subscribedVersion != m_device.Identity().matrixVersion)
        subscribe();
    std::vector<std::optional<std::uint16_t>> registers;
    registers.reserve(m_registers.size());
    const CValueModel& model = m_device.Model();
    std::vector<std::uint8_t> wire;
    for (const CDeviceValue* value : m_registers) {
        const CDeviceValue* variant = model.Variant(value, m_device);
        // Raw bytes are in wire order: high byte first.
        if (variant && model.ReadBlock(*variant, m_device, wire) && wire.size() >= 2)
            registers.emplace_back(static_cast<std::uint16_t>((wire[0] << 8) | wire[1]));
        else
            registers.emplace_back(std::nullopt);
    }
    // Without valid device data or without a matrix version, the whole evaluation counts as no
    // data.
    m_active.Evaluate(registers, m_device.DataOk() && m_subscribedVersion != nullptr);
}

} // namespace qrn
