/*
 * Tests of the site file, an XML document holding site attributes, the devices with their
 * connection and diagnosis settings, raw elements kept for other features, and gas presets.
 * ParseSiteFile reads the text into an sSiteFile and returns an error text that is empty on
 * success, optionally collecting a warning for each field that fell back to its default.
 * WriteSiteFile turns the structure back into text. The tests cover round trips, element order and
 * number forms, how each field copes with bad input, refusal of broken files, and the file path
 * built from a site name.
 */
#include <functional>
#include "core/sites/SiteFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrn {
namespace {

// Wraps the given children in a complete document holding exactly one device; `rest` is placed
// after the devices element, inside site.
std::string siteWith(const std::string& deviceChildren, const std::string& rest = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<site client=\"c\"><devices><device>" + deviceChildren +
           "</device></devices>" + rest + "</site>";
}

// Parses the text and expects exactly one device; if there is none, it returns a default entry so
// the caller's check still runs instead of indexing an empty vector.
sSiteDeviceEntry readOne(const std::string& deviceChildren)
{
    sSiteFile site;
    EXPECT_EQ(ParseSiteFile(siteWith(deviceChildren), site), "");
    EXPECT_EQ(site.devices.size(), 1u);
    return site.devices.empty() ? sSiteDeviceEntry{} : site.devices[0];
}

TEST(SiteFile, RoundTripKeepsEveryFieldAndTheElementsOfOtherFeatures)
{
    sSiteFile site;
    // The client holds <, >, & and quotes, so attribute escaping must survive the round trip.
    site.client = "Stadtwerke <Nord> & \"Co\"";
    site.location = "Halle 3";
    site.country = "Deutschland";
    site.image_for_reports = "/home/u/logo.png";
    sSiteDeviceEntry a;
    a.name = "GC Ost";
    // 4294967295 is the largest 32-bit unsigned value, so the number must be read back without
    // losing range.
    a.messwerknr = 4294967295u;
    a.state_messwerknr = 2;
    a.record.mbisip = false;
    a.record.mbadr = 247;
    a.record.ipadresse = "10.0.0.7";
    a.record.ipport = 5020;
    a.record.vnc_password = "p<&>w";
    a.record.vnc_ipport = 5900;
    a.record.http_password = "h\xC3\xA4ttp";
    a.record.httpport = 18080;
    a.record.comport = "/dev/ttyUSB0";
    a.record.baud = 9600;
    a.record.bps = "7E2";
    a.record.mbtimeout = 200;
    a.record.ignore_messwerknr = true;
    a.record.diagnosis.performance_min_alarm = 33.5;
    a.record.diagnosis.symmetry_target = -0.125;
    a.record.diagnosis.profile_factor_target = 1.5;
    site.devices.push_back(a);
    // The second device keeps a default record, so defaults are also tested in the round trip.
    site.devices.push_back(sSiteDeviceEntry{"GC West", 12, 1, {}});
    // usrlist and usrplot hold raw XML text that must come back equal after parsing, entity and
    // all.
    site.usrlist = {"<usrlist><list name=\"Meine\"><entry macro=\"Ho_S1\" device=\"GC Ost\"/></list></usrlist>"};
    site.usrplot = {"<usrplot><plot name=\"p\">text &amp; more</plot></usrplot>"};
    sGasPreset gas;
    gas.name = "Mein Gas";
    gas.fractions[0] = 90.25;
    gas.fractions[21] = 0.125;
    // The preset "leer" has every fraction at zero.
    site.aga10presets = {gas, sGasPreset{"leer", {}}};

    const std::string text = WriteSiteFile(site);
    sSiteFile back;
    ASSERT_EQ(ParseSiteFile(text, back), "");
    // Equality shows that every field was read back, and writing the parsed result again must give
    // the identical text.
    EXPECT_EQ(back, site);
    EXPECT_EQ(WriteSiteFile(back), text);
}

TEST(SiteFile, WritesTheElementsInTheirOrderAndTheirTextForms)
{
    sSiteFile site;
    sSiteDeviceEntry entry;
    entry.name = "GC1";
    entry.record.ChromPath = "C:\\old";
    entry.record.diagnosis.performance_min_alarm = 33.5;
    site.devices.push_back(entry);
    const std::string text = WriteSiteFile(site);
    // An httpport of 80 is the default and is left out of the file.
    EXPECT_EQ(text.find("httpport"), std::string::npos) << "port 80 is not written";
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << text;
    // The four site attributes are written even when they are empty, in this order.
    EXPECT_NE(text.find("<site client=\"\" location=\"\" country=\"\" image_for_reports=\"\">"), std::string::npos);
    // Defaults are visible here: mbisip 1, mbadr 1, ipport 502, vnc_ipport 4831, baud 38400, 8N1
    // and mbtimeout 50. Doubles are written with six decimals, booleans as false or true, and
    // empty strings as self-closing elements. Unset lists come out as empty elements after the
    // devices.
    const char* order[] = {"<name>GC1</name>", "<messwerknr>0</messwerknr>", "<state_messwerknr>0</state_messwerknr>",
                           "<ChromPath/>", "<mbisip>1</mbisip>", "<mbadr>1</mbadr>", "<ipadresse/>",
                           "<ipport>502</ipport>", "<vnc_password/>", "<vnc_ipport>4831</vnc_ipport>",
                           "<http_password/>", "<comport/>", "<baud>38400</baud>", "<bps>8N1</bps>",
                           "<mbtimeout>50</mbtimeout>", "<ignore_messwerknr>false</ignore_messwerknr>",
                           "<performance_min_alarm>33.500000</performance_min_alarm>",
                           "<performance_min_warning>85.000000</performance_min_warning>",
                           "<abw_sos_warning>2.000000</abw_sos_warning>", "<profile_factor_target>1.110000",
                           "<symmetry_target>1.000000</symmetry_target>", "</devices>", "<usrlist/>", "<usrplot/>",
                           "<aga10presets/>"};
    // `at` is the start of the last piece found, and each search begins there, so a piece written
    // before its predecessor is not found and the assertion fails.
    std::size_t at = 0;
    for (const char* piece : order) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " after " << at << "\n" << text;
        at = found;
    }
}

// One field rule: the children of the single device, a predicate on the parsed entry, and a label
// printed when the predicate fails.
struct FieldCase {
    std::string children;
    std::function<bool(const sSiteDeviceEntry&)> check;
    const char* what;
};

class SiteFileFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SiteFileFields, ReadAsWritten)
{
    EXPECT_TRUE(GetParam().check(readOne(GetParam().children))) << GetParam().what;
}

// Reading rules: a missing or non-numeric ipport gives 502, leading spaces are skipped and text
// after the digits is ignored (" 5020x" gives 5020), a negative messwerknr gives 0, only lowercase
// "true" is true, and a double accepts a comma or a point, falling back to 33.0. A state above 2
// gives 0, any nonzero mbisip is true, and mbadr keeps its low 8 bits (259 gives 3). The name
// keeps its spaces with entities decoded, and httpport 0 or 70000 gives 80.
INSTANTIATE_TEST_SUITE_P(
    Rules, SiteFileFields,
    ::testing::Values(
        FieldCase{"<name>a</name>", [](auto& e) { return e.record.ipport == 502; }, "missing ipport"},
        FieldCase{"<ipport>abc</ipport>", [](auto& e) { return e.record.ipport == 502; }, "ipport not a number"},
        FieldCase{"<ipport> 5020x</ipport>", [](auto& e) { return e.record.ipport == 5020; }, "scanf-like prefix"},
        FieldCase{"<messwerknr>-5</messwerknr>", [](auto& e) { return e.messwerknr == 0; }, "negative number"},
        FieldCase{"<messwerknr>4711</messwerknr>", [](auto& e) { return e.messwerknr == 4711; }, "number"},
        FieldCase{"<ignore_messwerknr>True</ignore_messwerknr>", [](auto& e) { return !e.record.ignore_messwerknr; }, "True"},
        FieldCase{"<ignore_messwerknr>true</ignore_messwerknr>", [](auto& e) { return e.record.ignore_messwerknr; }, "true"},
        FieldCase{"<performance_min_alarm>33,5</performance_min_alarm>",
                  [](auto& e) { return e.record.diagnosis.performance_min_alarm == 33.5; }, "comma"},
        FieldCase{"<performance_min_alarm>33.5</performance_min_alarm>",
                  [](auto& e) { return e.record.diagnosis.performance_min_alarm == 33.5; }, "point"},
        FieldCase{"<performance_min_alarm>x</performance_min_alarm>",
                  [](auto& e) { return e.record.diagnosis.performance_min_alarm == 33.0; }, "refused double"},
        FieldCase{"<state_messwerknr>3</state_messwerknr>", [](auto& e) { return e.state_messwerknr == 0; }, "state 3"},
        FieldCase{"<state_messwerknr>2</state_messwerknr>", [](auto& e) { return e.state_messwerknr == 2; }, "state 2"},
        FieldCase{"<mbisip>7</mbisip>", [](auto& e) { return e.record.mbisip; }, "mbisip not 0"},
        FieldCase{"<mbisip>0</mbisip>", [](auto& e) { return !e.record.mbisip; }, "mbisip 0"},
        FieldCase{"<mbadr>259</mbadr>", [](auto& e) { return e.record.mbadr == 3; }, "low 8 bits"},
        FieldCase{"<name>  A &amp; B </name>", [](auto& e) { return e.name == "  A & B "; }, "whole text"},
        FieldCase{"<name>a</name>", [](auto& e) { return e.record.httpport == 80; }, "missing httpport"},
        FieldCase{"<httpport>18080</httpport>", [](auto& e) { return e.record.httpport == 18080; }, "httpport"},
        FieldCase{"<httpport>0</httpport>", [](auto& e) { return e.record.httpport == 80; }, "httpport 0"},
        FieldCase{"<httpport>70000</httpport>", [](auto& e) { return e.record.httpport == 80; }, "httpport too big"},
        FieldCase{"<bps>8E1</bps><baud>19200</baud>",
                  [](auto& e) { return e.record.bps == "8E1" && e.record.baud == 19200; }, "serial"}));

// A damaged file still loads, and every value that fell back to its default is named.
TEST(SiteFile, UnreadableFieldsAreNamedAndKeepTheirDefaults)
{
    sSiteFile site;
    std::vector<std::string> warnings;
    // The parse still succeeds despite four bad fields, and the valid mbadr and baud around them
    // are read normally.
    ASSERT_EQ(ParseSiteFile(siteWith("<name>GC-Nord</name><ipport>abc</ipport><mbadr>3</mbadr>"
                                     "<state_messwerknr>3</state_messwerknr><ignore_messwerknr>True</ignore_messwerknr>"
                                     "<performance_min_alarm>x</performance_min_alarm><baud>19200</baud>"),
                            site, &warnings),
              "");
    ASSERT_EQ(site.devices.size(), 1u);
    EXPECT_EQ(site.devices[0].record.ipport, 502);
    EXPECT_EQ(site.devices[0].record.mbadr, 3);
    // There is one warning per field that fell back, in document order, prefixed with the device
    // name, quoting the raw text.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "GC-Nord: Feld <ipport> ungültig: \"abc\", Vorgabe wird benutzt",
                            "GC-Nord: Feld <state_messwerknr> ungültig: \"3\", Vorgabe wird benutzt",
                            "GC-Nord: Feld <ignore_messwerknr> ungültig: \"True\", Vorgabe wird benutzt",
                            "GC-Nord: Feld <performance_min_alarm> ungültig: \"x\", Vorgabe wird benutzt"}));

    // The vector still holds the four earlier warnings, so this clean parse passes only if
    // ParseSiteFile clears it first.
    ASSERT_EQ(ParseSiteFile(siteWith("<name>GC-Nord</name><ipport>5020</ipport>"), site, &warnings), "");
    EXPECT_TRUE(warnings.empty()) << "a good file gives no warning";
}

TEST(SiteFile, GasPresetsAreReadInTheirElementsAndWrittenInOrder)
{
    sSiteFile site;
    // Fractions are matched by element name: h2o and ch4 are taken, the unknown x and other
    // elements are skipped, "1,5" is read with its comma, and both aga10presets elements add their
    // presets.
    ASSERT_EQ(ParseSiteFile("<site><aga10presets><preset name=\"A\"><h2o>1,5</h2o><ch4>80</ch4><x>1</x></preset>"
                            "<other/></aga10presets><aga10presets><preset name=\"B\"/></aga10presets></site>",
                            site),
              "");
    ASSERT_EQ(site.aga10presets.size(), 2u);
    EXPECT_EQ(site.aga10presets[0].name, "A");
    // ch4 lands at index 0 and h2o at index 21.
    EXPECT_EQ(site.aga10presets[0].fractions[0], 80.0);
    EXPECT_EQ(site.aga10presets[0].fractions[21], 1.5);
    EXPECT_EQ(site.aga10presets[1].name, "B");
    const std::string text = WriteSiteFile(site);
    // Fractions are written in index order and every one is written even when zero, so ch4 comes
    // before hydrogen (0) and hydrogen before h2o.
    const std::size_t ch4 = text.find("<ch4>80.000000</ch4>");
    const std::size_t hydrogen = text.find("<hydrogen>0.000000</hydrogen>");
    const std::size_t h2o = text.find("<h2o>1.500000</h2o>");
    ASSERT_NE(ch4, std::string::npos) << text;
    EXPECT_LT(ch4, hydrogen);
    EXPECT_LT(hydrogen, h2o);
}

TEST(SiteFile, BrokenFilesAreRefusedWithAReason)
{
    // The texts are empty, unclosed, a wrong root, no XML at all, and truncated inside devices.
    for (const std::string& text : {std::string(), std::string("<site>"), std::string("<sites/>"),
                                    std::string("not xml"), std::string("<?xml version=\"1.0\"?><site><devices>")}) {
        sSiteFile site;
        site.client = "unchanged";
        EXPECT_NE(ParseSiteFile(text, site), "") << text;
        // A refused file leaves the target structure unchanged.
        EXPECT_EQ(site.client, "unchanged");
    }
}

TEST(SiteFile, FilePathReplacesTheNineCharacters)
{
    EXPECT_EQ(SiteFilePath("/data", " A/B "), "/data/A_B.xml");
    EXPECT_EQ(SiteFilePath("/data", "a\\b:c*d?e\"f<g>h|i"), "/data/a_b_c_d_e_f_g_h_i.xml");
    EXPECT_EQ(SiteFilePath("/data", "Werk Süd"), "/data/Werk Süd.xml");
}

} // namespace
} // namespace qrn
