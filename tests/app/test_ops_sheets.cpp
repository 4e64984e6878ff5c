// Trip sheets made lazily with their standing reservations, and the counters
// of a sheet.
#include "test_ops_fixture.h"

#include <QSqlRecord>

#include <algorithm>

namespace {

using ops::kDay;

class OpsSheets : public ops::OpsTest {
protected:
    // Tickets of a sheet as "seat/kind/code/note/to/disp", by seat.
    QStringList reservations(int sheet) const
    {
        QStringList rows;
        QSqlQuery q(dm->DbReadTrans());
        EXPECT_TRUE(exec(q, QStringLiteral("SELECT SEAT,PREV_TICKET,PREV_TICKET_KOD,PREV_TICKET_FIO,TO_ST,DISP "
                                           "FROM TICKET WHERE CRUISE_WORK = %1 ORDER BY SEAT")
                                .arg(sheet)));
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < 6; ++i)
                cols << q.value(i).toString();
            rows << cols.join('/');
        }
        return rows;
    }

    // A trip Азов -> Ростов (ending at this station) or Ростов -> Азов.
    void trip(int id, const QString& columns, const QString& values, bool endsHere = false)
    {
        const int a = endsHere ? 2 : 1;
        const int b = endsHere ? 1 : 2;
        run(QStringLiteral("INSERT INTO CRUISE (CRUISE, NOMER, MARK_BUS, CARRIER, VID_PERIOD, CUR_DAT%2) "
                           "VALUES (%1, '%1', 1, 1, 0, '01.01.2020'%3);\n"
                           "INSERT INTO STAY (CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (%1, %4, 1, 0, %5);\n"
                           "INSERT INTO STAY (CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (%1, %5, 2, %4, 0);\n")
                .arg(id)
                .arg(columns.isEmpty() ? QString() : ", " + columns)
                .arg(values.isEmpty() ? QString() : ", " + values)
                .arg(a)
                .arg(b));
    }

    QList<QDate> sheetDates(int trip) const
    {
        QList<QDate> dates;
        QSqlQuery q(dm->DbReadTrans());
        EXPECT_TRUE(exec(q, QStringLiteral("SELECT DAT FROM CRUISE_WORK WHERE CRUISE = %1 ORDER BY DAT").arg(trip)));
        while (q.next())
            dates << q.value(0).toDate();
        return dates;
    }
};

TEST_F(OpsSheets, NewSheetTakesTheTripsBusCarrierAndStandingReservations)
{
    run("INSERT INTO CRUISE_DOP (CRUISE, KOD, IN_BRON, OUT_BRON, KOD_BRON, PREV_TICKET_FIO, REVERSE) "
        "VALUES (10, 2, 5, 6, 4, '  Иванов ', 'T');\n"
        "INSERT INTO CRUISE_DOP (CRUISE, KOD, IN_BRON, OUT_BRON, KOD_BRON, PREV_TICKET_FIO) "
        "VALUES (10, 2, 9, 7, 4, 'наоборот');\n"
        "INSERT INTO CRUISE_DOP (CRUISE, KOD, IN_BRON, OUT_BRON, KOD_BRON, REVERSE) VALUES (10, 2, 12, 12, 6, 'F');\n"
        "INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF, IN_BRON, OUT_BRON) VALUES (10, 3, '10.03.2024', 20, 21);\n");

    QSqlError err;
    const int sheet = dm->EnsureTripSheet(10, kDay, &err);
    ASSERT_GT(sheet, 0) << err.text().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT SEAT || '/' || MARK_BUS || '/' || CARRIER || '/' || TICKET_BRON "
                                   "FROM CRUISE_WORK WHERE CRUISE_WORK = %1")
                        .arg(sheet))
                  .toString(),
              "40/1/1/5");
    // Seats 1-2 of the trip itself (no note), 5-6 for the return trip, 12;
    // the reversed range 9..7 and the dated row make nothing. All go to the
    // trip's last station, booked by staff code 17.
    EXPECT_EQ(reservations(sheet), (QStringList{"1/5/3//3/17", "2/5/3//3/17", "5/7/4/Иванов/3/17",
                                                "6/7/4/Иванов/3/17", "12/5/6//3/17"}));

    // The sheet exists now: the next action opens it, creating nothing.
    EXPECT_EQ(dm->EnsureTripSheet(10, kDay), sheet);
    EXPECT_EQ(dm->FindTripSheet(10, kDay), sheet);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TICKET"), 5);
}

TEST_F(OpsSheets, WhichTripsGetASheet)
{
    trip(20, {}, {}, true);
    trip(21, "REVERSE", "'T'", true);
    trip(22, "REVERSE", "'F'", true);
    trip(30, "TRANSIT", "'T'");
    trip(31, "IN_BRON, OUT_BRON, KOD_BRON", "5, 3, 1");
    trip(32, "IN_BRON, OUT_BRON, KOD_BRON", "3, 4, 0");
    struct Case {
        int trip;
        bool sheet;
        int seats;
        int tickets;
    };
    for (const Case c : {Case{20, false, 0, 0},    // ends at this station
                         Case{21, true, 40, 0},    // ... but sold for the return trip
                         Case{22, false, 0, 0},
                         Case{30, true, 0, 0},     // transit: no seats of its own
                         Case{31, true, 40, 0},    // reservation 5..3 holds nothing
                         Case{32, true, 40, 0},    // no reservation code: no reservation
                         Case{99, false, 0, 0}}) { // no such trip
        QSqlError err;
        const int sheet = dm->EnsureTripSheet(c.trip, kDay, &err);
        EXPECT_FALSE(err.isValid()) << c.trip << err.text().toStdString();
        EXPECT_EQ(sheet > 0, c.sheet) << c.trip;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CRUISE_WORK WHERE CRUISE = %1").arg(c.trip)), c.sheet ? 1 : 0)
            << c.trip;
        if (sheet > 0) {
            EXPECT_EQ(count(QStringLiteral("SELECT SEAT FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet)), c.seats)
                << c.trip;
            EXPECT_EQ(dm->CountSheetTickets(sheet), c.tickets) << c.trip;
        }
    }
}

TEST_F(OpsSheets, SheetsForDaysFollowTheTimetableAndKeepSheetsWithTickets)
{
    trip(60, {}, {});
    run("UPDATE CRUISE SET CUR_DAT = '11.03.2024' WHERE CRUISE = 60;\n");  // made after the first day
    trip(61, {}, {});
    run("UPDATE CRUISE SET VID_PERIOD = NULL WHERE CRUISE = 61;\n");       // cancelled
    const auto days = [&](int tripKey, int n) {
        Transaction tx(dm->DbFastTrans());
        QSqlError err;
        EXPECT_TRUE(dm->CreateSheetsForDays(tripKey, n, kDay, &err)) << err.text().toStdString();
        EXPECT_TRUE(tx.commit());
    };
    days(60, 3);
    days(61, 3);
    days(10, 2);
    EXPECT_EQ(sheetDates(60), (QList<QDate>{kDay.addDays(1), kDay.addDays(2)}));
    EXPECT_TRUE(sheetDates(61).isEmpty());
    EXPECT_EQ(sheetDates(10), (QList<QDate>{kDay, kDay.addDays(1)}));

    // The trips stop running: an empty sheet goes, a sheet with a ticket of
    // any kind (a sale on trip 60, the standing reservations of trip 10) stays.
    const int sold = dm->FindTripSheet(60, kDay.addDays(2));
    run(QStringLiteral("INSERT INTO TICKET (CRUISE_WORK, SEAT, PRICE) VALUES (%1, 7, 100);\n"
                       "UPDATE CRUISE SET VID_PERIOD = NULL WHERE CRUISE IN (10, 60);\n")
            .arg(sold));
    days(60, 3);
    days(10, 2);
    EXPECT_EQ(sheetDates(60), QList<QDate>{kDay.addDays(2)});
    EXPECT_EQ(sheetDates(10), (QList<QDate>{kDay, kDay.addDays(1)}));
}

// Sheets made for a run of days in one call are the sheets made one at a
// time on the days the trip runs: the same trips and dates, seats, bus,
// carrier and counts, the same reservations on the same seats.
TEST_F(OpsSheets, BulkCreationMakesWhatOneByOneCreationMakes)
{
    run("INSERT INTO CRUISE_DOP (CRUISE, KOD, IN_BRON, OUT_BRON, KOD_BRON, PREV_TICKET_FIO, REVERSE) "
        "VALUES (10, 2, 5, 6, 4, '  Иванов ', 'T');\n"
        "INSERT INTO CRUISE_DOP (CRUISE, KOD, IN_BRON, OUT_BRON, KOD_BRON, PREV_TICKET_FIO) "
        "VALUES (10, 2, 2, 5, 8, 'поверх');\n"  // overlaps seats 2 and 5: taken already
        "INSERT INTO CRUISE_DOP (CRUISE, KOD, IN_BRON, OUT_BRON, KOD_BRON) VALUES (10, 2, 9, 7, 4);\n"
        "INSERT INTO CRUISE_DOP (CRUISE, KOD, IN_BRON, OUT_BRON, KOD_BRON, REVERSE) VALUES (10, 2, 0, 1, 6, 'F');\n"
        "INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (10, 3, '12.03.2024');\n");  // not on the 12th
    trip(20, {}, {}, true);                                  // ends here
    trip(21, "REVERSE, IN_BRON, OUT_BRON, KOD_BRON", "'T', 3, 4, 2", true);  // ... sold for the return
    trip(30, "TRANSIT", "'T'");
    trip(31, "IN_BRON, OUT_BRON, KOD_BRON", "5, 3, 1");
    trip(60, {}, {});
    run("UPDATE CRUISE SET CUR_DAT = '12.03.2024', MARK_BUS = 2 WHERE CRUISE = 60;\n");  // made later
    trip(61, {}, {});
    run("UPDATE CRUISE SET VID_PERIOD = NULL WHERE CRUISE = 61;\n");                  // cancelled
    trip(62, {}, {});
    run("UPDATE CRUISE SET VID_PERIOD = 1, INDAT = '01.03.2024' WHERE CRUISE = 62;\n");  // every other day
    const QList<int> trips{10, 20, 21, 30, 31, 60, 61, 62};
    constexpr int kDays = 5;

    const auto snapshot = [&] {
        QStringList rows;
        QSqlQuery q(dm->DbReadTrans());
        EXPECT_TRUE(exec(q, QStringLiteral(
                                "SELECT W.CRUISE, W.DAT, W.SEAT, W.MARK_BUS, W.CARRIER, W.TRANSIT, W.TICKET_SEL, "
                                "W.TICKET_BRON, T.SEAT, T.PREV_TICKET, T.PREV_TICKET_KOD, T.PREV_TICKET_FIO, T.FROM_ST, "
                                "T.TO_ST, T.DISP, T.TIME_DEPT, T.TIME_ARR, T.NOMER_CRUISE, T.DAT_CW "
                                "FROM CRUISE_WORK W LEFT JOIN TICKET T ON T.CRUISE_WORK = W.CRUISE_WORK "
                                "ORDER BY W.CRUISE, W.DAT, T.SEAT")));
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            rows << cols.join('/');
        }
        return rows.join('\n').toStdString();
    };
    const auto clear = [&] { run("DELETE FROM TICKET;\nDELETE FROM CRUISE_WORK;\n"); };

    // One at a time, on the days each trip runs.
    for (const int t : trips) {
        const bool cancelled = count(QStringLiteral("SELECT COUNT(*) FROM CRUISE WHERE CRUISE = %1 "
                                                    "AND VID_PERIOD IS NULL")
                                         .arg(t)) > 0;
        const QDate created = value(QStringLiteral("SELECT CUR_DAT FROM CRUISE WHERE CRUISE = %1").arg(t)).toDate();
        for (int i = 0; i < kDays; ++i) {
            const QDate d = kDay.addDays(i);
            if (cancelled || created > d || dm->TripRunsOn(t, d) != 1)
                continue;
            QSqlError err;
            dm->EnsureTripSheet(t, d, &err);
            ASSERT_FALSE(err.isValid()) << t << err.text().toStdString();
        }
    }
    const std::string oneByOne = snapshot();
    ASSERT_GT(std::count(oneByOne.begin(), oneByOne.end(), '\n'), 10);
    clear();

    // The same trips in one call each, and every trip in one call.
    for (const int t : trips) {
        Transaction tx(dm->DbFastTrans());
        QSqlError err;
        ASSERT_TRUE(dm->CreateSheetsForDays(t, kDays, kDay, &err)) << t << err.text().toStdString();
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(snapshot(), oneByOne);
    clear();
    {
        Transaction tx(dm->DbFastTrans());
        ASSERT_TRUE(dm->CreateSheetsForDays(0, kDays, kDay));
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(snapshot(), oneByOne);
}

TEST_F(OpsSheets, CountersAndSalesOfASheet)
{
    trip(60, {}, {});
    const int sheet = dm->EnsureTripSheet(60, kDay);
    ASSERT_GT(sheet, 0);
    // seat, receipt, returned, return kind, reservation kind and code, price, created
    run(QStringLiteral(
            "INSERT INTO TICKET (CRUISE_WORK, SEAT, CHECK_INF, PRICE, CUR_DAT) VALUES (%1, 1, 5, 100, '01.08.2015');\n"
            "INSERT INTO TICKET (CRUISE_WORK, SEAT, PRICE) VALUES (%1, 2, 50);\n"
            "INSERT INTO TICKET (CRUISE_WORK, SEAT, CHECK_INF, RET_TICKET, PRICE) VALUES (%1, 3, 6, 7, 70);\n"
            "INSERT INTO TICKET (CRUISE_WORK, SEAT, CHECK_INF, RET_TICKET, RET_TICKET_STATUS, PRICE) "
            "VALUES (%1, 4, 8, 8, 1, 30);\n"
            "INSERT INTO TICKET (CRUISE_WORK, SEAT, PREV_TICKET, PREV_TICKET_KOD) VALUES (%1, 5, 1, 9);\n"
            "INSERT INTO TICKET (CRUISE_WORK, SEAT, PREV_TICKET, PREV_TICKET_KOD, CHECK_INF, PRICE) "
            "VALUES (%1, 6, 1, 9, 9, 40);\n"
            "INSERT INTO TICKET (CRUISE_WORK, SEAT, CHECK_INF, PRICE) VALUES (%1, 0, 10, 5);\n"
            "INSERT INTO TICKET (CRUISE_WORK, SEAT, CHECK_INF, PRICE) VALUES (%1, NULL, 11, 3);\n")
            .arg(sheet));
    EXPECT_EQ(dm->CountSheetTickets(sheet), 8);
    EXPECT_EQ(dm->CountSoldSeats(sheet), 2);        // seats 1, 6
    EXPECT_EQ(dm->CountSoldNotReserved(sheet), 3);  // seats 1, 4, 0

    struct Case {
        const char* checkInf;
        int valKod;
        int count;
        double sum;
    };
    for (const Case c : {Case{"F", 1, 6, 225}, Case{"F", 2, 6, 325}, Case{"T", 1, 4, 175}}) {
        ASSERT_TRUE(dm->QSetting().post(Setting::CHECK_INF, c.checkInf));
        ASSERT_TRUE(dm->QSetting().post(Setting::VAL_KOD, c.valKod));
        const TSheetSales s = dm->SheetSales(60, kDay);
        EXPECT_EQ(s.count, c.count) << c.checkInf << c.valKod;
        EXPECT_DOUBLE_EQ(s.sum, c.sum) << c.checkInf << c.valKod;
    }
    const TSheetSales none = dm->SheetSales(60, kDay.addDays(1));
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.sum, 0.0);
}

class OpsSheetsServer : public ops::OpsServerTest {};

TEST_F(OpsSheetsServer, TwoWorkstationsOpeningTheSameTripGetOneSheet)
{
    // Another workstation is creating the sheet of trip 10 and has not yet
    // committed. Ours does not see it, tries to create it too, waits on the
    // one-sheet-per-date index and then opens the other's sheet.
    int sheet = 0;
    QSqlError err;
    ASSERT_TRUE(whileAnotherHolds(station.serverPath(),
                                  "EXECUTE PROCEDURE INS_CRUISE_WORK (10, '10.03.2024', 1, 40, 1)",
                                  "INS_CRUISE_WORK", [&] { sheet = one->EnsureTripSheet(10, kDay, &err); }));
    EXPECT_FALSE(err.isValid()) << err.text().toStdString();
    EXPECT_GT(sheet, 0);
    EXPECT_EQ(two->FindTripSheet(10, kDay), sheet);
    EXPECT_EQ(scalar(one->DbReadTrans(), "SELECT COUNT(*) FROM CRUISE_WORK WHERE CRUISE = 10").toInt(), 1);
    // Ours was rolled back whole: no reservations of its own on the sheet.
    EXPECT_EQ(scalar(one->DbReadTrans(), "SELECT COUNT(*) FROM TICKET").toInt(), 0);
}

TEST_F(OpsSheetsServer, TwoWorkstationsMakingTheSameDaysGetOneSheetPerTripAndDay)
{
    const auto run2 = [&](const char* sql) {
        Transaction tx(two->DbFastTrans());
        ASSERT_TRUE(execOn(two->DbFastTrans(), QString::fromUtf8(sql)));
        ASSERT_TRUE(tx.commit());
    };
    run2("INSERT INTO CRUISE (CRUISE, NOMER, MARK_BUS, CARRIER, VID_PERIOD, CUR_DAT, IN_BRON, OUT_BRON, KOD_BRON) "
         "SELECT 100 + CRUISE, 'b' || CRUISE, MARK_BUS, CARRIER, VID_PERIOD, CUR_DAT, 1, 3, 2 FROM CRUISE "
         "WHERE CRUISE = 10");
    run2("INSERT INTO STAY (CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (110, 1, 1, 0, 3)");
    run2("INSERT INTO STAY (CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (110, 3, 2, 1, 0)");
    // Another workstation is making the sheets of every trip for three days
    // and has not committed; ours makes the same days meanwhile, waits on
    // the one-sheet-per-date index and leaves those days to the other.
    QSqlError err;
    bool made = false;
    ASSERT_TRUE(whileAnotherHolds(station.serverPath(),
                                  "EXECUTE PROCEDURE CREATE_CRUISE_WORKS (NULL, '10.03.2024', 3)",
                                  "CREATE_CRUISE_WORKS", [&] {
                                      Transaction tx(one->DbFastTrans());
                                      made = one->CreateSheetsForDays(0, 4, kDay, &err) && tx.commit();
                                  }));
    EXPECT_TRUE(made) << err.text().toStdString();
    const auto count = [&](const char* sql) { return scalar(two->DbReadTrans(), sql).toInt(); };
    EXPECT_EQ(count("SELECT COUNT(*) FROM CRUISE_WORK"), 8);  // two trips, four days
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT CRUISE, DAT FROM CRUISE_WORK GROUP BY 1, 2 HAVING COUNT(*) > 1)"),
              0);
    // Three standing reservations on every sheet of trip 110, none twice.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TICKET T JOIN CRUISE_WORK W ON W.CRUISE_WORK = T.CRUISE_WORK "
                    "WHERE W.CRUISE = 110"),
              12);
}

} // namespace
