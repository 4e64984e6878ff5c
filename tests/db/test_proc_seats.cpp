// Trip sheets and their seats: creating a sheet, seat counts, one live
// ticket per seat, seats held at the stops.
#include "support/proc_support.h"

#include <QDate>

namespace {

// Empty fixture: every test here seeds its own rows on the ProcDbTest setup.
class ProcSeats : public ProcDbTest {};

// This station is 1; trip 1 (bus model 3, 42 seats) with sheet 1.
const char* kSheet =
    "INSERT INTO SETTING (SETTING, STATION) VALUES (1, 1);\n"
    "INSERT INTO STATION (STATION, NAME, KOD) VALUES (1, 'Здесь', '0610001');\n"
    "INSERT INTO STATION (STATION, NAME, KOD) VALUES (20, 'Середина', '0610020');\n"
    "INSERT INTO STATION (STATION, NAME, KOD) VALUES (30, 'Конец', '0610030');\n"
    "INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT, SEAT_ST) VALUES (3, 'ПАЗ', 42, 10);\n"
    "INSERT INTO CRUISE (CRUISE, NOMER, MARK_BUS, CARRIER, VID_PERIOD, TRANSIT, CALC_TARIF) "
    "  VALUES (1, '101', 3, 4, 0, 'F', 1);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (1, 1, 1, 1, 0, 20);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (2, 1, 20, 2, 1, 30);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (3, 1, 30, 3, 20, 0);\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (1, 1, '00:00', '08:00');\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME, IN_BRON, OUT_BRON) VALUES (2, 1, '09:00', '09:05', 10, 12);\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME, IN_BRON, OUT_BRON) VALUES (3, 1, '10:00', '00:00', 40, NULL);\n"
    "INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (1, 1, '10.03.2025', 42);\n"
    "ALTER SEQUENCE GEN_CRUISE_WORK RESTART WITH 100;\n";

// One row of every kind, each on its own seat.
const char* kTickets =
    "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, CHECK_INF) VALUES (1, 1, 1, 101);\n"                  // sold
    "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, TO_ST, CASHIER) VALUES (1, 2, 1, 20, 2);\n"            // sold to the middle, no receipt
    "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, CHECK_INF, RET_TICKET) VALUES (1, 3, 1, 103, 5);\n"    // returned
    "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, CHECK_INF, RET_TICKET, RET_TICKET_STATUS) "
    "  VALUES (1, 4, 1, 104, 6, 1);\n"                                                                     // returned, still sold
    "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, PREV_TICKET, PREV_TICKET_KOD) VALUES (1, 5, 1, 1, 12);\n" // reserved
    "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, PREV_TICKET, PREV_TICKET_KOD) VALUES (1, -506, 1, 1, 12);\n" // released
    "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, PREV_TICKET, PREV_TICKET_KOD, CHECK_INF) "
    "  VALUES (1, 7, 1, 3, 12, 107);\n"                                                                    // reservation bought
    "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, BLK, DOP_SEAT) VALUES (1, 8, 1, 'T', 41);\n"          // blocked seat
    "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, PREV_TICKET, PREV_TICKET_KOD, BLK) "
    "  VALUES (1, 9, 1, 5, 55, 'T');\n"                                                                    // reservation used by a move
    "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, CHECK_INF, PRICE) VALUES (1, 0, 1, 110, -5);\n"        // correction, no seat
    "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, PREV_TICKET, PREV_TICKET_KOD, RET_TICKET) "
    "  VALUES (1, 11, 1, 1, 12, 7);\n";                                                                    // reservation returned

// RET_INF_SEAT(sheet, ISAVE) counts the seats of kTickets; its second argument decides whether the
// counts are also written to the sheet.
TEST_F(ProcSeats, SoldAndReservedSeatsOfASheet)
{
    seed(QString::fromUtf8(kSheet) + kTickets);
    // Of kTickets' rows, the returned ticket on seat 3, the correction on seat 0, the released
    // -506, the seat-9 reservation used by a move, the blocked seat 8 and the returned reservation
    // on seat 11 are expected in neither count.
    QSqlRecord r = row("EXECUTE PROCEDURE RET_INF_SEAT(1, 0)");
    EXPECT_EQ(r.value("RSEL").toInt(), 4);    // seats 1, 2, 4, 7
    EXPECT_EQ(r.value("RBRON").toInt(), 1);   // seat 5
    // With ISAVE 0, TICKET_SEL stays NULL, which COALESCE turns into -1.
    EXPECT_EQ(one("SELECT COALESCE(TICKET_SEL, -1) FROM CRUISE_WORK WHERE CRUISE_WORK = 1").toInt(), -1)
        << "ISAVE 0 stores nothing";

    {
        // With ISAVE 1 the counts are written to CRUISE_WORK; the transaction is committed before
        // they are read back.
        Transaction tx(conn);
        r = row("EXECUTE PROCEDURE RET_INF_SEAT(1, 1)");
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(r.value("RSEL").toInt(), 4);
    const QSqlRecord sheet = row("SELECT TICKET_SEL, TICKET_BRON FROM CRUISE_WORK WHERE CRUISE_WORK = 1");
    // The stored sold and reserved counts equal the ones the procedure returned.
    EXPECT_EQ(sheet.value(0).toInt(), 4);
    EXPECT_EQ(sheet.value(1).toInt(), 1);
    // The day list shows the stored counts.
    const QSqlRecord day = row("SELECT RKOL_SEL, RKOL_BRON FROM INF_CRUISE_DAT('10.03.2025') WHERE CRUISE = 1");
    EXPECT_EQ(day.value(0).toInt(), 4);
    EXPECT_EQ(day.value(1).toInt(), 1);
}

TEST_F(ProcSeats, ATakenSeatIsRefusedReturnedAndReleasedOnesAreFree)
{
    seed(QString::fromUtf8(kSheet) + kTickets);
    // Arguments are the sheet and the seat, then, as AReservationCarriesItsTripAndStops shows,
    // PREV_TICKET_KOD 12, PREV_TICKET 1, TO_ST 30 and DISP 17.
    const QString reserve = "EXECUTE PROCEDURE INS_TICKET_PREV(?, ?, 12, 1, 30, 17)";
    // The placeholders are the seat, the second argument, and the boarding station, the last one;
    // TO_ST is fixed at 30, so {2, 20} sells seat 2 from stop 20.
    const QString sell = "EXECUTE PROCEDURE INS_TICKET(1, ?, 100, 10, 0, 0, 0, 0, NULL, NULL, 110, 30, 0, 0, "
                         "NULL, NULL, 555, ?)";
    // error is a part of the expected message; nullptr means the call must succeed and return an
    // RTICKET above 0.
    struct Case { const char* name; QString sql; std::vector<QVariant> args; const char* error; };
    const std::vector<Case> cases = {
        {"reserved seat", reserve, {1, 5}, "Место 5 в ведомости 1 уже занято"},
        {"sold seat", reserve, {1, 1}, "Место 1 в ведомости 1 уже занято"},
        {"seat of a blocked row", reserve, {1, 8}, "Место 8 в ведомости 1 уже занято"},
        {"blocking a sold seat", "EXECUTE PROCEDURE INS_TICKET_BLK(1, ?, 17, ?)", {1, 41}, "Место 1 в ведомости 1"},
        {"selling a sold seat here", sell, {2, 1}, "Место 2 в ведомости 1 уже занято"},
        {"missing sheet", reserve, {99, 5}, "Ведомость 99 не найдена"},
        {"released seat", reserve, {1, 6}, nullptr},
        {"returned seat", reserve, {1, 3}, nullptr},
        {"seat of a returned reservation", reserve, {1, 11}, nullptr},
        {"sold seat, boarding at another stop", sell, {2, 20}, nullptr},
        {"that seat again at that stop", sell, {2, 20}, "Место 2 в ведомости 1 уже занято"},
    };
    // Each case gets its own transaction; refused calls are rolled back and accepted ones
    // committed, so the last case meets the ticket the case before it sold.
    for (const Case& c : cases) {
        Transaction tx(conn);
        QSqlQuery q(conn);
        ASSERT_TRUE(q.prepare(c.sql)) << c.name;
        for (const QVariant& v : c.args)
            q.addBindValue(v);
        const bool ok = q.exec();
        if (c.error) {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_TRUE(q.lastError().text().contains(QString::fromUtf8(c.error)))
                << c.name << ": " << q.lastError().text().toStdString();
        } else {
            EXPECT_TRUE(ok) << c.name << ": " << q.lastError().text().toStdString();
            ASSERT_TRUE(q.next()) << c.name;
            EXPECT_GT(q.value("RTICKET").toInt(), 0) << c.name;
        }
        // The result set is released before the transaction ends.
        q.finish();
        ok ? (void)tx.commit() : tx.rollback();
    }

    // Standing reservations of a new sheet may overlap: the second one on a
    // seat is skipped with ticket 0; a reservation from the screen is not.
    {
        Transaction tx(conn);
        // A standing reservation (code 55) on the already reserved seat 5 gives ticket 0 without
        // an error, whereas code 12 on that seat was refused with the message.
        EXPECT_EQ(one("EXECUTE PROCEDURE INS_TICKET_PREV(1, 5, 55, 5, 30, 17)").toInt(), 0);
        EXPECT_EQ(one("EXECUTE PROCEDURE INS_TICKET_PREV(1, 5, 55, 7, 30, 17)").toInt(), 0);
        EXPECT_GT(one("EXECUTE PROCEDURE INS_TICKET_PREV(1, 12, 55, 5, 30, 17)").toInt(), 0);
        ASSERT_TRUE(tx.commit());
    }
    // A single row on seat 5 shows that the skipped calls inserted nothing.
    EXPECT_EQ(one("SELECT COUNT(*) FROM TICKET WHERE CRUISE_WORK = 1 AND SEAT = 5").toInt(), 1);

    // The screens' own statements meet the same guard: moving a ticket onto
    // a taken seat, releasing a reservation and taking its seat.
    EXPECT_TRUE(write("UPDATE TICKET SET SEAT = 1 WHERE SEAT = 2 AND FROM_ST = 1").contains("Место 1 в ведомости 1"));
    // The seat becomes -505, the same negative form as the released -506 of kTickets, which frees
    // seat 5 for the insert that follows.
    EXPECT_EQ(write("UPDATE TICKET SET SEAT = (-500-SEAT) WHERE SEAT = 5"), QString());
    EXPECT_EQ(write("INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST) VALUES (1, 5, 1)"), QString());
    EXPECT_EQ(one("SELECT COUNT(*) FROM TICKET WHERE CRUISE_WORK = 1 AND SEAT = -505").toInt(), 1);
}

// A fourth stop after the last: legs 1 (1 -> 20), 2 (20 -> 30), 3 (30 -> 40).
const char* kFourStops =
    "INSERT INTO STATION (STATION, NAME, KOD) VALUES (40, 'Дальше', '0610040');\n"
    "UPDATE STAY SET CHILDREN = 40 WHERE STAY = 3;\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (4, 1, 40, 4, 30, 0);\n";

// Stations 1, 20, 30 and 40 give legs 1 to 3; two tickets may share a seat only when their legs do
// not overlap.
TEST_F(ProcSeats, ASeatIsHeldPerLegTouchingLegsShareItOverlappingOnesAreRefused)
{
    seed(QString::fromUtf8(kSheet) + kFourStops);
    const QString sell = "EXECUTE PROCEDURE INS_TICKET(1, ?, 100, 10, 0, 0, 0, 0, NULL, NULL, 110, ?, 0, 0, "
                         "NULL, NULL, 555, ?)";
    // Returns an empty string when the sale is committed, otherwise the error text; a failed exec
    // returns before commit.
    auto take = [&](int seat, int from, int to) {
        Transaction tx(conn);
        QSqlQuery q(conn);
        QSqlError err;
        // The bind order {seat, to, from} follows the placeholders of sell: seat, TO_ST and the
        // boarding station.
        if (!exec(q, sell, {seat, to, from}, &err))
            return errorText(err);
        q.clear();
        return tx.commit() ? QString() : errorText(tx.lastError());
    };
    // first and second are {boarding, destination} station pairs; shared tells whether the second
    // sale must succeed.
    struct Case { const char* name; int first[2]; int second[2]; bool shared; };
    const std::vector<Case> cases = {
        {"second begins where the first ends", {1, 20}, {20, 30}, true},
        {"second begins where the first ends, goes on", {1, 20}, {20, 40}, true},
        {"second ends where the first begins", {20, 30}, {1, 20}, true},
        {"last leg after the first two", {1, 30}, {30, 40}, true},
        {"first two legs before the last", {30, 40}, {1, 30}, true},
        {"same legs", {1, 20}, {1, 20}, false},
        {"second overlaps the first's end", {1, 30}, {20, 40}, false},
        {"second overlaps the first's start", {20, 40}, {1, 30}, false},
        {"second inside the first", {1, 40}, {20, 30}, false},
        {"second around the first", {20, 30}, {1, 40}, false},
        {"same boarding stop, further", {20, 30}, {20, 40}, false},
        {"same destination, boarding earlier", {30, 40}, {1, 40}, false},
    };
    // Each case takes a new seat, 11 to 22, so cases do not meet; seats 11 and 12 are used again
    // further down.
    int seat = 10;
    for (const Case& c : cases) {
        ++seat;
        ASSERT_EQ(take(seat, c.first[0], c.first[1]), QString()) << c.name;
        const QString second = take(seat, c.second[0], c.second[1]);
        if (c.shared)
            EXPECT_EQ(second, QString()) << c.name;
        else
            EXPECT_EQ(second, QStringLiteral("Место %1 в ведомости 1 уже занято").arg(seat)) << c.name;
        // A refused sale must leave the first ticket alone on the seat.
        EXPECT_EQ(one("SELECT COUNT(*) FROM TICKET WHERE CRUISE_WORK = 1 AND SEAT = ?", {seat}).toInt(),
                  c.shared ? 2 : 1)
            << c.name << ": a refused ticket leaves no row";
    }
    // Every live ticket holds exactly its legs, and nothing else is held.
    EXPECT_EQ(one("SELECT COUNT(*) FROM SEAT_HOLD H WHERE NOT EXISTS(SELECT 1 FROM SEAT_LEGS(1, "
                  "(SELECT FROM_ST FROM TICKET T WHERE T.TICKET = H.TICKET), "
                  "(SELECT TO_ST FROM TICKET T WHERE T.TICKET = H.TICKET)) L WHERE L.RLEG = H.LEG)")
                  .toInt(),
              0);
    // Adding up the legs of every ticket must give exactly the number of hold rows, so no ticket
    // holds extra legs.
    EXPECT_EQ(one("SELECT COUNT(*) FROM SEAT_HOLD").toInt(),
              one("SELECT SUM((SELECT COUNT(*) FROM SEAT_LEGS(1, T.FROM_ST, T.TO_ST))) FROM TICKET T").toInt());

    // A return, a release, a move and a deletion give the legs back.
    ASSERT_EQ(take(30, 1, 40), QString());
    // 1 to 40 spans legs 1, 2 and 3.
    EXPECT_EQ(one("SELECT COUNT(*) FROM SEAT_HOLD WHERE SEAT = 30").toInt(), 3);
    // Setting RET_TICKET removes all three holds.
    EXPECT_EQ(write("UPDATE TICKET SET RET_TICKET = 9 WHERE SEAT = 30"), QString());
    EXPECT_EQ(one("SELECT COUNT(*) FROM SEAT_HOLD WHERE SEAT = 30").toInt(), 0);
    ASSERT_EQ(take(30, 20, 30), QString()) << "a returned ticket's legs are free";
    // The negative seat, as in a release, drops the holds; RET_TICKET IS NULL picks only the live
    // 20-to-30 ticket, not the returned one.
    EXPECT_EQ(write("UPDATE TICKET SET SEAT = -530 WHERE SEAT = 30 AND RET_TICKET IS NULL"), QString());
    EXPECT_EQ(one("SELECT COUNT(*) FROM SEAT_HOLD WHERE SEAT = 30").toInt(), 0);
    ASSERT_EQ(take(31, 1, 20), QString());
    // The move carries the hold for leg 1 from seat 31 to seat 32.
    EXPECT_EQ(write("UPDATE TICKET SET SEAT = 32 WHERE SEAT = 31"), QString());
    EXPECT_EQ(column("SELECT SEAT FROM SEAT_HOLD WHERE SEAT IN (31, 32)"), (QVariantList{32}));
    // 1 to 30 overlaps leg 1 of the moved ticket.
    EXPECT_EQ(take(32, 1, 30), QStringLiteral("Место 32 в ведомости 1 уже занято")) << "the moved ticket holds";
    // Seat 11 still holds 1 to 20 from the first case, which the moved 1-to-20 ticket would
    // overlap.
    EXPECT_EQ(write("UPDATE TICKET SET SEAT = 11 WHERE SEAT = 32"),
              QStringLiteral("Место 11 в ведомости 1 уже занято")) << "a move onto held legs";
    // Seat 12 holds 1 to 20 and 20 to 40 from the second case; stretching the first ticket to 40
    // overlaps the second.
    EXPECT_EQ(write("UPDATE TICKET SET TO_ST = 40 WHERE SEAT = 12 AND FROM_ST = 1"),
              QStringLiteral("Место 12 в ведомости 1 уже занято")) << "a longer trip over held legs";
    EXPECT_EQ(write("DELETE FROM TICKET WHERE SEAT = 32"), QString());
    EXPECT_EQ(one("SELECT COUNT(*) FROM SEAT_HOLD WHERE SEAT = 32").toInt(), 0);

    // A hold left without its ticket does not bar the seat.
    EXPECT_EQ(write("INSERT INTO SEAT_HOLD (CRUISE_WORK, SEAT, LEG, TICKET) VALUES (1, 33, 1, 987654)"), QString());
    ASSERT_EQ(take(33, 1, 20), QString());
    // After the sale, the holds on seat 33 name only the new ticket; the orphan row is gone.
    EXPECT_EQ(column("SELECT TICKET FROM SEAT_HOLD WHERE SEAT = 33"),
              column("SELECT TICKET FROM TICKET WHERE SEAT = 33"));

    // Stations the trip does not stop at: from its first stop, to its last.
    EXPECT_EQ(column("SELECT RLEG FROM SEAT_LEGS(1, 99, 20)"), (QVariantList{1}));
    // An unknown destination counts as the last stop: legs 2 and 3.
    EXPECT_EQ(column("SELECT RLEG FROM SEAT_LEGS(1, 20, 99)"), (QVariantList{2, 3}));
    // Stations in reverse order are expected to give leg 3 only.
    EXPECT_EQ(column("SELECT RLEG FROM SEAT_LEGS(1, 30, 20)"), (QVariantList{3}));
    // A trip with no stops gives the single leg 0.
    EXPECT_EQ(column("SELECT RLEG FROM SEAT_LEGS(99, 1, 20)"), (QVariantList{0})) << "no stops: one leg";
}

// Arguments: sheet 1, seat 12, PREV_TICKET_KOD 77, PREV_TICKET 4, TO_ST 30, DISP 17; the boarding
// stop, the station codes, the times and the date come from the seeded data.
TEST_F(ProcSeats, AReservationCarriesItsTripAndStops)
{
    seed(kSheet);
    Transaction tx(conn);
    const int ticket = one("EXECUTE PROCEDURE INS_TICKET_PREV(1, 12, 77, 4, 30, 17)").toInt();
    ASSERT_TRUE(tx.commit());
    const QSqlRecord r = row("SELECT * FROM TICKET WHERE TICKET = ?", {ticket});
    EXPECT_EQ(r.value("SEAT").toInt(), 12);
    EXPECT_EQ(r.value("FROM_ST").toInt(), 1);
    EXPECT_EQ(r.value("TO_ST").toInt(), 30);
    EXPECT_EQ(r.value("FROM_ST_KOD").toString(), "0610001");
    EXPECT_EQ(r.value("TO_ST_KOD").toString(), "0610030");
    EXPECT_EQ(r.value("PREV_TICKET").toInt(), 4);
    EXPECT_EQ(r.value("PREV_TICKET_KOD").toInt(), 77);
    EXPECT_EQ(r.value("DISP").toInt(), 17);
    // 08:00 is OUT_TIME of stop 1 and 10:00 is IN_TIME of stop 3.
    EXPECT_EQ(r.value("TIME_DEPT").toTime(), QTime(8, 0));
    EXPECT_EQ(r.value("TIME_ARR").toTime(), QTime(10, 0));
    // The date of sheet 1 of kSheet.
    EXPECT_EQ(r.value("DAT_CW").toDate(), QDate(2025, 3, 10));
}

TEST_F(ProcSeats, ASheetIsCreatedOncePerTripAndDate)
{
    seed(kSheet);
    // Returns the new sheet key, or 0 with the error text when the procedure fails; 3, 42 and 4
    // are read back below as MARK_BUS, SEAT and CARRIER.
    auto create = [&](const QDate& day, QString* error) {
        Transaction tx(conn);
        QSqlQuery q(conn);
        if (!exec(q, "EXECUTE PROCEDURE INS_CRUISE_WORK(1, ?, 3, 42, 4)", {day}) || !q.next()) {
            *error = q.lastError().text();
            return 0;
        }
        const int key = q.value("RCRUISE_WORK").toInt();
        q.finish();
        return tx.commit() ? key : 0;
    };
    QString error;
    const int sheet = create(QDate(2025, 3, 11), &error);
    // kSheet restarts GEN_CRUISE_WORK at 100, and the test expects a key above that, clear of
    // sheet 1.
    ASSERT_GT(sheet, 100) << error.toStdString();
    const QSqlRecord r = row("SELECT * FROM CRUISE_WORK WHERE CRUISE_WORK = ?", {sheet});
    EXPECT_EQ(r.value("CRUISE").toInt(), 1);
    EXPECT_EQ(r.value("DAT").toDate(), QDate(2025, 3, 11));
    EXPECT_EQ(r.value("SEAT").toInt(), 42);
    // SEAT_ST and the bus name NMARK_BUS come from MARK_BUS row 3, TRANSIT and CALC_TARIF from
    // trip 1.
    EXPECT_EQ(r.value("SEAT_ST").toInt(), 10);
    EXPECT_EQ(r.value("MARK_BUS").toInt(), 3);
    EXPECT_EQ(r.value("NMARK_BUS").toString(), "ПАЗ");
    EXPECT_EQ(r.value("CARRIER").toInt(), 4);
    EXPECT_EQ(r.value("TRANSIT").toString(), "F");
    EXPECT_EQ(r.value("CALC_TARIF").toInt(), 1);
    EXPECT_EQ(r.value("TICKET_SEL").toInt(), 0);

    // A second sheet for the same trip and date is refused, and create returns 0.
    EXPECT_EQ(create(QDate(2025, 3, 11), &error), 0);
    EXPECT_TRUE(error.contains("Ведомость рейса 101 на 11.03.2025 уже существует")) << error.toStdString();
}

TEST_F(ProcSeats, SeatsHeldAtTheStopsBeforeAndAfterADestination)
{
    // Stop 1 gets IN_BRON 11 and OUT_BRON 13, so all three stops hold seats.
    seed(QString::fromUtf8(kSheet) +
         "UPDATE STAY_TIME SET IN_BRON = 11, OUT_BRON = 13 WHERE STAY = 1;\n");
    auto seats = [&](const char* proc, int ord) {
        QVariantList out = column(QStringLiteral("SELECT RSEAT FROM %1(1, ?) ORDER BY RSEAT").arg(proc), {ord});
        QList<int> list;
        for (const QVariant& v : out)
            list << v.toInt();
        return list;
    };
    // Stop 1 holds 11-13, stop 2 holds 10-12, stop 3 holds 40 to the last seat (42).
    EXPECT_EQ(seats("CRUISE_TIME_BRON_SEAT", 0), QList<int>());
    // Up to stop 2: 11 to 13 of stop 1 merged with 10 to 12 of stop 2.
    EXPECT_EQ(seats("CRUISE_TIME_BRON_SEAT", 2), (QList<int>{10, 11, 12, 13}));
    // From stop 3 on: its range from 40 up to the sheet's 42 seats.
    EXPECT_EQ(seats("CRUISE_TIME_BRON_SEAT_AFTER", 3), (QList<int>{40, 41, 42}));
    // From stop 2 on: 10 to 12 of stop 2 plus 40 to 42 of stop 3.
    EXPECT_EQ(seats("CRUISE_TIME_BRON_SEAT_AFTER", 2), (QList<int>{10, 11, 12, 40, 41, 42}));
    // CRUISE_TIME_BRON lists the stops in ORD order.
    EXPECT_EQ(column("SELECT RORD FROM CRUISE_TIME_BRON(1)"), (QVariantList{1, 2, 3}));
}

} // namespace
