/*
 * Tests CPasswordList, which converts between settings section entries and sJbPw records. It
 * covers reading, writing passwords as salted digests, matching a typed password, detecting
 * duplicates through digests, and strings that only look like digests.
 */
#include "core/access/CPasswordList.h"

#include <gtest/gtest.h>

using namespace qrn;

TEST(CPasswordList, ReadingSkipsShortAndForeignValues)
{
    // Each value is a level letter followed by the password. The first, fourth and fifth entries
    // give levels 1 to 3. The entry with nothing after its letter and the one with an unknown
    // letter are skipped.
    CPasswordList::SectionEntries section{
        {"anna", "Ogeheim"}, {"x", "O"}, {"y", "Xabc"}, {"bert", "Cpw"}, {"carl", "Epw3"}};
    auto list = CPasswordList::FromSection(section);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (sJbPw{"anna", "geheim", 1}));
    EXPECT_EQ(list[1].level, 2);
    EXPECT_EQ(list[2].level, 3);
}

TEST(CPasswordList, SavedPasswordsAreSaltedDigestsThatStillMatch)
{
    // The level 4 entry is outside the written range and is dropped.
    std::vector<sJbPw> typed{{"anna", "geheim", 1}, {"bad", "x", 4}, {"carl", "geheim", 3}};
    auto section = CPasswordList::ToSection(typed);
    ASSERT_EQ(section.size(), 2u) << "level 4 is not written";
    for (const auto& [name, value] : section)
        EXPECT_EQ(value.find("geheim"), std::string::npos) << "no clear text in the settings";
    // Comparing from the second character leaves the level letter out, so only the digests are
    // compared.
    EXPECT_NE(section[0].second.substr(1), section[1].second.substr(1)) << "salted: equal passwords differ";

    auto stored = CPasswordList::FromSection(section);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_TRUE(CPasswordList::Matches(stored[0], "geheim"));
    EXPECT_FALSE(CPasswordList::Matches(stored[0], "geheim "));
    // Saving again keeps the digests as they are.
    EXPECT_EQ(CPasswordList::ToSection(stored), section);
}

TEST(CPasswordList, DuplicateCheckSeesThroughDigests)
{
    auto stored = CPasswordList::FromSection(CPasswordList::ToSection({{"anna", "geheim", 1}}));
    // SamePassword compares correctly whether one side is a stored digest or both are clear text.
    EXPECT_TRUE(CPasswordList::SamePassword(stored[0], sJbPw{"neu", "geheim", 2}));
    EXPECT_FALSE(CPasswordList::SamePassword(stored[0], sJbPw{"neu", "anders", 2}));
    EXPECT_TRUE(CPasswordList::SamePassword(sJbPw{"a", "x", 1}, sJbPw{"b", "x", 2}));
}

TEST(CPasswordList, MalformedDigestIsTreatedAsClearText)
{
    // Each string starts like a digest but fails a later check, so it is compared literally as the
    // password.
    for (const char* bad : {"$pbkdf2-sha256$", "$pbkdf2-sha256$0$00$00", "$pbkdf2-sha256$99999999999$00$ab",
                            "$pbkdf2-sha256$10$zz$00"}) {
        EXPECT_FALSE(CPasswordList::IsDigest(bad)) << bad;
        EXPECT_TRUE(CPasswordList::Matches(sJbPw{"a", bad, 1}, bad));
    }
}
