/*
 * Looks up access kinds in the fixed kAccessKinds table and returns pointers into it, so callers
 * compare kinds by pointer.
 */
#include "core/matrix/sAccessKind.h"

namespace qrn {

// Linear search, first match; nullptr for an unknown letter.
const sAccessKind* findAccessKind(char letter)
{
    for (const sAccessKind& kind : kAccessKinds)
        if (kind.letter == letter)
            return &kind;
    return nullptr;
}

// Any length but 1, including 0, gives nullptr without reading `text`.
const sAccessKind* findAccessKind(const char* text, std::size_t length)
{
    return length == 1 ? findAccessKind(text[0]) : nullptr;
}

} // namespace qrn
