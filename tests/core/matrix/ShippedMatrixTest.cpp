/*
 * Checks the matrix files shipped in the stage folder: which versions exist, that versions share
 * rows, that every version has the identification macros, that every type and access kind appears,
 * how registers are laid out, the text columns of the oldest version, and that each version can be
 * exported. The suite loads the matrix once in SetUpTestSuite into static pointers. All tests then
 * share it through lookups and exports, and TearDownTestSuite deletes it.
 */
#include "MatrixTestSupport.h"

#include "core/matrix/MatrixExport.h"
#include "core/matrix/sAccessKind.h"

#include <map>
#include <set>

using namespace qrn;
using namespace qrn::test;

namespace {

class ShippedMatrix : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_data = new TempDir;
        s_matrix = new CVariableMatrix;
        s_matrix->load({shippedFolder(), s_data->path()});
    }
    static void TearDownTestSuite()
    {
        delete s_matrix;
        delete s_data;
    }
    static TempDir* s_data;
    static CVariableMatrix* s_matrix;
};

TempDir* ShippedMatrix::s_data = nullptr;
CVariableMatrix* ShippedMatrix::s_matrix = nullptr;

} // namespace

TEST_F(ShippedMatrix, HasTheThreeVersionsSharingRows)
{
    ASSERT_EQ(s_matrix->versionCount(), 3u);
    EXPECT_EQ(s_matrix->versionAt(0).versionNumber, 12);
    EXPECT_EQ(s_matrix->versionAt(1).versionNumber, 300);
    EXPECT_EQ(s_matrix->versionAt(2).versionNumber, 310);
    std::size_t rows = 0;
    for (std::size_t v = 0; v < s_matrix->versionCount(); ++v)
        rows += s_matrix->versionAt(v).descriptors.size();
    // Shared rows are counted once as descriptors: for 900 rows across the versions this would
    // require fewer than 600 descriptors.
    EXPECT_LT(s_matrix->descriptorCount(), rows * 2 / 3); // most rows of 300 and 310 are shared
    // A unit change from 300 to 310 makes a ring of two.
    const CDeviceValue* flow = s_matrix->find(nullptr, "SampleGas");
    ASSERT_NE(flow, nullptr);
    EXPECT_NE(flow->nextVariant, flow);
}

// The status-table macros themselves are checked against the shipped data by the device tests,
// which own that list.
TEST_F(ShippedMatrix, EveryVersionHoldsTheIdentificationMacros)
{
    for (std::size_t v = 0; v < s_matrix->versionCount(); ++v) {
        const CDeviceWerte& version = s_matrix->versionAt(v);
        // One non-alternate device for each version, so that each lookup is bound to that version
        // alone.
        sMatrixDevice device{&version, version.versionNumber, false};
        for (const char* macro : {"ModbusTcpTextMode", "ModbusTcpByteOrder", "GCVariante", "MatrixVersion"})
            EXPECT_NE(s_matrix->find(&device, macro), nullptr) << macro << " in " << version.versionNumber;
    }
}

TEST_F(ShippedMatrix, UsesEveryTypeAndAccessKind)
{
    std::set<EValueType> types;
    std::set<char> kinds;
    for (std::size_t i = 0; i < s_matrix->descriptorCount(); ++i) {
        const CDeviceValue& value = s_matrix->descriptorAt(i);
        types.insert(value.type);
        ASSERT_NE(value.accessKind, nullptr) << value.macro;
        kinds.insert(value.accessKind->letter);
    }
    // Nine types including Head; the parameter round trip, which skips Head, sees eight.
    EXPECT_EQ(types.size(), 9u);
    // Every letter in kAccessKinds must be used by at least one descriptor.
    EXPECT_EQ(kinds.size(), kAccessKinds.size());
    EXPECT_NE(s_matrix->find(nullptr, "Ho_S1")->unitSource, nullptr);
    EXPECT_NE(s_matrix->find(nullptr, "GC5820Status")->bitNames, nullptr);
    EXPECT_NE(s_matrix->find(nullptr, "PathStatus_3")->bitNames, nullptr);
}

TEST_F(ShippedMatrix, RegistersDoNotCollideAndKeepOffTheIdentificationBlock)
{
    for (std::size_t v = 0; v < s_matrix->versionCount(); ++v) {
        const CDeviceWerte& version = s_matrix->versionAt(v);
        std::map<int, std::string> owner;
        for (const CDeviceValue* value : version.descriptors) {
            // Head rows are skipped here because they own no registers.
            if (value->type == EValueType::Head)
                continue;
            EXPECT_GT(value->registerCount, 0) << value->macro;
            // Each register from registerNo up to registerNo + registerCount - 1 may belong to one
            // variable only, and none may lie from 10 to 19.
            for (int r = value->registerNo; r < value->registerNo + value->registerCount; ++r) {
                auto [it, fresh] = owner.emplace(r, value->macro);
                EXPECT_TRUE(fresh) << "register " << r << ": " << it->second << " and " << value->macro << " in "
                                   << version.versionNumber;
                EXPECT_FALSE(r >= 10 && r <= 19) << value->macro;
            }
        }
        // operator[] would insert an empty owner if nothing held these registers, so a missing
        // owner fails the comparison.
        EXPECT_EQ(owner[200], "MatrixVersion");
        EXPECT_EQ(owner[2017], "ModbusTcpByteOrder");
    }
}

TEST_F(ShippedMatrix, OldVersionHasEnglishRussianColumnsAndDropsItsPlaceholder)
{
    sMatrixDevice device{s_matrix->version(12), 12, false};
    const CDeviceValue* mode = s_matrix->find(&device, "MSMode");
    ASSERT_NE(mode, nullptr);
    // In version 12 the Russian text and options (index 2) are expected to equal the English ones
    // (index 1).
    EXPECT_EQ(mode->texts[2], mode->texts[1]);
    EXPECT_EQ(mode->options[2], mode->options[1]);
    EXPECT_EQ(s_matrix->find(&device, "DiagnosisLevel"), nullptr);
    EXPECT_EQ(s_matrix->find(&device, "DiWarnText_0"), nullptr);
}

TEST_F(ShippedMatrix, EveryVersionExportsItsEnglishTextsInCodePage1251)
{
    TempDir out;
    for (std::size_t v = 0; v < s_matrix->versionCount(); ++v) {
        int number = s_matrix->versionAt(v).versionNumber;
        std::string path = out / ("ru" + std::to_string(number) + ".txt");
        // The English and the empty source must both succeed for every version.
        for (const char* source : {"en", ""})
            EXPECT_EQ(exportTranslationFile(*s_matrix, path, number, "ru", source),
                      path + "\nwritten.\nlang=ru\ncode page=1251");
        // Code page 1251 has no German umlauts: they take their plain letters.
        EXPECT_EQ(exportTranslationFile(*s_matrix, path, number, "ru", "de"),
                  path + "\nwritten.\nlang=ru\ncode page=1251");
    }
}
