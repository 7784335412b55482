/*
 * Implements one parameter read-out from subscription to file. Subscribe picks the variables of a
 * mask in matrix order, subscribes each device variant into the read set `m_set` and records the
 * variant's register block and its unit source's block. WaitAllValid polls that set until every
 * subscription holds data. Rows then formats the read values as file rows. ReadAll chains
 * Subscribe and WaitAllValid. WriteParameterFile writes the file from Rows, and MergedRequestCount
 * measures blocks against the block cache's merge rule.
 */
#include "core/params/CParReader.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/comm/CBlockCache.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/params/ParamClass.h"

#include <thread>

namespace qrn {

CParReader::CParReader(const CValueModel& model, CDevice& device) : m_model(model), m_device(device) {}

CParReader::~CParReader()
{
    // Ends every subscription, so the master stops reading these blocks once the reader is gone.
    m_set.ReleaseAll();
}

int CParReader::Subscribe(int mask)
{
    m_mask = mask;
    // Rows walks this same list later, so the file's row order is the selection's order.
    m_variables = SelectedVariables(m_model.Matrix(), m_device.MatrixDevice(), mask);
    for (const CDeviceValue* value : m_variables) {
        const CDeviceValue* variant = m_model.Variant(value, m_device);
        // A variable without a variant or with a failed subscription adds no block but stays in
        // `m_variables`; Rows still lists it when a variant exists.
        if (!variant || !m_model.Subscribe(m_set, value, m_device))
            continue;
        m_blocks.emplace_back(variant->registerNo, variant->registerCount);
        // The unit source adds its own block only when it resolves for this device and has at
        // least one register.
        if (const CDeviceValue* source = m_model.Variant(variant->unitSource, m_device); source && source->registerCount > 0)
            m_blocks.emplace_back(source->registerNo, source->registerCount);
    }
    // This counts the subscriptions in the set, not `m_blocks`, which also holds the unit sources'
    // blocks.
    return Total();
}

bool CParReader::AllValid()
{
    return m_set.AllValid() && m_device.DataOk();
}

bool CParReader::WaitAllValid(const std::atomic<bool>& cancel, int attempts, std::chrono::milliseconds interval)
{
    // With the defaults, 200 looks 100 ms apart allow about 20 s.
    for (int i = 0; i < attempts && !cancel.load(); ++i) {
        if (AllValid())
            return true;
        std::this_thread::sleep_for(interval);
    }
    // One more look after the last sleep, so data that arrived during the final interval still
    // counts; a cancel skips it.
    if (!cancel.load() && AllValid())
        return true;
    // Both timeout and cancel release everything, which is why ReadAll's null leaves nothing
    // subscribed.
    m_set.ReleaseAll();
    return false;
}

std::vector<sParRow> CParReader::Rows(char decimal, std::string* invalid) const
{
    std::vector<sParRow> rows;
    const CVariableMatrix& matrix = m_model.Matrix();
    const int language = matrix.language();
    const sValueCoding coding = m_model.CodingFor(m_device);
    const sValueTextOptions options{language, true, decimal == ','};
    for (const CDeviceValue* value : m_variables) {
        const CDeviceValue* variant = m_model.Variant(value, m_device);
        if (!variant)
            continue;
        sParRow row;
        row.coordinate = variant->coordinate.text();
        row.name = variant->texts[static_cast<std::size_t>(language)];
        std::vector<std::uint8_t> memory;
        row.value = m_model.ReadConverted(*variant, m_device, memory)
            ? FormatConverted(*variant, memory.data(), memory.size(), coding, options)
            : std::string("???");
        row.unit = m_model.UnitTextForFile(variant, m_device);
        row.macro = variant->macro;
        if (invalid) {
            std::vector<std::uint8_t> wire;
            // The formatted text is parsed back with the same coding; a non-empty return marks the
            // row as not round-tripping, and the parsed bytes are thrown away.
            if (!ParseValueText(*variant, row.value, coding, wire, m_model.now()).empty())
                *invalid += row.coordinate + " " + row.macro + " " + row.name + " " + row.value + "\r\n";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::unique_ptr<CParReader> ReadAll(const CValueModel& model, CDevice& device, int mask,
                                    const std::atomic<bool>& cancel, int attempts, std::chrono::milliseconds interval)
{
    auto reader = std::make_unique<CParReader>(model, device);
    reader->Subscribe(mask);
    if (!reader->WaitAllValid(cancel, attempts, interval))
        return nullptr;
    return reader;
}

int MergedRequestCount(const std::vector<std::pair<int, int>>& blocks)
{
    // The blocks go into a fresh cache, and the cache's request sequence is walked from an empty
    // request until one has count 0; each step is one merged request.
    CBlockCache cache;
    for (const auto& [start, count] : blocks)
        cache.Add(start, count);
    int requests = 0;
    sReadRequest request;
    for (request = cache.NextRequest(sReadRequest{}); request.count > 0; request = cache.NextRequest(request))
        ++requests;
    return requests;
}

std::string WriteParameterFile(const CParReader& reader, const std::string& path, const sParFileLayout& layout,
                               bool automatic)
{
    std::string invalid;
    // Automatic runs pass null, so no parse-back check is made and `invalid` stays empty.
    const std::vector<sParRow> rows = reader.Rows(layout.decimal, automatic ? nullptr : &invalid);
    if (!invalid.empty())
        return FillText(LoadText(3616), {path}) + "\r\n" + invalid;
    // The reason returned by the atomic write is not passed on; the caller gets text 28 with the
    // path instead.
    if (!writeFileAtomically(path, ComposeParameterFile(rows, layout)).empty())
        return FillText(LoadText(28), {path});
    return {};
}

} // namespace qrn
