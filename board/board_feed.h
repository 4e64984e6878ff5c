#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include "board/board_data.h"
#include "board/board_snapshot.h"

// Reads the day's trips from the station database into the board and keeps
// it current: it listens to the day's event (CRUISE_DAY_yyyy-mm-dd, posted
// when a workstation commits a change of a sheet of the date) and reads the
// list again when it arrives. Between events it only checks, every few
// seconds, that the database still answers and lets the time-derived statuses
// (delayed) move on. When the database cannot be read the last board stays,
// marked stale, and the connection is tried again at each check until it
// comes back. It only reads; no part of any request reaches its SQL.
class TBoardFeed : public QObject {
    Q_OBJECT
public:
    struct Database {
        QString path;       // file path or host:/path
        QString user;
        QString password;   // never logged
    };

    TBoardFeed(Database db, TBoardSnapshot& out, QObject* parent = nullptr);
    ~TBoardFeed() override;

    // Connects, reads and publishes the first board (stale when the database
    // cannot be read), and starts the checks.
    void start();
    void stop();

    // How often the database is checked (and tried again when lost), ms.
    void setCheckInterval(int ms) { check_.setInterval(ms); }
    // The delay between an event and the reading it causes: the posts of a
    // burst of commits are read once.
    static int EventDelayMs() { return 150; }

    // One check now, as the timer makes it.
    void checkNow() { check(); }
    // The feed's own Qt connection to the database.
    QString connectionName() const { return connection_; }

    bool stale() const { return stale_; }
    const QVector<TBoardRow>& rows() const { return rows_; }
    // Readings of the list so far (for the load check and tests).
    int reads() const { return reads_; }

private:
    bool connectDb();
    void disconnectDb();
    void subscribe();
    void reload();
    void check();
    void notified(const QString& name);
    void markStale(const QString& why);
    void publish();

    Database db_;
    TBoardSnapshot& out_;
    QString connection_;
    QString eventName_;
    QDate date_;
    QVector<TBoardRow> rows_;
    bool stale_ = true;
    bool connected_ = false;
    bool told_ = false;   // the loss is in the log
    int reads_ = 0;
    QTimer check_;
    QTimer event_;
};
