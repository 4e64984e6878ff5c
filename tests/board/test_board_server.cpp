// The board's HTTP side without a database: the fixed paths, what is
// refused, and the event stream.
#include <QTest>

#include <gtest/gtest.h>

#include "board/board_page.h"
#include "board/board_server.h"
#include "http_client.h"

using namespace boardtest;

namespace {

class BoardServerTest : public ::testing::Test {
protected:
    // Publishing a board before start means the first request and the first stream message already
    // have a board to send. Port 0 lets the system pick a free port, which is read back from
    // port() and must be positive.
    void SetUp() override
    {
        board.publish(R"({"departures":[],"arrivals":[],"stale":false,"n":1})");
        TBoardServer::Options o;
        o.port = 0;
        // A 300 ms keep-alive keeps the keep-alive check in the stream test well inside its 5000
        // ms wait.
        o.keepAliveMs = 300;
        QString why;
        // start() puts its reason for failing into why, and that reason is printed when this
        // assertion stops the test.
        ASSERT_TRUE(server.start(o, &why)) << why.toStdString();
        port = server.port();
        ASSERT_GT(port, 0);
    }

    // The snapshot is declared before the server because members are built in declaration order,
    // and server{board} needs a snapshot that already exists.
    TBoardSnapshot board;
    TBoardServer server{board};
    int port = 0;
};

TEST_F(BoardServerTest, ServesThePageItsScriptAndTheBoardAsJson)
{
    // Besides the body, the page must carry the UTF-8 HTML content type and a
    // Content-Security-Policy header.
    const Reply page = Get(port, "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, BoardPageHtml());
    EXPECT_TRUE(page.head.contains("text/html; charset=utf-8"));
    EXPECT_TRUE(page.head.contains("Content-Security-Policy"));
    const Reply script = Get(port, "/board.js");
    EXPECT_EQ(script.status, 200);
    EXPECT_TRUE(script.body.contains("EventSource(\"/events\")"));
    // The query string is ignored: "/board.json?x=1" still returns exactly the current snapshot's
    // JSON.
    const Reply json = Get(port, "/board.json?x=1");
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(json.body, board.current().json);
    EXPECT_TRUE(json.head.contains("application/json"));
}

TEST_F(BoardServerTest, OnlyGetOfTheFixedPathsIsServed)
{
    struct Case {
        const char* what;
        QByteArray request;
        int status;
    };
    // This is 100 bytes over kMostRequestBytes, so it pushes the request head past the limit
    // whether it is used as a header value or as the path.
    const QByteArray huge(TBoardServer::kMostRequestBytes + 100, 'a');
    const Case cases[] = {
        {"POST", "POST / HTTP/1.0\r\nContent-Length: 2\r\n\r\nab", 405},
        {"PUT", "PUT /board.json HTTP/1.0\r\nContent-Length: 2\r\n\r\nab", 405},
        {"DELETE", "DELETE / HTTP/1.0\r\n\r\n", 405},
        {"HEAD", "HEAD / HTTP/1.0\r\n\r\n", 405},
        {"unknown path", "GET /admin HTTP/1.0\r\n\r\n", 404},
        {"climbing out", "GET /../etc/passwd HTTP/1.0\r\n\r\n", 404},
        {"a GET with a body", "GET / HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc", 413},
        {"a chunked GET", "GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 413},
        {"an oversized head", "GET / HTTP/1.0\r\nX-Fill: " + huge + "\r\n\r\n", 431},
        {"an oversized path", "GET /" + huge + " HTTP/1.0\r\n\r\n", 414},
    };
    for (const Case& c : cases) {
        // Send waits up to 3000 ms, and a status of 0 means no answer was parsed.
        const Reply r = Send(port, c.request, 3000);
        // An oversized request may also be cut off without an answer.
        if (c.status >= 414)
            EXPECT_TRUE(r.status == c.status || r.status == 431 || r.status == 0) << c.what << " " << r.status;
        else
            EXPECT_EQ(r.status, c.status) << c.what;
        // No refused request may leak the board's JSON in its body.
        EXPECT_FALSE(r.body.contains("departures")) << c.what;
    }
    // None of the refusals above has stopped the server.
    EXPECT_EQ(Get(port, "/").status, 200) << "the server still serves";
}

TEST_F(BoardServerTest, TheStreamSendsTheBoardAtOnceThenEachNewOneAndKeepsAlive)
{
    EventStream s(port);
    // Nothing is published after connecting, so this first message shows that the current board is
    // sent as soon as the stream opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.messages().size() == 1; }, 5000));
    EXPECT_EQ(s.messages().at(0), board.current().json);
    EXPECT_TRUE(s.received().contains("text/event-stream"));

    board.publish(R"({"departures":[],"arrivals":[],"stale":false,"n":2})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.messages().size() == 2; }, 5000));
    EXPECT_EQ(s.messages().at(1), board.current().json);
    // The same board again is not sent again; comments keep the line open.
    board.publish(board.current().json);
    // With keepAliveMs at 300, a ": keep-alive" comment line should arrive well within the 5000 ms
    // wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.received().contains(": keep-alive"); }, 5000));
    // The count staying at 2 shows that republishing identical JSON sent no new message.
    EXPECT_EQ(s.messages().size(), 2);
}

TEST_F(BoardServerTest, ConnectionsAreBounded)
{
    // The fixture's server is stopped, and this test runs its own server, which admits at most two
    // connections.
    server.stop();
    TBoardSnapshot small;
    small.publish("{}");
    TBoardServer bounded(small);
    TBoardServer::Options o;
    o.port = 0;
    o.maxConnections = 2;
    ASSERT_TRUE(bounded.start(o));
    EventStream a(bounded.port());
    EventStream b(bounded.port());
    // Both streams stay open, so they hold the two allowed connections.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.messages().size() == 1 && b.messages().size() == 1; }, 5000));
    // Status 0 means the third connection got no HTTP reply at all.
    EXPECT_EQ(Get(bounded.port(), "/board.json").status, 0) << "a third connection is turned away";
}

TEST(BoardServerOptions, RefusesABadAddress)
{
    TBoardSnapshot b;
    TBoardServer s(b);
    TBoardServer::Options o;
    // "hall-tv" is a name, not an address, and start() must refuse it and give a reason.
    o.address = QStringLiteral("hall-tv");
    o.port = 0;
    QString why;
    EXPECT_FALSE(s.start(o, &why));
    EXPECT_FALSE(why.isEmpty());
}

} // namespace
