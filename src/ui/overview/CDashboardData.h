#pragma once

#include "core/comm/CMbId.h"

#include <map>
#include <string>
#include <vector>

namespace qrn {
class CDevice;
struct CDeviceValue;
} // namespace qrn

namespace qrn::ui {

// The dashboard's value entries: the variables of its form (analyser or gateway) that the
// device's matrix has, registered with the dashboard's own subscriber, and their last values
// copied from the cache. Texts keep their value text, all others the number.
class CDashboardData {
public:
    struct sValue {
        std::string macro;
        const qrn::CDeviceValue* value = nullptr;
        bool isText = false;
        bool repaint = false; // a change redraws the analyser picture
        bool valid = false;
        double number = 0;
        std::string text;     // value text (also kept for numbers, for the tables)
    };

    // Macros of the two forms (the analyser form's list includes the gateway's).
    static const std::vector<std::string>& AnalyserMacros();
    static const std::vector<std::string>& GatewayMacros();

    // Releases the previous registrations and registers the form's variables with `subscriber`.
    void Attach(qrn::CDevice* device, bool gateway, qrn::CMbId& subscriber);
    void Detach();

    // Copies every entry from the cache; true when an entry marked for repaint changed.
    bool Refresh();

    bool Has(const std::string& macro) const;
    bool Valid(const std::string& macro) const;
    double Number(const std::string& macro, double fallback = 0) const;
    // The value text; empty for a variable the device's matrix lacks.
    std::string Text(const std::string& macro) const;
    std::size_t Size() const { return m_values.size(); }

private:
    qrn::CDevice* m_device = nullptr;
    std::map<std::string, sValue> m_values;
};

} // namespace qrn::ui
