/*
 * Gives a variable's value for one device by finding the variant valid in the device's matrix
 * version, fetching its register block from the device's master, reordering it with that device's
 * coding and passing it to the conversion functions for a number, an integer or a text. Writes run
 * the other way: a user's text or a memory-order buffer becomes wire bytes and is queued on the
 * master, with an optional line in the device's history. Subscribe registers the blocks with the
 * master that ReadBlock later fetches. A null variable, or one absent from the version, ends each
 * path early with a marker text, an error text, an empty result or false.
 */
#include "core/device/CValueModel.h"

#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "core/comm/sMbQueue.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceEvents.h"
#include "core/matrix/CMatrixTexts.h"

#include <algorithm>
#include <cstring>

namespace qrn {

// Formatting options for FormatConverted: the matrix's language and, for file output, the decimal
// separator that csvDecimalComma selects.
sValueTextOptions CValueModel::textOptions(bool forFile) const
{
    sValueTextOptions options;
    options.language = m_matrix.language();
    options.forFile = forFile;
    options.decimalComma = csvDecimalComma;
    return options;
}

// Null stays null, and a variable with no member valid in the device's version also gives null, so
// every method below treats null as "not in this version".
const CDeviceValue* CValueModel::Variant(const CDeviceValue* value, const CDevice& device) const
{
    if (!value)
        return nullptr;
    const sMatrixDevice md = device.MatrixDevice();
    if (!m_matrix.existsForDevice(*value, md))
        return nullptr;
    return &m_matrix.variantForDevice(*value, md);
}

bool CValueModel::Subscribe(CMbId& subscriber, const CDeviceValue* value, CDevice& device) const
{
    const CDeviceValue* variant = Variant(value, device);
    // A variant without registers (registerCount 0) cannot be subscribed.
    if (!variant || variant->registerCount < 1)
        return false;
    const bool added = device.Master().AddBlock(subscriber, variant->registerNo, variant->registerCount);
    // The unit source's block is added as well, so that UnitText can read it later; its result
    // does not change the return value, which reports only the main block.
    if (const CDeviceValue* source = Variant(variant->unitSource, device); source && source->registerCount > 0)
        device.Master().AddBlock(subscriber, source->registerNo, source->registerCount);
    return added;
}

bool CValueModel::ReadBlock(const CDeviceValue& variant, const CDevice& device, std::vector<std::uint8_t>& out) const
{
    // Nothing is read while the device reports its data as invalid.
    if (variant.registerCount <= 0 || !device.DataOk())
        return false;
    // Two bytes per register, zero-filled; for example, registerCount 3 gives six bytes, which
    // GetBlock fills in wire order.
    out.assign(static_cast<std::size_t>(variant.registerCount) * 2, 0);
    return device.Master().GetBlock(variant.registerNo, variant.registerCount, out.data());
}

sValueCoding CValueModel::CodingFor(const CDevice& device) const
{
    sValueCoding coding = m_coding;
    const sDeviceIdentity& identity = device.Identity();
    // Only the two known byte orders override the program-wide one; any other identity value, such
    // as one identification has not yet set, keeps m_coding's. The text mode follows the same
    // rule.
    if (identity.byteOrder == kLowWordFirst || identity.byteOrder == kHighWordFirst)
        coding.byteOrder = identity.byteOrder;
    if (identity.textMode == kTextCodePage437 || identity.textMode == kTextUtf16)
        coding.textMode = identity.textMode;
    return coding;
}

bool CValueModel::ReadConverted(const CDeviceValue& variant, const CDevice& device, std::vector<std::uint8_t>& out) const
{
    if (!ReadBlock(variant, device, out))
        return false;
    // The conversion works in place on `out`, so the master's cached bytes stay in wire order.
    ConvertRegisters(variant.type, out.data(), out.size(), CodingFor(device));
    return true;
}

std::string CValueModel::ValueAsText(const CDeviceValue* value, const CDevice& device, bool forFile) const
{
    if (!value)
        return "(macro)";
    const CDeviceValue* variant = Variant(value, device);
    if (!variant)
        return "(version)";
    // Headings carry no value and show as empty.
    if (variant->type == EValueType::Head)
        return {};
    std::vector<std::uint8_t> memory;
    if (!ReadConverted(*variant, device, memory))
        return "???";
    return FormatConverted(*variant, memory.data(), memory.size(), CodingFor(device), textOptions(forFile));
}

bool CValueModel::ValueAsNumber(const CDeviceValue* value, const CDevice& device, double& number) const
{
    const CDeviceValue* variant = Variant(value, device);
    std::vector<std::uint8_t> memory;
    if (!variant || !ReadConverted(*variant, device, memory))
        return false;
    return ConvertedAsNumber(*variant, memory.data(), memory.size(), number);
}

bool CValueModel::ValueAsInteger(const CDeviceValue* value, const CDevice& device, std::int32_t& number) const
{
    const CDeviceValue* variant = Variant(value, device);
    std::vector<std::uint8_t> memory;
    if (!variant || !ReadConverted(*variant, device, memory))
        return false;
    return ConvertedAsInteger(*variant, memory.data(), memory.size(), number);
}

bool CValueModel::ValueChanged(const CDeviceValue* value, const CDevice& device, std::vector<std::uint8_t>& previous) const
{
    const CDeviceValue* variant = Variant(value, device);
    std::vector<std::uint8_t> memory;
    // On failure `previous` is left untouched, so a later successful read compares against the
    // last good bytes.
    if (!variant || !ReadConverted(*variant, device, memory))
        return false;
    // An empty `previous`, as on a first call, always differs, because a readable block has at
    // least two bytes.
    const bool changed = memory != previous;
    previous = std::move(memory);
    return changed;
}

std::string CValueModel::NumberAsText(const CDeviceValue* value, const CDevice& device, double number, bool quote,
                                      bool isoDate) const
{
    const CDeviceValue* variant = Variant(value, device);
    if (!variant)
        return value ? "(version)" : "(macro)";
    sNumberTextOptions options;
    options.language = m_matrix.language();
    options.quote = quote;
    // Quotes take effect only when this Minitab setting is on as well, as NumberAsText combines
    // the two.
    options.minitab = aufzAsMinitab;
    options.isoDate = isoDate;
    return qrn::NumberAsText(*variant, number, options);
}

std::string CValueModel::UnitText(const CDeviceValue* value, const CDevice& device) const
{
    const CDeviceValue* variant = Variant(value, device);
    if (!variant)
        return {};
    // A unit taken from another variable is that variable's current text, such as the option
    // selected in a menu; a unit reference without a source gives an empty text.
    if (variant->unitSource)
        return ValueAsText(variant->unitSource, device);
    return variant->isUnitReference() ? std::string() : variant->unit;
}

std::string CValueModel::UnitTextForFile(const CDeviceValue* value, const CDevice& device) const
{
    const CDeviceValue* variant = Variant(value, device);
    if (!variant)
        return "???";
    if (!variant->unitSource && !variant->isUnitReference())
        return variant->unit;
    const CDeviceValue* source = Variant(variant->unitSource, device);
    // The file form reads the unit source itself and accepts only a one-register menu. It uses
    // option list 0 whatever the UI language is, so files written under any language carry the
    // same unit names.
    if (!source || source->type != EValueType::Menue || source->registerCount != 1)
        return "???";
    std::vector<std::uint8_t> memory;
    std::int32_t index = 0;
    if (!ReadConverted(*source, device, memory) || !ConvertedAsInteger(*source, memory.data(), memory.size(), index))
        return "???";
    const auto& german = source->options[0];
    if (index < 0 || static_cast<std::size_t>(index) >= german.size())
        return "???";
    return german[static_cast<std::size_t>(index)];
}

std::string CValueModel::BitTexts(const CDeviceValue* value, const CDevice& device, const std::string& separator) const
{
    const CDeviceValue* variant = Variant(value, device);
    std::int32_t word = 0;
    // ValueAsInteger reads Integer words zero-extended, so bit 15 is tested like any other bit.
    if (!variant || !variant->bitNames || !ValueAsInteger(variant, device, word))
        return {};
    std::string joined;
    // Only bits 0 to 15 are named. For example, word 0x0005 gives the names of bits 0 and 2 joined
    // by the separator; a set bit with an empty name is skipped and adds no separator.
    for (int bit = 0; bit < 16; ++bit) {
        if (!(word & (1 << bit)))
            continue;
        const std::string name = CBitValues::bitName(*variant->bitNames, bit, m_matrix.language());
        if (name.empty())
            continue;
        if (!joined.empty())
            joined += separator;
        joined += name;
    }
    return joined;
}

std::string CValueModel::WriteFromRegisters(const CDeviceValue* value, CDevice& device, const std::uint8_t* memory,
                                            std::size_t size, std::shared_ptr<IMbWriteResultTarget> target,
                                            int tag) const
{
    const CDeviceValue* variant = Variant(value, device);
    if (!variant)
        return value ? "the variable does not exist in the device's matrix version" : "unknown variable";
    // The byte count of the whole block, at most 200 for the 100 registers allowed below.
    const std::size_t bytes = static_cast<std::size_t>(variant->registerCount) * 2;
    if (variant->registerCount < 1 || variant->registerCount > 100)
        return "the variable has no registers to write";
    auto data = std::make_shared<sMbWriteData>();
    // When the caller's buffer is shorter than the block, only `size` bytes are copied; a longer
    // buffer is cut to the block.
    std::memcpy(data->data.data(), memory, std::min(size, bytes));
    // The caller's bytes are in memory order, and this turns them into wire order before queuing.
    ConvertRegisters(variant->type, data->data.data(), bytes, CodingFor(device));
    device.Master().QueueWrite(variant->registerNo, variant->registerCount, std::move(data), std::move(target), tag);
    return {};
}

std::string CValueModel::WriteFromText(const CDeviceValue* value, CDevice& device, const std::string& text,
                                       bool history, std::shared_ptr<IMbWriteResultTarget> target, int tag) const
{
    const CDeviceValue* variant = Variant(value, device);
    if (!variant)
        return value ? "the variable does not exist in the device's matrix version" : "unknown variable";
    if (variant->registerCount < 1 || variant->registerCount > 100)
        return "the variable has no registers to write";
    std::vector<std::uint8_t> wire;
    // `now` supplies the time for "@" in date entries, and the system clock is used when `now` is
    // empty. ParseValueText returns wire-ordered bytes, so no further conversion happens here.
    std::string error = ParseValueText(*variant, text, CodingFor(device), wire, now ? now() : std::time(nullptr));
    if (!error.empty())
        return error;
    // The old text is read before the write is queued, so the history line shows the value as it
    // stood.
    const std::string before = history ? ValueAsText(variant, device) : std::string();
    auto data = std::make_shared<sMbWriteData>();
    std::memcpy(data->data.data(), wire.data(), std::min(wire.size(), data->data.size()));
    device.Master().QueueWrite(variant->registerNo, variant->registerCount, std::move(data), std::move(target), tag);
    if (history) {
        CMatrixTexts texts(m_matrix);
        std::string line = formatPrintf("%s (%s): ", texts.text(*variant, device.MatrixDevice()).c_str(),
                                        variant->macro.c_str());
        // For Code values the line gets a fixed text instead of the old and new values, so neither
        // appears in the log.
        if (variant->type == EValueType::Code)
            line += LoadText(1613);
        else
            line += formatPrintf("%s: %s %s: %s", LoadText(669).c_str(), before.c_str(), LoadText(668).c_str(),
                                 text.c_str());
        device.Events().History(device, line);
    }
    return {};
}

} // namespace qrn
