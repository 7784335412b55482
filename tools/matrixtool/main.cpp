// qrn-matrixtool: builds the installed matrix files from their readable sources and back.
#include "core/base/AtomicFile.h"
#include "core/matrix/CMatrixBuilder.h"
#include "core/matrix/CMatrixLoadError.h"
#include "core/matrix/CVariableMatrix.h"
#include "core/matrix/MatrixFiles.h"
#include "core/matrix/MatrixScrambler.h"
#include "core/matrix/MatrixSourceCompiler.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Printed as it stands for every invalid_argument, which carries this text.
const char kUsage[] =
    "usage:\n"
    "  qrn-matrixtool compile SOURCE.txt OUT.zqx [--version N]\n"
    "      check a readable matrix source and write the installed (scrambled UTF-16) file;\n"
    "      the version defaults to the number in the name GC_<number><edition>.*\n"
    "  qrn-matrixtool decompile IN.zqx OUT.txt   installed file to readable text\n"
    "  qrn-matrixtool scramble IN OUT            scramble any bytes\n"
    "  qrn-matrixtool unscramble IN OUT          unscramble (stops at the first zero unit)\n"
    "  qrn-matrixtool utf16 IN.txt OUT.csv       UTF-8 text to UTF-16LE with BOM and CRLF\n";

std::string readOrThrow(const std::string& path)
{
    std::string bytes;
    if (!qrn::readWholeFile(path, bytes))
        throw std::runtime_error("can't read " + path);
    return bytes;
}

void writeOrThrow(const std::string& path, const std::string& bytes)
{
    // An empty error text means the write succeeded.
    std::string error = qrn::writeFileAtomically(path, bytes);
    if (!error.empty())
        throw std::runtime_error("can't write " + path + ": " + error);
}

// Needs the literal GC_, a number and at least one more character: GC_12A.zqx gives 12, while
// GC_12 alone fails and asks for --version.
int versionFromName(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    int number = 0;
    char edition = 0;
    if (std::sscanf(name.c_str(), "GC_%d%c", &number, &edition) != 2)
        throw std::runtime_error(name + ": no version number in the name; give --version");
    return number;
}

int compile(int argc, char** argv)
{
    // Accepts exactly SOURCE OUT, or SOURCE OUT --version N with the flag in fourth place.
    if (argc != 4 && !(argc == 6 && std::string(argv[4]) == "--version"))
        throw std::invalid_argument(kUsage);
    const std::string source = argv[2];
    const std::string target = argv[3];
    // atoi turns a non-numeric N into 0 without complaint.
    int version = argc == 6 ? std::atoi(argv[5]) : versionFromName(source);
    std::string text = readOrThrow(source);
    // The same parser as the program: a source that would not load is not compiled.
    qrn::CVariableMatrix matrix;
    qrn::CMatrixBuilder builder(matrix);
    try {
        // Load errors are reported with the source line appended as :N when the error carries a
        // positive line number.
        builder.addVersionUtf8(version, source, text);
    } catch (const qrn::CMatrixLoadError& error) {
        std::string where = error.line() > 0 ? ":" + std::to_string(error.line()) : std::string();
        throw std::runtime_error(source + where + ": " + error.what());
    }
    std::string bytes = qrn::compileMatrixSource(text);
    // The compiled bytes must convert back to non-empty text before anything is written, so a
    // result that does not read back never replaces the target.
    if (qrn::decompileMatrixFile(bytes).empty())
        throw std::runtime_error(source + ": the compiled file does not read back");
    writeOrThrow(target, bytes);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        // compile checks its own argument count; every other command takes exactly an input and an
        // output.
        std::string command = argc > 1 ? argv[1] : "";
        if (command == "compile")
            return compile(argc, argv);
        if (argc != 4)
            throw std::invalid_argument(kUsage);
        // The input is read before the command is matched, so an unreadable file reports a read
        // error even for an unknown command.
        std::string input = readOrThrow(argv[2]);
        if (command == "decompile") {
            std::string text = qrn::decompileMatrixFile(input);
            if (text.empty())
                throw std::runtime_error(std::string(argv[2]) + ": not a matrix file");
            writeOrThrow(argv[3], text);
        } else if (command == "scramble") {
            writeOrThrow(argv[3], qrn::scrambleMatrixBytes(input));
        } else if (command == "unscramble") {
            writeOrThrow(argv[3], qrn::unscrambleMatrixBytes(input));
        } else if (command == "utf16") {
            writeOrThrow(argv[3], qrn::utf8ToUtf16File(input));
        } else {
            throw std::invalid_argument(kUsage);
        }
        return 0;
    } catch (const std::invalid_argument& usage) {
        std::fputs(usage.what(), stderr);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qrn-matrixtool: %s\n", error.what());
        return 1;
    }
}
