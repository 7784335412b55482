// The client against scripted device stand-ins on loopback sockets.

#include "VncPeer.h"

#include "LoopbackModbus.h"
#include "core/remote/CVncClient.h"
#include "core/remote/VncAuth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace qrn {
namespace {

using test::VncPeer;
using test::VncPeerConnection;
using test::WaitUntil;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Vector from the openssl command line (see VncAuthTest): "gc5820" and the challenge 00..0f.
const VncChallenge kChallenge{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const Bytes kResponse{0x0d, 0xcf, 0xba, 0x7d, 0xbe, 0x96, 0x3c, 0xb3, 0x68, 0x69, 0x63, 0x0d, 0xb5, 0x4f, 0x6f, 0x28};

// Plays the device's side of the login. It sends the 16-byte challenge, reads the 16-byte answer,
// sends one zero byte, then reads one byte back; callers may keep both replies.
void login(VncPeerConnection& c, Bytes* response = nullptr, Bytes* init = nullptr)
{
    c.Send(Bytes(kChallenge.begin(), kChallenge.end()));
    Bytes got = c.Read(16);
    c.Send({0});
    Bytes initByte = c.Read(1);
    if (response)
        *response = got;
    if (init)
        *init = initByte;
}

// A client with a clock the test moves and the password "gc5820".
struct ClientRig {
    CVncFramebuffer image;
    CVncLog log;
    // The client's clock returns this value, so tests step through the retry pause without
    // waiting.
    CVncClient::Clock::time_point now{};
    // These counters are polled through WaitUntil while the connection runs, hence atomic.
    std::atomic<int> updates{0};
    std::atomic<int> ended{0};
    std::atomic<int> endedLoggedIn{0};
    // A plain int suffices: the password source runs inside Tick on the test thread, as the counts
    // right after Tick show.
    int passwordRequests = 0;
    // Declared after image, log and now, so those exist when the client is built and are destroyed
    // only after it.
    CVncClient client{image, log,
                      sVncClientEvents{[this] { ++updates; },
                                       [this](bool loggedIn) {
                                           // ended counts every end of an attempt; endedLoggedIn
                                           // only those that came after a successful login.
                                           if (loggedIn)
                                               ++endedLoggedIn;
                                           ++ended;
                                       }},
                      [this] { return now; }};

    explicit ClientRig(int port, std::string host = "127.0.0.1")
    {
        client.SetHost(std::move(host), port);
        client.SetPasswordSource([this]() -> std::optional<CVncSecret> {
            ++passwordRequests;
            return CVncSecret("gc5820");
        });
    }
    // Trace entries are left out, so the lists compare only the messages shown to the user.
    std::vector<std::string> notices() const
    {
        std::vector<std::string> texts;
        for (const sLogEntry& e : log.Entries())
            if (e.level != sLogEntry::kTrace)
                texts.push_back(e.text);
        return texts;
    }
    bool logged(const std::string& text) const
    {
        const auto texts = notices();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST(VncClientTest, ADeviceClosingAfterTheChallengeIsRetriedFiveSecondsLater)
{
    // The device ends the connection instead of telling the login result. It takes the answer
    // first: a socket closed with unread data resets the connection, and the client would report
    // a receive error instead of the device's end.
    VncPeer peer([](VncPeerConnection& c, int) {
        c.Send(Bytes(kChallenge.begin(), kChallenge.end()));
        c.Read(16);
    });
    ClientRig rig(peer.Port());
    rig.client.Tick();
    // Tick only starts the attempt; the rest runs on, so the test waits for the end event.
    ASSERT_TRUE(WaitUntil([&] { return rig.ended == 1; }));
    EXPECT_EQ(rig.notices(), (std::vector<std::string>{"Verbindungsaufbau...", "Verbindung hergestellt", "Login...",
                                                       "Verbindung durch GC beendet", "Login fehlgeschlagen"}));
    rig.client.Tick(); // takes the ended attempt in and starts the pause
    // Up to 4999 ms no new attempt starts; at exactly 5 s the second one does.
    for (std::chrono::milliseconds t : {1000ms, 2000ms, 3000ms, 4000ms, 4999ms}) {
        rig.now = CVncClient::Clock::time_point{} + t;
        rig.client.Tick();
        EXPECT_EQ(rig.client.Attempts(), 1) << "at " << t.count();
    }
    rig.now = CVncClient::Clock::time_point{} + 5s;
    rig.client.Tick();
    EXPECT_EQ(rig.client.Attempts(), 2);
    EXPECT_TRUE(WaitUntil([&] { return peer.Connections() == 2; }));
    EXPECT_EQ(rig.passwordRequests, 2) << "the password is asked for before every attempt";
}

TEST(VncClientTest, LoginAnswersTheChallengeThenAnOversizedRawUpdateEndsTheConnection)
{
    Bytes response, init;
    VncPeer peer([&](VncPeerConnection& c, int) {
        login(c, &response, &init);
        // 80 x 80 raw pixels: 12800 bytes, more than the receive buffer may take.
        c.Send({0, 0, 0, 1, 0, 0, 0, 0, 0, 80, 0, 80, 0, 0, 0, 0});
        c.WaitForClose();
    });
    ClientRig rig(peer.Port());
    rig.client.Tick();
    ASSERT_TRUE(WaitUntil([&] { return rig.ended == 1; }));
    // The client's answer must match the independently computed vector for kChallenge.
    EXPECT_EQ(response, kResponse);
    EXPECT_EQ(init, Bytes{kResponse[8]});
    EXPECT_EQ(rig.endedLoggedIn, 1);
    EXPECT_TRUE(rig.logged("Login erfolgreich"));
    EXPECT_TRUE(rig.logged("unerwartete Buffergröße (12800 Bytes)"));
    EXPECT_EQ(rig.notices().back(), "Verbindung verloren");
    // Traces are included here, unlike in notices(), so no entry of any level may contain the
    // password.
    for (const sLogEntry& e : rig.log.Entries())
        EXPECT_EQ(e.text.find("gc5820"), std::string::npos) << "the password is never logged";
}

TEST(VncClientTest, UpdatesAreDrawnAndEventsSentOnTheSameSocket)
{
    Bytes events;
    std::mutex eventsLock;
    VncPeer peer([&](VncPeerConnection& c, int) {
        login(c);
        c.Send({0, 0, 0, 1, 0, 5, 0, 6, 0, 1, 0, 1, 0, 0, 0, 0, 0x1F, 0x00}); // one blue pixel at (5, 6)
        // Reads the four events in the order sent, 4 + 6 + 4 + 4 = 18 bytes, the size the wait
        // below expects.
        Bytes got = c.Read(4 + 6 + 4 + 4);
        std::lock_guard lock(eventsLock);
        events = got;
    });
    ClientRig rig(peer.Port());
    // Before the first Tick there is no connection, so SendKey returns false.
    EXPECT_FALSE(rig.client.SendKey(0x26, true)) << "nothing is sent without a connection";
    rig.client.Tick();
    ASSERT_TRUE(WaitUntil([&] { return rig.updates == 1; }));
    EXPECT_EQ(rig.image.Pixel(5, 6), 0xFF0000FFu);
    EXPECT_TRUE(rig.client.LoggedIn());
    EXPECT_TRUE(rig.client.SendKey(0x26, true));
    EXPECT_TRUE(rig.client.SendPointer(1, -3, 300));
    EXPECT_TRUE(rig.client.SendSpecialKey(227));
    EXPECT_TRUE(rig.client.SendKey(0x26, false));
    // The events arrive on the peer's thread, so the size is read under the same mutex the peer
    // writes with.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(eventsLock);
        return events.size() == 18;
    }));
    EXPECT_EQ(events, (Bytes{4, 0, 0x26, 0, 5, 1, 0, 0, 1, 44, 4, 0, 227, 0, 4, 1, 0x26, 0}));
}

TEST(VncClientTest, DisconnectEndsAReceiveThreadBlockedInARead)
{
    std::atomic<bool> sawClose{false};
    VncPeer peer([&](VncPeerConnection& c, int) {
        login(c);
        sawClose = c.WaitForClose(); // the device stays silent: the client's worker sits in recv
    });
    ClientRig rig(peer.Port());
    rig.client.Tick();
    ASSERT_TRUE(WaitUntil([&] { return rig.client.LoggedIn(); }));
    // Disconnect must return within two seconds even though the worker is blocked in recv.
    const auto before = std::chrono::steady_clock::now();
    rig.client.Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s) << "the read must not hold Disconnect";
    EXPECT_FALSE(rig.client.AttemptRunning());
    EXPECT_FALSE(rig.client.LoggedIn());
    EXPECT_TRUE(WaitUntil([&] { return sawClose.load(); }));
    EXPECT_FALSE(rig.logged("Verbindung verloren")) << "a disconnect of our own is no loss";
    // Shown again, the next tick reconnects without the pause of a loss.
    rig.client.Tick();
    // Attempts also counts the first connection, so the immediate reconnect makes two.
    EXPECT_EQ(rig.client.Attempts(), 2);
}

TEST(VncClientTest, DisconnectDoesNotWaitForAPendingConnect)
{
    // The test relies on a connect to this port staying pending, so Disconnect has to abandon it
    // rather than wait.
    test::Blackhole hole;
    ClientRig rig(hole.Port());
    rig.client.Tick();
    ASSERT_TRUE(WaitUntil([&] { return rig.logged("Verbindungsaufbau..."); }));
    const auto before = std::chrono::steady_clock::now();
    rig.client.Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_FALSE(rig.client.AttemptRunning());
}

struct FailureCase {
    const char* name;
    std::string host;
    bool refusingPort;
    std::string message;
};

class VncClientFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(VncClientFailureTest, AFailedAttemptIsLoggedAsAnError)
{
    const FailureCase& c = GetParam();
    test::RefusingPort refusing;
    ClientRig rig(refusing.Port(), c.host);
    rig.client.Tick();
    ASSERT_TRUE(WaitUntil([&] { return rig.ended == 1; }));
    const auto entries = rig.log.Entries();
    ASSERT_FALSE(entries.empty());
    // The last log entry must carry exactly the expected text at error level.
    EXPECT_EQ(entries.back(), (sLogEntry{c.message, sLogEntry::kError}));
    EXPECT_EQ(rig.endedLoggedIn, 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, VncClientFailureTest, ::testing::Values(
    FailureCase{"NoAddress", "", true, "IP-Adresse fehlt"},
    // The system's own words for the socket error follow the message.
    FailureCase{"Refused", "127.0.0.1", true, "Verbindungsaufbau fehlgeschlagen: Connection refused"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VncClientTest, ATickWhileThePasswordIsAskedForStartsNothing)
{
    VncPeer peer([](VncPeerConnection& c, int) { c.WaitForClose(); });
    ClientRig rig(peer.Port());
    int asked = 0;
    // A password dialog runs its own event loop, in which the one-second timer ticks again.
    rig.client.SetPasswordSource([&]() -> std::optional<CVncSecret> {
        ++asked;
        // This nested Tick must neither start a second attempt nor ask again, so both counts stay
        // at 1.
        rig.client.Tick();
        return CVncSecret("gc5820");
    });
    rig.client.Tick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rig.client.Attempts(), 1);
}

TEST(VncClientTest, NoPasswordMeansNoAttempt)
{
    VncPeer peer([](VncPeerConnection&, int) {});
    ClientRig rig(peer.Port());
    // The unary plus turns each captureless lambda into a function pointer, so both share one type
    // in the list. A missing password and an empty one each leave Attempts at zero.
    for (std::optional<CVncSecret> (*answer)() : {+[]() -> std::optional<CVncSecret> { return std::nullopt; },
                                                  +[]() -> std::optional<CVncSecret> { return CVncSecret(""); }}) {
        rig.client.SetPasswordSource(answer);
        rig.client.Tick();
        EXPECT_EQ(rig.client.Attempts(), 0);
    }
}

} // namespace
} // namespace qrn
