#pragma once

#include <string>

namespace qrn {

// Numbered UI texts. LoadText(n) returns text n of the current language catalog when it has
// one, else the built-in German text, with the first placeholder that occurs replaced
// ("<DEVICE_NAME>", "<DEVICES_NAME>", "<APP_NAME>"). An unknown number gives an empty text.
std::string LoadText(int id);

// The built-in German text, without placeholder substitution (empty when unknown).
std::string BuiltinText(int id);

} // namespace qrn
