#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

class CTextCatalog;

// Numbered UI texts. LoadText(n) returns text n of the current language catalog when it has
// one, else the built-in German text, with the first placeholder that occurs replaced
// ("<DEVICE_NAME>", "<DEVICES_NAME>", "<APP_NAME>"). An unknown number gives an empty text.
// Safe to call from any thread.
std::string LoadText(int id);

// The built-in German text, without placeholder substitution (empty when unknown).
std::string BuiltinText(int id);

// Fills the placeholders of a numbered text ("%s", and "%d" for a number given as text) with
// `args` in order; "%%" gives "%", anything else stays as it is. Texts come from catalogs that
// translators write, so they are never used as printf formats.
std::string FillText(const std::string& pattern, const std::vector<std::string>& args);

// The placeholders of a text in order, one letter each ("sd" for "%s ... %d"); a translation must
// have the same as the German text, or FillText would put the arguments in the wrong places.
std::string PlaceholdersOf(std::string_view text);

// Puts a language catalog into force (null: the built-in German texts only).
void SetTextCatalog(std::shared_ptr<const CTextCatalog> catalog);
std::shared_ptr<const CTextCatalog> CurrentTextCatalog();

} // namespace qrn
