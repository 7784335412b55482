#include "core/app/Texts.h"

#include <gtest/gtest.h>

using namespace qrn;

TEST(Texts, PlaceholderIsReplacedOnLoading)
{
    EXPECT_EQ(LoadText(755), "QRNViewGC2.0 läuft schon");
    EXPECT_EQ(BuiltinText(755), "<APP_NAME> läuft schon");
    EXPECT_EQ(LoadText(999999), "");
}
