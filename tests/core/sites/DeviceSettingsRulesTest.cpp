/*
 * Table tests of the device settings rules: the syntax of IP addresses, taking a Modbus settings
 * page into a device record while checking it against the other devices of the site, and picking
 * the next free numbered name. Each page case gives the typed texts and expects either an error
 * message with the field to focus, or, when it passes, the values written into the edited record.
 */
#include "core/sites/DeviceSettingsRules.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

TEST(DeviceSettingsRules, IpAddresses)
{
    struct Case { const char* text; bool valid; };
    // Valid addresses have exactly four dotted decimal parts, each no higher than 254, and are not
    // all zero; trailing characters or spaces, a wrong count of parts, signs, letters and numbers
    // too long for a part are all refused.
    const Case cases[] = {
        {"192.168.0.1", true},   {"10.0.0.1", true},     {"0.0.0.1", true},      {"254.254.254.254", true},
        {"192.168.0.255", false}, // 255 is refused in every place
        {"255.1.1.1", false},    {"0.0.0.0", false},     {"10.0.0.1x", false},   {"10.0.0.1 ", false},
        {"10.0.0", false},       {"10.0.0.1.5", false},  {"", false},            {"a.b.c.d", false},
        {"-1.0.0.1", false},     {"99999999999.0.0.1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidIpAddress(c.text), c.valid) << '"' << c.text << '"';
}

// Builds the four typed texts of a page; the passwords are fixed so the serial test can check that
// they are copied into the record.
sModbusPageFields page(const char* mbadr, const char* ip, const char* port, const char* vncPort)
{
    sModbusPageFields f;
    f.mbadr = mbadr;
    f.ipadresse = ip;
    f.ipport = port;
    f.vnc_ipport = vncPort;
    f.vnc_password = "vnc";
    f.http_password = "http";
    return f;
}

TEST(DeviceSettingsRules, PageOfATcpDevice)
{
    struct Case {
        sModbusPageFields fields;
        const char* error;
        EPageField focus;
    };
    // The Modbus address must lie in 1..255: 0 and 256 are refused with the typed value in
    // brackets, and an empty text is refused without it. A duplicate needs the same address and
    // port on a TCP device, and its message names that device after a newline.
    const Case cases[] = {
        {page("1", "10.0.0.5", "502", "4831"), "", EPageField::None},
        {page("0", "10.0.0.5", "502", "4831"), "Modbusadresse unzulässig (0)", EPageField::ModbusAddress},
        {page("256", "10.0.0.5", "502", "4831"), "Modbusadresse unzulässig (256)", EPageField::ModbusAddress},
        {page("", "10.0.0.5", "502", "4831"), "Modbusadresse unzulässig", EPageField::ModbusAddress},
        {page("1", "10.0.0.7", "502", "4831"), "IP-Adresse doppelt belegt\n(GC B)", EPageField::IpAddress},
        {page("1", "192.168.0.255", "502", "4831"), "ungültige IP-Adresse", EPageField::IpAddress},
        {page("1", "10.0.0.5", "65536", "4831"), "IP-Port ungültig", EPageField::IpPort},
        {page("1", "10.0.0.5", "", "4831"), "IP-Port ungültig", EPageField::IpPort},
        {page("1", "10.0.0.5", "502", "x"), "IP-Port ungültig", EPageField::VncPort},
        // A serial device elsewhere may share the address text: only TCP devices collide.
        {page("1", "10.0.0.9", "502", "4831"), "", EPageField::None},
        // The same address on another port is another device (the simulator, a gateway).
        {page("1", "10.0.0.7", "15021", "4831"), "", EPageField::None},
        {page("1", "127.0.0.1", "15020", "4831"), "IP-Adresse doppelt belegt\n(GC-Nord)", EPageField::IpAddress},
        {page("1", "127.0.0.1", "15022", "4831"), "", EPageField::None},
    };
    const std::vector<sOtherDevice> others{{"GC B", true, "10.0.0.7", 502},
                                           {"GC C", false, "10.0.0.9", 502},
                                           {"GC-Nord", true, "127.0.0.1", 15020},
                                           {"GC-Sued", true, "127.0.0.1", 15021}};
    for (const Case& c : cases) {
        // Each case starts from a fresh record, so nothing taken from one case carries over into
        // the next.
        sDeviceRecord edit;
        const sPageCheck check = TakeModbusPage(c.fields, edit, others);
        EXPECT_EQ(check.error, c.error) << c.fields.mbadr << " " << c.fields.ipadresse;
        EXPECT_EQ(check.focus, c.focus) << c.fields.mbadr << " " << c.fields.ipadresse;
    }
}

// A serial device accepts an empty address text, and empty port texts are replaced by 502 and
// 4831, overwriting the 600 and 5000 already in the record.
TEST(DeviceSettingsRules, SerialDeviceTakesDefaultsForEmptyPortsAndAnyAddressText)
{
    sDeviceRecord edit;
    edit.mbisip = false;
    edit.ipport = 600;
    edit.vnc_ipport = 5000;
    const sPageCheck check = TakeModbusPage(page("7", "", "", ""), edit, {});
    // An empty error and a focus of None mean the page passed.
    EXPECT_EQ(check, sPageCheck{});
    EXPECT_EQ(edit.mbadr, 7);
    EXPECT_EQ(edit.ipport, 502);
    EXPECT_EQ(edit.vnc_ipport, 4831);
    EXPECT_EQ(edit.vnc_password, "vnc");
    EXPECT_EQ(edit.http_password, "http");
}

TEST(DeviceSettingsRules, NumberedNames)
{
    // Only names made of the base, a space and a number count: "GC 9" and "neuer GC x" are
    // skipped, so {3, 1} gives 3 + 1 = 4, and an empty list gives 1.
    EXPECT_EQ(NextNumberedName("neuer GC", {}), "neuer GC 1");
    EXPECT_EQ(NextNumberedName("neuer GC", {"neuer GC 3", "GC 9", "neuer GC x", "neuer GC 1"}), "neuer GC 4");
}

} // namespace
} // namespace qrn
