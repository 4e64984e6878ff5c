/*
 * Keeps one Qt SQL connection per feed open on the station database, reads the day's trip list
 * through LoadBoardRows and passes the board JSON to the shared snapshot. Control enters through
 * start(), the periodic check timer and the database's event notifications. An event only restarts
 * a single-shot timer, so a burst of posts leads to one reading. A failed connection marks the
 * board stale and republishes the last rows; a failed reading or check does the same and also
 * drops the connection. The next check then reconnects and reads the list in full.
 */
#include "board/board_feed.h"

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcBoard, "dispatcher.board")

namespace {
// Shared by all feeds in the process, it gives each feed its own connection name (board.0,
// board.1, ...), because Qt keys connections by name.
QAtomicInt feedCount;
}

TBoardFeed::TBoardFeed(Database db, TBoardSnapshot& out, QObject* parent)
    : QObject(parent), db_(std::move(db)), out_(out),
      connection_(QStringLiteral("board.%1").arg(feedCount.fetchAndAddRelaxed(1)))
{
    check_.setInterval(5000);
    connect(&check_, &QTimer::timeout, this, &TBoardFeed::check);
    // Each event restarts the countdown: events 100 ms apart with a 150 ms delay lead to one
    // reading, 150 ms after the last of them.
    event_.setSingleShot(true);
    event_.setInterval(EventDelayMs());
    connect(&event_, &QTimer::timeout, this, &TBoardFeed::reload);
}

TBoardFeed::~TBoardFeed()
{
    stop();
    // Removed only after stop() has closed the connection and every local QSqlDatabase handle has
    // gone out of scope.
    QSqlDatabase::removeDatabase(connection_);
}

void TBoardFeed::start()
{
    date_ = QDate::currentDate();
    // The first board is published either way; when connecting fails, markStale publishes it with
    // no rows, marked stale.
    if (connectDb())
        reload();
    else
        publish();
    check_.start();
}

void TBoardFeed::stop()
{
    check_.stop();
    event_.stop();
    disconnectDb();
}

bool TBoardFeed::connectDb()
{
    // Reuses the named connection after a loss, since calling addDatabase again with the same name
    // would replace it.
    QSqlDatabase db = QSqlDatabase::contains(connection_) ? QSqlDatabase::database(connection_, false)
                                                          : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connection_);
    db.setDatabaseName(db_.path);
    db.setUserName(db_.user);
    db.setPassword(db_.password);
    if (!db.open()) {
        markStale(db.lastError().text());
        return false;
    }
    connected_ = true;
    // This signal connection is undone in disconnectDb, so a reconnect does not add a second
    // handler for the same driver.
    connect(db.driver(), &QSqlDriver::notification, this,
            [this](const QString& name, QSqlDriver::NotificationSource, const QVariant&) { notified(name); });
    subscribe();
    qCInfo(lcBoard) << "reading the station database";
    return true;
}

void TBoardFeed::disconnectDb()
{
    if (!QSqlDatabase::contains(connection_))
        return;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (db.isOpen() && !eventName_.isEmpty())
        db.driver()->unsubscribeFromNotification(eventName_);
    eventName_.clear();
    if (db.driver())
        disconnect(db.driver(), nullptr, this, nullptr);
    db.close();
    connected_ = false;
}

void TBoardFeed::subscribe()
{
    const QString name = QStringLiteral("CRUISE_DAY_") + date_.toString(QStringLiteral("yyyy-MM-dd"));
    // Same date as before: the subscription already held stays.
    if (name == eventName_)
        return;
    QSqlDriver* driver = QSqlDatabase::database(connection_, false).driver();
    if (!eventName_.isEmpty())
        driver->unsubscribeFromNotification(eventName_);
    eventName_.clear();
    if (driver->subscribeToNotification(name))
        eventName_ = name;
    else
        qCWarning(lcBoard) << "the board will not follow the workstations:" << driver->lastError().text();
}

void TBoardFeed::notified(const QString& name)
{
    // Names other than the subscribed one, such as a previous day's event, are ignored.
    if (name == eventName_)
        event_.start();
}

void TBoardFeed::reload()
{
    // Reached while disconnected from a day change; it tries to connect once and gives up until
    // the next check.
    if (!connected_ && !connectDb())
        return;
    QVector<TBoardRow> rows;
    QSqlError err;
    if (!LoadBoardRows(QSqlDatabase::database(connection_, false), date_, &rows, &err)) {
        markStale(err.text());
        // Dropping the connection makes the next check reconnect instead of reusing one that
        // failed.
        disconnectDb();
        return;
    }
    ++reads_;
    rows_ = std::move(rows);
    // told_ makes an outage and its end each appear once in the log.
    if (told_)
        qCInfo(lcBoard) << "the board is current again";
    told_ = false;
    stale_ = false;
    publish();
}

void TBoardFeed::check()
{
    // A new day: its own event and its own list.
    if (QDate::currentDate() != date_) {
        date_ = QDate::currentDate();
        // Cleared first, so a failed reading on the new day shows no trips of the day before.
        rows_.clear();
        if (connected_)
            subscribe();
        reload();
        return;
    }
    if (!connected_) {
        // Lost: try again; the events missed meanwhile are made up by a full reading.
        if (connectDb())
            reload();
        return;
    }
    bool alive = false;
    {
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        // RDB$DATABASE always holds one row in Firebird, so one fetched row proves the server
        // answers.
        alive = q.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) && q.next();
        if (!alive)
            markStale(q.lastError().text());
    }
    if (!alive) {
        disconnectDb();
        return;
    }
    // An answering connection with a board still marked stale gets a full reading instead of a
    // republish.
    if (stale_) {
        reload();
        return;
    }
    publish();   // the time moves statuses on (delayed)
}

void TBoardFeed::markStale(const QString& why)
{
    if (!told_)
        qCWarning(lcBoard).noquote() << "cannot read the station database:" << why.trimmed();
    told_ = true;
    stale_ = true;
    publish();
}

void TBoardFeed::publish()
{
    out_.publish(BoardJson(rows_, date_, QTime::currentTime(), stale_));
}
