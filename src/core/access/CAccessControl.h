#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/access/AccessLevels.h"
#include "core/access/CPasswordList.h"

namespace qrn {

// The MD5 digests (32 lower-case hex digits) of the two master passwords. They define the
// master passwords of an installation and are settings, not constants of the code; these are the
// defaults of a new installation.
struct sMasterDigests {
    std::string configurator = "8ab2719f4b210a1fd1729e0da0f123fc";
    std::string expert = "a1d0fecc87f03fdfdd4f5c0b1ad6faea";
    bool operator==(const sMasterDigests&) const = default;
};

struct sPasswordCheck {
    bool ok = false;
    std::string user; // empty for a master password
};

// The program-wide login state: level and user name, the password check, and the log-in and
// log-out history entries. Lives on the UI thread.
class CAccessControl {
public:
    using PasswordListSource = std::function<std::vector<sJbPw>()>;
    using HistorySink = std::function<void(const std::string& device, const std::string& message)>;
    using LevelObserver = std::function<void(int level, const std::string& user)>;

    CAccessControl(sMasterDigests masters, PasswordListSource passwordList);

    sPasswordCheck CheckPassword(const std::string& password, int level) const;
    void SetAccessLevel(int level, const std::string& user);

    // "--level" and "--password" at start: a wrong password leaves the level as it is.
    bool LoginFromCommandLine(const std::string& levelName, const std::string& password);

    int Level() const { return m_level; }
    const std::string& User() const { return m_user; }

    // The operator field of history lines: the user name, else "QRN Konfigurator" at level 2
    // and "QRN Experte" at level 3, else empty.
    std::string HistoryOperator() const;

    void SetMasterDigests(sMasterDigests masters) { m_masters = std::move(masters); }
    void SetHistorySink(HistorySink sink) { m_history = std::move(sink); }
    // Observers are told after every change (the access-level-changed notification).
    void AddObserver(LevelObserver observer) { m_observers.push_back(std::move(observer)); }

    // MD5 of the password's bytes in the Windows-1252 code page (UTF-8 bytes when the text has
    // characters outside it), as 32 lower-case hex digits.
    static std::string MasterDigestOf(const std::string& password);

private:
    sMasterDigests m_masters;
    PasswordListSource m_passwordList;
    HistorySink m_history;
    std::vector<LevelObserver> m_observers;
    int m_level = kLevelMonitor;
    std::string m_user;
};

} // namespace qrn
