#pragma once

#include <QSqlDatabase>
#include <QSqlError>

class QSqlDriver;

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A bound on how long a transaction may wait for rows another workstation
// holds (seats above all). Qt's Firebird driver starts every transaction
// with WAIT and no lock timeout, and a cycle of waits between workstations
// is not always broken by the server: a workstation could hang for good.
//
//   Transaction tx(dm.DbFastTrans());
//   TLockWait bound(dm.DbFastTrans());
//   ...statements...; if (bound.expired()) -> roll back, TLockWait::Message()
//
// While the guard lives, a watchdog thread waits; when the limit passes
// first, it marks the guard expired and cancels the statement running on the
// connection (the server answers it with "operation was cancelled"), and any
// later one of the guard's lifetime. The caller then rolls back the whole
// transaction. A cancel is sent only while a statement has been running on
// the connection for a while (TStatementScope, which exec() in db/sql.h
// opens): a cancel that meets no running statement can leave the client
// library waiting for an answer that never comes. Declare the guard after
// the Transaction, so that it ends first.
// Marks a statement as running on a connection (by its driver) for its
// lifetime: what TLockWait may cancel. exec(), execOn() and scalar() open one;
// code that runs QSqlQuery::exec() itself opens its own.
class TStatementScope {
public:
    explicit TStatementScope(const QSqlDriver* driver);
    ~TStatementScope();
    TStatementScope(const TStatementScope&) = delete;
    TStatementScope& operator=(const TStatementScope&) = delete;

private:
    const QSqlDriver* driver_;
};

class TLockWait {
public:
    explicit TLockWait(const QSqlDatabase& db, int limitMs = DefaultLimit());
    ~TLockWait();
    TLockWait(const TLockWait&) = delete;
    TLockWait& operator=(const TLockWait&) = delete;

    // The limit passed and the running statement was cancelled.
    bool expired() const { return expired_.load(); }
    // Starts the limit afresh: for long work done in steps (a bulk deletion),
    // where each step is bounded rather than the whole.
    void Rearm();

    // Message() as a database error, for callers that show errorText().
    static QSqlError Error();

    // What the dispatcher reads when the limit passed.
    static QString Message();

    // The limit of new guards, in milliseconds (10 s unless changed).
    static int DefaultLimit();
    static void SetDefaultLimit(int ms);

private:
    void watch();

    QSqlDatabase db_;
    unsigned int handle_ = 0;
    std::atomic<bool> expired_{false};
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    int limitMs_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    std::thread watchdog_;
};
