/*
 * Checks that formatWindowTitle joins screen, device, site and program name with " - " and drops
 * the site and its separator when the site is empty.
 */
#include "ui/shell/WindowTitle.h"

#include <gtest/gtest.h>

using namespace qrn::ui;

TEST(WindowTitle, WithAndWithoutSite)
{
    struct {
        const char* screen;
        const char* device;
        const char* site;
        const char* expected;
    } cases[] = {
        {"Werte", "GC-Nord", "Raffinerie", "Werte - GC-Nord - Raffinerie - QRNViewGC2.0"},
        {"Fehler", "Alle ", "", "Fehler - Alle  - QRNViewGC2.0"},
    };
    // Each part is used as given: the trailing space of "Alle " stays, giving two spaces before
    // the dash.
    for (const auto& c : cases)
        EXPECT_EQ(formatWindowTitle(QString::fromUtf8(c.screen), QString::fromUtf8(c.device),
                                    QString::fromUtf8(c.site), QStringLiteral("QRNViewGC2.0")),
                  QString::fromUtf8(c.expected));
}
