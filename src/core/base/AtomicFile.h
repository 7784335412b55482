#pragma once

#include <string>
#include <string_view>

namespace qrn {

// Writes a whole file so that readers see either the old or the new contents, never a mix:
// the bytes go to a temporary file beside the target, are flushed to disk, and the temporary
// file is renamed over the target. Returns an empty string on success, else the reason.
struct AtomicWriteOptions {
    // Permission bits of a newly created file (settings and password lists use 0600).
    unsigned mode = 0644;
};

std::string writeFileAtomically(const std::string& path, std::string_view bytes,
                                const AtomicWriteOptions& options = {});

// Reads a whole file; returns false (and leaves `out` empty) when it cannot be read.
bool readWholeFile(const std::string& path, std::string& out);

} // namespace qrn
