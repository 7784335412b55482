#include "MatrixTestSupport.h"

#include "core/matrix/MatrixScrambler.h"

using namespace qrn;
using namespace qrn::test;

TEST(MatrixScrambler, IsItsOwnInverse)
{
    std::string plain;
    // Multiplying by 31 and truncating to char makes the 5000 bytes run through every byte value
    // many times.
    for (int i = 0; i < 5000; ++i)
        plain.push_back(static_cast<char>(i * 31 + 7));
    std::string scrambled = scrambleMatrixBytes(plain);
    EXPECT_NE(scrambled, plain);
    EXPECT_EQ(scrambleMatrixBytes(scrambled), plain);
}

TEST(MatrixScrambler, ReaderStopsAtTheFirstZeroUnitAndIgnoresAnOddByte)
{
    std::string plain("\xFF\xFE" "A\0B\0", 6);
    std::string scrambled = scrambleMatrixBytes(plain);
    // A zero unit directly after the scrambled bytes ends the read, so the "tail" after it is
    // never unscrambled.
    std::string file = scrambled + std::string("\0\0", 2) + "tail";
    EXPECT_EQ(unscrambleMatrixBytes(file), plain);
    EXPECT_EQ(unscrambleMatrixBytes(scrambled + "x"), plain);
}

TEST(MatrixSourceCompiler, CompiledFilesHaveNoZeroUnitAndReadBackToTheRows)
{
    // Many long rows make it near certain that some unit meets its key stream unit.
    std::vector<std::string> lines;
    // Registers step by two, and each row gets a distinct macro and coordinate, so all 3000 rows
    // stay separate descriptors.
    for (int i = 0; i < 3000; ++i) {
        Row r{.reg = std::to_string(i * 2), .coord = "1.1." + std::to_string(i + 1), .macro = "V" + std::to_string(i),
              .de = "Größe " + std::to_string(i), .ru = "Величина " + std::to_string(i)};
        lines.push_back(r.line22());
    }
    std::string text = source(lines);
    std::string file = compileMatrixSource(text);
    EXPECT_EQ(firstZeroUnit(file), std::string::npos);
    std::string back = decompileMatrixFile(file);
    std::string rows;
    std::size_t comments = 0;
    std::size_t start = back.find('\n') + 1;
    while (start < back.size()) {
        std::size_t end = back.find('\n', start);
        std::string line = back.substr(start, end - start);
        if (!line.empty() && line[0] == '#')
            ++comments;
        else
            rows += line + "\n";
        start = end + 1;
    }
    EXPECT_EQ("Header\n" + rows, text);
    CVariableMatrix matrix;
    CMatrixBuilder builder(matrix);
    // addVersion takes the unscrambled bytes, the same form the reader produces from a file.
    builder.addVersion(300, "x", unscrambleMatrixBytes(file));
    EXPECT_EQ(matrix.descriptorCount(), 3000u);
    RecordProperty("padding comments", static_cast<int>(comments));
}

TEST(MatrixSourceCompiler, ForeignBytesDoNotDecompile)
{
    EXPECT_EQ(decompileMatrixFile("plain text"), "");
    // The conversion writes a UTF-16LE byte order mark, widens each character to two bytes and
    // turns each line end into CR LF. It also ends the last line, which had none in the input.
    EXPECT_EQ(utf8ToUtf16File("a\nb"), std::string("\xFF\xFE" "a\0\r\0\n\0b\0\r\0\n\0", 14));
}
