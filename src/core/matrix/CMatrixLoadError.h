#pragma once

#include <stdexcept>
#include <string>

namespace qrn {

// Thrown by the matrix loader with the text to show before the program ends.
class CMatrixLoadError : public std::runtime_error {
public:
    explicit CMatrixLoadError(const std::string& message, int line = 0)
        : std::runtime_error(message), m_line(line) {}
    // Line of the matrix file that failed (1 = header), 0 when the failure has no line.
    int line() const { return m_line; }

private:
    int m_line;
};

} // namespace qrn
