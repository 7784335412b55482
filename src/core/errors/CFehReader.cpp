#include "core/errors/CFehReader.h"

#include "core/base/CMessageLists.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"

#include <atomic>

namespace qrn {

namespace {

const CDeviceValue* findFor(const CDevice& device, const std::string& macro)
{
    const sMatrixDevice md = device.MatrixDevice();
    const CDeviceValue* head = device.Model().Matrix().find(&md, macro);
    return head ? device.Model().Variant(head, device) : nullptr;
}

std::string registerMacro(int index)
{
    return formatPrintf("ErrorTab_%d", index);
}

} // namespace

CFehReader::CFehReader(std::string errorTablePath)
    : m_path(std::move(errorTablePath))
{
}

std::vector<std::string> CFehReader::Attach(CDevice& device, CMbId& subscriber)
{
    std::vector<std::string> problems;
    m_device = &device;
    if (!m_loaded) {
        m_loaded = true;
        m_registerCount = 0;
        while (m_registerCount < kMaxRegisters && findFor(device, registerMacro(m_registerCount)))
            ++m_registerCount;
        if (m_registerCount < kRequiredRegisters)
            problems.push_back(formatPrintf("Makro %s nicht gefunden", registerMacro(m_registerCount).c_str()));
        const sErrorTableLoad load =
            m_table.Load(m_path, [&device](const std::string& macro) { return findFor(device, macro) != nullptr; });
        // A file that cannot be opened is reported on every load; a broken file once per run,
        // however many dashboards load it.
        static std::atomic<bool> brokenFileReported{false};
        const bool unopenable = load.problems.size() == 1 && load.problems[0].rfind("kann ", 0) == 0;
        if (unopenable || (!load.problems.empty() && !brokenFileReported.exchange(true)))
            problems.insert(problems.end(), load.problems.begin(), load.problems.end());
    }
    CValueModel& model = device.Model();
    for (int i = 0; i < m_registerCount; ++i)
        model.Subscribe(subscriber, findFor(device, registerMacro(i)), device);
    for (const std::string& macro : m_table.TextVariables())
        model.Subscribe(subscriber, findFor(device, macro), device);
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
        if (!model.ValueAsInteger(findFor(*m_device, registerMacro(i)), *m_device, word))
            return false;
        for (int bit = 0; bit < 16; ++bit)
            if (word & (1 << bit))
                m_flags[static_cast<std::size_t>(16 * i + bit)] = true;
    }
    for (const std::string& macro : m_table.TextVariables())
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
        auto it = m_variableTexts.find(entry.textVariable);
        if (!entry.textVariable.empty() && it != m_variableTexts.end())
            return it->second;
    }
    return m_table.Text(number, language);
}

} // namespace qrn
