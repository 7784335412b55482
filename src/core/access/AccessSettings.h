#pragma once

#include <memory>
#include <vector>

#include "core/access/CAccessControl.h"

namespace qrn {

class CIni;
class CHistoryLog;

// The installation's master password digests (settings "MasterDigestConfigurator" and
// "MasterDigestExpert" of section "Settings"; the defaults when missing).
sMasterDigests MasterDigestsFromSettings(const CIni& settings);
// The user password list of section "passwords".
std::vector<sJbPw> PasswordListFromSettings(const CIni& settings);

// The login state of one run of the program or of the command-line companion, bound the same way
// for both: passwords are checked against the settings, log-ins and log-outs become history
// lines, and every history line names its operator (the user, "QRN Konfigurator" or
// "QRN Experte"). `settings` and `history` must outlive the returned object; the history's
// operator field is detached when it ends.
class CBoundAccessControl {
public:
    CBoundAccessControl(const CIni& settings, CHistoryLog& history);
    ~CBoundAccessControl();
    CBoundAccessControl(const CBoundAccessControl&) = delete;
    CBoundAccessControl& operator=(const CBoundAccessControl&) = delete;

    CAccessControl& Access() { return *m_access; }
    // Reads the master digests again (after the settings were loaded or changed).
    void ReloadMasterDigests();

private:
    const CIni& m_settings;
    CHistoryLog& m_history;
    std::unique_ptr<CAccessControl> m_access;
};

} // namespace qrn
