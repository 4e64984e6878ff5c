// Moving passengers between trip sheets and undoing it: each move and each
// undo one transaction, never a passenger lost or doubled, also when another
// workstation takes the seat or moves the same passengers meanwhile.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <future>
#include <vector>

#include "db/lock_wait.h"
#include "db/sql.h"
#include "dispatch/test_cruise_day_fixture.h"
#include "dispatch/transplant_db.h"
#include "support/testdb.h"

namespace {

using namespace transplant;

// Sheet 10: trip 101 (1 -> 2 -> 3, 30 seats); sheet 20: trip 102 (1 -> 3,
// 45 seats), both today. Tickets on sheet 10: seat 1 and 2 to station 3,
// seat 3 to station 2 (not served by trip 102).
const char* kSheets = R"(
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (10, 1, CURRENT_DATE, 30);
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (20, 2, CURRENT_DATE, 45);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE) VALUES (101, 10, 1, 1, 3, 501, 100);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE) VALUES (102, 10, 2, 1, 3, 502, 100);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE) VALUES (103, 10, 3, 1, 2, 503, 50);
EXECUTE PROCEDURE RET_INF_SEAT(10, 1);
EXECUTE PROCEDURE RET_INF_SEAT(20, 1);
COMMIT;
)";

// Opens a named QIBASE connection to the given file, taking user and password from ISC_USER and
// ISC_PASSWORD with built-in fallbacks; the result of open() is not checked here, so callers test
// isOpen().
QSqlDatabase open(const QString& path, const QString& name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", name);
    db.setDatabaseName(path);
    db.setUserName(qEnvironmentVariable("ISC_USER", "SYSDBA"));
    db.setPassword(qEnvironmentVariable("ISC_PASSWORD", "masterkey"));
    db.open();
    return db;
}

// The handle lives only inside the inner block, so it is gone before removeDatabase, which Qt
// warns about while a QSqlDatabase copy of the connection still exists.
void close(const QString& name)
{
    { QSqlDatabase::database(name, false).close(); }
    QSqlDatabase::removeDatabase(name);
}

// Two connections, a and b, on one database file stand for two workstations, so a test can change
// data through one while the other acts on what it saw before.
class TransplantTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // runScript returns an error text that is empty on success; the base script must run
        // first, because kSheets refers to its trips and stations.
        ASSERT_EQ(db.runScript(cruiseday::baseScript()), QString());
        ASSERT_EQ(db.runScript(kSheets), QString());
        // Both connections are opened only after kSheets, which ends in COMMIT, so each sees the
        // seeded rows.
        a = open(db.path(), "tp-a");
        b = open(db.path(), "tp-b");
        ASSERT_TRUE(a.isOpen()) << a.lastError().text().toStdString();
        ASSERT_TRUE(b.isOpen());
    }
    void TearDown() override
    {
        // Drops the members' handles first, so close() can remove the connections with no copies
        // left in use.
        a = b = QSqlDatabase();
        close("tp-a");
        close("tp-b");
    }

    // Sheet and seat of a ticket, as "sheet/seat".
    QString where(int ticket)
    {
        QSqlQuery q(a);
        exec(q, "SELECT CRUISE_WORK,SEAT FROM TICKET WHERE TICKET = ?", {ticket});
        // Gives "none" when no ticket row matches.
        return q.next() ? QString("%1/%2").arg(q.value(0).toInt()).arg(q.value(1).toInt()) : QString("none");
    }
    int stored(int sheet) { return scalar(a, "SELECT TICKET_SEL FROM CRUISE_WORK WHERE CRUISE_WORK = ?", {sheet}).toInt(); }
    int moves() { return scalar(a, "SELECT COUNT(*) FROM TRANSPLAN").toInt(); }
    // Seat holds are counted per sheet and seat; a ticket on trip 101 from station 1 to 3 holds
    // two rows, one per leg.
    int holdsOn(int sheet, int seat)
    {
        return scalar(a, "SELECT COUNT(*) FROM SEAT_HOLD WHERE CRUISE_WORK = ? AND SEAT = ?", {sheet, seat}).toInt();
    }

    // Declared before a and b, and SetUp opens both of them on its path.
    TestDb db;
    QSqlDatabase a, b;
};

TEST_F(TransplantTest, MoveThenUndoChangesTicketMoveRowAndBothCounts)
{
    // Sheet 10 starts with three seated tickets.
    ASSERT_EQ(stored(10), 3);
    // Moves ticket 101 from seat 1 of sheet 10 to seat 7 of sheet 20; the returned transplan id is
    // what UndoMove takes.
    const Result r = MoveTicket(a, 101, 10, 1, 20, 7);
    ASSERT_EQ(r.outcome, Outcome::Done) << r.message.toStdString();
    EXPECT_EQ(where(101), "20/7");
    // The ticket records the sheet it came from.
    EXPECT_EQ(scalar(a, "SELECT L_CRUISE_WORK FROM TICKET WHERE TICKET = 101").toInt(), 10);
    EXPECT_EQ(stored(10), 2);   // the source no longer counts the moved passenger
    EXPECT_EQ(stored(20), 1);
    // Both source holds go and a single target hold appears, since trip 102 runs 1 -> 3 in one
    // leg.
    EXPECT_EQ(holdsOn(10, 1), 0);
    EXPECT_EQ(holdsOn(20, 7), 1);
    // The move is listed for the target with new seat 7 and old seat 1.
    EXPECT_EQ(scalar(a, "SELECT COUNT(*) FROM INF_TRANS_TICKET WHERE RL_CRUISE_WORK = 10 AND RSEAT = 7 AND RSEAT_OLD = 1")
                  .toInt(),
              1);

    const Result u = UndoMove(a, r.transplan);
    ASSERT_EQ(u.outcome, Outcome::Done) << u.message.toStdString();
    EXPECT_EQ(where(101), "10/1");
    // The undo clears the came-from sheet and deletes the move row rather than adding a reverse
    // one.
    EXPECT_TRUE(scalar(a, "SELECT L_CRUISE_WORK FROM TICKET WHERE TICKET = 101").isNull());
    EXPECT_EQ(moves(), 0);
    EXPECT_EQ(stored(10), 3);
    EXPECT_EQ(stored(20), 0);
    EXPECT_EQ(holdsOn(20, 7), 0);

    // Moved and moved back: listed as never moved, and it can move again.
    EXPECT_TRUE(scalar(a, "SELECT RL_CRUISE_WORK FROM INF_TICKET(10) WHERE RTICKET = 101").isNull());
    // After the undo the same ticket may move again, here to seat 8.
    EXPECT_EQ(MoveTicket(a, 101, 10, 1, 20, 8).outcome, Outcome::Done);
    EXPECT_EQ(where(101), "20/8");
}

TEST_F(TransplantTest, MoveToTheSameSheetIsRefused)
{
    // Same source and target sheet: refused as Failed, with the ticket untouched.
    const Result r = MoveTicket(a, 101, 10, 1, 10, 9);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.message, " Совпадение ведомостей ");
    EXPECT_EQ(where(101), "10/1");
}

TEST_F(TransplantTest, SeatTakenByAnotherWorkstationRefusesTheMoveWhole)
{
    // Workstation B sells seat 7 of the target after A built its picture.
    ASSERT_TRUE(execOn(b, "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF) "
                          "VALUES (900, 20, 7, 1, 3, 900)"));
    // A still asks for seat 7; the move must find the seat taken and change nothing at all, so
    // ticket, move rows, holds and count stay as they were.
    const Result r = MoveTicket(a, 101, 10, 1, 20, 7);
    EXPECT_EQ(r.outcome, Outcome::SeatTaken);
    EXPECT_EQ(r.message, " Место 7 уже занято на другом рабочем месте. Билет не пересажен ");
    EXPECT_EQ(where(101), "10/1");
    EXPECT_EQ(where(900), "20/7");
    EXPECT_EQ(moves(), 0);
    EXPECT_EQ(holdsOn(10, 1), 2);   // two legs: 1 -> 2 -> 3
    EXPECT_EQ(stored(10), 3);
}

TEST_F(TransplantTest, TicketMovedElsewhereMeanwhileIsSkipped)
{
    // B moves ticket 101 first, to seat 5.
    ASSERT_EQ(MoveTicket(b, 101, 10, 1, 20, 5).outcome, Outcome::Done);
    // A still sees the ticket on sheet 10, seat 1.
    const Result r = MoveTicket(a, 101, 10, 1, 20, 6);
    // A's request names the old sheet and seat it saw; the ticket is no longer there, so the
    // result is Gone and no hold is left on seat 6.
    EXPECT_EQ(r.outcome, Outcome::Gone);
    EXPECT_EQ(r.message, " Билет с места 1 уже пересажен или возвращен на другом рабочем месте ");
    EXPECT_EQ(where(101), "20/5");
    EXPECT_EQ(moves(), 1);
    EXPECT_EQ(holdsOn(20, 6), 0);
}

TEST_F(TransplantTest, UndoRefusesWhenTheOldSeatWasSoldAndUndoesTheOthers)
{
    // Two moves to sheet 20, seats 1 and 2, each with its own move row.
    const Result m1 = MoveTicket(a, 101, 10, 1, 20, 1);
    const Result m2 = MoveTicket(a, 102, 10, 2, 20, 2);
    ASSERT_EQ(m1.outcome, Outcome::Done);
    ASSERT_EQ(m2.outcome, Outcome::Done);
    // Seat 1 of the source is sold again meanwhile.
    ASSERT_TRUE(execOn(b, "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF) "
                          "VALUES (901, 10, 1, 1, 3, 901)"));
    const Result u1 = UndoMove(a, m1.transplan);
    // Undoing m1 needs seat 1 of sheet 10, now ticket 901's, so it is refused whole and 101 stays
    // on sheet 20.
    EXPECT_EQ(u1.outcome, Outcome::SeatTaken);
    EXPECT_EQ(u1.message, " Место 1 ведомости 10 занято. Пересадка билета не отменена ");
    EXPECT_EQ(where(101), "20/1");
    EXPECT_EQ(where(901), "10/1");
    // m2 does not touch the sold seat and is undone.
    const Result u2 = UndoMove(a, m2.transplan);
    EXPECT_EQ(u2.outcome, Outcome::Done);
    EXPECT_EQ(where(102), "10/2");
    // Only m1's move row is left.
    EXPECT_EQ(moves(), 1);
    EXPECT_EQ(stored(10), 3);   // 901, 102, 103
    EXPECT_EQ(stored(20), 1);

    // Undo of a move undone elsewhere, and of a ticket moved on again.
    EXPECT_EQ(UndoMove(a, m2.transplan).outcome, Outcome::Gone);
    // Moves 101 on from seat 1 of sheet 20 to seat 20 of sheet 10, adding a new move row.
    ASSERT_EQ(MoveTicket(a, 101, 20, 1, 10, 20).outcome, Outcome::Done);
    const Result u3 = UndoMove(a, m1.transplan);
    // m1 recorded 101 at seat 1 of sheet 20; it has moved on, so m1 can no longer be undone.
    EXPECT_EQ(u3.outcome, Outcome::Gone);
    EXPECT_EQ(u3.message, " Билет уже не на месте 1 ведомости 20. Пересадка не отменена ");
    EXPECT_EQ(where(101), "10/20");

    // Undoing the later move brings back what the earlier one recorded.
    const int m3 = scalar(a, "SELECT MAX(TRANSPLAN) FROM TRANSPLAN").toInt();
    ASSERT_EQ(UndoMove(a, m3).outcome, Outcome::Done);
    EXPECT_EQ(where(101), "20/1");
    // The undo restores L_CRUISE_WORK 10, the value m1 wrote, rather than clearing it.
    EXPECT_EQ(scalar(a, "SELECT L_CRUISE_WORK FROM TICKET WHERE TICKET = 101").toInt(), 10);
    EXPECT_EQ(UndoMove(a, m1.transplan).outcome, Outcome::SeatTaken);   // seat 1 of sheet 10 is still sold
}

TEST(TransplantPlan, TakesTicketsInSeatOrderUntilTheFreeSeatsRunOut)
{
    // Each ticket has four values; the third is checked with serves, which accepts only station 3,
    // and the one marked true is reported as moved before in the marked case, yet still moved in
    // the others.
    const std::vector<Ticket> tickets = {
        {1, 1, 3, false}, {2, 2, 2, false}, {3, 3, 3, true}, {4, 4, 3, false}, {5, 5, 3, false}, {6, 6, 3, false}};
    const auto serves = [](int st) { return st == 3; };
    struct Case {
        const char* name;
        std::vector<int> free;
        std::vector<int> marked;
        bool onlyMarked;
        std::vector<int> movedSeats, newSeats, noStop, movedBefore;
    };
    // Traced for the first case: in seat order 1 takes 10, 2 is skipped for its stop, 3 takes 11
    // and 4 takes 12, while 5 and 6 find no seat and are not reported. In the second, five tickets
    // take 7 to 11 and seat 12 is left over. In the marked case 1 and 4 are ignored, 2 and 3 are
    // skipped, and 5 and 6 take 10 and 11. With no free seat nothing is planned or reported.
    const std::vector<Case> cases = {
        {"all, 3 free seats", {10, 11, 12}, {}, false, {1, 3, 4}, {10, 11, 12}, {2}, {}},
        {"all, plenty", {7, 8, 9, 10, 11, 12}, {}, false, {1, 3, 4, 5, 6}, {7, 8, 9, 10, 11}, {2}, {}},
        {"marked", {10, 11}, {2, 3, 5, 6}, true, {5, 6}, {10, 11}, {2}, {3}},
        {"no free seat", {}, {}, false, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // The marked list is passed only for the marked case; nullptr makes every ticket a
        // candidate.
        const Plan p = PlanMoves(tickets, c.free, serves, c.onlyMarked ? &c.marked : nullptr);
        std::vector<int> moved, seats;
        for (const Planned& m : p.moves) {
            moved.push_back(m.oldSeat);
            seats.push_back(m.newSeat);
        }
        EXPECT_EQ(moved, c.movedSeats) << c.name;
        EXPECT_EQ(seats, c.newSeats) << c.name;
        EXPECT_EQ(p.skippedNoStop, c.noStop) << c.name;
        EXPECT_EQ(p.skippedMoved, c.movedBefore) << c.name;
    }
}

TEST(TransplantPlan, SeatGridHasTwentySeatsARow)
{
    // Seats count from 1, twenty to a row: seat 20 ends row 0 at column 19 and seat 21 opens row
    // 1. 80 seats fill exactly four rows, 81 need a fifth and 0 need none.
    EXPECT_EQ(SeatRow(21), 1);
    EXPECT_EQ(SeatColumn(21), 0);
    EXPECT_EQ(SeatRow(20), 0);
    EXPECT_EQ(SeatColumn(20), 19);
    EXPECT_EQ(SeatRows(45), 3);
    EXPECT_EQ(SeatRows(80), 4);
    EXPECT_EQ(SeatRows(81), 5);
    EXPECT_EQ(SeatRows(0), 0);
}

// Two dispatchers move the same passengers to the same target at the same
// time, through the server: every ticket ends on exactly one sheet and seat,
// with one move row per moved ticket and its holds matching.
TEST(TransplantRace, TwoWorkstationsMovingTheSamePassengers)
{
    // The race runs against a server reached by path (serverPath below); with no server configured
    // it is skipped, not failed.
    if (TestDb::server().isEmpty())
        GTEST_SKIP() << "DISPATCHER_TEST_SERVER is not set";
    // Uses a lock-wait limit of 3000 for the race; the saved value is put back once both workers
    // have returned.
    const int savedLimit = TLockWait::DefaultLimit();
    TLockWait::SetDefaultLimit(3000);
    TestDb db;
    ASSERT_TRUE(db.ok());
    ASSERT_EQ(db.runScript(cruiseday::baseScript()), QString());
    QString seed = "INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (10, 1, CURRENT_DATE, 30);\n"
                   "INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (20, 2, CURRENT_DATE, 45);\n";
    // Twelve tickets, 101 to 112, on seats 1 to 12 of sheet 10, each going to station 3.
    for (int s = 1; s <= 12; ++s)
        seed += QString("INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF) "
                        "VALUES (%1, 10, %2, 1, 3, %1);\n")
                    .arg(100 + s)
                    .arg(s);
    ASSERT_EQ(db.runScript(seed + "COMMIT;\n"), QString());
    const QString path = db.serverPath();

    // A moves seat s to target seat s, B moves seat s to target seat 13 - s:
    // they clash on tickets and on target seats.
    std::barrier<> start(2);
    std::atomic<int> failed{0};
    auto run = [&](const QString& name, bool reverse) {
        int done = 0;
        {
            // Each thread opens its own named connection, since a Qt SQL connection is used only
            // from the thread that created it; the inner block ends this handle before close().
            QSqlDatabase c = open(path, name);
            start.arrive_and_wait();
            for (int s = 1; s <= 12; ++s) {
                // For s = 1, A sends ticket 101 to target seat 1 and B sends it to seat 12; at s =
                // 12 both want ticket 112, A on seat 12 and B on seat 1, so tickets and seats
                // collide both ways.
                const Outcome o = MoveTicket(c, 100 + s, 10, s, 20, reverse ? 13 - s : s).outcome;
                done += o == Outcome::Done;
                failed += o == Outcome::Failed;   // every refusal says what happened
            }
        }
        close(name);
        return done;
    };
    // std::launch::async runs each worker on its own thread; get() waits for it and returns its
    // count of done moves.
    auto fa = std::async(std::launch::async, run, QString("race-a"), false);
    auto fb = std::async(std::launch::async, run, QString("race-b"), true);
    const int doneA = fa.get();
    const int doneB = fb.get();
    TLockWait::SetDefaultLimit(savedLimit);
    EXPECT_EQ(failed.load(), 0);
    // At least one move must get through; which ones do depends on timing.
    EXPECT_GE(doneA + doneB, 1);

    QSqlDatabase c = open(path, "race-check");
    ASSERT_TRUE(c.isOpen());
    // Still twelve tickets: none lost and none doubled.
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM TICKET").toInt(), 12);
    // Each ticket on sheet 20 comes from a successful move, with exactly one move row each.
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM TICKET WHERE CRUISE_WORK = 20").toInt(), doneA + doneB);
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM TRANSPLAN").toInt(), doneA + doneB);
    // No sheet and seat pair is held by two tickets.
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM (SELECT CRUISE_WORK, SEAT FROM TICKET GROUP BY 1, 2 HAVING COUNT(*) > 1)")
                  .toInt(),
              0);
    // Every hold matches its ticket's current sheet and seat.
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM SEAT_HOLD H JOIN TICKET T ON T.TICKET = H.TICKET "
                        "AND T.SEAT = H.SEAT AND T.CRUISE_WORK = H.CRUISE_WORK")
                  .toInt(),
              scalar(c, "SELECT COUNT(*) FROM SEAT_HOLD").toInt());
    // Trip 101 covers two legs to station 3, trip 102 one.
    const int left = scalar(c, "SELECT COUNT(*) FROM TICKET WHERE CRUISE_WORK = 10").toInt();
    // For example, with 7 moved and 5 left there are 2 * 5 + 7 = 17 holds.
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM SEAT_HOLD").toInt(), 2 * left + doneA + doneB);
    // The stored counts agree with where the tickets ended up.
    EXPECT_EQ(scalar(c, "SELECT TICKET_SEL FROM CRUISE_WORK WHERE CRUISE_WORK = 20").toInt(), doneA + doneB);
    EXPECT_EQ(scalar(c, "SELECT TICKET_SEL FROM CRUISE_WORK WHERE CRUISE_WORK = 10").toInt(), 12 - doneA - doneB);
    // The handle is dropped before the connection is removed.
    c = QSqlDatabase();
    close("race-check");
}

} // namespace
