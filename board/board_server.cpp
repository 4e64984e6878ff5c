/*
 * Serves the board over libmicrohttpd with a thread per connection. handle() sorts each request by
 * method, body and path. Fixed pages and /board.json are copied into a response at once. /events
 * gets a callback response whose Stream keeps what is left to send, and read() fills it from the
 * shared snapshot, blocking in waitNewer on the connection's own thread. streams_ goes up when a
 * stream response is created and down when the library frees it through freeStream. stop() stops
 * the snapshot before the daemon, so blocked readers return end-of-stream.
 */
#include "board/board_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <string>

#include "board/board_page.h"

// The request handler and the stream reader of the server.
struct BoardServerAccess {
    // One open event stream: what is left to send of the last message.
    struct Stream {
        TBoardServer* server = nullptr;
        // Version of the last board sent on this stream, 0 before any, compared with the
        // snapshot's version to decide whether there is anything new.
        std::uint64_t sent = 0;
        std::string pending;
        // The first read sends the current board and the retry line without waiting.
        bool first = true;
    };

    static MHD_Result queue(MHD_Connection* c, unsigned status, const QByteArray& body, const char* type)
    {
        // MUST_COPY makes the library copy the bytes, so a temporary body such as the JSON read in
        // handle() may be freed once this returns.
        MHD_Response* r = MHD_create_response_from_buffer(size_t(body.size()), const_cast<char*>(body.constData()),
                                                          MHD_RESPMEM_MUST_COPY);
        if (!r)
            return MHD_NO;
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, type);
        headers(r);
        // A 405 answer has to name the allowed methods.
        if (status == MHD_HTTP_METHOD_NOT_ALLOWED)
            MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, "GET");
        const MHD_Result ok = MHD_queue_response(c, status, r);
        // Drops only this reference; the queued response stays with the connection until it has
        // been sent.
        MHD_destroy_response(r);
        return ok;
    }

    static void headers(MHD_Response* r)
    {
        MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
        MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
        MHD_add_response_header(r, "Referrer-Policy", "no-referrer");
        // Lets the page load only its own script and data while allowing its inline styles;
        // frame-ancestors * lets any page embed the board.
        MHD_add_response_header(r, "Content-Security-Policy",
                                "default-src 'self'; style-src 'self' 'unsafe-inline'; frame-ancestors *");
    }

    static ssize_t read(void* cls, uint64_t, char* buf, size_t max)
    {
        auto* s = static_cast<Stream*>(cls);
        TBoardSnapshot& board = s->server->board_;
        // A new message is composed only after the previous one is fully copied out, so a board
        // larger than buf goes out over several calls.
        if (s->pending.empty()) {
            if (board.stopped())
                return MHD_CONTENT_READER_END_OF_STREAM;
            TBoardSnapshot::Board b;
            if (s->first) {
                s->first = false;
                b = board.current();
                // Tells the browser to wait 3 s before reopening the stream after a break.
                s->pending = "retry: 3000\n";
            } else {
                // Blocks this connection's thread for up to keepAliveMs; it returns sooner on a
                // new board or on stop().
                b = board.waitNewer(s->sent, s->server->options_.keepAliveMs);
                if (board.stopped())
                    return MHD_CONTENT_READER_END_OF_STREAM;
            }
            // When nothing has been published yet (version 0, empty JSON), the first call sends
            // only the retry line, and later calls send keep-alive comments.
            if (b.version > s->sent && !b.json.isEmpty()) {
                // Compact JSON holds no line breaks: one data line.
                s->pending += "data: ";
                s->pending.append(b.json.constData(), size_t(b.json.size()));
                s->pending += "\n\n";
                s->sent = b.version;
            } else if (s->pending.empty()) {
                s->pending = ": keep-alive\n\n";
            }
        }
        // pending is never empty here, so each call with a positive max returns at least one byte.
        const size_t n = std::min(max, s->pending.size());
        std::memcpy(buf, s->pending.data(), n);
        s->pending.erase(0, n);
        return ssize_t(n);
    }

    static void freeStream(void* cls)
    {
        // Deletes the Stream on return; the library calls this once, when it frees the response.
        const std::unique_ptr<Stream> s(static_cast<Stream*>(cls));
        --s->server->streams_;
    }

    static MHD_Result handle(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                             const char*, size_t* uploadSize, void**)
    {
        auto* server = static_cast<TBoardServer*>(cls);
        if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0)
            return queue(c, MHD_HTTP_METHOD_NOT_ALLOWED, "Разрешён только GET\n", "text/plain; charset=utf-8");
        // A GET carries no body here.
        const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        // Any sign of a body is refused: a non-zero upload, a Content-Length other than exactly
        // "0" (even "00") or any Transfer-Encoding header.
        if (*uploadSize != 0 || (length && std::strcmp(length, "0") != 0)
            || MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING)) {
            *uploadSize = 0;
            return queue(c, MHD_HTTP_CONTENT_TOO_LARGE, "Запрос с телом не принимается\n", "text/plain; charset=utf-8");
        }
        // A null URL becomes an empty path and ends in 404.
        const std::string path(url ? url : "");
        if (path == "/" || path == "/index.html")
            return queue(c, MHD_HTTP_OK, BoardPageHtml(), "text/html; charset=utf-8");
        if (path == "/board.js")
            return queue(c, MHD_HTTP_OK, BoardPageScript(), "text/javascript; charset=utf-8");
        if (path == "/board.json") {
            // Before the first publish this is an empty body with status 200.
            const QByteArray json = server->board_.current().json;
            return queue(c, MHD_HTTP_OK, json, "application/json; charset=utf-8");
        }
        if (path == "/events") {
            auto s = std::make_unique<Stream>();
            s->server = server;
            ++server->streams_;
            // 4096 is the largest buf that read() is asked to fill.
            MHD_Response* r = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &read, s.get(), &freeStream);
            // s still owns the Stream here and deletes it on return.
            if (!r) {
                --server->streams_;
                return MHD_NO;
            }
            s.release();   // the response owns it now and frees it through freeStream
            MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, "text/event-stream; charset=utf-8");
            headers(r);
            const MHD_Result ok = MHD_queue_response(c, MHD_HTTP_OK, r);
            MHD_destroy_response(r);
            return ok;
        }
        return queue(c, MHD_HTTP_NOT_FOUND, "Нет такой страницы\n", "text/plain; charset=utf-8");
    }
};

TBoardServer::TBoardServer(TBoardSnapshot& board) : board_(board) {}

TBoardServer::~TBoardServer() { stop(); }

bool TBoardServer::start(const Options& options, QString* error)
{
    // Starting again stops the running daemon first.
    stop();
    options_ = options;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr* sa = nullptr;
    // Thread per connection needs the internal polling thread; poll() is used instead of select().
    unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL;
    const QByteArray host = options.address.trimmed().toLatin1();
    // The port and maxConnections are checked here; maxPerClient goes to the library unchecked.
    const bool portOk = options.port >= 0 && options.port <= 65535 && options.maxConnections >= 1;
    // The address must be a numeric IPv4 or IPv6 literal; a host name such as localhost fails both
    // parses and is refused.
    if (portOk && inet_pton(AF_INET, host.constData(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(uint16_t(options.port));
        sa = reinterpret_cast<const sockaddr*>(&v4);
    } else if (portOk && inet_pton(AF_INET6, host.constData(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(uint16_t(options.port));
        sa = reinterpret_cast<const sockaddr*>(&v6);
        flags |= MHD_USE_IPv6;
    } else {
        if (error)
            *error = QStringLiteral("неверный адрес или порт: %1 %2").arg(options.address).arg(options.port);
        return false;
    }
    // MHD_OPTION_SOCK_ADDR decides where the server binds, so the port is the one set in sa.
    daemon_ = MHD_start_daemon(flags, uint16_t(options.port), nullptr, nullptr, &BoardServerAccess::handle, this,
                               MHD_OPTION_SOCK_ADDR, sa,
                               MHD_OPTION_CONNECTION_LIMIT, unsigned(options.maxConnections),
                               MHD_OPTION_PER_IP_CONNECTION_LIMIT, unsigned(options.maxPerClient),
                               MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(kMostRequestBytes),
                               MHD_OPTION_CONNECTION_TIMEOUT, unsigned(60),
                               MHD_OPTION_THREAD_STACK_SIZE, size_t(256 * 1024),
                               MHD_OPTION_END);
    if (!daemon_) {
        if (error)
            *error = QStringLiteral("не удалось слушать %1:%2").arg(options.address).arg(options.port);
        return false;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    // Reads back the bound port, so with port 0 this reports the one the system chose.
    port_ = info ? info->port : options.port;
    return true;
}

void TBoardServer::stop()
{
    if (!daemon_)
        return;
    // Wakes readers blocked in waitNewer so that stopping the daemon can end their threads; the
    // snapshot stays stopped afterwards.
    board_.stop();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    port_ = 0;
}
