// Two workstations taking the same seats in one transaction each, through
// the server. In opposite orders they wait on each other; the bound on lock
// waits (TLockWait) ends the wait: one or both roll back and are told to try
// again, nobody hangs, and the seats stay consistent. In the same order one
// simply gets them and the other is refused.
#include "db/lock_wait.h"
#include "db/sql.h"
#include "support/testdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

const char* kSheet =
    "INSERT INTO SETTING (SETTING, STATION) VALUES (1, 1);\n"
    "INSERT INTO STATION (STATION, NAME, KOD) VALUES (1, 'Здесь', '0610001');\n"
    "INSERT INTO STATION (STATION, NAME, KOD) VALUES (30, 'Конец', '0610030');\n"
    "INSERT INTO CRUISE (CRUISE, NOMER, VID_PERIOD) VALUES (1, '101', 0);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (1, 1, 1, 1, 0, 30);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (2, 1, 30, 2, 1, 0);\n"
    "INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (1, 1, CURRENT_DATE, 40);\n"
    "COMMIT;\n";

struct Outcome {
    bool committed = false;
    QString message;   // what the dispatcher is told when not committed
};

// One workstation: reserves `seats` in that order in one transaction; with a
// barrier it waits there after the first seat, so that both hold a seat the
// other wants.
Outcome takeSeats(const QString& path, const QString& name, std::vector<int> seats, std::barrier<>* firstTaken)
{
    Outcome out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", name);
        db.setDatabaseName(path);
        db.setUserName(qEnvironmentVariable("ISC_USER"));
        db.setPassword(qEnvironmentVariable("ISC_PASSWORD"));
        if (!db.open()) {
            out.message = db.lastError().text();
            if (firstTaken)
                firstTaken->arrive_and_drop();
        } else {
            Transaction tx(db);
            TLockWait bound(db);
            QSqlError err;
            bool ok = tx.active();
            for (size_t i = 0; ok && i < seats.size(); ++i) {
                ok = execOn(db, QStringLiteral("EXECUTE PROCEDURE INS_TICKET_PREV(1, %1, 12, 3, 30, 17)").arg(seats[i]),
                            {}, &err);
                if (i == 0 && firstTaken)
                    firstTaken->arrive_and_wait();
            }
            if (!ok && seats.size() > 0 && err.isValid() && !bound.expired())
                out.message = errorText(err);
            if (bound.expired())
                out.message = TLockWait::Message();
            else if (ok)
                out.committed = tx.commit();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

TEST(SeatLockOrder, OppositeOrdersEndWithinTheBoundAndLeaveTheSeatsConsistent)
{
    if (TestDb::server().isEmpty())
        GTEST_SKIP() << "DISPATCHER_TEST_SERVER is not set";
    const int savedLimit = TLockWait::DefaultLimit();
    TLockWait::SetDefaultLimit(2000);

    struct Case {
        const char* name;
        std::vector<int> a, b;
        bool opposite;
    };
    const std::vector<Case> cases = {
        {"opposite orders", {5, 6, 7}, {7, 6, 5}, true},
        {"the same order", {5, 6, 7}, {5, 6, 7}, false},
    };
    for (const Case& c : cases) {
        TestDb db;
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_EQ(db.runScript(kSheet), QString());
        const QString path = db.serverPath();

        std::barrier<> firstTaken(2);
        std::barrier<>* sync = c.opposite ? &firstTaken : nullptr;
        auto a = std::async(std::launch::async, takeSeats, path, QStringLiteral("lock-a"), c.a, sync);
        auto b = std::async(std::launch::async, takeSeats, path, QStringLiteral("lock-b"), c.b, sync);
        // Not a speed check: only that neither hangs (the bound is 2 s).
        ASSERT_EQ(a.wait_for(std::chrono::seconds(60)), std::future_status::ready) << c.name << ": A hangs";
        ASSERT_EQ(b.wait_for(std::chrono::seconds(60)), std::future_status::ready) << c.name << ": B hangs";
        const Outcome oa = a.get();
        const Outcome ob = b.get();

        if (c.opposite) {
            // Both wait on each other: one or both are told to try again.
            const int retry = (oa.message == TLockWait::Message()) + (ob.message == TLockWait::Message());
            EXPECT_GE(retry, 1) << c.name << ": " << oa.message.toStdString() << " / " << ob.message.toStdString();
            EXPECT_EQ(retry + oa.committed + ob.committed, 2)
                << c.name << ": " << oa.message.toStdString() << " / " << ob.message.toStdString();
        } else {
            // The second waits for the first and is refused once it commits.
            EXPECT_TRUE(oa.committed != ob.committed) << c.name;
            const Outcome& refused = oa.committed ? ob : oa;
            EXPECT_EQ(refused.message, QStringLiteral("Место 5 в ведомости 1 уже занято")) << c.name;
        }

        // Consistent: the winner's seats only, each with its hold, nothing half-written.
        QSqlDatabase check = QSqlDatabase::addDatabase("QIBASE", "lock-check");
        check.setDatabaseName(path);
        check.setUserName(qEnvironmentVariable("ISC_USER"));
        check.setPassword(qEnvironmentVariable("ISC_PASSWORD"));
        ASSERT_TRUE(check.open()) << check.lastError().text().toStdString();
        const int winners = oa.committed + ob.committed;
        EXPECT_EQ(scalar(check, "SELECT COUNT(*) FROM TICKET").toInt(), 3 * winners) << c.name;
        EXPECT_EQ(scalar(check, "SELECT COUNT(*) FROM SEAT_HOLD").toInt(), 3 * winners) << c.name;
        EXPECT_EQ(scalar(check, "SELECT COUNT(*) FROM SEAT_HOLD H JOIN TICKET T ON T.TICKET = H.TICKET "
                                "AND T.SEAT = H.SEAT")
                      .toInt(),
                  3 * winners)
            << c.name;
        check.close();
        check = QSqlDatabase();
        QSqlDatabase::removeDatabase("lock-check");
    }
    TLockWait::SetDefaultLimit(savedLimit);
}

} // namespace
