#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qrn {

// One entry of the user-managed password list.
struct sJbPw {
    std::string name;
    // The clear password as typed, or a stored salted digest ("$pbkdf2-sha256$..."): entries
    // read from the settings carry the digest, entries just typed in the dialog carry the text.
    std::string password;
    int level = 0; // 1, 2 or 3
    bool operator==(const sJbPw&) const = default;
};

// The password list lives in the settings section "passwords": key = user name, value = level
// letter ("O", "C", "E") followed by the password. Passwords are kept there as salted PBKDF2
// digests, never in the clear; a clear value written by an older installation is still read and
// is replaced by its digest at the next save.
class CPasswordList {
public:
    using SectionEntries = std::vector<std::pair<std::string, std::string>>;

    // Reads the section in settings order; values shorter than two characters or with another
    // first letter are ignored.
    static std::vector<sJbPw> FromSection(const SectionEntries& section);

    // The section's new contents (the caller clears the section first); entries whose level is
    // not 1..3 are not written; clear passwords are turned into digests.
    static SectionEntries ToSection(const std::vector<sJbPw>& entries);

    // True when `typed` is the password of the entry (a digest is verified, a clear text compared).
    static bool Matches(const sJbPw& entry, const std::string& typed);

    // True when the two entries carry the same password, as far as can be told: two stored
    // digests were distinct when they were saved; a typed text is verified against a digest.
    static bool SamePassword(const sJbPw& a, const sJbPw& b);

    static bool IsDigest(const std::string& password);
    static std::string MakeDigest(const std::string& password);
};

} // namespace qrn
