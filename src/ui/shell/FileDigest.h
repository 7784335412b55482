#pragma once

#include <string>

namespace qrn::ui {

// MD5 of a file's bytes as 32 lower-case hexadecimal digits; empty when the file cannot be read.
std::string md5OfFile(const std::string& path);

} // namespace qrn::ui
