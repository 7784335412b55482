#pragma once

#include <set>
#include <string>

namespace qrn {

// The files whose problems have been shown already. A broken shipped file is reported once, not
// by every holder that loads it; the program keeps one of these for its run.
class CReportedFiles {
public:
    // True the first time it is asked for a path.
    bool FirstReport(const std::string& path) { return m_reported.insert(path).second; }

private:
    std::set<std::string> m_reported;
};

} // namespace qrn
