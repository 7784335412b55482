#include "core/remote/CVncSecret.h"

#include <openssl/crypto.h>

namespace qrn {

void CVncSecret::Cleanse(std::string& text)
{
    // Up to the capacity: a shorter text may have left older characters behind its end.
    if (text.capacity() > 0)
        OPENSSL_cleanse(text.data(), text.capacity());
    text.clear();
}

CVncSecret::CVncSecret(std::string text) : m_text(text)
{
    Cleanse(text);
}

CVncSecret::CVncSecret(CVncSecret&& other) noexcept : m_text(other.m_text)
{
    other.Clear();
}

CVncSecret& CVncSecret::operator=(CVncSecret&& other) noexcept
{
    if (this != &other) {
        Clear();
        m_text = other.m_text;
        other.Clear();
    }
    return *this;
}

void CVncSecret::Clear()
{
    Cleanse(m_text);
}

} // namespace qrn
