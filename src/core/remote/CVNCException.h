#pragma once

#include <stdexcept>
#include <string>

namespace qrn {

// Ends a connection attempt or the receive loop; never reaches the user. Warnings have been
// logged before they are thrown, a quiet one concerns a socket that is already being closed,
// an error means the receive buffer could not be had.
class CVNCException : public std::runtime_error {
public:
    enum class EKind { Warning, Quiet, Error };
    CVNCException(EKind kind, const std::string& what) : std::runtime_error(what), m_kind(kind) {}
    EKind Kind() const { return m_kind; }

private:
    EKind m_kind;
};

class WarningException : public CVNCException {
public:
    explicit WarningException(const std::string& what) : CVNCException(EKind::Warning, what) {}
};

class QuietException : public CVNCException {
public:
    QuietException() : CVNCException(EKind::Quiet, "socket closed") {}
};

class ErrorException : public CVNCException {
public:
    explicit ErrorException(const std::string& what) : CVNCException(EKind::Error, what) {}
};

} // namespace qrn
