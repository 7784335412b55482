// Fetching the archives over HTTP: the credentials, the password prompt on 401 with its retry
// and its cancel, transfer errors reported once, and the rows of both archives.
#include "ArchiveFixtures.h"
#include "LoopbackHttp.h"

#include "core/errors/CLog_Base.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

using test::HttpReply;
using test::HttpRequest;
using test::HttpTestServer;

// In the rows this instant is shown as 2023-11-14 22:13:20.
constexpr std::int64_t kT0 = 1700000000;

std::string bytesOf(const std::vector<std::uint8_t>& b)
{
    return std::string(b.begin(), b.end());
}

// The device side: the event archive behind basic authentication with password "geheim".
struct Device {
    std::string eventArchive;
    std::string parameterArchive;
    // Each request is answered from the credentials and the exact URL. Wrong user or password gets
    // 401, only the two archive paths are served, and anything else gets 404.
    HttpTestServer server{[this](const HttpRequest& r) {
        if (r.user != "gcuser" || r.password != "geheim")
            return HttpReply{401, "", true};
        if (r.url == "//protected/getevtlog")
            return HttpReply{200, eventArchive};
        if (r.url == "/protected/getparlog")
            return HttpReply{200, parameterArchive};
        return HttpReply{404, ""};
    }};
    sArchiveSource source(const std::string& password) const { return {"127.0.0.1", server.Port(), password}; }
};

// Records what the log asked the user and showed.
struct User {
    std::vector<std::optional<std::string>> answers;
    int prompts = 0;
    std::vector<std::string> warnings;
    // The first handler answers the password prompts, and the second collects the warnings that
    // are shown.
    CLog_Base::sHandlers handlers()
    {
        return {[this]() -> std::optional<std::string> {
                    // Answers are given in order, and every prompt after them gets nullopt. The
                    // count includes those extra prompts.
                    const auto answer = prompts < static_cast<int>(answers.size()) ? answers[prompts] : std::nullopt;
                    ++prompts;
                    return answer;
                },
                [this](const std::string& text) { warnings.push_back(text); }};
    }
};

void putEvents(Device& d)
{
    // The ring holds three slots with oldest 1 and newest 0, so it has wrapped and lists slots 1,
    // 2 and 0 in time order.
    test::EventRing ring(3, 1, 0);
    ring.slot(1, kT0, u"+W Druck").slot(2, kT0 + 10, u"-W Druck").slot(0, kT0 + 20, u"Neustart");
    d.eventArchive = bytesOf(ring.bytes);
}

TEST(ArchiveDownload, StoredPasswordFetchesTheEventRows)
{
    Device device;
    putEvents(device);
    User user;
    CEvtLog log(device.source("geheim"), user.handlers());
    sLogTable table;
    EXPECT_EQ(ReadArchiveBlocking(log, table), CLog_Base::EOutcome::Filled);
    EXPECT_EQ(user.prompts, 0);
    EXPECT_EQ(table.header, (std::vector<std::string>{"Zeit", "Typ", "Info"}));
    ASSERT_EQ(table.rows.size(), 3u);
    // Each event row has the time, the split-off state and class mark, and the rest of the text
    // with its leading blank. A message without a mark leaves the type column empty.
    EXPECT_EQ(table.rows[0], (std::vector<std::string>{"2023-11-14 22:13:20", "+ W", " Druck"}));
    EXPECT_EQ(table.rows[1], (std::vector<std::string>{"2023-11-14 22:13:30", "- W", " Druck"}));
    EXPECT_EQ(table.rows[2], (std::vector<std::string>{"2023-11-14 22:13:40", "", "Neustart"}));
    ASSERT_EQ(table.rowTimes.size(), 3u);
    EXPECT_EQ(table.rowTimes[2], std::optional<std::time_t>(kT0 + 20));
}

TEST(ArchiveDownload, UnauthorizedAsksForThePasswordAndRepeats)
{
    Device device;
    putEvents(device);
    User user;
    // The empty stored password brings a 401 and the first prompt. The wrong answer brings a
    // second 401 and prompt, and the right one fills the table.
    user.answers = {std::string("falsch"), std::string("geheim")};
    CEvtLog log(device.source(""), user.handlers());
    sLogTable table;
    EXPECT_EQ(ReadArchiveBlocking(log, table), CLog_Base::EOutcome::Filled);
    EXPECT_EQ(user.prompts, 2);
    EXPECT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(log.Password(), "geheim") << "kept for the next refresh";
    // A 401 is answered by the prompt alone and raises no warning.
    EXPECT_TRUE(user.warnings.empty());
}

TEST(ArchiveDownload, CancelledPromptEndsTheDownload)
{
    // Going on without a password would only bring the next 401 and the next prompt.
    Device device;
    putEvents(device);
    User user;
    CEvtLog log(device.source(""), user.handlers());
    sLogTable table;
    EXPECT_EQ(ReadArchiveBlocking(log, table), CLog_Base::EOutcome::Cancelled);
    EXPECT_EQ(user.prompts, 1);
    EXPECT_TRUE(user.warnings.empty());
    // After the cancel no second request reaches the server.
    EXPECT_EQ(device.server.Received().size(), 1u);
    EXPECT_FALSE(log.Running());
}

TEST(ArchiveDownload, TransferErrorIsShownOnceAndNothingParsed)
{
    HttpTestServer server([](const HttpRequest&) { return HttpReply{503, ""}; });
    User user;
    // The third argument is the register name lookup, which is left empty here.
    CParLog log({"127.0.0.1", server.Port(), "x"}, user.handlers(), nullptr);
    sLogTable table;
    // The earlier row is there to show that a failed transfer leaves the table unchanged.
    table.rows = {{"old"}};
    EXPECT_EQ(ReadArchiveBlocking(log, table), CLog_Base::EOutcome::Failed);
    // The warning combines the status code and its standard reason phrase.
    EXPECT_EQ(user.warnings, (std::vector<std::string>{"HTTP Response 503 Service Unavailable"}));
    EXPECT_EQ(table.rows.size(), 1u) << "the grid keeps what it showed";
}

TEST(ArchiveDownload, DeviceWithoutAddressStartsNothing)
{
    User user;
    CEvtLog log({"", 80, ""}, user.handlers());
    EXPECT_EQ(log.Url(), "");
    // Without a host no URL is built, and ReadArchive reports that it started nothing.
    EXPECT_FALSE(log.ReadArchive([] {}));
}

TEST(ArchiveDownload, ParameterRowsNameTheVariableOrShowQuestionMarks)
{
    Device device;
    // The list has room for three entries and claims two.
    test::ParameterList list(3, 2);
    list.entry(0, kT0, 610, u"90,0", u"95,5").entry(1, kT0 + 1, 4242, u"a", u"b");
    device.parameterArchive = bytesOf(list.bytes);
    User user;
    CParLog log(device.source("geheim"), user.handlers(), [](int reg) -> std::optional<CParLog::sVariableName> {
        if (reg == 610)
            return CParLog::sVariableName{"3.2.1", "Sollwert Säule"};
        return std::nullopt;
    });
    sLogTable table;
    ASSERT_EQ(ReadArchiveBlocking(log, table), CLog_Base::EOutcome::Filled);
    EXPECT_EQ(table.header, (std::vector<std::string>{"Zeit", "Koordinate", "Name", "alter Wert", "neuer Wert"}));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0], (std::vector<std::string>{"2023-11-14 22:13:20", "3.2.1", "Sollwert Säule", "90,0", "95,5"}));
    EXPECT_EQ(table.rows[1], (std::vector<std::string>{"2023-11-14 22:13:21", "???", "???", "a", "b"}));
}

TEST(ArchiveDownload, TruncatedArchiveGivesAnEmptyListWithoutMessage)
{
    Device device;
    putEvents(device);
    // Dropping one byte breaks the exact size rule, so nothing parses. The download still reports
    // Filled, with an empty table and no warning.
    device.eventArchive.pop_back();
    User user;
    CEvtLog log(device.source("geheim"), user.handlers());
    sLogTable table;
    EXPECT_EQ(ReadArchiveBlocking(log, table), CLog_Base::EOutcome::Filled);
    EXPECT_TRUE(table.rows.empty());
    EXPECT_TRUE(user.warnings.empty());
}

} // namespace
} // namespace qrn
