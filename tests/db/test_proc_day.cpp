// The day's lists: INF_CRUISE_DAT with and without a trip sheet, the
// timetable view, route buses, passenger moves and sales.
#include "support/proc_support.h"

#include <QDate>
#include <QTime>

namespace {

// No helpers are added: every check uses the shared seed and ProcDbTest's query helpers.
class ProcDay : public ProcDbTest {};

// kDay is the date of all three seeded sheets; the day after it has no sheets at all.
const QDate kDay(2025, 3, 10);

// This station is 1. Trip 1 starts here (08:00) and ends at 30; trip 2 is a
// transit trip from 5 through here; trip 3 ends here; trip 4 is an
// additional trip that has a sheet on the day anyway; trip 5 was created
// after the day; trip 6 is cancelled.
const char* kDaySeed =
    "INSERT INTO SETTING (SETTING, STATION) VALUES (1, 1);\n"
    "INSERT INTO STATION (STATION, NAME) VALUES (1, 'Здесь');\n"
    "INSERT INTO STATION (STATION, NAME) VALUES (5, 'Начало');\n"
    "INSERT INTO STATION (STATION, NAME) VALUES (20, 'Середина');\n"
    "INSERT INTO STATION (STATION, NAME) VALUES (30, 'Конец');\n"
    "INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (3, 'ПАЗ', 42);\n"
    "INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (4, 'Неоплан', 49);\n"
    "INSERT INTO CARRIER (CARRIER, NAME, KOD_REP) VALUES (4, 'Автолинии', 104);\n"
    "INSERT INTO ROUTE (ROUTE, NAME, NOMER_MNST) VALUES (7, 'Здесь — Конец', 5107);\n"
    "INSERT INTO BUS (BUS, NOMER, MARK_BUS, CARRIER) VALUES (9, 'А123ВС161', 3, 4);\n"
    "INSERT INTO ROUTE_BUS (ROUTE, BUS, NOMER) VALUES (7, 9, 'А123ВС161');\n"
    "INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, BUS, SEAT, VID, VID_PERIOD, TIME_DEP, TIME_ARR, "
    "  TRANSIT, IN_SEAT, OUT_SEAT, PR, BAGGAGE_FIX, CUR_DAT) "
    "  VALUES (1, '101', 7, 4, 3, 9, 42, 'ВНР', 0, '07:55', '10:05', 'F', 3, 40, 5, 'T', '01.01.2025');\n"
    "INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, MARK_BUS, VID_PERIOD, TRANSIT, CUR_DAT) "
    "  VALUES (2, '102', 7, 4, 0, 'T', '01.01.2025');\n"
    "INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, MARK_BUS, VID_PERIOD, TIME_DEP, CUR_DAT) "
    "  VALUES (3, '103', 7, 3, 0, '06:30', '01.01.2025');\n"
    "INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, MARK_BUS, VID_PERIOD, CUR_DAT) VALUES (4, '104', 7, 3, 5, '01.01.2025');\n"
    "INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, MARK_BUS, VID_PERIOD, CUR_DAT) VALUES (5, '105', 7, 3, 0, '11.03.2025');\n"
    "INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, MARK_BUS, VID_PERIOD, CUR_DAT) VALUES (6, '106', 7, 3, NULL, '01.01.2025');\n"
    // stops: trip 1: 1 -> 20 -> 30; trip 2: 5 -> 1 -> 30; trip 3: 20 -> 1
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (11, 1, 1, 1, 0, 20);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (12, 1, 20, 2, 1, 30);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (13, 1, 30, 3, 20, 0);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (21, 2, 5, 1, 0, 1);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (22, 2, 1, 2, 5, 30);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (23, 2, 30, 3, 1, 0);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (31, 3, 20, 1, 0, 1);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (32, 3, 1, 2, 20, 0);\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (11, 1, '00:00', '08:00');\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (12, 1, '09:00', '09:05');\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (13, 1, '10:00', '00:00');\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (21, 2, '00:00', '05:00');\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (22, 2, '07:10', '07:25');\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (23, 2, '09:00', '00:00');\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (31, 3, '00:00', '06:30');\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (32, 3, '07:45', '00:00');\n"
    // sheets of the day: trip 1 blocked and closed, with counts and two moves off it;
    // trip 2 received as transit with 5 seats; trip 4 without a run of its own
    "INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT, DOP_SEAT, MARK_BUS, TIME_OBR, STATUS, CLOSED, "
    "  TICKET_SEL, TICKET_BRON, TRANSIT) VALUES (50, 1, '10.03.2025', 45, 2, 4, '07:40', 'БЛ', 'T', 7, 2, 'F');\n"
    "INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT, TRANSIT) VALUES (51, 2, '10.03.2025', 5, 'T');\n"
    "INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (52, 4, '10.03.2025', 42);\n"
    "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, CASHIER, CHECKOUT, CUR_DAT, DAT) "
    "  VALUES (1, 52, 7, 1, 30, 1001, 2, 1, '09.03.2025', '09.03.2025 12:00');\n"
    "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, CASHIER, CHECKOUT, CUR_DAT, DAT) "
    "  VALUES (2, 52, 8, 1, 30, 1002, 2, 1, '10.03.2025', '10.03.2025 07:00');\n"
    "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, CASHIER, CHECKOUT, CUR_DAT, DAT, "
    "  RET_TICKET, RET_TICKET_STATUS) VALUES (3, 50, 9, 1, 30, 1003, 3, 1, '10.03.2025', '10.03.2025 07:05', 1, 0);\n"
    "INSERT INTO RET_TICKET (RET_TICKET, TICKET, DAT) VALUES (1, 3, '10.03.2025 07:30');\n"
    "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, PREV_TICKET, PREV_TICKET_KOD, DISP, CUR_DAT) "
    "  VALUES (4, 50, 10, 1, 30, 1, 12, 1, '10.03.2025');\n"
    "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, CASHIER, INF_TICKET, STATION, CUR_DAT) "
    "  VALUES (5, 50, 11, 1, 20, NULL, 0, 1, 3, '10.03.2025');\n"
    "INSERT INTO TRANSPLAN (TICKET, CRUISE_WORK, L_CRUISE_WORK, OLD_SEAT, NEW_SEAT) VALUES (1, 52, 50, 3, 7);\n"
    "INSERT INTO TRANSPLAN (TICKET, CRUISE_WORK, L_CRUISE_WORK, OLD_SEAT, NEW_SEAT) VALUES (2, 52, 50, 4, 8);\n";

TEST_F(ProcDay, TheDayListShowsEveryRunningTripWithItsSheetOrZero)
{
    seed(kDaySeed);
    // On kDay, trip 4 (VID_PERIOD 5) is listed only because it has sheet 52. Trip 5, created on
    // 11.03, is missing, and trip 6 (VID_PERIOD NULL) never appears. On the next day, trip 4 drops
    // out for lack of a sheet and trip 5 appears.
    EXPECT_EQ(column("SELECT CRUISE FROM INF_CRUISE_DAT(?) ORDER BY CRUISE", {kDay}), (QVariantList{1, 2, 3, 4}));
    EXPECT_EQ(column("SELECT CRUISE FROM INF_CRUISE_DAT(?) ORDER BY CRUISE", {kDay.addDays(1)}),
              (QVariantList{1, 2, 3, 5}));

    // Trip 1 with its sheet on the day, and without one on the next day.
    const QSqlRecord with = row("SELECT * FROM INF_CRUISE_DAT(?) WHERE CRUISE = 1", {kDay});
    const QSqlRecord without = row("SELECT * FROM INF_CRUISE_DAT(?) WHERE CRUISE = 1", {kDay.addDays(1)});
    // Each column name comes with its expected value from sheet 50 on kDay and its value on the
    // next day, when the trip has no sheet. An invalid QVariant means NULL is expected.
    struct Column { const char* name; QVariant withSheet; QVariant withoutSheet; };
    // The sheet's values win where it has them: the model name from its MARK_BUS 4 (Неоплан,
    // against the trip's ПАЗ), SEAT 45 against 42, and TIME_OBR, STATUS, closed, sold and booked
    // counts. RTRANS 2 counts the two moves off sheet 50, and RTIME_DEP is stop 11's 08:00, not
    // the trip's TIME_DEP of 07:55.
    const std::vector<Column> columns = {
        {"NOMER", "101", "101"},
        {"NAMEROUTE", "Здесь — Конец", "Здесь — Конец"},
        {"VID", "ВНР", "ВНР"},
        {"VID_PERIOD", 0, 0},
        {"NAMEMARK_BUS", "Неоплан", "ПАЗ"},
        {"TRANSIT", "F", "F"},
        {"INF_TRANSIT", QVariant(), QVariant()},
        {"RTIME_DEP", QTime(8, 0), QTime(8, 0)},
        {"TIME_OBR", QTime(7, 40), QVariant()},
        {"STATUS", "БЛ", QVariant()},
        {"TIME_FACT", QVariant(), QVariant()},
        {"SEAT", 45, 42},
        {"RFIRST", 1, 1},
        {"RLAST", 30, 30},
        {"RCLOSED", "T", "F"},
        {"RKOL_SEL", 7, 0},
        {"RCRUISE_WORK", 50, 0},
        {"RTRANS", 2, 0},
        {"RREVERSE", "F", "F"},
        {"RKOL_BRON", 2, 0},
        {"RPR", 5, 5},
        {"RBAGGAGE_FIX", "T", "T"},
        {"RIN_SEAT", 3, 3},
        {"ROUT_SEAT", 40, 40},
        {"RSEAT_FOR_SEL", 40, 38},   // seats 3..40, plus the sheet's 2 extra seats
    };
    ASSERT_FALSE(with.isEmpty());
    ASSERT_FALSE(without.isEmpty());
    // An Int expectation needs a value that is not NULL and has an equal toInt(), so a NULL does
    // not pass as 0 and integers of other widths still match. Other kinds are compared with ==.
    auto same = [](const QVariant& got, const QVariant& want) {
        if (!want.isValid())
            return got.isNull();
        if (want.typeId() == QMetaType::Int)
            return !got.isNull() && got.toInt() == want.toInt();
        return got == want;
    };
    for (const Column& c : columns) {
        // Each column is checked for both days, so one wrong column does not hide the rest.
        EXPECT_TRUE(same(with.value(c.name), c.withSheet))
            << c.name << " with a sheet: " << with.value(c.name).toString().toStdString();
        EXPECT_TRUE(same(without.value(c.name), c.withoutSheet))
            << c.name << " without a sheet: " << without.value(c.name).toString().toStdString();
    }

    // A departure set on the sheet wins over the timetable; a model chosen
    // on the sheet shows by its name; a sheet without a model, the trip's.
    ASSERT_EQ(write("UPDATE CRUISE_WORK SET TIME_DEP = '08:20', MARK_BUS = 3 WHERE CRUISE_WORK = 50"), QString());
    QSqlRecord changed = row("SELECT RTIME_DEP, NAMEMARK_BUS FROM INF_CRUISE_DAT(?) WHERE CRUISE = 1", {kDay});
    EXPECT_EQ(changed.value(0).toTime(), QTime(8, 20));
    EXPECT_EQ(changed.value(1).toString(), "ПАЗ");
    // With the trip's model now 4 and the sheet's model cleared, the name falls back to the
    // trip's: Неоплан.
    ASSERT_EQ(write("UPDATE CRUISE SET MARK_BUS = 4 WHERE CRUISE = 1"), QString());
    ASSERT_EQ(write("UPDATE CRUISE_WORK SET MARK_BUS = NULL WHERE CRUISE_WORK = 50"), QString());
    EXPECT_EQ(one("SELECT NAMEMARK_BUS FROM INF_CRUISE_DAT(?) WHERE CRUISE = 1", {kDay}).toString(), "Неоплан");
}

TEST_F(ProcDay, TransitAndArrivingTripsAreMarked)
{
    seed(kDaySeed);
    struct Case { int trip; QDate day; QVariant mark; int seat; QTime dep; };
    // Trip 2 with its transit sheet 51 is marked in capitals and shows the sheet's 5 seats.
    // Without a sheet it is marked in lower case with 0 seats. Trip 3 ends here and is marked with
    // asterisks; its 42 seats equal model 3's SEAT. Departures are the OUT_TIME at this station,
    // except for trip 3, whose stop here has 00:00, so 06:30 is the time at its first stop.
    for (const Case& c : {Case{2, kDay, "ТРАНЗИТ", 5, QTime(7, 25)},
                          Case{2, kDay.addDays(1), "транзит", 0, QTime(7, 25)},
                          Case{3, kDay, "*****", 42, QTime(6, 30)}}) {
        const QSqlRecord r = row("SELECT INF_TRANSIT, SEAT, RTIME_DEP FROM INF_CRUISE_DAT(?) WHERE CRUISE = ?",
                                 {c.day, c.trip});
        EXPECT_EQ(r.value(0), c.mark) << c.trip;
        EXPECT_EQ(r.value(1).toInt(), c.seat) << c.trip;
        EXPECT_EQ(r.value(2).toTime(), c.dep) << c.trip;
    }
    // A stop chain broken by a second first stop still lists the trip once.
    ASSERT_EQ(write("INSERT INTO STAY (CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (2, 20, 4, 0, 0)"), QString());
    EXPECT_EQ(one("SELECT COUNT(*) FROM INF_CRUISE_DAT(?) WHERE CRUISE = 2", {kDay}).toInt(), 1);

    // Once REVERSE is 'T', trip 3 loses its asterisk mark and INF_TRANSIT becomes NULL.
    ASSERT_EQ(write("UPDATE CRUISE SET REVERSE = 'T' WHERE CRUISE = 3"), QString());
    EXPECT_TRUE(one("SELECT INF_TRANSIT FROM INF_CRUISE_DAT(?) WHERE CRUISE = 3", {kDay}).isNull())
        << "a trip sold for the return trip gets a sheet";
}

TEST_F(ProcDay, TheTimetableHasTheTimesAtThisStation)
{
    seed(kDaySeed);
    struct Case { int trip; QVariant in; QTime dep; QTime arr; QTime begin; QTime sort; int first; int last; };
    // RTIME_IN is NULL for trip 1, whose arrival here is 00:00. RTIME_ARR is the IN_TIME at the
    // last stop, and RTIME_DEP_BEGIN is the OUT_TIME at the first stop (05:00 for trip 2).
    // RTIME_SORT follows the departure here, except for trip 3, which ends here and sorts by its
    // 07:45 arrival. RFIRST and RLAST are the stations of the first and last stops.
    for (const Case& c : {Case{1, QVariant(), QTime(8, 0), QTime(10, 0), QTime(8, 0), QTime(8, 0), 1, 30},
                          Case{2, QTime(7, 10), QTime(7, 25), QTime(9, 0), QTime(5, 0), QTime(7, 25), 5, 30},
                          Case{3, QTime(7, 45), QTime(6, 30), QTime(7, 45), QTime(6, 30), QTime(7, 45), 20, 1}}) {
        const QSqlRecord r = row("SELECT * FROM INF_CRUISE WHERE RCRUISE = ?", {c.trip});
        ASSERT_FALSE(r.isEmpty()) << c.trip;
        // A NULL RTIME_IN is mapped to an invalid QVariant so it can equal the QVariant() expected
        // for trip 1.
        EXPECT_EQ(r.value("RTIME_IN").isNull() ? QVariant() : QVariant(r.value("RTIME_IN").toTime()), c.in) << c.trip;
        EXPECT_EQ(r.value("RTIME_DEP").toTime(), c.dep) << c.trip;
        EXPECT_EQ(r.value("RTIME_ARR").toTime(), c.arr) << c.trip;
        EXPECT_EQ(r.value("RTIME_DEP_BEGIN").toTime(), c.begin) << c.trip;
        EXPECT_EQ(r.value("RTIME_SORT").toTime(), c.sort) << c.trip;
        EXPECT_EQ(r.value("RFIRST").toInt(), c.first) << c.trip;
        EXPECT_EQ(r.value("RLAST").toInt(), c.last) << c.trip;
    }
    // The route, carrier, model and bus names are looked up from trip 1's keys, and RSEAT is the
    // trip's own 42.
    const QSqlRecord r = row("SELECT * FROM INF_CRUISE WHERE RCRUISE = 1");
    EXPECT_EQ(r.value("RNROUTE").toString(), "Здесь — Конец");
    EXPECT_EQ(r.value("RNCARRIER").toString(), "Автолинии");
    EXPECT_EQ(r.value("RNMARK_BUS").toString(), "ПАЗ");
    EXPECT_EQ(r.value("RNBUS").toString(), "А123ВС161");
    EXPECT_EQ(r.value("RSEAT").toInt(), 42);
    // Trips 1 to 5 have a VID_PERIOD, and only the cancelled trip 6 has NULL, so 5 rows pass the
    // filter.
    EXPECT_EQ(one("SELECT COUNT(*) FROM INF_CRUISE WHERE RVID_PERIOD IS NOT NULL").toInt(), 5);
}

TEST_F(ProcDay, RouteBusesMovesAndSales)
{
    seed(kDaySeed);
    // The route is matched by NOMER_MNST 5107, the carrier by KOD_REP 104 and the bus by a pattern
    // on its number.
    EXPECT_EQ(column("SELECT RNOMER FROM INF_ROUTE_BUS WHERE (RNOMER_MNST = 5107) AND (RCARRIER_REP = 104) "
                     "AND (RNOMER LIKE '%123%')"),
              QVariantList{"А123ВС161"});
    // The model name comes through bus 9's MARK_BUS 3.
    EXPECT_EQ(one("SELECT RNMARK_BUS FROM INF_ROUTE_BUS WHERE RNOMER_MNST = 5107").toString(), "ПАЗ");

    // Both seeded moves left sheet 50, and ordering by RSEAT picks ticket 1 (new seat 7) before
    // ticket 2 (seat 8). The row pairs the sheet it reached (52, trip 4, "104") with the one it
    // left ("101", seat 3). RCHECK_INF comes from ticket 1, and RNTO_ST from its TO_ST 30.
    const QSqlRecord move = row("SELECT * FROM INF_TRANS_TICKET WHERE RL_CRUISE_WORK = 50 ORDER BY RSEAT");
    EXPECT_EQ(move.value("RTICKET").toInt(), 1);
    EXPECT_EQ(move.value("RCRUISE_WORK").toInt(), 52);
    EXPECT_EQ(move.value("RCRUISE").toInt(), 4);
    EXPECT_EQ(move.value("RNOMER").toString(), "104");
    EXPECT_EQ(move.value("RNOMER_OLD").toString(), "101");
    EXPECT_EQ(move.value("RSEAT").toInt(), 7);
    EXPECT_EQ(move.value("RSEAT_OLD").toInt(), 3);
    EXPECT_EQ(move.value("RDAT").toDate(), kDay);
    EXPECT_EQ(move.value("RDAT_OLD").toDate(), kDay);
    EXPECT_EQ(move.value("RCHECK_INF").toInt(), 1001);
    EXPECT_EQ(move.value("RNTO_ST").toString(), "Конец");

    // Sales of the day with two arguments: the receipted sale, the returned
    // one, the hand-entered one; not the reservation, not the day before.
    EXPECT_EQ(column("SELECT RTICKET FROM INF_SEL_TICKET('10.03.2025', '10.03.2025') ORDER BY RTICKET"),
              (QVariantList{2, 3, 5}));
    // Ticket 3 was sold by cashier 3 and returned through RET_TICKET 1, dated 07:30 on kDay;
    // RDAT_OUT is its sheet 50's date.
    const QSqlRecord ret = row("SELECT * FROM INF_SEL_TICKET('10.03.2025', '10.03.2025', 0) WHERE RTICKET = 3");
    EXPECT_EQ(ret.value("RNOMER").toString(), "101");
    EXPECT_EQ(ret.value("RDAT_OUT").toDate(), kDay);
    EXPECT_EQ(ret.value("RCASHIER").toInt(), 3);
    EXPECT_EQ(ret.value("RRET_DAT").toDateTime(), QDateTime(kDay, QTime(7, 30)));
    // Over both days, the third argument 3 returns only ticket 5, the hand-entered sale and the
    // one ticket with STATION 3.
    EXPECT_EQ(column("SELECT RTICKET FROM INF_SEL_TICKET('09.03.2025', '10.03.2025', 3)"), QVariantList{5});
    // Ticket 1 was sold on 09.03 for sheet 52, which runs on 10.03, so it is listed for the 9th
    // with RDAT_OUT 10.03.
    EXPECT_EQ(column("SELECT RTICKET FROM INF_SEL_TICKET('09.03.2025', '09.03.2025') WHERE RDAT_OUT = '10.03.2025'"),
              QVariantList{1});
}

} // namespace
