// Protocols and layouts of the simulated analyser on loopback: the read set rendered as PDF,
// HTML and parameter file, and a layout filled with the device's values.

#include "ReportsTestSupport.h"
#include "tests/core/device/DeviceTestSupport.h"

#include "core/base/AtomicFile.h"
#include "core/params/CParReader.h"
#include "core/params/ParamClass.h"
#include "core/reports/LayoutLists.h"
#include "core/reports/LayoutRenderer.h"
#include "core/reports/ProtocolOutput.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

using test::LivePeer;
using test::pdfInfoValue;
using test::pdfText;
using test::ProgramSide;
using test::TempFolder;

struct ReadDevice {
    explicit ReadDevice(int mask) : peer(sim::SimDeviceConfig{})
    {
        EXPECT_TRUE(peer.device->setValue("SetColumnTemp_0", {85.25, ""}));
        EXPECT_TRUE(peer.device->setValue("Messort", {0, "Kammer <7> & Co"}));
        side = std::make_unique<ProgramSide>(peer.port);
        EXPECT_TRUE(side->identify());
        reader = std::make_unique<CParReader>(side->model, side->device);
        EXPECT_GT(reader->Subscribe(mask), 0);
        std::atomic<bool> cancel{false};
        EXPECT_TRUE(reader->WaitAllValid(cancel));
    }
    sProtocolSettings settings(const std::string& logo = {}) const
    {
        return {{';', ',', side->device.Identity().matrixVersionNumber, 0}, logo};
    }
    std::string write(EProtocolFormat format, const std::string& path) const
    {
        return WriteProtocol(format, path, *reader, side->model, side->device, settings());
    }

    LivePeer peer;
    std::unique_ptr<ProgramSide> side;
    std::unique_ptr<CParReader> reader;
};

TEST(ProtocolOfDevice, FileNameChoosesTheFormat)
{
    const struct {
        const char* path;
        EProtocolFormat format;
    } cases[] = {{"a/GC1_5Dec19.pdf", EProtocolFormat::Pdf},       {"x.PDF", EProtocolFormat::Pdf},
                 {"x.csv", EProtocolFormat::ParameterFile},        {"x.Csv", EProtocolFormat::ParameterFile},
                 {"x.html", EProtocolFormat::Html},                {"x.htm", EProtocolFormat::Html},
                 {"x.txt", EProtocolFormat::Html},                 {"dir.pdf/x", EProtocolFormat::Html}};
    for (const auto& c : cases)
        EXPECT_EQ(ProtocolFormatForPath(c.path), c.format) << c.path;
}

TEST(ProtocolOfDevice, PdfHtmlAndParameterFileOfTheReadSet)
{
    ReadDevice d(kParMaskParameters);
    TempFolder folder;
    const std::string pdf = folder.path() + "/GC1.pdf";
    const std::string html = folder.path() + "/GC1.html";
    const std::string csv = folder.path() + "/GC1.csv";
    ASSERT_EQ(d.write(EProtocolFormat::Pdf, pdf), "");
    ASSERT_EQ(d.write(EProtocolFormat::Html, html), "");
    ASSERT_EQ(d.write(EProtocolFormat::ParameterFile, csv), "");

    const CDeviceValue* setPoint = d.side->find("SetColumnTemp_0");
    ASSERT_NE(setPoint, nullptr);
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find(setPoint->coordinate.text()), std::string::npos);
    EXPECT_NE(text.find("Sollwert Säulentemperatur"), std::string::npos);
    EXPECT_NE(text.find("85.2"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("Kammer <7> & Co"), std::string::npos);
    EXPECT_GE(std::stoi(pdfInfoValue(pdf, "Pages")), 2);

    std::string page;
    ASSERT_TRUE(readWholeFile(html, page));
    EXPECT_NE(page.find("<td>Kammer &lt;7&gt; &amp; Co</td>"), std::string::npos);
    EXPECT_EQ(page.find("Kammer <7>"), std::string::npos);
    EXPECT_NE(page.find("<td>85.2</td><td>°C</td>"), std::string::npos);

    std::string file;
    ASSERT_TRUE(readWholeFile(csv, file));
    EXPECT_EQ(file.rfind("\xEF\xBB\xBFQRNViewGC Configuration File v001", 0), 0u);
    EXPECT_NE(file.find(";85,2;"), std::string::npos);
}

TEST(LayoutOfDevice, PlaceholdersTakeTheDevicesValuesAndAnUnknownMacroIsMarked)
{
    ReadDevice d(kParMaskAll);
    TempFolder folder;
    const std::string layout = folder.path() + "/cert.rpr";
    const std::vector<std::string> lines = {"$(TEXT:t=0.6)Prüfschein $(A:Auftrag)",
                                            "$(TEXT)$(N:SetColumnTemp_0): $(W:SetColumnTemp_0) $(E:SetColumnTemp_0)",
                                            "$(TEXT)$(U:SetColumnTemp_0)",
                                            "$(TEXT)$(W:KeinMakro)", "$(TEXT)$(Z:ColumnTemp_0)"};
    std::vector<CAskField> asks = CollectAskFields(lines);
    ASSERT_EQ(asks.size(), 1u);
    asks[0].answer = "A-17";
    const sLayoutData data = LayoutDataFor(d.side->model, d.side->device, asks, layout);
    const std::string pdf = folder.path() + "/cert.pdf";
    const sLayoutReport report = WriteLayoutReport(pdf, lines, data, sLayoutMessages{});
    ASSERT_EQ(report.error, "");
    EXPECT_EQ(report.outcome.errorLog, "Zeile 4: KeinMakro: Macro nicht gefunden\n");
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Prüfschein A-17"), std::string::npos) << text;
    EXPECT_NE(text.find("Sollwert Säulentemperatur: 85.2 °C"), std::string::npos) << text;
    EXPECT_NE(text.find("4: "), std::string::npos) << text; // the chapter of 4.2.3
    EXPECT_NE(text.find("###"), std::string::npos);
    EXPECT_NE(text.find("Säulentemperatur"), std::string::npos);
}

} // namespace
} // namespace qrn

namespace qrn {
namespace {

// Every shipped layout uses every kind of line and placeholder and renders against the analyser
// without a missing value or image.
TEST(ShippedLayouts, RenderWithoutErrorsInEveryLanguage)
{
    ReadDevice d(kParMaskAll);
    TempFolder out;
    int layouts = 0;
    for (const char* folder : {"rpr_cust_de", "rpr_cust_en", "rpr_cust_ru", "rpr_test_cert_de", "rpr_test_cert_en",
                               "rpr_test_cert_ru"}) {
        const std::vector<sRpr> list = ScanLayoutFolder(test::stagedProgramFolder() + "/" + folder, 0);
        ASSERT_EQ(list.size(), 1u) << folder;
        const auto lines = LoadLayoutLines(list[0].path);
        ASSERT_TRUE(lines.has_value()) << list[0].path;
        std::string all;
        for (const std::string& line : *lines)
            all += line + "\n";
        for (const char* kind : {"$(TEXT", "$(JPG", "$(FF)", "$(KK:", "$(K:", "$(N:", "$(W:", "$(E:", "$(Z:", "$(U:",
                                 "$(S)", "$(D)", "$(A:"})
            EXPECT_NE(all.find(kind), std::string::npos) << list[0].name << " lacks " << kind;
        std::vector<CAskField> asks = CollectAskFields(*lines);
        EXPECT_FALSE(asks.empty());
        for (CAskField& ask : asks)
            ask.answer = "<" + ask.name + ">";
        const std::string pdf = out.path() + "/" + std::to_string(++layouts) + ".pdf";
        const sLayoutReport report =
            WriteLayoutReport(pdf, *lines, LayoutDataFor(d.side->model, d.side->device, asks, list[0].path), sLayoutMessages{});
        EXPECT_EQ(report.error, "");
        EXPECT_EQ(report.outcome.errorLog, "") << list[0].name;
        EXPECT_EQ(report.outcome.pages, 2) << list[0].name;
        EXPECT_EQ(pdfText(pdf).find("###"), std::string::npos) << list[0].name;
    }
}

} // namespace
} // namespace qrn
