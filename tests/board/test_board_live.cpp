// The board on a station database: the rows and statuses it reads, a sheet
// closed by a workstation arriving on the open stream, and coming back by
// itself after the database could not be read.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include "app/config.h"
#include "app/dmst.h"
#include "board/board_feed.h"
#include "board/board_server.h"
#include "board/board_settings.h"
#include "db/sql.h"
#include "headless_browser.h"
#include "http_client.h"
#include "support/testdb.h"

using namespace boardtest;

namespace {

// Builds SQL for a regular trip: one CRUISE row, plus two STAY rows linking station 1 (order 1) to
// station `last` (order 2). QString::arg fills the lowest remaining placeholder, so the chain
// fills %1 through %6 in order. For example, trip(2, "202", "23:58", 3) gives STAY ids 21 and 22.
QString trip(int id, const char* nomer, const char* dep, int last)
{
    return QStringLiteral(
               "INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TIME_DEP, "
               "TRANSIT, CUR_DAT)\n  VALUES (%1, '%2', 1, 1, 1, 30, 'ПРГ', 0, CURRENT_DATE - 30, '%3', 'F', "
               "CURRENT_DATE - 30);\n"
               "INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (%5, %1, 1, 1, 1, 0, %4);\n"
               "INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (%6, %1, 1, %4, 2, 1, 0);\n")
        .arg(id)
        .arg(QLatin1String(nomer), QLatin1String(dep))
        .arg(last)
        .arg(id * 10 + 1)
        .arg(id * 10 + 2);
}

// Station 1 is this one. Trips of today, late in the day so that none has
// passed while the test runs:
//   202 23:58 1 -> 3  no sheet, platform 2/5   on time
//   203 23:57 1 -> 2  bus registered          boarding
//   204 23:56 1 -> 3  failed                  cancelled
//   205 23:55 1 -> 3  blocked                 sale closed
//   206 23:50 3 -> 1 -> 2 transit, here 23:45 expected
QString seedScript()
{
    // The CRUISE_WORK rows set the sheet state of trips 203 to 205. Trip 206 runs 3, 1, 2; its
    // STAY_TIME for station 1 gives arrival 23:45 and departure 23:50.
    return QStringLiteral(R"(
INSERT INTO STATION (STATION, NAME, KOD) VALUES (1, 'Ростов', '0610001');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (2, 'Аксай', '0610101');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (3, 'Новочеркасск', '0610003');
INSERT INTO SETTING (SETTING, STATION, KOL_CHAR, CHECK_INF, DAY_ROLL, DISTANCE_SEAT, ST_TAKE, ST_TAKE_M,
  DOP_ST_TAKE, KOMISSION, BAGGAGE, BAG_PROC, CALC_TARIF, VAL_KOD, FFIRST, INF_NOMER)
  VALUES (1, 1, 6, 'F', 15, 300, 10, 10, 0, 10, 10, 0, 0, 1, 'T', '');
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (1, 'ПАЗ', 30);
INSERT INTO CARRIER (CARRIER, NAME, KOD, KOD_REP) VALUES (1, 'Донавто', '111', 101);
INSERT INTO ROUTE (ROUTE, NOMER, NOMER_MNST, NAME) VALUES (1, '500', 500, 'Ростов - Новочеркасск');
INSERT INTO ROUTE (ROUTE, NOMER, NOMER_MNST, NAME) VALUES (2, '600', 600, 'Новочеркасск - Аксай');
INSERT INTO CASHIER (CASHIER, NOMER, NAME, DISP) VALUES (1, '1', 'Иванова', 'T');
)") + trip(2, "202", "23:58", 3) + trip(3, "203", "23:57", 2) + trip(4, "204", "23:56", 3)
           + trip(5, "205", "23:55", 3)
           + QStringLiteral(R"(
UPDATE CRUISE SET PL = 2, PR = 5 WHERE CRUISE = 2;
INSERT INTO CRUISE_WORK (CRUISE, DAT, SEAT, CARRIER, NOMER_BUS, CLOSED) VALUES (3, CURRENT_DATE, 30, 1, 'А123ВС161', 'F');
INSERT INTO CRUISE_WORK (CRUISE, DAT, SEAT, CARRIER, STATUS, CLOSED) VALUES (4, CURRENT_DATE, 30, 1, 'РС', 'F');
INSERT INTO CRUISE_WORK (CRUISE, DAT, SEAT, CARRIER, STATUS, CLOSED) VALUES (5, CURRENT_DATE, 30, 1, 'БЛ', 'F');
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TIME_DEP, TRANSIT, CUR_DAT)
  VALUES (6, '206', 2, 1, 1, 30, 'МЖД', 0, CURRENT_DATE - 30, '23:30', 'T', CURRENT_DATE - 30);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (61, 6, 2, 3, 1, 0, 1);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (62, 6, 2, 1, 2, 3, 2);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (63, 6, 2, 2, 3, 1, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (61, 61, 6, '00:00', '00:00', '23:30');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (62, 62, 6, '23:45', '00:05', '23:50');
COMMIT;
)");
}

// "trip status" of each departure, and of each arrival.
QStringList lines(const QByteArray& json, const char* section)
{
    // Sections or fields that are missing give an empty list or empty strings instead of failing.
    QStringList out;
    for (const QJsonValue v : QJsonDocument::fromJson(json).object().value(QLatin1String(section)).toArray())
        out << v.toObject().value("trip").toString() + " " + v.toObject().value("status").toString();
    return out;
}

class BoardLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The live fixture needs a database server; without one, each test in it is skipped.
        if (TestDb::server().isEmpty())
            GTEST_SKIP() << "DISPATCHER_TEST_SERVER is not set";
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        const QString err = db.runScript(seedScript());
        ASSERT_TRUE(err.isEmpty()) << err.toStdString();
        // The board's folder, as a station would have it.
        db.writeStationIni({db.serverPath(), "0"});
        QFile conf(QDir(db.dir()).filePath("dispatcher.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[board]\nport=0\nmax_connections=8\n");
        conf.close();
        // The file is made owner-only before loading, and load is then expected to report no
        // problems. DISPATCHER_CONF is set only around load.
        conf.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        qputenv("DISPATCHER_CONF", QDir(db.dir()).filePath("dispatcher.conf").toUtf8());
        settings = BoardSettings::load(db.dir());
        qunsetenv("DISPATCHER_CONF");
        ASSERT_EQ(settings.problems, QStringList());
        ASSERT_EQ(settings.db.path, db.serverPath());
        ASSERT_EQ(settings.http.address, "127.0.0.1") << "loopback unless told otherwise";
        ASSERT_EQ(settings.http.maxConnections, 8);
        // The feed fills board from the database on start; stale() being false means that first
        // read worked. The server serves the same snapshot.
        feed = std::make_unique<TBoardFeed>(settings.db, board);
        feed->start();
        ASSERT_FALSE(feed->stale());
        server = std::make_unique<TBoardServer>(board);
        QString why;
        ASSERT_TRUE(server->start(settings.http, &why)) << why.toStdString();
    }

    // A workstation (its own data module) closes trip 202's sheet for
    // departure at 23:59; returns when committed.
    void closeSheet202()
    {
        // A separate TDmSt, with its own station.ini, stands in for another workstation writing to
        // the same database.
        QTemporaryDir dir;
        QFile ini(dir.filePath("station.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write((db.serverPath() + "\n0\n").toUtf8());
        ini.close();
        TDmSt dm(WorkstationConfig::load(dir.path()));
        ASSERT_EQ(dm.DataModuleCreate(dir.path()), TDmSt::Startup::Ready);
        // Creates or finds today's sheet for cruise 2 (trip 202), and expects a positive id.
        const int sheet = dm.EnsureTripSheet(2, QDate::currentDate());
        ASSERT_GT(sheet, 0);
        Transaction tx(dm.DbFastTrans());
        ASSERT_TRUE(execOn(dm.DbFastTrans(),
                           QStringLiteral("UPDATE CRUISE_WORK SET CLOSED = 'T', TIME_DEP_FACT = ?, STATUS = 'РО'\n"
                                          "WHERE CRUISE_WORK = %1").arg(sheet),
                           {QVariant(QTime(23, 59))}));
        ASSERT_TRUE(tx.commit());
        // The timer starts at the commit, so elapsed() later measures how long the change took to
        // reach the stream or the page.
        committed.start();
    }

    TestDb db;
    QElapsedTimer committed;
    BoardSettings settings;
    TBoardSnapshot board;
    std::unique_ptr<TBoardFeed> feed;
    std::unique_ptr<TBoardServer> server;
};

TEST_F(BoardLive, ShowsTheDayWithStatusesFromTheSheetsAndFollowsAClosedSheetOnTheStream)
{
    const Reply page = Get(server->port(), "/");
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("Отправление автобусов"));
    const Reply json = Get(server->port(), "/board.json");
    ASSERT_EQ(json.status, 200);
    // Departures are expected in time order, 23:50 up to 23:58. Trip 202 is therefore at index 4,
    // and its destination is its last station, station 3.
    EXPECT_EQ(lines(json.body, "departures"),
              (QStringList{"206 по расписанию", "205 продажа закрыта", "204 отменён",
                           "203 посадка", "202 по расписанию"}));
    EXPECT_EQ(lines(json.body, "arrivals"), (QStringList{"206 ожидается"}));
    const QJsonObject t202 = QJsonDocument::fromJson(json.body).object().value("departures").toArray().at(4).toObject();
    EXPECT_EQ(t202.value("destination").toString(), "Новочеркасск");
    EXPECT_EQ(t202.value("platform").toString(), "2");
    EXPECT_EQ(t202.value("stand").toString(), "5");

    EventStream stream(server->port());
    // Waiting for exactly one message makes sure the first board arrived before the change.
    // readsBefore is then expected to grow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.messages().size() == 1; }, 5000));

    const int readsBefore = feed->reads();
    closeSheet202();
    // An ASSERT failing inside closeSheet202 returns only from the helper, so the test has to stop
    // here itself.
    if (HasFatalFailure())
        return;
    const auto arrived = [&] {
        const QList<QByteArray> m = stream.messages();
        // Only the last message is checked, so the newest board has to show 202 departed at 23:59.
        return !m.isEmpty() && lines(m.last(), "departures").contains("202 отправлен 23:59");
    };
    EXPECT_TRUE(QTest::qWaitFor(arrived, 10000)) << "the closed sheet reaches the open page";
    std::cout << "[          ] the change reached the stream in " << committed.elapsed() << " ms\n";
    EXPECT_GT(feed->reads(), readsBefore);
}

TEST_F(BoardLive, AHeadlessBrowserRendersTheBoardAndFollowsAClosedSheetWithoutReloading)
{
    if (HeadlessBrowser::program().isEmpty())
        GTEST_SKIP() << "chromium is not installed";
    HeadlessBrowser browser;
    QString why;
    // The no-scrolling check below depends on this 1920×1080 window.
    ASSERT_TRUE(browser.start(1920, 1080, &why)) << why.toStdString();
    ASSERT_TRUE(browser.open(QStringLiteral("http://127.0.0.1:%1/").arg(server->port()), &why)) << why.toStdString();
    // Collects the visible rows of #dep-rows as trip, status and class name; rows hidden with
    // display none are left out.
    const QString shown = QStringLiteral(
        "Array.from(document.querySelectorAll('#dep-rows tr')).filter(r => r.style.display !== 'none')"
        ".map(r => r.cells[1].textContent + ' ' + r.cells[5].textContent + ' ' + r.className).join('|')");
    const QString expected = QStringLiteral("206 по расписанию ontime|"
                                            "205 продажа закрыта closed|204 отменён cancelled|203 посадка boarding|"
                                            "202 по расписанию ontime");
    // The page fills its rows by script after load, hence the wait. On failure, the last
    // evaluation is printed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.eval(shown) == expected; }, 15000)) << browser.eval(shown).toStdString();
    EXPECT_EQ(browser.eval("Array.from(document.querySelectorAll('#arr-rows tr')).map(r => r.innerText).join('|')"),
              QStringLiteral("23:45\t206\tНовочеркасск - Аксай\t\t\tожидается"));
    EXPECT_EQ(browser.eval("getComputedStyle(document.getElementById('stale')).display"), "none");
    EXPECT_EQ(browser.eval("String(document.documentElement.scrollHeight <= window.innerHeight)"), "true")
        << "nothing to scroll";
    // The stream is open before the change; a mark tells a reload.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->openStreams() == 1; }, 10000));
    browser.eval("window.boardMark = 'kept'");

    closeSheet202();
    if (HasFatalFailure())
        return;
    const auto changed = [&] { return browser.eval(shown).contains("202 отправлен 23:59 departed"); };
    EXPECT_TRUE(QTest::qWaitFor(changed, 10000)) << browser.eval(shown).toStdString();
    std::cout << "[          ] the page changed " << committed.elapsed() << " ms after the commit\n";
    EXPECT_EQ(browser.eval("String(window.boardMark)"), "kept") << "no reload";

    // The server goes away: the page keeps the last board under the line.
    const QString last = browser.eval(shown);
    // After the server stops, the page is expected to show the #stale line and keep exactly the
    // rows it had.
    server->stop();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return browser.eval("getComputedStyle(document.getElementById('stale')).display") == "block"; }, 10000));
    EXPECT_EQ(browser.eval("document.getElementById('stale').textContent"), "данные не обновляются");
    EXPECT_EQ(browser.eval(shown), last);
}

// Embedded: the database appears only after the board started.
TEST(BoardFeedRecovery, KeepsTheStaleLineUntilTheDatabaseAnswersThenRecoversByItself)
{
    TestDb db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(db.runScript(seedScript()).isEmpty());
    const QString later = QDir(db.dir()).filePath("later.fdb");
    TBoardSnapshot board;
    // The feed points at a file that does not exist yet and checks every 100 ms. It is expected to
    // start stale, with the notice in its board.
    TBoardFeed feed({later, {}, {}}, board);
    feed.setCheckInterval(100);
    feed.start();
    EXPECT_TRUE(feed.stale());
    const QJsonObject first = QJsonDocument::fromJson(board.current().json).object();
    EXPECT_TRUE(first.value("stale").toBool());
    EXPECT_EQ(first.value("notice").toString(), "данные не обновляются");

    // Copying the seeded database to that path should let a later check succeed within 10 s, which
    // removes the notice.
    ASSERT_TRUE(QFile::copy(db.path(), later));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !feed.stale(); }, 10000));
    const QByteArray json = board.current().json;
    EXPECT_FALSE(QJsonDocument::fromJson(json).object().contains("notice"));
    EXPECT_TRUE(lines(json, "departures").contains("203 посадка"));
    feed.stop();
}

// Embedded: the connection goes away under a running board.
TEST(BoardFeedRecovery, ALostDatabaseKeepsTheLastBoardMarkedStaleUntilItAnswersAgain)
{
    TestDb db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(db.runScript(seedScript()).isEmpty());
    TBoardSnapshot board;
    TBoardFeed feed({db.path(), {}, {}}, board);
    // With an hourly interval, only the checkNow calls below run checks.
    feed.setCheckInterval(3600 * 1000);   // checks made by hand below
    feed.start();
    ASSERT_FALSE(feed.stale());
    const QStringList before = lines(board.current().json, "departures");
    ASSERT_TRUE(before.contains("203 посадка"));

    // Closes the feed's named connection without opening it (false), so the next check finds the
    // database gone.
    QSqlDatabase::database(feed.connectionName(), false).close();
    feed.checkNow();
    EXPECT_TRUE(feed.stale());
    const QJsonObject stale = QJsonDocument::fromJson(board.current().json).object();
    EXPECT_EQ(stale.value("notice").toString(), "данные не обновляются");
    EXPECT_EQ(lines(board.current().json, "departures"), before) << "the last board stays";

    // The next check is expected to answer again, clearing the stale flag and notice while keeping
    // the same departures.
    feed.checkNow();
    EXPECT_FALSE(feed.stale());
    EXPECT_FALSE(QJsonDocument::fromJson(board.current().json).object().contains("notice"));
    EXPECT_EQ(lines(board.current().json, "departures"), before);
}

} // namespace
