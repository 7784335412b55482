#pragma once

#include <string>
#include <string_view>

namespace qrn {

// A password that leaves no copy behind: its bytes are overwritten (OPENSSL_cleanse, which the
// optimiser may not drop) when it is cleared, moved from or destroyed.
class CVncSecret {
public:
    CVncSecret() = default;
    explicit CVncSecret(std::string text);
    CVncSecret(CVncSecret&& other) noexcept;
    CVncSecret& operator=(CVncSecret&& other) noexcept;
    CVncSecret(const CVncSecret&) = delete;
    CVncSecret& operator=(const CVncSecret&) = delete;
    ~CVncSecret() { Clear(); }

    std::string_view Text() const { return m_text; }
    bool Empty() const { return m_text.empty(); }
    void Clear();

    // Overwrites a plain string in place and empties it.
    static void Cleanse(std::string& text);

private:
    std::string m_text;
};

} // namespace qrn
