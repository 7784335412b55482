/*
 * Checks parseDesktopEntry against a table: only keys of the [Desktop Entry] group count,
 * localized names are skipped, field codes such as %U and %F drop out of Exec, spaces and CR are
 * trimmed, and text outside any group yields an empty entry.
 */
#include "ui/shell/DesktopEntry.h"

#include <gtest/gtest.h>

using namespace qrn::ui;

TEST(DesktopEntry, ReadsNameCommandAndTypesOfTheMainGroupOnly)
{
    struct {
        const char* text;
        sDesktopEntry expected;
    } cases[] = {
        {"[Desktop Entry]\nName=Calc\nName[de]=Tabelle\nExec=localc %U\nMimeType=text/csv;text/plain;\n",
         {"Calc", "localc", {"text/csv", "text/plain"}, false}},
        {"# comment\n[Desktop Entry]\r\nName = Editor \r\nExec=gedit --new-window %F extra\r\nNoDisplay=true\r\n",
         {"Editor", "gedit --new-window extra", {}, true}},
        {"[Desktop Action new]\nExec=other\n[Desktop Entry]\nExec=main\n", {"", "main", {}, false}},
        {"Name=outside any group\n=\n[\n", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDesktopEntry(c.text), c.expected) << c.text;
}
