/*
 * Table-driven checks of the page conventions: parsing ReadFromDevice values against a set of
 * known macros, recognising the write address, decoding form data, and classifying navigation
 * requests. Each parameterised row holds the input and the whole expected struct, compared with
 * ==. The input is streamed into the failure message, so a failing row names itself.
 */
#include "core/workflows/PageConventions.h"

#include <gtest/gtest.h>

namespace qrn::test {
namespace {

struct ReadCase {
    const char* value;
    sReadFromDevice expected;
};
class ReadFromDevice : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFromDevice, BindsOrShowsThePartAtFault)
{
    // Only these two names are known, so "Unknown:W" fails on the macro and shows it, while
    // "CalCount:X" passes the macro and shows only the letter.
    const KnownMacro known = [](std::string_view m) { return m == "CalCount" || m == "MSMode"; };
    EXPECT_EQ(ParseReadFromDevice(GetParam().value, known), GetParam().expected) << GetParam().value;
}

// In the good rows the letter comes out upper-cased, a lower-case letter gives false in the fourth
// field, and blanks around either part are trimmed, as " MSMode : n " shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFromDevice,
    ::testing::Values(
        // Upper case: kept up to date; lower case: filled once.
        ReadCase{"CalCount:W", {true, "CalCount", 'W', true, "???"}},
        ReadCase{"CalCount:w", {true, "CalCount", 'W', false, "???"}},
        ReadCase{" MSMode : n ", {true, "MSMode", 'N', false, "???"}},
        ReadCase{"MSMode:K", {true, "MSMode", 'K', true, "???"}},
        ReadCase{"MSMode:e", {true, "MSMode", 'E', false, "???"}},
        // Faults: the whole value, the macro or the letter followed by "???".
        ReadCase{"CalCount", {false, "", 0, false, "CalCount???"}},
        ReadCase{"CalCount:W:x", {false, "", 0, false, "CalCount:W:x???"}},
        ReadCase{"Unknown:W", {false, "", 0, false, "Unknown???"}},
        ReadCase{"CalCount:X", {false, "", 0, false, "X???"}},
        ReadCase{"CalCount:WW", {false, "", 0, false, "WW???"}},
        ReadCase{"CalCount:", {false, "", 0, false, "???"}},
        ReadCase{":W", {false, "", 0, false, "???"}}));

// The word must be the last path segment, in exactly one of the two spellings; a query or fragment
// may follow it. A prefix, a further segment, an all-lower spelling or the word only in the query
// all fail.
TEST(PageConventions, TheWriteWordIsAcceptedInBothSpellingsAsAWholePathSegment)
{
    for (const char* yes : {"WriteToDevice", "WriteToDEVICE", "file:///opt/wf/WriteToDevice?CalMode=1",
                            "file:///opt/wf/WriteToDEVICE#x", "http://host/WriteToDevice"})
        EXPECT_TRUE(IsWriteAddress(yes)) << yes;
    for (const char* no : {"writetodevice", "file:///opt/wf/MyWriteToDevice", "file:///opt/wf/WriteToDevice/x",
                           "file:///opt/wf/page.html?WriteToDevice", ""})
        EXPECT_FALSE(IsWriteAddress(no)) << no;
}

// Pieces are split at '&' and trimmed. A piece without '=' or with a second '=' is dropped, an
// empty name or value is kept, and '+' becomes a space.
TEST(PageConventions, FormDataAreDecodedAsUtf8PercentEncoding)
{
    EXPECT_EQ(DecodeFormData("CalMode=1&StreamName_S1=Gr%C3%B6%C3%9Fe+Nord& MSMode = 2 &x&a=b=c&=v&n="),
              (std::vector<sFormField>{{"CalMode", "1"}, {"StreamName_S1", "Größe Nord"}, {"MSMode", "2"}, {"", "v"}, {"n", ""}}));
    // A byte that is no UTF-8 on its own (Latin-1 "ö") drops its piece; a stray "%" stays.
    EXPECT_EQ(DecodeFormData("a=%F6&b=100%&c=%4"), (std::vector<sFormField>{{"b", "100%"}, {"c", "%4"}}));
    EXPECT_EQ(PercentDecodeUtf8("%ED%A0%80", false), std::nullopt) << "a surrogate is no UTF-8";
    EXPECT_EQ(PercentDecodeUtf8("%C0%AF", false), std::nullopt) << "an overlong form is no UTF-8";
    EXPECT_EQ(PercentDecodeUtf8("a+b", false), "a+b");
}

// network is passed straight to ClassifyNavigation. In the table it moves http(s) from
// OpenExternal to InPane, while mailto stays external and ftp, javascript and smb are refused
// either way.
struct NavigationCase {
    const char* address;
    bool network;
    sNavigation expected;
};
class Navigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(Navigation, WriteAndGotoComeBeforeTheLinkRules)
{
    EXPECT_EQ(ClassifyNavigation(GetParam().address, "/opt/wf", GetParam().network), GetParam().expected)
        << GetParam().address;
}

// File addresses must lie inside the folder and have an empty or localhost host, so "..", the
// prefix-sharing "/opt/wfx" and the folder itself are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Navigation,
    ::testing::Values(
        // A form's relative action resolves beside the page, to a "file://" address.
        NavigationCase{"file:///opt/wf/WriteToDevice?CalMode=1", false,
                       {ENavigation::Write, "", {{"CalMode", "1"}}}},
        NavigationCase{"http://host/WriteToDEVICE?a=b", false, {ENavigation::Write, "", {{"a", "b"}}}},
        NavigationCase{"goto:end", false, {ENavigation::GotoScreen, "end", {}}},
        NavigationCase{"goto:Schritt%202", false, {ENavigation::GotoScreen, "Schritt 2", {}}},
        NavigationCase{"https://www.qrn.de/", false, {ENavigation::OpenExternal, "", {}}},
        NavigationCase{"mailto:service@qrn.de", true, {ENavigation::OpenExternal, "", {}}},
        NavigationCase{"https://www.qrn.de/", true, {ENavigation::InPane, "", {}}},
        NavigationCase{"file:///opt/wf/page2.html", false, {ENavigation::InPane, "", {}}},
        NavigationCase{"file://localhost/opt/wf/img/a.png", false, {ENavigation::InPane, "", {}}},
        NavigationCase{"about:blank", false, {ENavigation::InPane, "", {}}},
        // Nothing outside the folder, no desktop entries elsewhere, no other schemes.
        NavigationCase{"file:///usr/share/applications/xterm.desktop", false, {ENavigation::Refuse, "", {}}},
        NavigationCase{"file:///opt/wf/../secret.html", false, {ENavigation::Refuse, "", {}}},
        NavigationCase{"file:///opt/wfx/page.html", false, {ENavigation::Refuse, "", {}}},
        NavigationCase{"file:///opt/wf", false, {ENavigation::Refuse, "", {}}},
        NavigationCase{"file://otherhost/opt/wf/page.html", false, {ENavigation::Refuse, "", {}}},
        NavigationCase{"ftp://host/file", true, {ENavigation::Refuse, "", {}}},
        NavigationCase{"javascript:alert(1)", true, {ENavigation::Refuse, "", {}}},
        NavigationCase{"smb://server/share", true, {ENavigation::Refuse, "", {}}}));

} // namespace
} // namespace qrn::test
