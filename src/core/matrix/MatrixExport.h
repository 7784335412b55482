#pragma once

#include <string>

namespace qrn {

class CVariableMatrix;

// Export mode ("--wfile"): writes the translation text file of matrix version `versionNumber`
// ("--wmv") for target language `targetLanguage` ("--wlang", only "ru") with the source texts
// of `sourceLanguage` ("--deflang": "de", "en" or empty) in code page 1251. Returns the message
// to show, success or failure.
std::string exportTranslationFile(const CVariableMatrix& matrix, const std::string& path,
                                  int versionNumber, const std::string& targetLanguage,
                                  const std::string& sourceLanguage);

} // namespace qrn
