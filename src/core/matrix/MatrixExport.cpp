/*
 * Builds a semicolon-separated translation table from the descriptors of one installed matrix
 * version, converts it to code page 1251 and writes it to `path`. Every outcome, including each
 * validation and I/O failure, comes back as the message text rather than as an error code. The
 * version is checked first, then the target language (only "ru" passes) and then the source
 * language. The source language selects which entry of each descriptor's option and text arrays
 * fills the rows.
 */
#include "core/matrix/MatrixExport.h"

#include "core/base/CMessageLists.h"
#include "core/base/TextCodec.h"
#include "core/matrix/CVariableMatrix.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qrn {

namespace {
// Only used in the messages; the conversion itself names the code page in its own string below.
constexpr int kCodePage = 1251;

// Lets the unique_ptr below close the file on every early return.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Wraps menu options in braces with "|" between them: {"Off","On"} gives "{Off|On}", and an empty
// list gives "{}".
std::string joinOptions(const std::vector<std::string>& options)
{
    std::string out = "{";
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (i)
            out += "|";
        out += options[i];
    }
    return out + "}";
}
} // namespace

std::string exportTranslationFile(const CVariableMatrix& matrix, const std::string& path, int versionNumber,
                                  const std::string& targetLanguage, const std::string& sourceLanguage)
{
    const CDeviceWerte* version = matrix.version(versionNumber);
    if (!version)
        return formatPrintf("Matrix version %d is not installed", versionNumber);
    if (targetLanguage == "de" || targetLanguage == "en")
        return formatPrintf("--wlang %s makes no sense", targetLanguage.c_str());
    if (targetLanguage != "ru")
        return formatPrintf("--wlang %s unknown", targetLanguage.c_str());
    // Index into each descriptor's `options` and `texts`: 0 for German, 1 for English (also the
    // default when no source language is given).
    int source = 0;
    if (sourceLanguage == "de")
        source = 0;
    else if (sourceLanguage.empty() || sourceLanguage == "en")
        source = 1;
    else
        return formatPrintf("--deflang %s unknown", sourceLanguage.c_str());

    // Header row with the same five columns that every descriptor row fills; rows end in CRLF.
    std::string text = "#Macro;Unit;Menu Text;Text;Description\r\n";
    for (const CDeviceValue* value : version->descriptors) {
        text += value->macro;
        text += ';';
        // A unit that is a reference to another unit leaves the column empty, but the separator is
        // still written so the columns stay aligned.
        if (!value->isUnitReference())
            text += value->unit;
        text += ';';
        if (value->type == EValueType::Menue)
            text += joinOptions(value->options[static_cast<std::size_t>(source)]);
        text += ';';
        text += value->texts[static_cast<std::size_t>(source)];
        text += ';';
        // The description column is filled only for German sources; for English it stays empty.
        if (source == 0)
            text += value->description;
        text += "\r\n";
    }

    // Characters the code page lacks (German umlauts, superscripts) take their closest form, as a
    // best-fit conversion does; only text that cannot be converted at all is refused.
    auto converted = utf8ToCodePage(text, "CP1251//TRANSLIT");
    if (!converted)
        return formatPrintf("error converting to code page %d", kCodePage);
    // Binary mode keeps the CRLF line ends and the converted bytes exactly as built.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return formatPrintf("can't open %s", path.c_str());
    // The flush makes buffered write errors show up here, not only at close time.
    if (std::fwrite(converted->data(), 1, converted->size(), file.get()) != converted->size()
        || std::fflush(file.get()) != 0) {
        int error = errno;
        // errno can be zero after a short write; EIO is then reported so the message always has a
        // reason.
        return formatPrintf("Error writing %s: %s", path.c_str(), std::strerror(error ? error : EIO));
    }
    // Releasing first means the deleter will not close the file a second time, and the result of
    // fclose can be checked, because closing can still fail to write data.
    std::FILE* raw = file.release();
    if (std::fclose(raw) != 0) {
        int error = errno;
        return formatPrintf("Error writing %s: %s", path.c_str(), std::strerror(error ? error : EIO));
    }
    return formatPrintf("%s\nwritten.\nlang=%s\ncode page=%d", path.c_str(), targetLanguage.c_str(), kCodePage);
}

} // namespace qrn
