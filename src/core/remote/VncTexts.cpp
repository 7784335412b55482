#include "core/remote/VncTexts.h"

#include "core/base/Texts.h"

#include <cstring>

namespace qrn {

std::string VncText(EVncText text)
{
    return LoadText(kVncFirstText + static_cast<int>(text));
}

std::string SocketErrorText(int error)
{
    char buffer[256] = {};
    // The GNU strerror_r returns the text, which need not be in the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

} // namespace qrn
