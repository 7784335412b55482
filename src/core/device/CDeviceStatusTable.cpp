#include "core/device/CDeviceStatusTable.h"

#include "core/base/CMessageLists.h"
#include "core/comm/CMbId.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceEvents.h"
#include "core/device/CValueModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qrn {

namespace {

// The push order fixes each entry's index, so the header constants depend on it. "GC5820Status"
// lands at 3, "ErrorTab_0" at 65 and "GasAnalyzerNo" at 121, and the list totals 176 entries,
// matching kEntryCount. Inserting a name here shifts every later index.
std::vector<std::string> buildMacros()
{
    std::vector<std::string> m = {"MatrixVersion", "Messort", "GCVariante", "GC5820Status", "MSMode"};
    for (int i = 0; i < 8; ++i)
        m.push_back("MSList_" + std::to_string(i));
    for (const char* name : {"MSStreamCount", "RefMaxCount", "RefCount", "CalStartCount", "CalMaxCount", "CalCount",
                             "CalAverageCount", "CalculatedJob", "SelectedValve", "SamplingChannel"})
        m.push_back(name);
    for (const char* stream : {"ALL", "S1", "S2", "S3", "S4", "Ref", "Cal"}) {
        m.push_back(std::string("StreamNo_") + stream);
        m.push_back(std::string("StreamStatus_") + stream);
    }
    for (const char* name : {"UnitHs", "ConnectStatus", "CabinetTemp", "ColumnMode"})
        m.push_back(name);
    for (int i = 0; i < 3; ++i)
        m.push_back("ColumnEnable_" + std::to_string(i));
    m.push_back("FixedValve");
    m.push_back("InstrumentState");
    for (int i = 0; i < 3; ++i)
        m.push_back("ColumnState_" + std::to_string(i));
    m.push_back("CurrentRunningTime");
    for (int i = 0; i < 3; ++i)
        for (const char* name : {"NumberPeaks_", "NumberNamedPeaks_", "NumberUnNamedPeaks_"})
            m.push_back(name + std::to_string(i));
    for (const char* name : {"SampleGasMode", "SampleGasSource", "CarrierGasMode_0", "CarrierGasSource_0",
                             "CarrierGasMode_1", "CarrierGasSource_1"})
        m.push_back(name);
    for (int i = 0; i < 48; ++i)
        m.push_back("ErrorTab_" + std::to_string(i));
    for (const char* name : {"HinStatus", "WarnStatus", "WarnContactStatus", "ErrorStatus", "ErrorContactStatus",
                             "FrontkeyStatus", "CodewortStatus", "CpSerialNumber", "GasAnalyzerNo", "MSInfo"})
        m.push_back(name);
    for (int i = 0; i < 20; ++i)
        m.push_back("DiWarnText_" + std::to_string(i));
    for (int i = 1; i <= 4; ++i)
        m.push_back("Ho_S" + std::to_string(i));
    for (int c = 0; c < 3; ++c)
        for (const char* name : {"SetColumnTemp_", "ColumnTemp_", "SetInjectorTemp_", "InjectorTemp_",
                                 "SetColumnPressure_", "ColumnPressure_"})
            m.push_back(name + std::to_string(c));
    for (const char* name : {"SampleGas", "SampleGasMin", "SampleGasMax", "SampleGasSetVal", "SampleGasDev",
                             "CarrierGas_0", "CarrierGasMin_0", "CarrierGasMax_0", "CarrierGasSetVal_0",
                             "CarrierGasDev_0", "CarrierGas_1"})
        m.push_back(name);
    return m;
}

const std::vector<std::string>& macros()
{
    // The list is built once, on first use; the standard makes this static initialisation happen
    // only once even across threads.
    static const std::vector<std::string> list = buildMacros();
    return list;
}

} // namespace

const std::string& CDeviceStatusTable::MacroOf(int index)
{
    // An index out of range gets a reference to this empty string, so callers always receive a
    // valid reference.
    static const std::string none;
    const auto& list = macros();
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : none;
}

void CDeviceStatusTable::SetUp(int historySize)
{
    CVariableMatrix& matrix = m_device.Model().Matrix();
    const sMatrixDevice md = m_device.MatrixDevice();
    // Every slot is refilled on each call. A descriptor can disappear after the matrix version
    // changes, so the ring and hasHistory follow the current descriptor.
    for (int i = 0; i < kEntryCount; ++i) {
        sStatusSlot& slot = m_slots[static_cast<std::size_t>(i)];
        slot.index = i;
        slot.macro = MacroOf(i);
        slot.device = &m_device;
        slot.descriptor = matrix.findOrCollect(&md, slot.macro);
        const bool numeric = slot.descriptor && slot.descriptor->type != EValueType::Text;
        // Text entries and entries without a descriptor lose their ring and its history. A numeric
        // entry keeps an existing ring, even if its type changed.
        if (!numeric) {
            slot.history.reset();
        } else if (!slot.history && historySize > 0) {
            const CDeviceValue* variant = m_device.Model().Variant(slot.descriptor, m_device);
            // The ring's storage type comes from the device's variant of the value when there is
            // one, and from the base descriptor otherwise.
            const CDeviceValue& typed = variant ? *variant : *slot.descriptor;
            slot.history = std::make_unique<CSampleRing>(CSampleRing::StorageFor(typed.type, typed.isUnsigned), historySize);
        }
        slot.hasHistory = slot.history != nullptr;
    }
}

void CDeviceStatusTable::Register(CMbId& subscription)
{
    for (sStatusSlot& slot : m_slots) {
        // Slots already registered are skipped, so repeated calls add each block only once. A slot
        // whose AddBlock failed, or that has no variant, stays unregistered and is tried again on
        // the next call.
        if (!slot.descriptor || slot.registered)
            continue;
        const CDeviceValue* variant = m_device.Model().Variant(slot.descriptor, m_device);
        if (variant && m_device.Master().AddBlock(subscription, variant->registerNo, variant->registerCount))
            slot.registered = true;
    }
}

void CDeviceStatusTable::ClearRegistered()
{
    // This lets the next Register add every block again, for example for a new subscription.
    for (sStatusSlot& slot : m_slots)
        slot.registered = false;
}

int CDeviceStatusTable::Sample(std::int64_t now, const std::function<void()>& afterSample)
{
    // A time not later than the last sample takes nothing, so a clock that steps back adds no
    // samples.
    if (now <= m_lastSampleTime)
        return 0;
    // Missed seconds are made up one by one, which keeps the rings aligned to one sample per
    // second. For example, last 100 and now 103 gives three samples. A gap over 10 s, such as last
    // 100 and now 200, moves the last time to 199 and takes a single sample. The first call, with
    // the last time at 0, does the same.
    if (now - m_lastSampleTime > kMaxCatchUpSeconds)
        m_lastSampleTime = now - 1;
    int taken = 0;
    while (m_lastSampleTime < now) {
        ++m_lastSampleTime;
        takeOneSample();
        ++taken;
        if (afterSample)
            afterSample();
    }
    return taken;
}

void CDeviceStatusTable::takeOneSample()
{
    CValueModel& model = m_device.Model();
    for (sStatusSlot& slot : m_slots) {
        // Inactive slots push nothing, so their rings fall behind the others by one age per
        // second.
        if (slot.inactive)
            continue;
        if (slot.hasHistory) {
            double value = kNoValue;
            // An entry that is unregistered or unreadable still pushes kNoValue. This way each
            // ring advances every second and age n means the same second in every entry.
            if (slot.registered && model.ValueAsNumber(slot.descriptor, m_device, value)) {
                // Infinity and NaN are stored as 0. A warning is shown only when TakeNanWarning
                // returns true.
                if (!std::isfinite(value)) {
                    value = 0;
                    if (model.TakeNanWarning())
                        m_device.Events().Warning(m_device, formatPrintf("invalid floating point number read.\n DEVICE %s macro %s",
                                                                          m_device.Name().c_str(), slot.macro.c_str()));
                }
            } else {
                value = kNoValue;
            }
            slot.history->Push(value);
        } else if (slot.descriptor && slot.descriptor->type == EValueType::Text) {
            slot.textValue = slot.registered ? model.ValueAsText(slot.descriptor, m_device) : std::string();
            if (slot.textValue == "???")
                slot.textValue.clear();
        }
    }
    for (sStatusSlot& slot : m_slots) {
        if (!slot.registered)
            continue;
        // Units are fetched on every sample, so they follow changes in the model's unit texts.
        slot.unit = model.UnitText(slot.descriptor, m_device);
        slot.fileUnit = model.UnitTextForFile(slot.descriptor, m_device);
    }
    // The count is capped at kHistorySize, not at a ring's actual size.
    m_samplesTaken = std::min(m_samplesTaken + 1, kHistorySize);
    RecomputeActiveErrors();
    const double status = newest(kStatusEntry);
    // Only the low 16 bits of the status are kept; for example, 0x12345 gives 0x2345. A missing
    // sample leaves the previous status word in place.
    if (status != kNoValue)
        m_device.statusWord = static_cast<std::uint16_t>(static_cast<std::int64_t>(status) & 0xFFFF);
}

double CDeviceStatusTable::newest(int index) const
{
    return Value(index, 0);
}

double CDeviceStatusTable::Value(int index, int age) const
{
    if (index < 0 || index >= kEntryCount || age < 0)
        return kNoValue;
    // Once a replay source is set, it answers for every valid index, including entries without a
    // ring.
    if (m_replay)
        return m_replay(index, age);
    const sStatusSlot& slot = m_slots[static_cast<std::size_t>(index)];
    return slot.hasHistory ? slot.history->At(age) : kNoValue;
}

void CDeviceStatusTable::CopyHistory(int index, std::span<double> out) const
{
    // The ring is copied directly only when there is no replay source, the slot has a ring and the
    // ring holds at least out.size() samples. Otherwise the values are read one by one, and ages
    // past the history come back as kNoValue.
    const bool fromRing = !m_replay && index >= 0 && index < kEntryCount && Slot(index).hasHistory
                          && out.size() <= static_cast<std::size_t>(Slot(index).history->FillCount());
    if (fromRing) {
        Slot(index).history->CopyOldestFirst(out);
        return;
    }
    const int n = static_cast<int>(out.size());
    // The oldest sample goes first. For out.size() 3, out[0] is age 2 and out[2] is age 0.
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] = Value(index, n - 1 - i);
}

std::string CDeviceStatusTable::ValueText(int index, int age) const
{
    if (index < 0 || index >= kEntryCount)
        return {};
    const sStatusSlot& slot = m_slots[static_cast<std::size_t>(index)];
    // A slot without a ring returns its text whatever the age; for a numeric slot that has no ring
    // this is an empty string.
    if (!slot.hasHistory)
        return slot.textValue;
    const double value = Value(index, age);
    if (value == kNoValue)
        return "-";
    return m_device.Model().NumberAsText(slot.descriptor, m_device, value, false);
}

void CDeviceStatusTable::RecomputeActiveErrors()
{
    m_errors.reset();
    m_noData = false;
    // With no usable data, and no replay source to stand in, every flag stays clear and NoData()
    // reports the state.
    if (!m_device.DataOk() && !m_replay) {
        m_noData = true;
        return;
    }
    for (int i = 0; i < kErrorEntryCount; ++i) {
        const double value = newest(kFirstErrorEntry + i);
        // A missing or non-finite register is skipped, so its 16 flags stay clear.
        if (value == kNoValue || !std::isfinite(value))
            continue;
        // The low 16 bits of ErrorTab_i set flags 16i to 16i+15; 48 registers times 16 bits gives
        // the 1536 flags. For example, ErrorTab_2 = 5 sets flags 32 and 34.
        const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(value)) & 0xFFFF;
        for (int j = 0; j < 16; ++j)
            if (bits & (1u << j))
                m_errors.set(static_cast<std::size_t>(16 * i + j));
    }
}

int CDeviceStatusTable::NextActiveError(int position) const
{
    // A negative position starts the search at 0.
    for (int n = std::max(position, 0); n < kErrorFlagCount; ++n)
        if (m_errors[static_cast<std::size_t>(n)])
            return n;
    return -1;
}

std::size_t CDeviceStatusTable::HistoryBytes() const
{
    // The total uses each vector's capacity, so it counts memory reserved as well as memory in
    // use.
    std::size_t bytes = 0;
    for (const sStatusSlot& slot : m_slots)
        if (slot.hasHistory)
            bytes += slot.history->Bytes();
    return bytes;
}

} // namespace qrn
