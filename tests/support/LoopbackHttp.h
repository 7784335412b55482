#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qrn::test {

// One request as the test server saw it (credentials of basic authentication, when sent).
struct HttpRequest {
    std::string method;
    std::string url;
    std::string user;
    std::string password;
    std::string body;
};

// What the server answers: a status with a body; `askForCredentials` adds the basic
// authentication challenge to a 401; `endless` streams the body forever (in small slow chunks)
// until the client goes away or the server stops.
struct HttpReply {
    int status = 200;
    std::string body;
    bool askForCredentials = false;
    bool endless = false;
};
using HttpScript = std::function<HttpReply(const HttpRequest&)>;

// An HTTP server on 127.0.0.1 (ephemeral port), run by libmicrohttpd, one thread per connection,
// that answers every request with what the script says.
class HttpTestServer {
public:
    explicit HttpTestServer(HttpScript script);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    std::vector<HttpRequest> Received() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    int m_port = 0;
};

} // namespace qrn::test
