#pragma once

#include <QString>

#include <atomic>

#include "board/board_snapshot.h"

struct MHD_Daemon;

// The board over HTTP (libmicrohttpd), read-only. Only GET of the fixed
// paths is served:
//   /            the board page
//   /board.js    its script
//   /board.json  the board as JSON
//   /events      the board as a stream of server-sent events: the current
//                board at once, then each new one, a keep-alive comment
//                between them
// Any other method is refused (405), any other path is not found (404), a
// request with a body is refused (413), request heads over the memory bound
// are refused by the library. Connections are bounded in all and per client
// address; each is served by a thread of its own.
class TBoardServer {
public:
    struct Options {
        QString address = QStringLiteral("127.0.0.1");   // loopback unless told otherwise
        int port = 8080;                                   // 0: any free port
        int maxConnections = 256;
        int maxPerClient = 0;                              // 0: no bound of its own
        int keepAliveMs = 15000;                           // between stream comments
    };

    explicit TBoardServer(TBoardSnapshot& board);
    ~TBoardServer();
    TBoardServer(const TBoardServer&) = delete;
    TBoardServer& operator=(const TBoardServer&) = delete;

    // Listens; false with the reason in *error.
    bool start(const Options& options, QString* error = nullptr);
    // Ends the streams and stops listening.
    void stop();
    int port() const { return port_; }
    // Event streams open now.
    int openStreams() const { return streams_.load(); }

    // The bytes a request head may take (request line and headers).
    static constexpr int kMostRequestBytes = 16 * 1024;

private:
    TBoardSnapshot& board_;
    MHD_Daemon* daemon_ = nullptr;
    Options options_;
    int port_ = 0;
    std::atomic<int> streams_{0};

    friend struct BoardServerAccess;
};
