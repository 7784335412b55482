/*
 * Loads the shipped matrix files of a folder through the program's own matrix builder and turns
 * one installed version into the simulator's variable list. The loaded matrix is kept only when
 * every file of the folder was read, so a failed load() leaves any earlier matrix in place.
 * versionNumbers() and newestVersion() read that matrix, and layout() copies one version's
 * descriptors into SimVariable rows, taking their value ranges from text columns.
 */
#include "tools/gcsim/SimMatrix.h"

#include "core/matrix/CMatrixBuilder.h"
#include "core/matrix/CMatrixLoadError.h"
#include "core/matrix/CVariableMatrix.h"
#include "core/matrix/MatrixFiles.h"

#include <cstdlib>

namespace qrn::sim {

namespace {

// Leaves `out` unchanged unless the whole text is one number, so "12.5" sets 12.5 while "", "abc"
// or "12x" keep the existing bound.
void readNumber(const std::string& text, double& out)
{
    if (text.empty())
        return;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // strtod stops at the first character that is not part of a number, so `end` reaching the
    // terminator means nothing followed it.
    if (*end == '\0')
        out = number;
}

} // namespace

SimMatrix::SimMatrix() = default;
SimMatrix::~SimMatrix() = default;

std::string SimMatrix::load(const std::string& folder)
{
    // Built into a local first and moved into m_matrix only at the end, so a file that fails to
    // load never replaces a matrix that is already loaded.
    auto matrix = std::make_unique<CVariableMatrix>();
    const std::vector<sMatrixFile> files = findMatrixFiles(folder, CVariableMatrix::kEdition);
    if (files.empty())
        return "no matrix file (GC_<version>s.zqx) in " + folder;
    // A load error from any one file aborts the whole folder and is returned as text instead of
    // being thrown on.
    try {
        CMatrixBuilder builder(*matrix);
        for (const sMatrixFile& file : files)
            builder.addVersionFile(file.versionNumber, folder + "/" + file.fileName);
    } catch (const CMatrixLoadError& error) {
        return std::string("matrix in ") + folder + ": " + error.what();
    }
    m_matrix = std::move(matrix);
    return {};
}

std::vector<int> SimMatrix::versionNumbers() const
{
    std::vector<int> numbers;
    if (m_matrix) {
        for (std::size_t i = 0; i < m_matrix->versionCount(); ++i)
            numbers.push_back(m_matrix->versionAt(i).versionNumber);
    }
    return numbers;
}

int SimMatrix::newestVersion() const
{
    const auto numbers = versionNumbers();
    // Takes the last entry, which is the newest version when the list is ascending.
    return numbers.empty() ? 0 : numbers.back();
}

std::string SimMatrix::layout(int versionNumber, std::vector<SimVariable>& out) const
{
    out.clear();
    const CDeviceWerte* version = m_matrix ? m_matrix->version(versionNumber) : nullptr;
    if (!version) {
        // Builds the reason text, e.g. "matrix version 310 is not installed (installed: 300,
        // 305)", or "(installed: none)" before any load.
        std::string installed;
        for (int number : versionNumbers())
            installed += (installed.empty() ? "" : ", ") + std::to_string(number);
        return "matrix version " + std::to_string(versionNumber) + " is not installed (installed: " +
               (installed.empty() ? "none" : installed) + ")";
    }
    // Head rows and rows without registers are skipped, so `out` lists only variables a device
    // actually serves.
    for (const CDeviceValue* descriptor : version->descriptors) {
        if (descriptor->type == EValueType::Head || descriptor->registerCount <= 0)
            continue;
        SimVariable variable;
        variable.macro = descriptor->macro;
        variable.reg = descriptor->registerNo;
        variable.count = descriptor->registerCount;
        variable.type = static_cast<SimType>(descriptor->type);
        variable.writable = descriptor->accessKind && descriptor->accessKind->writable;
        variable.writableAlternate =
            descriptor->alternateAccessKind && descriptor->alternateAccessKind->writable;
        variable.isUnsigned = descriptor->isUnsigned;
        if (descriptor->type == EValueType::Menue)
            variable.optionCount = static_cast<int>(descriptor->options[0].size());
        // The shipped rows keep minimum, maximum and start value in the three free text
        // columns; a column that is no number leaves the range open.
        readNumber(descriptor->textColumn14, variable.minimum);
        readNumber(descriptor->textColumn15, variable.maximum);
        variable.initial = descriptor->textColumn16;
        out.push_back(std::move(variable));
    }
    return {};
}

} // namespace qrn::sim
