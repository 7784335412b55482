/*
 * Parses item names that other programs send, resolves each to a device and a matrix variable, and
 * keeps one registration per client and item string. Advise checks the name, device, kind and
 * variable in that order and subscribes the variable through the value model only after every
 * check passed. Unadvise, RemoveClient and RemoveDevice erase registrations, and the subscription
 * goes with each erased one. Request and Tick both format through textOf, Tick only once every
 * registration's blocks are valid. The separator given at construction replaces "." in Float and
 * Double values.
 */
#include "core/live/CLiveValueRegistry.h"

#include "core/base/TextParsing.h"
#include "core/comm/CMbId.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CMatrixTexts.h"

#include <clocale>
#include <cctype>
#include <langinfo.h>
#include <locale.h>

namespace qrn {

namespace {

// Strings of different length never match; each byte is lowered with tolower in the current C
// locale.
bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::optional<sLiveItemName> ParseLiveItemName(std::string_view item)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = item.find(':', start);
        // substr with npos takes the rest of the item; "T1 : W : #0" gives "T1", "W" and "#0". An
        // empty item gives one part and fails, while "A:" gives an empty kind that Advise then
        // rejects.
        parts.emplace_back(TrimWhiteSpace(item.substr(start, colon == std::string_view::npos ? colon : colon - start)));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    sLiveItemName name{parts[0], parts[1], std::nullopt};
    if (parts.size() == 3)
        name.device = parts[2];
    return name;
}

char EnvironmentDecimalSeparator()
{
    // The program runs with the "C" numeric locale (files keep "."); the user's own locale is
    // looked up apart from it.
    locale_t user = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!user)
        return '.';
    const char* radix = ::nl_langinfo_l(RADIXCHAR, user);
    // Only a one-character radix string is used; an empty or multi-byte separator gives ".".
    const char separator = radix && radix[0] && !radix[1] ? radix[0] : '.';
    ::freelocale(user);
    return separator;
}

struct CLiveValueRegistry::sRegistration {
    std::string client;
    std::string item;
    CDevice* device = nullptr;
    const CDeviceValue* variable = nullptr;
    char kind = 'W';
    CMbId blocks; // the variable's block (and its unit source's); released with the registration
};

CLiveValueRegistry::CLiveValueRegistry(const CValueModel& model, DeviceList devices, char decimalSeparator)
    : m_model(model), m_devices(std::move(devices)), m_decimalSeparator(decimalSeparator)
{
}

CLiveValueRegistry::~CLiveValueRegistry() = default;

std::string CLiveValueRegistry::Advise(const std::string& client, const std::string& item)
{
    const auto name = ParseLiveItemName(item);
    if (!name)
        return "\"" + item + "\" is not MACRO:KIND or MACRO:KIND:DEVICE";

    // The site's devices are fetched anew on each Advise; without a device callback the site
    // counts as empty.
    const std::vector<CDevice*> devices = m_devices ? m_devices() : std::vector<CDevice*>{};
    CDevice* device = nullptr;
    if (!name->device) {
        // Without a device part the first device of the site is used.
        device = devices.empty() ? nullptr : devices.front();
    } else if (name->device->size() > 1 && (*name->device)[0] == '#') {
        // "#" and a position select a device by index, bounded to 0..size-1; the digit check on
        // the first character rejects a sign such as "#+1".
        if (auto index = ParseWholeInteger(std::string_view(*name->device).substr(1), 0,
                                           static_cast<long long>(devices.size()) - 1);
            index && std::isdigit(static_cast<unsigned char>((*name->device)[1])))
            device = devices[static_cast<std::size_t>(*index)];
    } else {
        // The name match is exact, and when names repeat the last matching device wins.
        for (CDevice* candidate : devices)
            if (candidate->Name() == *name->device)
                device = candidate;
    }
    if (!device)
        return "no device " + (name->device ? *name->device : std::string("in the site"));

    // Only the first letter of the kind counts, without regard to case, so "wert" is W.
    const char kind = name->kind.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(name->kind[0])));
    if (kind != 'K' && kind != 'N' && kind != 'W' && kind != 'E')
        return "kind \"" + name->kind + "\" is none of K, N, W, E";

    // A device that has not been identified yet has no matrix version: its item names a variable
    // of any installed version, and reads "???" (or "(version)") until the device has answered.
    const CVariableMatrix& matrix = m_model.Matrix();
    const CDeviceValue* variable = nullptr;
    if (device->MatrixDevice().version) {
        variable = matrix.findIgnoreCase(device->MatrixDevice(), name->macro);
    } else {
        // The search runs over all macro heads without regard to case, and the last match wins.
        for (const CDeviceValue* head : matrix.macroHeads())
            if (sameIgnoringCase(head->macro, name->macro))
                variable = head;
    }
    if (!variable)
        return "no variable " + name->macro + " on " + device->Name();

    // A repeated advise with the exact same item string succeeds without a second subscription; an
    // item differing only in case becomes a separate registration.
    for (const auto& r : m_registrations)
        if (r->client == client && r->item == item)
            return {};
    auto registration = std::make_unique<sRegistration>();
    registration->client = client;
    registration->item = item;
    registration->device = device;
    registration->variable = variable;
    registration->kind = kind;
    m_model.Subscribe(registration->blocks, variable, *device);
    m_registrations.push_back(std::move(registration));
    return {};
}

void CLiveValueRegistry::Unadvise(const std::string& client, const std::string& item)
{
    // Client and item must match exactly, with case; an unknown pair removes nothing.
    std::erase_if(m_registrations, [&](const auto& r) { return r->client == client && r->item == item; });
}

void CLiveValueRegistry::RemoveClient(const std::string& client)
{
    std::erase_if(m_registrations, [&](const auto& r) { return r->client == client; });
}

void CLiveValueRegistry::RemoveDevice(const CDevice& device)
{
    std::erase_if(m_registrations, [&](const auto& r) { return r->device == &device; });
}

std::string CLiveValueRegistry::textOf(const sRegistration& r) const
{
    const CVariableMatrix& matrix = m_model.Matrix();
    const sMatrixDevice device = r.device->MatrixDevice();
    const bool exists = matrix.existsForDevice(*r.variable, device);
    switch (r.kind) {
    case 'E':
        // The unit text is given only when the variable exists in this device's matrix version.
        return exists ? m_model.UnitText(r.variable, *r.device) : "???";
    case 'K':
        // The letter coordinate and number are joined by a dash, "B" and 3 giving "B-3"; an empty
        // coordinate with number 0 gives "-0".
        return r.variable->letterCoordinate + "-" + std::to_string(r.variable->letterNumber);
    case 'N':
        return CMatrixTexts(matrix).text(*r.variable, device);
    // W lands here, and so does any other stored kind, though Advise stores only K, N, W or E.
    default: {
        std::string text = m_model.ValueAsText(r.variable, *r.device);
        const CDeviceValue* variant = m_model.Variant(r.variable, *r.device);
        // The separator is swapped only for Float or Double variants, so dots in text values stay;
        // with "," the text "3.50" becomes "3,50".
        const bool decimal = variant && (variant->type == EValueType::Float || variant->type == EValueType::Double);
        if (decimal && m_decimalSeparator != '.')
            for (char& c : text)
                if (c == '.')
                    c = m_decimalSeparator;
        return text;
    }
    }
}

std::string CLiveValueRegistry::Request(const std::string& client, const std::string& item) const
{
    // The first registration of the client whose item matches without regard to case answers.
    for (const auto& r : m_registrations)
        if (r->client == client && sameIgnoringCase(r->item, item))
            return textOf(*r);
    return item + " not found";
}

std::vector<CLiveValueRegistry::sPush> CLiveValueRegistry::Tick()
{
    std::vector<sPush> pushes;
    // One registration with a block not yet valid holds back every push, so the result is all or
    // nothing; with no registrations it is empty.
    for (const auto& r : m_registrations)
        if (!r->blocks.AllValid())
            return pushes;
    for (const auto& r : m_registrations)
        pushes.push_back({r->client, r->item, textOf(*r)});
    return pushes;
}

} // namespace qrn
