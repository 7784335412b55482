#pragma once

#include "tools/gcsim/SimVariable.h"

#include <memory>
#include <string>
#include <vector>

namespace qrn {
class CVariableMatrix;
}

namespace qrn::sim {

// The shipped variable matrix as the simulator sees it: every installed version, and for one
// version the variables a device of that version serves. The register layout is read from the
// same matrix files the program reads, through the program's own matrix loader, so simulator
// and program can never disagree about where a variable lives.
class SimMatrix {
public:
    SimMatrix();
    ~SimMatrix();
    SimMatrix(const SimMatrix&) = delete;
    SimMatrix& operator=(const SimMatrix&) = delete;

    // Reads every matrix file ("GC_<version>s.zqx") of the folder. Empty text on success.
    std::string load(const std::string& folder);

    std::vector<int> versionNumbers() const; // ascending
    int newestVersion() const;               // 0 when nothing is loaded

    // The variables of one installed version, Heads left out. Empty text on success.
    std::string layout(int versionNumber, std::vector<SimVariable>& out) const;

private:
    std::unique_ptr<CVariableMatrix> m_matrix;
};

} // namespace qrn::sim
