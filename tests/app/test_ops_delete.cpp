// Deleting trip sheets, trips and stations with everything on them; the
// sheet deletion guard is always switched on again.
#include "test_ops_fixture.h"

namespace {

using ops::kDay;

// Each test starts from the fixture's station with two sheets of trip 10 made by EnsureTripSheet,
// so every deletion below has real sheets, standing reservations and a trip with stops to remove.
class OpsDelete : public ops::OpsTest {
protected:
    // The base SetUp must run first: it opens the database and builds dm, which EnsureTripSheet
    // needs. A fatal failure there returns before dm is touched.
    void SetUp() override
    {
        OpsTest::SetUp();
        if (HasFatalFailure())
            return;
        // EnsureTripSheet returns the sheet's key, and 0 or less is taken as failure. The
        // assertions below stop the test before a or b is formatted into SQL text.
        a = dm->EnsureTripSheet(10, kDay);
        b = dm->EnsureTripSheet(10, kDay.addDays(1));
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
    }

    // Counts rows of a table under a raw WHERE text, where "1 = 1" counts the whole table. Both
    // arguments are pasted into the statement unquoted, so they must be valid SQL fragments.
    int rows(const QString& table, const QString& where) const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where));
    }

    int a = 0;  // sheets of trip 10 on kDay and the day after,
    int b = 0;  // each with the standing reservations of seats 1 and 2
};

// The date filter matches only sheet a, since b is on the next day. The test then checks that rows
// in every linked table went too, including rows tied to a only through TICKET_DOP and RET_TICKET,
// and that the guard trigger is active again afterwards.
TEST_F(OpsDelete, BulkSheetDeletionTakesEverythingOnTheSheets)
{
    // On sheet a: a sale with an extra-baggage item, both returned, a print
    // error, a baggage sheet with a returned item, log and per-sheet rows, a
    // cash desk selling from it; a passenger moved from a to b.
    run(QStringLiteral(
            "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, PRICE) VALUES (9001, %1, 7, 100);\n"
            "INSERT INTO TICKET_DOP (TICKET_DOP, TICKET, KOD, KOL, SUMMA) VALUES (801, 9001, 1, 1, 20);\n"
            "INSERT INTO RET_TICKET (RET_TICKET, TICKET, TICKET_DOP) VALUES (701, 9001, 801);\n"
            "INSERT INTO RET_TICKET (RET_TICKET, TICKET) VALUES (702, 9001);\n"
            "INSERT INTO REPORT_ER (TICKET, INF) VALUES (9001, 'печать');\n"
            "INSERT INTO CRUISE_WORK_BG (CRUISE_WORK_BG, CRUISE_WORK, NOMER) VALUES (61, %1, '101');\n"
            "INSERT INTO TICKET_DOP (TICKET_DOP, CRUISE_WORK_BG, KOD, KOL, SUMMA) VALUES (802, 61, 1, 2, 30);\n"
            "INSERT INTO RET_TICKET (RET_TICKET, TICKET_DOP) VALUES (703, 802);\n"
            "INSERT INTO CRUISE_WORK_BOOK (CRUISE_WORK, INF) VALUES (%1, 'Заблокировано ');\n"
            "INSERT INTO CRUISE_WORK_DRIVER (CRUISE_WORK, FIO_DRIVER) VALUES (%1, 'Петров');\n"
            "INSERT INTO CRUISE_WORK_STAY (CRUISE_WORK, STAY) VALUES (%1, 101);\n"
            "INSERT INTO CRUISE_WORK_TARIF (CRUISE_WORK, TARIF) VALUES (%1, 150);\n"
            "INSERT INTO CHECKOUT (CHECKOUT, NAME, CRUISE_WORK) VALUES (3, 'Касса 3', %1);\n"
            "INSERT INTO TICKET (TICKET, CRUISE_WORK, L_CRUISE_WORK, SEAT, PRICE) VALUES (9002, %2, %1, 8, 90);\n"
            "INSERT INTO TRANSPLAN (TICKET, CRUISE_WORK, L_CRUISE_WORK, OLD_SEAT, NEW_SEAT) "
            "VALUES (9002, %2, %1, 8, 8);\n")
            .arg(a)
            .arg(b));

    // Collects each status text passed to the callback. With one matching sheet the callback is
    // called exactly once, with a counter of 0 out of 1.
    QStringList progress;
    // The filter text carries "?" placeholders, and the value list binds kDay to them in order.
    EXPECT_TRUE(dm->DeleteTripSheets("WHERE DAT = ?", {kDay}, [&](const QString& t) { progress << t; }));
    EXPECT_EQ(messages.shown, QStringList{"Информация удалена "});
    EXPECT_EQ(progress, QStringList{QStringLiteral("Удаление Ведомость %1 Удалено 0 / 1").arg(a)});
    EXPECT_TRUE(sheetGuardActive());

    const QString onA = QStringLiteral("CRUISE_WORK = %1").arg(a);
    // Every table keyed by CRUISE_WORK must have no rows left for a. CHECKOUT meets this because
    // its CRUISE_WORK is cleared to 0 rather than the row being deleted, as checked below.
    for (const char* table : {"CRUISE_WORK", "TICKET", "CRUISE_WORK_BG", "CRUISE_WORK_BOOK", "CRUISE_WORK_DRIVER",
                              "CRUISE_WORK_STAY", "CRUISE_WORK_TARIF", "CHECKOUT"})
        EXPECT_EQ(rows(table, onA), 0) << table;
    // These four tables held only rows linked to a's tickets or a's baggage sheet, so each must
    // now be empty as a whole.
    EXPECT_EQ(rows("TICKET_DOP", "1 = 1"), 0);
    EXPECT_EQ(rows("RET_TICKET", "1 = 1"), 0);
    EXPECT_EQ(rows("REPORT_ER", "1 = 1"), 0);
    EXPECT_EQ(rows("TRANSPLAN", "1 = 1"), 0);
    // The cash desk row survives, with its link reset to 0 instead of being deleted.
    EXPECT_EQ(value("SELECT CRUISE_WORK FROM CHECKOUT WHERE CHECKOUT = 3").toInt(), 0);
    // The moved passenger stays on b, no longer linked to a sheet that is gone.
    EXPECT_EQ(value("SELECT CRUISE_WORK || '/' || L_CRUISE_WORK FROM TICKET WHERE TICKET = 9002").toString(),
              QStringLiteral("%1/0").arg(b));
    // 3 = the two standing reservations of b plus passenger 9002, who was moved onto it.
    EXPECT_EQ(rows("TICKET", QStringLiteral("CRUISE_WORK = %1").arg(b)), 3);

    // One sheet in the caller's transaction.
    {
        // Called with an error pointer, DeleteTripSheet works inside the transaction the caller
        // opened on DbFastTrans, and the deletion only lands with tx.commit(). Afterwards no
        // sheets and no tickets remain at all.
        Transaction tx(dm->DbFastTrans());
        QSqlError err;
        EXPECT_TRUE(dm->DeleteTripSheet(b, &err)) << err.text().toStdString();
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(rows("CRUISE_WORK", "1 = 1"), 0);
    EXPECT_EQ(rows("TICKET", "1 = 1"), 0);
}

// A BEFORE DELETE trigger raises an exception for seat 2 of sheet b. Any deletion that reaches
// that ticket therefore fails partway, and every case must roll back fully.
TEST_F(OpsDelete, FailedBulkDeletionKeepsEverythingAndTheGuardOn)
{
    // A ticket of sheet b that cannot be deleted.
    ddl("CREATE EXCEPTION E_TEST_KEEP 'не удаляется'");
    // The sheet key is formatted into the trigger body, so only b's seat-2 reservation is blocked;
    // a's tickets could still be deleted on their own.
    ddl(QStringLiteral("CREATE TRIGGER TEST_KEEP FOR TICKET ACTIVE BEFORE DELETE AS BEGIN "
                       "IF (OLD.CRUISE_WORK = %1 AND OLD.SEAT = 2) THEN EXCEPTION E_TEST_KEEP; END")
            .arg(b));
    struct Case {
        const char* name;
        std::function<bool()> run;
        QString message;
    };
    // There are three failure paths. A filter naming no column fails at the query itself. The
    // other two match both sheets and reach the blocked ticket, one through sheet deletion by trip
    // and one through trip deletion.
    const std::vector<Case> cases = {
        {"sheets, bad filter", [&] { return dm->DeleteTripSheets("WHERE NO_SUCH_COLUMN = 1"); },
         " Ошибка при удалении ведомости "},
        {"sheets, row kept", [&] { return dm->DeleteTripSheets("WHERE CRUISE = ?", {10}); },
         " Ошибка при удалении ведомости "},
        {"trips, row kept", [&] { return dm->DeleteTrips("WHERE NOMER = ?", {"101"}); }, "Ошибка при удалении рейсов "},
    };
    for (const Case& c : cases) {
        // Cleared per case so that each run must show exactly its own error text, once.
        messages.clear();
        EXPECT_FALSE(c.run()) << c.name;
        EXPECT_EQ(messages.shown, QStringList{c.message}) << c.name;
        EXPECT_TRUE(sheetGuardActive()) << c.name;
        // These are the fixture's counts: 2 sheets, 4 tickets (two reservations on each sheet), 3
        // stops and the trip itself. They show that no part of the failed deletion was kept.
        EXPECT_EQ(rows("CRUISE_WORK", "CRUISE = 10"), 2) << c.name;
        EXPECT_EQ(rows("TICKET", "1 = 1"), 4) << c.name;
        EXPECT_EQ(rows("STAY", "CRUISE = 10"), 3) << c.name;
        EXPECT_EQ(rows("CRUISE", "CRUISE = 10"), 1) << c.name;
    }
    // The guard is not only marked active, it guards.
    QSqlError err;
    // A direct delete of sheet a, made outside the data module's operations, must fail. Either the
    // exception name or its message is accepted in the error text.
    EXPECT_FALSE(execOn(dm->DbFastTrans(), QStringLiteral("DELETE FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(a), {},
                        &err));
    EXPECT_TRUE(err.text().contains("E_CRUISE_WORK_LIVE") || err.text().contains(QStringLiteral("Удаление невозможно")))
        << err.text().toStdString();
}

// SheetGuardOff lifts the guard for one transaction only. A concurrent transaction is still
// refused, and after a rollback the connection's next transaction is guarded again.
TEST_F(OpsDelete, TheGuardIsOffOnlyInsideTheDeletingTransaction)
{
    // Sheet a holds live reservations (seats 1 and 2).
    const QString deleteA = QStringLiteral("DELETE FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(a);
    // Matches the guard's refusal by its message text.
    const auto refused = [](const QSqlError& e) {
        return e.text().contains(QStringLiteral("Удаление невозможно"));
    };
    {
        Transaction deleting(dm->DbFastTrans());
        QSqlError err;
        // Called inside the open DbFastTrans transaction, whose scope bounds the switch-off.
        ASSERT_TRUE(dm->SheetGuardOff(&err)) << err.text().toStdString();

        // Meanwhile another transaction (another workstation) is guarded.
        {
            // A transaction on DbWrTrans, opened while the guard is off in the deleting one, must
            // still be refused.
            Transaction other(dm->DbWrTrans());
            QSqlError otherErr;
            EXPECT_FALSE(execOn(dm->DbWrTrans(), deleteA, {}, &otherErr));
            EXPECT_TRUE(refused(otherErr)) << otherErr.text().toStdString();
        }
        // The deleting transaction itself is not, and the trigger stays active.
        EXPECT_TRUE(execOn(dm->DbFastTrans(), deleteA, {}, &err)) << err.text().toStdString();
        // The trigger itself is never disabled: RDB$TRIGGERS still shows it active while this
        // transaction deletes freely.
        EXPECT_TRUE(sheetGuardActive());
        // It ends without a commit, as when the program or server dies.
    }
    // The deleting transaction went out of scope without a commit, so its delete rolled back and
    // sheet a is still there.
    EXPECT_EQ(rows("CRUISE_WORK", QStringLiteral("CRUISE_WORK = %1").arg(a)), 1);

    // The next transaction of the same connection is guarded again.
    Transaction next(dm->DbFastTrans());
    QSqlError err;
    // A fresh transaction on the same connection is refused again, so the switch-off did not
    // outlive the rolled-back transaction.
    EXPECT_FALSE(execOn(dm->DbFastTrans(), deleteA, {}, &err));
    EXPECT_TRUE(refused(err)) << err.text().toStdString();
}

// Trip 10 gets a row in each of its side tables. Trip 11, with its own stops, fare and sheet, must
// survive DeleteTrips filtered by NOMER '101'.
TEST_F(OpsDelete, TripGoesWithEverythingItHasAndOtherTripsStay)
{
    run("INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (10, 1, '01.05.2024');\n"
        "INSERT INTO CRUISE_DRIVER (CRUISE, FIO_DRIVER) VALUES (10, 'Петров');\n"
        "INSERT INTO CRUISE_PROC (CRUISE, ST_TAKE) VALUES (10, 5);\n"
        "INSERT INTO CRUISE_SEAT (CRUISE, IN_SEAT, OUT_SEAT) VALUES (10, 1, 20);\n"
        "INSERT INTO CRUISE_TARIF (CRUISE, ST_IN, ST_OUT, STAY_IN, STAY_OUT, TARIF) VALUES (10, 1, 3, 101, 103, 200);\n"
        "INSERT INTO CRUISE_TARIF_LEN (CRUISE, TARIF) VALUES (10, 2);\n"
        "INSERT INTO CRUISE (CRUISE, NOMER, MARK_BUS, VID_PERIOD, CUR_DAT) VALUES (11, '102', 1, 0, '01.01.2020');\n"
        "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (111, 11, 1, 1, 0, 4);\n"
        "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (112, 11, 4, 2, 1, 0);\n"
        "INSERT INTO CRUISE_TARIF (CRUISE, ST_IN, ST_OUT, STAY_IN, STAY_OUT, TARIF) VALUES (11, 1, 4, 111, 112, 90);\n");
    const int other = dm->EnsureTripSheet(11, kDay);
    ASSERT_GT(other, 0);

    QStringList progress;
    // The bound "101" is the number of trip 10 only, and the progress line names the trip by that
    // number.
    EXPECT_TRUE(dm->DeleteTrips("WHERE NOMER = ?", {"101"}, [&](const QString& t) { progress << t; }));
    EXPECT_EQ(progress, QStringList{"Удаление Рейс 101 Удалено 0 / 1"});
    EXPECT_EQ(messages.shown, QStringList{"Информация удалена "});
    EXPECT_TRUE(sheetGuardActive());
    // Every table keyed by CRUISE must be empty for trip 10, including both sheets and the
    // fixture's stop times.
    for (const char* table : {"CRUISE", "CRUISE_DOP", "CRUISE_DRIVER", "CRUISE_PROC", "CRUISE_SEAT", "CRUISE_TARIF",
                              "CRUISE_TARIF_LEN", "STAY_TIME", "STAY", "CRUISE_WORK"})
        EXPECT_EQ(rows(table, "CRUISE = 10"), 0) << table;
    // The tickets of both sheets went too, the standing reservations included.
    EXPECT_EQ(rows("TICKET", QStringLiteral("CRUISE_WORK IN (%1, %2)").arg(a).arg(b)), 0);
    // Trip 11 keeps both of its stops, its one fare and its sheet.
    EXPECT_EQ(rows("STAY", "CRUISE = 11"), 2);
    EXPECT_EQ(rows("CRUISE_TARIF", "CRUISE = 11"), 1);
    EXPECT_EQ(rows("CRUISE_WORK", "CRUISE = 11"), 1);
}

TEST_F(OpsDelete, StationThatTripsStopAtIsRefusedAndTheirStopsStayWhole)
{
    // Азов (2) is the middle stop of trip 10 (Ростов - Азов - Ейск): deleting
    // it would tear the stop out of the chain and lose the fares and times
    // of its neighbours. It is refused with the number of trips; nothing moves.
    run("INSERT INTO CRUISE_TARIF (CRUISE, STAY_IN, STAY_OUT, TARIF) VALUES (10, 101, 102, 100);\n"
        "INSERT INTO CRUISE_TARIF (CRUISE, STAY_IN, STAY_OUT, TARIF) VALUES (10, 102, 103, 120);\n"
        "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (111, 11, 2, 1, 0, 4);\n"
        "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (112, 11, 4, 2, 2, 0);\n"
        "INSERT INTO DISTANCE (ST1, ST2, LEN) VALUES (1, 4, 60);\n");
    // Counts taken before the call; the refusal must leave every one of them unchanged.
    const int stays = rows("STAY", "1 = 1");
    const int times = rows("STAY_TIME", "1 = 1");
    const int fares = rows("CRUISE_TARIF", "1 = 1");
    const int distances = rows("DISTANCE", "1 = 1");

    // Station 2 is a stop of trips 10 and 11, hence the message's count of 2 trips.
    EXPECT_FALSE(dm->DeleteStation(2));
    EXPECT_EQ(messages.shown,
              QStringList{" Пункт назначения входит в рейсы (количество рейсов: 2). Удаление невозможно "});
    EXPECT_EQ(rows("STATION", "STATION = 2"), 1);
    EXPECT_EQ(rows("STAY", "1 = 1"), stays);
    EXPECT_EQ(rows("STAY_TIME", "1 = 1"), times);
    EXPECT_EQ(rows("CRUISE_TARIF", "1 = 1"), fares);
    EXPECT_EQ(rows("DISTANCE", "1 = 1"), distances);
    // Stop 101 still lists station 2 as its child, so trip 10's chain was not relinked around the
    // station.
    EXPECT_EQ(value("SELECT LIST(CHILDREN) FROM STAY WHERE CRUISE = 10 AND STAY = 101").toString(), "2");
}

TEST_F(OpsDelete, StationWithoutStopsGoesWithItsDistances)
{
    // Station 5 has no stops but two distances, one with it as ST1 and one as ST2. Both must go
    // with it.
    run("INSERT INTO STATION (STATION, NAME) VALUES (5, 'Батайск');\n"
        "INSERT INTO DISTANCE (ST1, ST2, LEN) VALUES (5, 1, 15);\n"
        "INSERT INTO DISTANCE (ST1, ST2, LEN) VALUES (3, 5, 90);\n");
    const int distances = rows("DISTANCE", "1 = 1");

    // A failure leaves the station as it was.
    ddl("CREATE EXCEPTION E_TEST_STATION 'не удаляется'");
    // Makes every station delete fail, to show that the distances are restored along with the
    // station.
    ddl("CREATE TRIGGER TEST_STATION FOR STATION ACTIVE BEFORE DELETE AS BEGIN EXCEPTION E_TEST_STATION; END");
    EXPECT_FALSE(dm->DeleteStation(5));
    EXPECT_EQ(messages.shown, QStringList{" Ошибка при удалении "});
    // The distance count is unchanged, so the station and its distances are deleted in one
    // transaction.
    EXPECT_EQ(rows("DISTANCE", "1 = 1"), distances);
    ddl("DROP TRIGGER TEST_STATION");

    messages.clear();
    EXPECT_TRUE(dm->DeleteStation(5));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(rows("STATION", "STATION = 5"), 0);
    // Exactly the two rows naming station 5 are gone.
    EXPECT_EQ(rows("DISTANCE", "1 = 1"), distances - 2);
}

} // namespace
