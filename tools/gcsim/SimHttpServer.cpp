/*
 * Serves one simulated device's web pages through libmicrohttpd, with one thread per connection.
 * libmicrohttpd calls Impl::answer several times for each request: first to announce it, then once
 * per body chunk, then once with no data left. On that last call the method and URL pick an answer
 * from the shared SimDevice or from the raw path records. Only a PUT of the user Modbus list keeps
 * its body, in a heap state that Impl::completed frees when the request ends. Nothing is served
 * until start succeeds, and stop or the destructor ends the daemon.
 */
#include "tools/gcsim/SimHttpServer.h"

#include "core/base/StringFormat.h"
#include "core/usermodbus/UsrMblFile.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>

namespace qrn::sim {

namespace {

// Queues one answer with the given status, body and content type. The body is copied into the
// response, so the string may go away after return. Destroying the response here only drops this
// function's reference; the queued answer stays until it is sent.
MHD_Result reply(MHD_Connection* connection, unsigned status, const std::string& body, const char* type)
{
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    const MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
}

// True only when both a user name and a password came, the user is kArchiveUser and the password
// equals the archive password. The strings libmicrohttpd allocated are freed on every path.
bool authorised(MHD_Connection* connection, const std::string& password)
{
    char* sentPassword = nullptr;
    char* user = MHD_basic_auth_get_username_password(connection, &sentPassword);
    const bool ok = user && sentPassword && std::strcmp(user, SimHttpServer::kArchiveUser) == 0 && password == sentPassword;
    if (user)
        MHD_free(user);
    if (sentPassword)
        MHD_free(sentPassword);
    return ok;
}

// Answers 401 with an empty body and asks the client for basic authentication in the realm "GC
// archive".
MHD_Result challenge(MHD_Connection* connection)
{
    MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
    const MHD_Result result = MHD_queue_basic_auth_fail_response(connection, "GC archive", response);
    MHD_destroy_response(response);
    return result;
}

// The state of a request whose body is kept: an upload of the user Modbus list.
struct UploadBody {
    // Chunks are appended until the total would pass kUsrMblMaxFileSize; after that nothing more
    // is added.
    std::string bytes;
    // Set by the first chunk that would pass the limit and never cleared, so the request ends in
    // 413 whatever follows.
    bool tooLarge = false;
};

// Every other request's state: its body is not read.
int announced;

// Decides on the first call whether a request's body is collected. Leading slashes are collapsed
// as answer does, e.g. "//usrmbl.csv" becomes "/usrmbl.csv", and only a PUT to that path
// qualifies.
bool keepsBody(const char* url, const char* method)
{
    std::string_view path = url;
    while (path.size() > 1 && path[0] == '/' && path[1] == '/')
        path.remove_prefix(1);
    return std::strcmp(method, "PUT") == 0 && path == "/usrmbl.csv";
}

} // namespace

struct SimHttpServer::Impl {
    // *state is null on the first call. After that it points to an UploadBody, or to the address
    // of announced, which serves only as a marker for requests whose body is ignored.
    static MHD_Result answer(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char*, const char* uploadData, size_t* uploadSize, void** state)
    {
        // The first call announces the request; answer once the body is read.
        if (!*state) {
            *state = keepsBody(url, method) ? static_cast<void*>(std::make_unique<UploadBody>().release()) : &announced;
            return MHD_YES;
        }
        // Each body chunk is consumed by setting *uploadSize to 0. An ignored body, or one that
        // has grown too large, is still drained this way so that the request can complete.
        if (*uploadSize > 0) {
            if (*state != &announced) {
                auto* body = static_cast<UploadBody*>(*state);
                body->tooLarge = body->tooLarge || body->bytes.size() + *uploadSize > kUsrMblMaxFileSize;
                if (!body->tooLarge)
                    body->bytes.append(uploadData, *uploadSize);
            }
            *uploadSize = 0;
            return MHD_YES;
        }
        auto& device = *static_cast<SimHttpServer*>(cls)->m_device;
        std::string path = url;
        while (path.size() > 1 && path[0] == '/' && path[1] == '/')
            path.erase(0, 1);
        // Only the archives require typ=bin; without it they fall through to 404.
        const char* typ = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "typ");
        const bool binary = typ && std::strcmp(typ, "bin") == 0;
        // HEAD is answered like GET.
        const bool get = std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0;

        if (get && binary && (path == "/protected/getevtlog" || path == "/protected/getparlog")) {
            // The password is read from a fresh copy of the config on every request, so a changed
            // password applies at once.
            if (!authorised(connection, device.config().archivePassword))
                return challenge(connection);
            const std::vector<std::uint8_t> archive =
                path == "/protected/getevtlog" ? device.eventArchive() : device.parameterArchive();
            return reply(connection, MHD_HTTP_OK, std::string(archive.begin(), archive.end()), "application/octet-stream");
        }
        if (get && path == "/getchromdates")
            return reply(connection, MHD_HTTP_OK, device.chromDateListing(), "text/plain; charset=utf-8");
        if (get && path == "/getchromdir")
            return reply(connection, MHD_HTTP_OK, device.chromFileListing(), "text/plain; charset=utf-8");
        // Without a non-empty date the request falls through and ends in 404.
        if (get && path == "/getchromfiles") {
            const char* date = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "date");
            if (date && *date)
                return reply(connection, MHD_HTTP_OK, device.chromFileListing(date), "text/plain; charset=utf-8");
        }
        if (get && path.starts_with("/chrom/")) {
            // The text after "/chrom/" is passed as it is; an unknown file falls through.
            if (const auto file = device.chromFile(std::string_view(path).substr(7)))
                return reply(connection, MHD_HTTP_OK, *file, "application/octet-stream");
        }
        if (get && device.isGateway() && path == "/rawpaths")
            return reply(connection, MHD_HTTP_OK, std::to_string(SimRawPaths::kPaths) + "\n", "text/plain");
        if (get && device.isGateway() && path == "/rawpath") {
            const char* number = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "path");
            // Only a single digit from 0 to 9 is accepted, e.g. "path=3" gives 3, while "12", "-1"
            // or a missing argument give -1. An empty record falls through.
            const int index = number && std::strlen(number) == 1 && number[0] >= '0' && number[0] <= '9' ? number[0] - '0' : -1;
            const std::string record =
                static_cast<SimHttpServer*>(cls)->m_rawPaths.Record(index, static_cast<std::time_t>(std::time(nullptr)));
            if (!record.empty())
                return reply(connection, MHD_HTTP_OK, record, "application/octet-stream");
        }
        if (get && path == "/usrmbl.csv")
            return reply(connection, MHD_HTTP_OK, device.userModbusFile(), "text/csv");
        // Reached only by a PUT to /usrmbl.csv, since every other request carries the marker. The
        // gathered bytes are moved to the device, and a non-empty answer from it is the reason for
        // refusal.
        if (*state != &announced) {
            auto& body = *static_cast<UploadBody*>(*state);
            if (body.tooLarge)
                return reply(connection, MHD_HTTP_CONTENT_TOO_LARGE, "list too large\n", "text/plain");
            const std::string refused = device.loadUserModbusFile(std::move(body.bytes));
            return refused.empty() ? reply(connection, MHD_HTTP_OK, "", "text/plain")
                                   : reply(connection, MHD_HTTP_BAD_REQUEST, refused + "\n", "text/plain; charset=utf-8");
        }
        if (get && path == "/errorlog")
            return reply(connection, MHD_HTTP_OK, ErrorLogPage(device.name(), device.activeEventTexts()),
                         "text/html; charset=utf-8");
        return reply(connection, MHD_HTTP_NOT_FOUND, "<html><body>Not Found</body></html>", "text/html");
    }

    // Called when a request ends for any reason, aborted ones included. It deletes an UploadBody,
    // leaves the marker alone and clears *state.
    static void completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode)
    {
        if (*state && *state != &announced)
            std::unique_ptr<UploadBody> body(static_cast<UploadBody*>(*state)); // freed here
        *state = nullptr;
    }
};

// m_device is declared before m_rawPaths, so it is already set when m_rawPaths reads the flow
// velocity from it once.
SimHttpServer::SimHttpServer(std::shared_ptr<SimDevice> device, std::string host)
    : m_device(std::move(device)), m_host(std::move(host)), m_rawPaths(m_device->config().flowVelocity)
{
}

SimHttpServer::~SimHttpServer()
{
    stop();
}

std::string SimHttpServer::start(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Only dotted IPv4 text is accepted; a host name is refused.
    if (::inet_pton(AF_INET, m_host.c_str(), &address.sin_addr) != 1)
        return "HTTP: " + m_host + " is no IPv4 address";
    // With a thread per connection, answer can run on several threads at once against the same
    // device. this is the callback closure, which is how answer reaches m_device and m_rawPaths.
    m_daemon = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION, 0, nullptr,
                                nullptr, &Impl::answer, this, MHD_OPTION_SOCK_ADDR, &address,
                                MHD_OPTION_NOTIFY_COMPLETED, &Impl::completed, nullptr, MHD_OPTION_END);
    if (!m_daemon)
        return "HTTP: cannot listen on " + m_host + ":" + std::to_string(port);
    // With port 0 the system picks the port. The bound port is read back, and the requested one is
    // kept if the daemon gives no info.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_port = info ? info->port : port;
    return {};
}

void SimHttpServer::stop()
{
    // Does nothing after the first call, because m_daemon is cleared.
    if (m_daemon)
        MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
}

// The device name and each line are escaped, so angle brackets or ampersands in them show
// literally.
std::string ErrorLogPage(const std::string& deviceName, const std::vector<std::string>& active)
{
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + EscapeHtml(deviceName)
                       + " error log</title></head>\n<body><h1>" + EscapeHtml(deviceName) + "</h1>\n";
    if (active.empty()) {
        page += "<p>No errors</p>\n";
    } else {
        page += "<ul>\n";
        for (const std::string& line : active)
            page += "<li>" + EscapeHtml(line) + "</li>\n";
        page += "</ul>\n";
    }
    return page + "</body></html>\n";
}

} // namespace qrn::sim
