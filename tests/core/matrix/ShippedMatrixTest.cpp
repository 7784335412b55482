#include "MatrixTestSupport.h"

#include "core/matrix/MatrixExport.h"
#include "core/matrix/sAccessKind.h"

#include <map>
#include <set>

using namespace qrn;
using namespace qrn::test;

namespace {

// The device status table's macros, in table order.
std::vector<std::string> statusTableMacros()
{
    std::vector<std::string> m = {"MatrixVersion", "Messort", "GCVariante", "GC5820Status", "MSMode"};
    for (int i = 0; i < 8; ++i)
        m.push_back("MSList_" + std::to_string(i));
    for (const char* s : {"MSStreamCount", "RefMaxCount", "RefCount", "CalStartCount", "CalMaxCount", "CalCount",
                          "CalAverageCount", "CalculatedJob", "SelectedValve", "SamplingChannel"})
        m.push_back(s);
    for (const char* s : {"ALL", "S1", "S2", "S3", "S4", "Ref", "Cal"}) {
        m.push_back(std::string("StreamNo_") + s);
        m.push_back(std::string("StreamStatus_") + s);
    }
    for (const char* s : {"UnitHs", "ConnectStatus", "CabinetTemp", "ColumnMode"})
        m.push_back(s);
    for (int i = 0; i < 3; ++i)
        m.push_back("ColumnEnable_" + std::to_string(i));
    m.push_back("FixedValve");
    m.push_back("InstrumentState");
    for (int i = 0; i < 3; ++i)
        m.push_back("ColumnState_" + std::to_string(i));
    m.push_back("CurrentRunningTime");
    for (int i = 0; i < 3; ++i)
        for (const char* s : {"NumberPeaks_", "NumberNamedPeaks_", "NumberUnNamedPeaks_"})
            m.push_back(s + std::to_string(i));
    for (const char* s : {"SampleGasMode", "SampleGasSource", "CarrierGasMode_0", "CarrierGasSource_0",
                          "CarrierGasMode_1", "CarrierGasSource_1"})
        m.push_back(s);
    for (int i = 0; i < 48; ++i)
        m.push_back("ErrorTab_" + std::to_string(i));
    for (const char* s : {"HinStatus", "WarnStatus", "WarnContactStatus", "ErrorStatus", "ErrorContactStatus",
                          "FrontkeyStatus", "CodewortStatus", "CpSerialNumber", "GasAnalyzerNo", "MSInfo"})
        m.push_back(s);
    for (int i = 0; i < 20; ++i)
        m.push_back("DiWarnText_" + std::to_string(i));
    for (int i = 1; i <= 4; ++i)
        m.push_back("Ho_S" + std::to_string(i));
    for (int c = 0; c < 3; ++c)
        for (const char* s : {"SetColumnTemp_", "ColumnTemp_", "SetInjectorTemp_", "InjectorTemp_", "SetColumnPressure_",
                              "ColumnPressure_"})
            m.push_back(s + std::to_string(c));
    for (const char* s : {"SampleGas", "SampleGasMin", "SampleGasMax", "SampleGasSetVal", "SampleGasDev", "CarrierGas_0",
                          "CarrierGasMin_0", "CarrierGasMax_0", "CarrierGasSetVal_0", "CarrierGasDev_0", "CarrierGas_1"})
        m.push_back(s);
    return m;
}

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
    EXPECT_LT(s_matrix->descriptorCount(), rows * 2 / 3); // most rows of 300 and 310 are shared
    // A unit change from 300 to 310 makes a ring of two.
    const CDeviceValue* flow = s_matrix->find(nullptr, "SampleGas");
    ASSERT_NE(flow, nullptr);
    EXPECT_NE(flow->nextVariant, flow);
}

TEST_F(ShippedMatrix, NewVersionsHoldEveryStatusTableMacro)
{
    auto macros = statusTableMacros();
    ASSERT_EQ(macros.size(), 176u);
    for (int number : {300, 310}) {
        sMatrixDevice device{s_matrix->version(number), number, false};
        for (const auto& macro : macros)
            EXPECT_NE(s_matrix->find(&device, macro), nullptr) << macro << " in " << number;
    }
    for (const char* macro : {"ModbusTcpTextMode", "ModbusTcpByteOrder", "GCVariante", "MatrixVersion"}) {
        sMatrixDevice device{s_matrix->version(12), 12, false};
        EXPECT_NE(s_matrix->find(&device, macro), nullptr) << macro;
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
    EXPECT_EQ(types.size(), 9u);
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
            if (value->type == EValueType::Head)
                continue;
            EXPECT_GT(value->registerCount, 0) << value->macro;
            for (int r = value->registerNo; r < value->registerNo + value->registerCount; ++r) {
                auto [it, fresh] = owner.emplace(r, value->macro);
                EXPECT_TRUE(fresh) << "register " << r << ": " << it->second << " and " << value->macro << " in "
                                   << version.versionNumber;
                EXPECT_FALSE(r >= 10 && r <= 19) << value->macro;
            }
        }
        EXPECT_EQ(owner[200], "MatrixVersion");
        EXPECT_EQ(owner[2017], "ModbusTcpByteOrder");
    }
}

TEST_F(ShippedMatrix, OldVersionHasEnglishRussianColumnsAndDropsItsPlaceholder)
{
    sMatrixDevice device{s_matrix->version(12), 12, false};
    const CDeviceValue* mode = s_matrix->find(&device, "MSMode");
    ASSERT_NE(mode, nullptr);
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
        for (const char* source : {"en", ""})
            EXPECT_EQ(exportTranslationFile(*s_matrix, path, number, "ru", source),
                      path + "\nwritten.\nlang=ru\ncode page=1251");
        // Code page 1251 has no German umlauts: they take their plain letters.
        EXPECT_EQ(exportTranslationFile(*s_matrix, path, number, "ru", "de"),
                  path + "\nwritten.\nlang=ru\ncode page=1251");
    }
}
