/*
 * Holds the dashboard's value entries for one device. Attach takes the analyser or gateway macro
 * list and looks each macro up in the device's matrix. It resolves the device's variant,
 * subscribes it, and keeps only the macros where all of that succeeds. Refresh then copies the
 * cached value of every kept entry and reports whether an entry that draws the picture changed.
 * The getters read those copies, so Attach must come first. After Detach, or with a null device,
 * Refresh returns false and the getters give their fallbacks.
 */
#include "ui/overview/CDashboardData.h"

#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"

#include <set>

namespace qrn::ui {

namespace {

// Appends stem+i for each i from first to last inclusive; ("MSList_", 0, 7) adds eight names,
// MSList_0 to MSList_7.
std::vector<std::string> withNumbered(std::vector<std::string> list, const char* stem, int first, int last)
{
    for (int i = first; i <= last; ++i)
        list.push_back(stem + std::to_string(i));
    return list;
}

// Entries whose change redraws the analyser picture (streams, valves, sequence).
bool drawsPicture(const std::string& macro)
{
    // rfind(prefix, 0) == 0 is a prefix test, so every MSList_ and StreamStatus_ entry counts.
    return macro.rfind("StreamStatus_", 0) == 0 || macro.rfind("MSList_", 0) == 0 || macro == "FixedValve" ||
           macro == "SelectedValve" || macro == "SamplingChannel" || macro == "MSMode";
}

} // namespace

const std::vector<std::string>& CDashboardData::GatewayMacros()
{
    static const std::vector<std::string> macros = {"ConnectStatus", "WarnStatus", "ErrorStatus", "FrontkeyStatus",
                                                    "CodewortStatus"};
    return macros;
}

const std::vector<std::string>& CDashboardData::AnalyserMacros()
{
    // Built once on first call; the gateway macros go last, so the analyser list contains all of
    // them.
    static const std::vector<std::string> macros = [] {
        std::vector<std::string> m = {"StreamStatus_S1", "StreamStatus_S2", "StreamStatus_S3", "StreamStatus_S4",
                                      "StreamStatus_Ref", "StreamStatus_Cal", "FixedValve", "SelectedValve",
                                      "SamplingChannel", "MSMode"};
        m = withNumbered(std::move(m), "MSList_", 0, 7);
        for (const char* s : {"InstrumentCycle", "MSInfo", "RefCount", "RefMaxCount", "CalCount", "CalMaxCount"})
            m.push_back(s);
        for (const char* stem : {"ColumnEnable_", "ColumnState_", "SetColumnTemp_", "ColumnTemp_", "SetInjectorTemp_",
                                 "InjectorTemp_", "SetColumnPressure_", "ColumnPressure_"})
            m = withNumbered(std::move(m), stem, 0, 2);
        for (const char* s : {"SampleGasMode", "SampleGas", "CarrierGasMode_0", "CarrierGasMode_1", "CarrierGas_0",
                              "CarrierGas_1", "InstrumentState", "CpSerialNumber", "Messort"})
            m.push_back(s);
        for (const std::string& s : GatewayMacros())
            m.push_back(s);
        return m;
    }();
    return macros;
}

void CDashboardData::Attach(qrn::CDevice* device, bool gateway, qrn::CMbId& subscriber)
{
    // Clearing the entries and releasing the subscriber's registrations first means a re-attach
    // leaves no subscriptions from the previous device or form.
    Detach();
    subscriber.ReleaseAll();
    m_device = device;
    if (!device)
        return;
    const qrn::CValueModel& model = device->Model();
    const qrn::sMatrixDevice md = device->MatrixDevice();
    for (const std::string& macro : gateway ? GatewayMacros() : AnalyserMacros()) {
        const qrn::CDeviceValue* head = model.Matrix().find(&md, macro);
        const qrn::CDeviceValue* variant = head ? model.Variant(head, *device) : nullptr;
        // Only what the device's matrix has is read; the rest stays empty on the screen.
        if (!variant || !model.Subscribe(subscriber, variant, *device))
            continue;
        sValue v;
        v.macro = macro;
        v.value = variant;
        // The value's type decides once whether Refresh judges it by its text or by its number.
        v.isText = variant->type == qrn::EValueType::Text;
        v.repaint = drawsPicture(macro);
        m_values[macro] = std::move(v);
    }
}

void CDashboardData::Detach()
{
    m_values.clear();
    m_device = nullptr;
}

bool CDashboardData::Refresh()
{
    if (!m_device)
        return false;
    const qrn::CValueModel& model = m_device->Model();
    bool pictureChanged = false;
    for (auto& [macro, v] : m_values) {
        // Snapshot of the old state, compared after the update to detect a picture change.
        const bool wasValid = v.valid;
        const double before = v.number;
        double number = 0;
        v.text = model.ValueAsText(v.value, *m_device);
        if (v.isText) {
            v.valid = !v.text.empty() && v.text != "???";
        } else {
            v.valid = model.ValueAsNumber(v.value, *m_device, number);
            // A failed read keeps the previous number, so the loss shows up only as a change of
            // the valid flag.
            if (v.valid)
                v.number = number;
        }
        // Example: SelectedValve going from 2 to 3 while valid, or turning invalid, returns true;
        // a change of InstrumentCycle never does, since it is not marked for repaint.
        if (v.repaint && (v.valid != wasValid || v.number != before))
            pictureChanged = true;
    }
    return pictureChanged;
}

bool CDashboardData::Has(const std::string& macro) const
{
    return m_values.count(macro) != 0;
}

bool CDashboardData::Valid(const std::string& macro) const
{
    auto it = m_values.find(macro);
    return it != m_values.end() && it->second.valid;
}

double CDashboardData::Number(const std::string& macro, double fallback) const
{
    auto it = m_values.find(macro);
    // An absent or invalid entry gives the fallback, never a stale number.
    return it != m_values.end() && it->second.valid ? it->second.number : fallback;
}

std::string CDashboardData::Text(const std::string& macro) const
{
    auto it = m_values.find(macro);
    // Unlike Number, returns the stored text even while the entry is invalid.
    return it != m_values.end() ? it->second.text : std::string();
}

} // namespace qrn::ui
