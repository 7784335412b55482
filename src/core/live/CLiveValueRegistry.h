#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

class CDevice;
class CValueModel;
struct CDeviceValue;

// An item name as other programs send it: "MACRO:KIND" or "MACRO:KIND:DEVICE", each part
// trimmed of blanks. nullopt for any other number of parts.
struct sLiveItemName {
    std::string macro;
    std::string kind;
    std::optional<std::string> device;
    bool operator==(const sLiveItemName&) const = default;
};
std::optional<sLiveItemName> ParseLiveItemName(std::string_view item);

// The decimal separator of the environment's numeric locale (LC_NUMERIC, else LANG), which
// other programs expect in numbers; the program itself formats numbers with ".".
char EnvironmentDecimalSeparator();

// The live values that other programs read: each client (a connection of the live-value service)
// advises items; the registry resolves each item to a device and a variable, keeps the
// variable's register blocks read, answers requests for advised items and, once a second after
// every registered block has been read, hands out the text of every registration. Used on the UI
// thread only.
class CLiveValueRegistry {
public:
    using DeviceList = std::function<std::vector<CDevice*>()>;

    CLiveValueRegistry(const CValueModel& model, DeviceList devices, char decimalSeparator);
    ~CLiveValueRegistry();
    CLiveValueRegistry(const CLiveValueRegistry&) = delete;
    CLiveValueRegistry& operator=(const CLiveValueRegistry&) = delete;

    // Registers `item` for `client`. Returns an empty text on success (also when the client had
    // advised it already), else why it cannot be registered.
    std::string Advise(const std::string& client, const std::string& item);
    void Unadvise(const std::string& client, const std::string& item);
    // A client that ended or left: every registration of it goes.
    void RemoveClient(const std::string& client);
    // A device leaves the site: the registrations naming it go, before the device is deleted.
    void RemoveDevice(const CDevice& device);

    // The text of an advised item (item names compare without regard to case); the item name
    // followed by " not found" when the client has not advised it.
    std::string Request(const std::string& client, const std::string& item) const;

    struct sPush {
        std::string client;
        std::string item;
        std::string text;
        bool operator==(const sPush&) const = default;
    };
    // The advise tick: the text of every registration, in registration order, once every
    // registered block has been read at least once; nothing before.
    std::vector<sPush> Tick();

    std::size_t Count() const { return m_registrations.size(); }

private:
    struct sRegistration;
    std::string textOf(const sRegistration& registration) const;

    const CValueModel& m_model;
    DeviceList m_devices;
    char m_decimalSeparator;
    std::vector<std::unique_ptr<sRegistration>> m_registrations;
};

} // namespace qrn
