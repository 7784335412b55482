#include "LoopbackHttp.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace qrn::test {

struct HttpTestServer::Impl {
    HttpScript script;
    // Mutable so the const Received() can lock it; connection threads append while tests read.
    mutable std::mutex lock;
    std::vector<HttpRequest> received;
    std::atomic<bool> stopping{false};
    MHD_Daemon* daemon = nullptr;

    // Per connection: the request while its body arrives.
    struct Pending {
        HttpRequest request;
    };

    static MHD_Result answer(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char*, const char* uploadData, size_t* uploadSize, void** state)
    {
        auto& self = *static_cast<Impl*>(cls);
        // The library first calls with *state null and no body. That call only creates the
        // Pending, whose ownership moves to *state until completed frees it.
        if (!*state) {
            auto pending = std::make_unique<Pending>();
            pending->request.method = method;
            pending->request.url = url;
            char* password = nullptr;
            if (char* user = MHD_basic_auth_get_username_password(connection, &password)) {
                pending->request.user = user;
                MHD_free(user);
            }
            if (password) {
                pending->request.password = password;
                MHD_free(password);
            }
            *state = pending.release();
            return MHD_YES;
        }
        auto* pending = static_cast<Pending*>(*state);
        if (*uploadSize > 0) {
            pending->request.body.append(uploadData, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        {
            std::lock_guard guard(self.lock);
            // Recorded before the script runs, so even a request whose reply never ends shows up
            // in Received().
            self.received.push_back(pending->request);
        }
        const HttpReply reply = self.script(pending->request);
        MHD_Response* response = nullptr;
        if (reply.endless) {
            response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 64, &Impl::stream, &self, nullptr);
        } else {
            // MUST_COPY because reply is a local destroyed on return.
            response = MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()),
                                                       MHD_RESPMEM_MUST_COPY);
        }
        MHD_Result result;
        // The challenge, with realm "device", is sent only for a 401 that asks for it; other 401s
        // go out plain.
        if (reply.status == 401 && reply.askForCredentials)
            result = MHD_queue_basic_auth_fail_response(connection, "device", response);
        else
            result = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
        // Drops only this function's reference; the queued response stays alive for the
        // connection.
        MHD_destroy_response(response);
        return result;
    }

    static ssize_t stream(void* cls, uint64_t, char* buffer, size_t max)
    {
        auto& self = *static_cast<Impl*>(cls);
        if (self.stopping)
            return MHD_CONTENT_READER_END_WITH_ERROR;
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a slow device, not a test wait
        const size_t n = std::min<size_t>(max, 64);
        std::memset(buffer, 'x', n);
        return static_cast<ssize_t>(n);
    }

    static void completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode)
    {
        delete static_cast<Pending*>(*state);
        *state = nullptr;
    }
};

HttpTestServer::HttpTestServer(HttpScript script) : m_impl(std::make_unique<Impl>())
{
    m_impl->script = std::move(script);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose. It is read back afterwards, and m_port stays 0 if the daemon
    // fails to start.
    address.sin_port = 0;
    m_impl->daemon = MHD_start_daemon(MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr,
                                      nullptr, &Impl::answer, m_impl.get(), MHD_OPTION_SOCK_ADDR, &address,
                                      MHD_OPTION_NOTIFY_COMPLETED, &Impl::completed, nullptr, MHD_OPTION_END);
    if (m_impl->daemon)
        if (const MHD_DaemonInfo* info = MHD_get_daemon_info(m_impl->daemon, MHD_DAEMON_INFO_BIND_PORT))
            m_port = info->port;
}

HttpTestServer::~HttpTestServer()
{
    m_impl->stopping = true;
    if (m_impl->daemon)
        MHD_stop_daemon(m_impl->daemon);
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

std::vector<HttpRequest> HttpTestServer::Received() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->received;
}

} // namespace qrn::test
