/*
 * Builds the access control from the settings and ties it to the history log. Master digests and
 * the password list come from the settings, log-in and log-out messages become history lines, and
 * the history asks the access control for its operator name. The password list is read again from
 * the settings at each check.
 */
#include "core/access/AccessSettings.h"

#include "core/access/CPasswordList.h"
#include "core/app/CAppSettings.h"
#include "core/app/CHistoryLog.h"
#include "core/app/CIni.h"

namespace qrn {

sMasterDigests MasterDigestsFromSettings(const CIni& settings)
{
    sMasterDigests digests;
    // A missing key keeps the default digest already in the struct, which is passed as the
    // fallback.
    digests.configurator = settings.ReadString(kSettingsSection, "MasterDigestConfigurator", digests.configurator);
    digests.expert = settings.ReadString(kSettingsSection, "MasterDigestExpert", digests.expert);
    return digests;
}

std::vector<sJbPw> PasswordListFromSettings(const CIni& settings)
{
    CPasswordList::SectionEntries section;
    for (const std::string& key : settings.ListKeys(kPasswordsSection))
        section.emplace_back(key, settings.ReadString(kPasswordsSection, key, ""));
    return CPasswordList::FromSection(section);
}

CBoundAccessControl::CBoundAccessControl(const CIni& settings, CHistoryLog& history)
    : m_settings(settings),
      m_history(history),
      m_access(std::make_unique<CAccessControl>(MasterDigestsFromSettings(settings),
                                                [&settings] { return PasswordListFromSettings(settings); }))
{
    m_access->SetHistorySink(
        [&history](const std::string& device, const std::string& message) { history.AddLine(device, message); });
    m_history.operatorName = [access = m_access.get()] { return access->HistoryOperator(); };
}

CBoundAccessControl::~CBoundAccessControl()
{
    // Clears the callback so the history no longer calls through the captured pointer to the
    // access control, which is destroyed with this object.
    m_history.operatorName = nullptr;
}

void CBoundAccessControl::ReloadMasterDigests()
{
    m_access->SetMasterDigests(MasterDigestsFromSettings(m_settings));
}

} // namespace qrn
