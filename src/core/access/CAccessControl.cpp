/*
 * Holds the login level and user and checks passwords against the master digests and the user
 * list. Level changes are reported to the history sink and the observers. CheckPassword decides
 * and SetAccessLevel applies; LoginFromCommandLine chains the two.
 */
#include "core/access/CAccessControl.h"

#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "core/base/TextCodec.h"

#include <openssl/evp.h>

namespace qrn {

CAccessControl::CAccessControl(sMasterDigests masters, PasswordListSource passwordList)
    : m_masters(std::move(masters)), m_passwordList(std::move(passwordList))
{
}

std::string CAccessControl::MasterDigestOf(const std::string& password)
{
    // Converts to Windows-1252 so the digest comes from that code page's bytes; text that cannot
    // be converted is hashed as its UTF-8 bytes.
    std::string bytes = utf8ToCodePage(password, "CP1252").value_or(password);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < len; ++i) {
        hex.push_back(digits[md[i] >> 4]);
        hex.push_back(digits[md[i] & 15]);
    }
    return hex;
}

sPasswordCheck CAccessControl::CheckPassword(const std::string& password, int level) const
{
    if (level == kLevelConfigurator || level == kLevelExpert) {
        const std::string& master = level == kLevelConfigurator ? m_masters.configurator : m_masters.expert;
        // An empty master digest turns that master password off, and a failed master match still
        // falls through to the user list.
        if (!master.empty() && MasterDigestOf(password) == master)
            return {true, {}};
    }
    // Level 0 and levels outside 1..3 never pass here, and without a list source only a master
    // password can succeed.
    if (level < kLevelOperator || level > kLevelExpert || !m_passwordList)
        return {};
    for (const sJbPw& entry : m_passwordList())
        if (entry.level == level && CPasswordList::Matches(entry, password))
            return {true, entry.name};
    return {};
}

void CAccessControl::SetAccessLevel(int level, const std::string& user)
{
    // Setting the same level and user again does nothing: it writes no history lines and calls no
    // observers.
    if (level == m_level && user == m_user)
        return;
    // The log-out line for the old level comes before the log-in line for the new one, and Monitor
    // gets neither line.
    if (m_level != kLevelMonitor && m_history)
        m_history("", LoadText(672));
    m_level = level;
    m_user = user;
    if (m_level != kLevelMonitor && m_history)
        m_history("", FillText(LoadText(673), {std::string(AccessLevelName(level))}));
    for (const auto& observer : m_observers)
        observer(m_level, m_user);
}

bool CAccessControl::LoginFromCommandLine(const std::string& levelName, const std::string& password)
{
    const int level = AccessLevelFromCommandLineName(levelName);
    sPasswordCheck check = CheckPassword(password, level);
    if (!check.ok)
        return false;
    SetAccessLevel(level, check.user);
    return true;
}

std::string CAccessControl::HistoryOperator() const
{
    if (!m_user.empty())
        return m_user;
    if (m_level == kLevelConfigurator)
        return LoadText(925);
    if (m_level == kLevelExpert)
        return LoadText(924);
    return {};
}

} // namespace qrn
