// Fares, distances, stop times and what a sheet owes its carrier. Where the
// data module reads a list in one statement, the results are checked against
// the same figures taken row by row.
#include "test_ops_fixture.h"

namespace {

using ops::kDay;

// Has no setup of its own: each test uses the fixture's station, trip 10 and its two stored legs.
class OpsFares : public ops::OpsTest {};

TEST_F(OpsFares, LegsAreFoundInEitherOrderAndTripLengthsSumThem)
{
    // A row of a station with itself (what merging two stations leaves) is
    // not the length of any leg.
    run("INSERT INTO DISTANCE (ST1, ST2, LEN) VALUES (2, 2, 7);\n");
    struct Leg {
        int a, b;
        double len;
    };
    // StationDistance finds a stored pair whichever column holds which station: 1-2 is stored as
    // (1,2) and 2-3 as (3,2). Pairs with no row of their own, such as 1-3 or 2-4, give 0 rather
    // than a sum along a route.
    for (const Leg l : {Leg{1, 2, 100}, Leg{2, 1, 100}, Leg{2, 3, 150}, Leg{3, 2, 150}, Leg{1, 3, 0}, Leg{2, 4, 0}})
        EXPECT_DOUBLE_EQ(dm->StationDistance(l.a, l.b), l.len) << l.a << "-" << l.b;

    struct Stretch {
        int from, to;
        double len;
    };
    // TripLength sums trip 10's legs between two stations, so 1 to 3 is 100 + 150 = 250. A start
    // of 0 gives the same 250 as 1. Reversed order, the same station twice, or a station off the
    // route gives 0.
    for (const Stretch s : {Stretch{1, 1, 0}, Stretch{0, 3, 250}, Stretch{1, 3, 250}, Stretch{2, 3, 150},
                            Stretch{1, 2, 100}, Stretch{3, 1, 0}, Stretch{1, 4, 0}})
        EXPECT_DOUBLE_EQ(dm->TripLength(10, s.from, s.to), s.len) << s.from << "-" << s.to;

    // The one-statement length equals the legs summed one by one.
    for (int from : {0, 1, 2, 3, 4}) {
        for (int to : {0, 1, 2, 3, 4}) {
            double legs = 0;
            if (from != to) {
                QSqlQuery q(dm->DbReadTrans());
                ASSERT_TRUE(exec(q, QStringLiteral("SELECT * FROM FULL_CRUISE_BETWEEN_ST(%1,%2,10)").arg(from).arg(to)));
                while (q.next())
                    legs += dm->StationDistance(q.value("RPARENT").toInt(), q.value("RST").toInt());
            }
            EXPECT_DOUBLE_EQ(dm->TripLength(10, from, to), legs) << from << "-" << to;
        }
    }
}

TEST_F(OpsFares, SavingADistanceUpdatesThePairInEitherOrderOrAddsIt)
{
    const int before = count("SELECT COUNT(*) FROM DISTANCE");
    // Saving (2,1) matches the stored (1,2) row with key 1, so no row is added. The length keeps
    // two decimals: 101.456 becomes 101.46.
    ASSERT_TRUE(dm->SaveDistance(2, 1, 101.456));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DISTANCE"), before);
    EXPECT_DOUBLE_EQ(value("SELECT LEN FROM DISTANCE WHERE DISTANCE = 1").toDouble(), 101.46);
    // No row holds 3 and 4 in either order, so a new row is added; it is then read back with the
    // stations reversed.
    ASSERT_TRUE(dm->SaveDistance(4, 3, 80));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DISTANCE"), before + 1);
    EXPECT_DOUBLE_EQ(dm->StationDistance(3, 4), 80);
}

TEST_F(OpsFares, SheetTakingsEqualTheTicketByTicketSum)
{
    const int sheet = dm->EnsureTripSheet(10, kDay);  // with two reservations, which do not count
    ASSERT_GT(sheet, 0);
    // Ticket 501 has two items of code 1 (20 and 5) and one of code 2 (99). 502 has no CHECK_INF,
    // 503 is returned, 504 is returned but has status 1, and 505 has no seat.
    run(QStringLiteral(
            "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, CHECK_INF, PRICE, PRICE_BAG, CUR_DAT) "
            "VALUES (501, %1, 5, 1, 100, 10, '01.08.2015');\n"
            "INSERT INTO TICKET_DOP (TICKET, KOD, KOL, SUMMA) VALUES (501, 1, 1, 20);\n"
            "INSERT INTO TICKET_DOP (TICKET, KOD, KOL, SUMMA) VALUES (501, 1, 1, 5);\n"
            "INSERT INTO TICKET_DOP (TICKET, KOD, KOL, SUMMA) VALUES (501, 2, 1, 99);\n"
            "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, PRICE) VALUES (502, %1, 6, 50);\n"
            "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, CHECK_INF, RET_TICKET, PRICE) VALUES (503, %1, 7, 3, 1, 70);\n"
            "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, CHECK_INF, RET_TICKET, RET_TICKET_STATUS, PRICE) "
            "VALUES (504, %1, 8, 4, 2, 1, 30);\n"
            "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, CHECK_INF, PRICE) VALUES (505, %1, NULL, 5, 1000);\n")
            .arg(sheet));
    // Only the two code-1 items count here: 2 places, 20 + 5 = 25. The 99 item is left out.
    const TExtraBaggage extra = dm->TicketExtraBaggage(501);
    EXPECT_EQ(extra.places, 2);
    EXPECT_DOUBLE_EQ(extra.sum, 25);

    struct Case {
        const char* checkInf;
        int valKod;
        double takings;  // station fee 10 %
    };
    // With VAL_KOD 1, ticket 501 gives 100 + 10 + 25 = 135, plus 50 from 502 and 30 from 504. With
    // VAL_KOD 2, 501's sale before 1 September 2015 doubles its price and baggage: 200 + 20 + 25 =
    // 245. CHECK_INF 'T' drops 502. Each total is then taken at 90 %.
    for (const Case c : {Case{"F", 1, 0.9 * (135 + 50 + 30)}, Case{"F", 2, 0.9 * (245 + 50 + 30)},
                         Case{"T", 1, 0.9 * (135 + 30)}}) {
        // Settings change between cases through QSetting, so SheetTakings must read them on each
        // call.
        ASSERT_TRUE(dm->QSetting().post(Setting::CHECK_INF, c.checkInf));
        ASSERT_TRUE(dm->QSetting().post(Setting::VAL_KOD, c.valKod));
        const double takings = dm->SheetTakings(sheet);
        EXPECT_NEAR(takings, c.takings, 1e-9) << c.checkInf << c.valKod;

        // Ticket by ticket, each with its own extra-baggage lookup.
        QSqlQuery q(dm->DbReadTrans());
        // Restates the selection: not returned, or returned with status 1; no previous ticket
        // code; a seat; and, under 'T', a positive CHECK_INF.
        ASSERT_TRUE(exec(q, QStringLiteral("SELECT TICKET,PRICE,PRICE_BAG,CUR_DAT FROM TICKET\n"
                                           "WHERE (CRUISE_WORK = %1)"
                                           " AND ((RET_TICKET = 0) OR (RET_TICKET IS NULL) OR (RET_TICKET_STATUS = 1))"
                                           " AND ((PREV_TICKET_KOD = 0) OR (PREV_TICKET_KOD IS NULL))%2"
                                           " AND (SEAT IS NOT NULL)")
                                .arg(sheet)
                                .arg(QString(c.checkInf) == "T"
                                         ? " AND (CHECK_INF > 0) AND (CHECK_INF IS NOT NULL)"
                                         : "")));
        double sum = 0;
        while (q.next()) {
            // Doubling applies only with VAL_KOD 2 and a sale date before 1 September 2015; the
            // extra-baggage sum is never doubled.
            const double times = c.valKod == 2 && q.value(3).toDate() < QDate(2015, 9, 1) ? 2 : 1;
            sum += 0.9 * (q.value(1).toDouble() * times + q.value(2).toDouble() * times
                          + dm->TicketExtraBaggage(q.value(0).toInt()).sum);
        }
        EXPECT_NEAR(takings, sum, 1e-9) << c.checkInf << c.valKod;
    }
}

TEST_F(OpsFares, StopTimesAndDayOffsets)
{
    // Trip 12 calls here in the middle: Азов 06:00, Ростов 07:00-07:10,
    // Ейск 08:30 on the next day. Trip 13 has stops without times.
    run("INSERT INTO CRUISE (CRUISE, NOMER, CUR_DAT) VALUES (12, '112', '01.01.2020');\n"
        "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (121, 12, 2, 1, 0, 1);\n"
        "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (122, 12, 1, 2, 2, 3);\n"
        "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (123, 12, 3, 3, 1, 0);\n"
        "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (121, 12, '00:00', '06:00');\n"
        "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (122, 12, '07:00', '07:10');\n"
        "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME, NEXT_DAY) VALUES (123, 12, '08:30', '00:00', 1);\n"
        "INSERT INTO CRUISE (CRUISE, NOMER, CUR_DAT) VALUES (13, '113', '01.01.2020');\n"
        "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (131, 13, 1, 1, 0, 2);\n"
        "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (132, 13, 2, 2, 1, 0);\n");
    struct Case {
        int trip;
        QTime departure, arrival, first;
    };
    // Departure is the out time at station 1 and arrival is the last stop's in time, so trip 12
    // gives 07:10 and 08:30. FirstStopDeparture gives 06:00 at its first stop, Азов. Trip 13 has
    // no times and trip 99 does not exist, so both give null times.
    for (const Case& c : {Case{10, QTime(8, 0), QTime(11, 0), QTime(8, 0)},
                          Case{12, QTime(7, 10), QTime(8, 30), QTime(6, 0)}, Case{13, {}, {}, {}},
                          Case{99, {}, {}, {}}}) {
        const TStationTimes t = dm->StationTimes(c.trip);
        EXPECT_EQ(t.departure, c.departure) << c.trip;
        EXPECT_EQ(t.arrival, c.arrival) << c.trip;
        EXPECT_EQ(dm->FirstStopDeparture(c.trip), c.first) << c.trip;

        // The same walked stop by stop, with a time query per stop.
        TStationTimes walked;
        QSqlQuery stops(dm->DbReadTrans());
        ASSERT_TRUE(exec(stops, QStringLiteral("SELECT STAY,STATION FROM STAY WHERE CRUISE = %1 ORDER BY ORD").arg(c.trip)));
        // Departure is taken only at station 1, while arrival is overwritten at every stop, so the
        // last stop's in time remains.
        while (stops.next()) {
            QSqlQuery times(dm->DbReadTrans());
            ASSERT_TRUE(exec(times, QStringLiteral("SELECT IN_TIME,OUT_TIME FROM STAY_TIME WHERE STAY = %1")
                                        .arg(stops.value(0).toInt())));
            const bool has = times.next();
            if (stops.value(1).toInt() == 1)
                walked.departure = has ? times.value(1).toTime() : QTime();
            walked.arrival = has ? times.value(0).toTime() : QTime();
        }
        EXPECT_EQ(t.departure, walked.departure) << c.trip;
        EXPECT_EQ(t.arrival, walked.arrival) << c.trip;
    }
    // Station 3 of trip 12 has NEXT_DAY 1, which gives 1. Station 1 gives 0, and so does station
    // 4, where the trip never stops.
    EXPECT_EQ(dm->StopDayOffset(12, 3), 1);
    EXPECT_EQ(dm->StopDayOffset(12, 1), 0);
    EXPECT_EQ(dm->StopDayOffset(12, 4), 0);
}

TEST_F(OpsFares, FaresWithTheStationFeeAndTheTariffKind)
{
    // Two 1-3 fares dated January and March: kDay takes 200, and 1 February takes 180.
    run("INSERT INTO CRUISE_TARIF (CRUISE, ST_IN, ST_OUT, STAY_IN, STAY_OUT, TARIF, DAT) "
        "VALUES (10, 1, 3, 101, 103, 180, '01.01.2024');\n"
        "INSERT INTO CRUISE_TARIF (CRUISE, ST_IN, ST_OUT, STAY_IN, STAY_OUT, TARIF, DAT) "
        "VALUES (10, 1, 3, 101, 103, 200, '01.03.2024');\n"
        "INSERT INTO CRUISE_TARIF_LEN (CRUISE, TARIF, DAT) VALUES (10, 2, '01.01.2024');\n");
    // Station fee of this station: 10 % for "ВНР", 20 % for other kinds.
    EXPECT_NEAR(dm->TripFare(10, 1, kDay, 3, false, "ВНР"), 220, 1e-9);
    // 200 plus the 20 % fee of other kinds is 240; below it, 180 plus 10 % is 198.
    EXPECT_NEAR(dm->TripFare(10, 1, kDay, 3, false, "МЖР"), 240, 1e-9);
    EXPECT_NEAR(dm->TripFare(10, 1, QDate(2024, 2, 1), 3, false, "ВНР"), 198, 1e-9);
    // With the flag true the fare comes from distance: 250 km at 2 per km is 500, plus 10 %.
    EXPECT_NEAR(dm->TripFare(10, 1, kDay, 3, true, "ВНР"), 250 * 2 * 1.1, 1e-9);
    EXPECT_DOUBLE_EQ(dm->FarePerKm(10, kDay), 2);
    // With CALC_TARIF unset, the distance comes back unchanged.
    EXPECT_DOUBLE_EQ(dm->TakeDistance(23.4, 10, kDay), 23.4);

    // The trip's tariff kind until it has a sheet, then the sheet's.
    struct Case {
        const char* tripKind;
        bool sheet;
        int result;
    };
    // While no sheet exists, the trip's CALC_TARIF is read: NULL and 2 give 0, and 1 gives 1. Once
    // EnsureTripSheet has made a sheet, the last case gives 2.
    for (const Case c : {Case{"NULL", false, 0}, Case{"1", false, 1}, Case{"2", false, 0}, Case{"2", true, 2}}) {
        run(QStringLiteral("UPDATE CRUISE SET CALC_TARIF = %1 WHERE CRUISE = 10;\n").arg(c.tripKind));
        if (c.sheet)
            ASSERT_GT(dm->EnsureTripSheet(10, kDay), 0);
        EXPECT_EQ(dm->SheetCalcTarif(10, kDay), c.result) << c.tripKind << c.sheet;
    }
    // kDay already has a sheet, so the next day is asked: it has none, and the trip's kind 1
    // applies.
    run("UPDATE CRUISE SET CALC_TARIF = 1 WHERE CRUISE = 10;\n");
    EXPECT_DOUBLE_EQ(dm->TakeDistance(23.4, 10, kDay.addDays(1)), 25);  // the middle of the 20-30 km zone
}

} // namespace
