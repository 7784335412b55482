#include "core/errors/CFehReader.h"

#include "core/base/CMessageLists.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"


namespace qrn {

namespace {

const CDeviceValue* findFor(const CDevice& device, const std::string& macro)
{
    // Resolves a macro to the device's variant of that matrix value; null when the device's matrix
    // lacks it.
    const sMatrixDevice md = device.MatrixDevice();
    const CDeviceValue* head = device.Model().Matrix().find(&md, macro);
    return head ? device.Model().Variant(head, device) : nullptr;
}

std::string registerMacro(int index)
{
    return formatPrintf("ErrorTab_%d", index);
}

} // namespace

CFehReader::CFehReader(std::string errorTablePath, CReportedFiles& reported)
    : m_path(std::move(errorTablePath)), m_reported(reported)
{
}

std::vector<std::string> CFehReader::Attach(CDevice& device, CMbId& subscriber)
{
    std::vector<std::string> problems;
    m_device = &device;
    if (!m_loaded) {
        // Set before loading, so a file that failed to load is not tried again on a later attach.
        m_loaded = true;
        m_registerCount = 0;
        // Counts consecutive registers from ErrorTab_0 up to the first missing one, at most 100; a
        // gap ends the count.
        while (m_registerCount < kMaxRegisters && findFor(device, registerMacro(m_registerCount)))
            ++m_registerCount;
        if (m_registerCount < kRequiredRegisters)
            problems.push_back(formatPrintf("Makro %s nicht gefunden", registerMacro(m_registerCount).c_str()));
        const sErrorTableLoad load = m_table.Load(m_path);
        // An unopened file is always reported by this first attach; a broken file only the first
        // time the shared record sees its path.
        if (!load.problems.empty() && (!load.opened || m_reported.FirstReport(m_path)))
            problems.push_back(load.Report());
    }
    CValueModel& model = device.Model();
    for (int i = 0; i < m_registerCount; ++i)
        model.Subscribe(subscriber, findFor(device, registerMacro(i)), device);
    // Rebuilt on every attach, so texts and variables of a previous device do not linger.
    m_deviceTextVariables.clear();
    m_variableTexts.clear();
    for (const std::string& macro : m_table.TextVariables()) {
        if (const CDeviceValue* value = findFor(device, macro)) {
            m_deviceTextVariables.insert(macro);
            model.Subscribe(subscriber, value, device);
        }
    }
    return problems;
}

bool CFehReader::Read()
{
    std::fill(m_flags.begin(), m_flags.end(), false);
    if (!m_device)
        return false;
    const CValueModel& model = m_device->Model();
    for (int i = 0; i < m_registerCount; ++i) {
        std::int32_t word = 0;
        // Stops at the first invalid register, leaving earlier registers' flags set and the
        // variable texts unrefreshed.
        if (!model.ValueAsInteger(findFor(*m_device, registerMacro(i)), *m_device, word))
            return false;
        for (int bit = 0; bit < 16; ++bit)
            if (word & (1 << bit))
                m_flags[static_cast<std::size_t>(16 * i + bit)] = true;
    }
    for (const std::string& macro : m_deviceTextVariables)
        m_variableTexts[macro] = model.ValueAsText(findFor(*m_device, macro), *m_device);
    return true;
}

int CFehReader::FindByName(const std::string& name) const
{
    return m_table.FindByName(name);
}

bool CFehReader::IsActive(int number) const
{
    return number >= 0 && number < static_cast<int>(m_flags.size()) && m_flags[static_cast<std::size_t>(number)];
}

std::string CFehReader::Text(int number, int language) const
{
    if (number >= 0 && number < m_table.Size()) {
        const sErrorEntry& entry = m_table.Entry(number);
        // A variable entry shows the variable's value text in every language.
        if (!entry.textVariable.empty()) {
            auto it = m_variableTexts.find(entry.textVariable);
            return it != m_variableTexts.end() ? it->second : "???";
        }
    }
    // Numbers outside the table, including 9999, fall back to the table's own text.
    return m_table.Text(number, language);
}

} // namespace qrn
