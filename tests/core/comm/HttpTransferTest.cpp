// The HTTP client against real servers on loopback: a scripted libmicrohttpd server, a listener
// that never accepts (connect time-out) and a port nobody listens on.
#include "LoopbackHttp.h"
#include "LoopbackModbus.h"

#include "core/comm/CHttpTransfer.h"
#include "core/comm/HttpTexts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>

namespace qrn {
namespace {

using test::HttpReply;
using test::HttpRequest;
using test::HttpTestServer;

// Starts a transfer and waits for its completion callback.
struct Finished {
    std::promise<void> promise;
    // The future is taken at construction, before the transfer can fire the callback, so wait()
    // always has one to wait on.
    std::future<void> future = promise.get_future();
    CHttpTransfer::Completion callback()
    {
        // The callback captures this, so the Finished object must outlive the transfer's
        // completion.
        return [this](CHttpTransfer&) { promise.set_value(); };
    }
    // Bounded at 20 seconds so a transfer that never completes fails the test instead of blocking
    // it.
    bool wait() { return future.wait_for(std::chrono::seconds(20)) == std::future_status::ready; }
};

std::string bufferText(const CHttpTransfer& t)
{
    // Only Length() bytes are taken, because the buffer carries two zero bytes after the data.
    return std::string(t.Buffer().begin(), t.Buffer().begin() + static_cast<std::ptrdiff_t>(t.Length()));
}

TEST(HttpUrl, DeviceAddressPortAndPathAsGiven)
{
    // The path is appended after a slash as given, so a path with a leading slash gives a double
    // slash; an empty address gives an empty URL.
    EXPECT_EQ(DeviceHttpUrl("10.0.0.5", 80, "errorlog"), "http://10.0.0.5:80/errorlog");
    EXPECT_EQ(DeviceHttpUrl("10.0.0.5", 8080, "/protected/getevtlog?typ=bin"),
              "http://10.0.0.5:8080//protected/getevtlog?typ=bin");
    EXPECT_EQ(DeviceHttpUrl("", 80, "errorlog"), "") << "a serial device has no web server";
}

TEST(HttpTexts, ResultCodesAndStatusTexts)
{
    // The first argument is the library result and the second the HTTP status. Result 22 combines
    // with the status text, and a status without a known text leaves only "HTTP Response 502 ".
    EXPECT_EQ(HttpFailureText(0, 200), "");
    EXPECT_EQ(HttpFailureText(28, 0), "Timeout");
    EXPECT_EQ(HttpFailureText(42, 0), "Aborted");
    EXPECT_EQ(HttpFailureText(63, 200), "File zu groß");
    EXPECT_EQ(HttpFailureText(99, 0), "cURL: Fehler 99");
    EXPECT_EQ(HttpFailureText(22, 404), "HTTP Response 404 Not Found");
    EXPECT_EQ(HttpFailureText(22, 502), "HTTP Response 502 ");
    EXPECT_EQ(HttpStatusText(101), "Switching protocols");
    EXPECT_EQ(HttpStatusText(418), "");
}

// Answers from the scripted server, each with the result the client must give.
struct StatusCase {
    const char* name;
    HttpReply reply;
    int libraryResult;
    int httpStatus;
    std::string resultText;
    std::string body;
};

class HttpStatusAnswers : public testing::TestWithParam<StatusCase> {};

TEST_P(HttpStatusAnswers, GiveTheResultText)
{
    const StatusCase& c = GetParam();
    // The reply is captured by reference; the parameter object lives for the whole test.
    HttpTestServer server([&](const HttpRequest&) { return c.reply; });
    CHttpTransfer transfer(server.Port());
    Finished finished;
    ASSERT_TRUE(transfer.DownloadToMemory(server.Url("x"), finished.callback()));
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(transfer.LibraryResult(), c.libraryResult);
    EXPECT_EQ(transfer.HttpStatus(), c.httpStatus);
    EXPECT_EQ(transfer.ResultText(), c.resultText);
    EXPECT_EQ(bufferText(transfer), c.body);
    // The trailing zero bytes are checked only for a successful transfer; every failing case
    // expects an empty body.
    if (c.libraryResult == 0) {
        ASSERT_EQ(transfer.Buffer().size(), transfer.Length() + 2) << "two zero bytes follow the data";
        EXPECT_EQ(transfer.Buffer()[transfer.Length()], 0);
        EXPECT_EQ(transfer.Buffer()[transfer.Length() + 1], 0);
    }
}

// In the Unauthorized case the server sends a challenge, but without credentials the client does
// not retry, so it ends with 22 and status 401.
INSTANTIATE_TEST_SUITE_P(
    Loopback, HttpStatusAnswers,
    testing::Values(StatusCase{"Ok", {200, "hello"}, 0, 200, "", "hello"},
                    StatusCase{"EmptyBody", {200, ""}, 0, 200, "", ""},
                    StatusCase{"NotFound", {404, "nope"}, 22, 404, "HTTP Response 404 Not Found", ""},
                    StatusCase{"BadGateway", {502, ""}, 22, 502, "HTTP Response 502 ", ""},
                    StatusCase{"Unavailable", {503, ""}, 22, 503, "HTTP Response 503 Service Unavailable", ""},
                    StatusCase{"Unauthorized", {401, "", true}, 22, 401, "HTTP Response 401 Unauthorized", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpTransfer, EmptyBodyGivesATwoByteZeroBuffer)
{
    HttpTestServer server([](const HttpRequest&) { return HttpReply{200, ""}; });
    CHttpTransfer transfer(server.Port());
    Finished finished;
    transfer.DownloadToMemory(server.Url("empty"), finished.callback());
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(transfer.Length(), 0u);
    EXPECT_EQ(transfer.Buffer(), (std::vector<std::uint8_t>{0, 0}));
}

TEST(HttpTransfer, CredentialsAnswerTheChallengeAndTheRetrySucceeds)
{
    HttpTestServer server([](const HttpRequest& r) {
        if (r.user == "gcuser" && r.password == "geheim")
            return HttpReply{200, "archive"};
        // Any request without the right user and password gets 401 with a challenge, the third
        // reply field.
        return HttpReply{401, "", true};
    });
    CHttpTransfer transfer(server.Port());
    transfer.SetCredentials("gcuser", "geheim");
    Finished finished;
    transfer.DownloadToMemory(server.Url("protected/getparlog?typ=bin"), finished.callback());
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(transfer.ResultText(), "");
    EXPECT_FALSE(transfer.IsUnauthorized());
    EXPECT_EQ(bufferText(transfer), "archive");
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 2u) << "first without credentials, then with them after the challenge";
    EXPECT_EQ(received[0].user, "");
    EXPECT_EQ(received[1].user, "gcuser");
}

TEST(HttpTransfer, WrongPasswordEndsUnauthorized)
{
    HttpTestServer server([](const HttpRequest& r) {
        return r.password == "right" ? HttpReply{200, "ok"} : HttpReply{401, "", true};
    });
    CHttpTransfer transfer(server.Port());
    // The retry with the wrong password meets the challenge again, so the transfer ends
    // unauthorized with result 22.
    transfer.SetCredentials("gcuser", "wrong");
    Finished finished;
    transfer.DownloadToMemory(server.Url("a"), finished.callback());
    ASSERT_TRUE(finished.wait());
    EXPECT_TRUE(transfer.IsUnauthorized());
    EXPECT_EQ(transfer.LibraryResult(), 22);
}

TEST(HttpTransfer, EmptyPasswordSendsNoCredentials)
{
    HttpTestServer server([](const HttpRequest&) { return HttpReply{200, "ok"}; });
    CHttpTransfer transfer(server.Port());
    // With an empty password the only request carries no user.
    transfer.SetCredentials("gcuser", "");
    Finished finished;
    transfer.DownloadToMemory(server.Url("a"), finished.callback());
    ASSERT_TRUE(finished.wait());
    ASSERT_EQ(server.Received().size(), 1u);
    EXPECT_EQ(server.Received()[0].user, "");
}

TEST(HttpTransfer, NoAnswerToTheConnectWithinTwoSecondsIsATimeout)
{
    // The listener never accepts, so the connect gets no answer. The bounds check a time-out of
    // about two seconds with room for slow machines.
    test::Blackhole blackhole;
    CHttpTransfer transfer(blackhole.Port());
    Finished finished;
    const auto start = std::chrono::steady_clock::now();
    transfer.DownloadToMemory("http://127.0.0.1:" + std::to_string(blackhole.Port()) + "/x", finished.callback());
    ASSERT_TRUE(finished.wait());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(transfer.LibraryResult(), 28);
    EXPECT_EQ(transfer.ResultText(), "Timeout");
    EXPECT_GE(elapsed, std::chrono::milliseconds(1900));
    EXPECT_LT(elapsed, std::chrono::milliseconds(6000));
}

TEST(HttpTransfer, RefusedConnectIsAConnectionError)
{
    // Nothing listens on this port, so the connect is refused at once and ends with the
    // connection-error text.
    test::RefusingPort refusing;
    CHttpTransfer transfer(refusing.Port());
    Finished finished;
    transfer.DownloadToMemory("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/x", finished.callback());
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(transfer.ResultText(), "Verbindungsfehler");
}

TEST(HttpTransfer, CancelDuringADownloadGivesAborted)
{
    HttpTestServer server([](const HttpRequest&) {
        HttpReply reply;
        reply.endless = true;
        return reply;
    });
    CHttpTransfer transfer(server.Port());
    std::promise<void> bytesArrived;
    std::once_flag once;
    // With true the callback gets byte positions, not per mille. call_once is needed because the
    // callback fires many times and a promise can be set only once.
    transfer.SetProgress([&](long long position) {
        if (position > 0)
            std::call_once(once, [&] { bytesArrived.set_value(); });
    }, true);
    Finished finished;
    transfer.DownloadToMemory(server.Url("stream"), finished.callback());
    ASSERT_EQ(bytesArrived.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Cancel comes only after bytes have arrived, so the transfer is stopped mid-download rather
    // than before it starts.
    transfer.Cancel();
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(transfer.LibraryResult(), 42);
    EXPECT_EQ(transfer.ResultText(), "Aborted");
}

TEST(HttpTransfer, AnswerBeyondTheSizeLimitIsRefused)
{
    const std::string big(5000, 'b');
    HttpTestServer server([&](const HttpRequest&) { return HttpReply{200, big}; });
    CHttpTransfer transfer(server.Port());
    Finished finished;
    // The third argument is the size limit: a 5000-byte body over a 4096-byte limit is refused
    // with result 63, and Length stays 0.
    transfer.DownloadToMemory(server.Url("big"), finished.callback(), 4096);
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(transfer.LibraryResult(), 63);
    EXPECT_EQ(transfer.ResultText(), "File zu groß");
    EXPECT_EQ(transfer.Length(), 0u);
}

TEST(HttpTransfer, EndlessAnswerWithoutLengthStopsAtTheSizeLimit)
{
    HttpTestServer server([](const HttpRequest&) {
        HttpReply reply;
        reply.endless = true;
        return reply;
    });
    CHttpTransfer transfer(server.Port());
    Finished finished;
    // The endless answer announces no length, so the limit of 1000 bytes can only stop it while
    // the data arrives.
    transfer.DownloadToMemory(server.Url("stream"), finished.callback(), 1000);
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(transfer.ResultText(), "File zu groß");
}

TEST(HttpTransfer, PermilleProgressEndsAtOneThousand)
{
    const std::string body(100000, 'p');
    HttpTestServer server([&](const HttpRequest&) { return HttpReply{200, body}; });
    CHttpTransfer transfer(server.Port());
    std::mutex lock;
    std::vector<long long> positions;
    // The lock guards the vector against concurrent calls of the progress callback.
    transfer.SetProgress([&](long long p) {
        std::lock_guard guard(lock);
        positions.push_back(p);
    });
    Finished finished;
    transfer.DownloadToMemory(server.Url("p"), finished.callback());
    ASSERT_TRUE(finished.wait());
    ASSERT_FALSE(positions.empty());
    // By default positions are per mille of the body: they start at 0, never go down and end at
    // 1000.
    EXPECT_EQ(positions.front(), 0);
    EXPECT_EQ(positions.back(), 1000);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

TEST(HttpTransfer, CumulativeProgressAddsTheBytesToTheStart)
{
    const std::string body(3000, 'c');
    HttpTestServer server([&](const HttpRequest&) { return HttpReply{200, body}; });
    CHttpTransfer transfer(server.Port());
    std::atomic<long long> last{-1};
    // The third argument is the start value added to each byte position: 10000 + 3000 bytes gives
    // 13000 at the end.
    transfer.SetProgress([&](long long p) { last = p; }, true, 10000);
    Finished finished;
    transfer.DownloadToMemory(server.Url("c"), finished.callback());
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(last.load(), 13000);
}

TEST(HttpTransfer, DownloadToFileWritesTheBody)
{
    HttpTestServer server([](const HttpRequest&) { return HttpReply{200, "chromatogram"}; });
    // The process id in the file name keeps test runs that share the temporary folder apart.
    const auto path = std::filesystem::temp_directory_path() / ("qrn-http-" + std::to_string(::getpid()) + ".dat");
    CHttpTransfer transfer(server.Port());
    Finished finished;
    transfer.DownloadToFile(server.Url("chrom/a.dat"), path.string(), finished.callback());
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(transfer.ResultText(), "");
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "chromatogram");
    std::filesystem::remove(path);
}

TEST(HttpTransfer, LocalFileThatCannotBeCreatedIsReportedWithoutATransfer)
{
    HttpTestServer server([](const HttpRequest&) { return HttpReply{200, "x"}; });
    CHttpTransfer transfer(server.Port());
    Finished finished;
    // The folder does not exist, so the file cannot be created; the completion still runs, with
    // the error text, and no request reaches the server.
    transfer.DownloadToFile(server.Url("x"), "/nonexistent-folder/x.dat", finished.callback());
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(transfer.ResultText(), "kann /nonexistent-folder/x.dat nicht öffnen");
    EXPECT_TRUE(server.Received().empty());
}

TEST(HttpTransfer, UploadSendsTheBytesWithPut)
{
    // The server's answer is dropped, never printed on the program's standard output.
    HttpTestServer server([](const HttpRequest&) { return HttpReply{201, "stored usrmbl.csv"}; });
    std::string list = "Macro;Register\n";
    // About 2000 lines make a body of several tens of kilobytes, so the upload reports progress
    // over many steps up to 1000.
    for (int i = 0; i < 2000; ++i)
        list += "Value_" + std::to_string(i) + ";" + std::to_string(i) + "\n";
    CHttpTransfer transfer(server.Port());
    std::atomic<long long> last{-1};
    transfer.SetProgress([&](long long p) { last = p; });
    Finished finished;
    testing::internal::CaptureStdout();
    transfer.Upload(server.Url("usrmbl.csv"), std::vector<std::uint8_t>(list.begin(), list.end()), finished.callback());
    const bool done = finished.wait();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(done);
    EXPECT_EQ(transfer.ResultText(), "");
    EXPECT_EQ(transfer.HttpStatus(), 201);
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "PUT");
    EXPECT_EQ(received[0].url, "/usrmbl.csv");
    EXPECT_EQ(received[0].body, list);
    EXPECT_EQ(last.load(), 1000);
}

TEST(HttpTransfer, OneTransferPerObject)
{
    HttpTestServer server([](const HttpRequest&) { return HttpReply{200, "x"}; });
    CHttpTransfer transfer(server.Port());
    Finished finished;
    EXPECT_TRUE(transfer.DownloadToMemory(server.Url("x"), finished.callback()));
    // A second transfer on a busy object is refused. The wait that follows keeps the object alive
    // until the first completes.
    EXPECT_FALSE(transfer.DownloadToMemory(server.Url("x"), nullptr));
    ASSERT_TRUE(finished.wait());
}

} // namespace
} // namespace qrn
