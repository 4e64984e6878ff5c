// Which seats a trip sheet can give out, its picture of taken and free seats
// (also beyond 80 seats), and moving passengers above a reduced seat count.
#include "app/seats.h"
#include "db/lock_wait.h"
#include "test_ops_fixture.h"

namespace {

using ops::kDay;

class SeatSets : public ops::OpsTest {
protected:
    // Seats 1..count with their labels, and those not for sale.
    struct View {
        QString labels;
        QList<int> unavailable;
    };
    View view(const TSeatSets& s, int count) const
    {
        View v;
        QStringList labels;
        for (int seat = 1; seat <= count; ++seat) {
            labels << s.SeatLabel(seat);
            if (s.IsSeatUnavailable(seat, 0))
                v.unavailable << seat;
        }
        v.labels = labels.join('|');
        return v;
    }
};

TEST_F(SeatSets, SellableSeatsByTheTripsSeatListLimitsAndLength)
{
    struct Case {
        const char* name;
        const char* seatRows;  // CRUISE_SEAT rows (IN_SEAT, OUT_SEAT) of trip 10
        int first, last;
        double length;
        QString labels;
        QList<int> unavailable;
    };
    const std::vector<Case> cases = {
        {"no list, 300 km", "", 0, 0, 300, "1|2|3|4|5|6|7|8|9|10", {}},
        {"no list, 301 km", "", 0, 0, 301, "1|2|  |4|5|6|7|8|9|10", {3}},
        {"one seat", "(5, NULL)", 0, 0, 0, "#|#|#|#|5|#|#|#|#|#", {1, 2, 3, 4, 6, 7, 8, 9, 10}},
        {"ranges", "(2, 4);(8, NULL);(9, 7)", 3, 0, 0, "#|  |3|4|#|#|#|8|#|#", {1, 2, 5, 6, 7, 9, 10}},
        {"first and last seat", "", 2, 8, 0, "  |2|3|4|5|6|7|8|  |  ", {1, 9, 10}},
    };
    for (const Case& c : cases) {
        run("DELETE FROM CRUISE_SEAT;\n");
        for (const QString& row : QString(c.seatRows).split(';', Qt::SkipEmptyParts))
            run(QStringLiteral("INSERT INTO CRUISE_SEAT (CRUISE, IN_SEAT, OUT_SEAT) VALUES (10, %1);\n")
                    .arg(row.mid(1, row.size() - 2)));
        TSeatSets s(*dm);
        s.ResetSeatSets();
        s.LoadAllowedSeats(10);
        s.ExcludeSeats(c.first, c.last, 10, c.length);
        const View v = view(s, 10);
        EXPECT_EQ(v.labels, c.labels) << c.name;
        EXPECT_EQ(v.unavailable, c.unavailable) << c.name;
    }
    // Extra places (seat 0) stay on offer while there are free ones.
    TSeatSets s(*dm);
    s.LoadAllowedSeats(10);
    EXPECT_FALSE(s.IsSeatUnavailable(0, 1));
}

TEST_F(SeatSets, StopReservationsAndTicketsOfTheSheet)
{
    // Азов (stop 2) holds seats 5-6 for those boarding there, Ейск (stop 3)
    // seat 9. On the sheet seat 6 is reserved (code 1) and seat 7 sold.
    run("UPDATE STAY_TIME SET IN_BRON = 5, OUT_BRON = 6 WHERE STAY = 102;\n"
        "UPDATE STAY_TIME SET IN_BRON = 9, OUT_BRON = 9 WHERE STAY = 103;\n");
    struct Case {
        int destination;
        QList<int> freeAfter;
        QString labels;
        QList<int> unavailable;
    };
    for (const Case& c : {Case{2, {5, 9}, "1|2|3|4|5|*|  |8|9|10", {6, 7}},
                          Case{3, {9}, "1|2|3|4|  |*|  |8|9|10", {5, 6, 7}}}) {
        TSeatSets s(*dm);
        s.ResetSeatSets();
        ASSERT_TRUE(s.LoadStopReservations(10, c.destination));
        s.LoadAllowedSeats(10);
        s.ExcludeSeats(0, 0, 10, dm->TripLength(10, 0, 3));
        s.AddExcluded(6, 1, 0);
        s.AddExcluded(7, 0, 0);
        s.AddReservedBefore();
        s.BuildFreeAfter();
        EXPECT_EQ(QList<int>(s.FreeAfterSeats().begin(), s.FreeAfterSeats().end()), c.freeAfter) << c.destination;
        const View v = view(s, 10);
        EXPECT_EQ(v.labels, c.labels) << c.destination;
        EXPECT_EQ(v.unavailable, c.unavailable) << c.destination;
    }
}

class SeatPicture : public ops::OpsTest {
protected:
    // A sheet of trip 10 on its own date with `seats` seats and no standing
    // reservations.
    int sheet(int day, int seats)
    {
        run("UPDATE CRUISE SET IN_BRON = NULL WHERE CRUISE = 10;\n");
        const int s = dm->EnsureTripSheet(10, kDay.addDays(day));
        EXPECT_GT(s, 0);
        run(QStringLiteral("UPDATE CRUISE_WORK SET SEAT = %1 WHERE CRUISE_WORK = %2;\n").arg(seats).arg(s));
        return s;
    }
    // Sales with a receipt on seats from..to.
    void sold(int s, int from, int to)
    {
        QString script;
        for (int seat = from; seat <= to; ++seat)
            script += QStringLiteral("INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, CHECK_INF) VALUES (%1, %2, 1, %2);\n")
                          .arg(s)
                          .arg(seat);
        run(script);
    }
    QString seatsOf(const QString& sql) const { return value("SELECT LIST(X, ',') FROM (" + sql + ")").toString(); }
    QString blocked(int s) const
    {
        return seatsOf(QStringLiteral("SELECT SEAT || '<' || DOP_SEAT AS X FROM TICKET "
                                      "WHERE CRUISE_WORK = %1 AND BLK = 'T' ORDER BY SEAT")
                           .arg(s));
    }
    QString movedTo(int s) const
    {
        return seatsOf(QStringLiteral("SELECT SEAT || '>' || DOP_SEAT AS X FROM TICKET "
                                      "WHERE CRUISE_WORK = %1 AND DOP_SEAT > 0 AND BLK IS NULL ORDER BY SEAT")
                           .arg(s));
    }
};

TEST_F(SeatPicture, ABusOfNinetySeats)
{
    // 250 km against a limit of 200: seat 3 is not given out.
    ASSERT_TRUE(dm->QSetting().post(Setting::DISTANCE_SEAT, 200));
    const int s = dm->EnsureTripSheet(10, kDay);  // standing reservations on 1 and 2 (kind 5)
    run(QStringLiteral("UPDATE CRUISE_WORK SET SEAT = 90 WHERE CRUISE_WORK = %1;\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, CHECK_INF) VALUES (%1, 85, 1);\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, PREV_TICKET, PREV_TICKET_KOD) VALUES (%1, 88, 1, 2);\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, PREV_TICKET, PREV_TICKET_KOD) VALUES (%1, 89, 2, 2);\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, BLK, DOP_SEAT) VALUES (%1, 90, 'T', 12);\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, PREV_TICKET, BLK) VALUES (%1, 87, 5, 'T');\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, CHECK_INF, RET_TICKET) VALUES (%1, 86, 2, 1);\n")
            .arg(s));
    TSeatPicture p(*dm);
    ASSERT_TRUE(p.BuildSeatPicture(s, 0));
    EXPECT_EQ(p.Limit(), 90);
    EXPECT_EQ(p.FreeSeats().size(), 90u - 8u);  // 1, 2, 3, 85, 87, 88, 89, 90 are taken
    EXPECT_TRUE(p.IsFreeInPicture(86));
    EXPECT_FALSE(p.IsFreeInPicture(85));
    EXPECT_FALSE(p.IsFreeInPicture(91));
    QStringList order;
    for (const auto& r : p.Reservations())
        order << QStringLiteral("%1:%2").arg(r.seat).arg(r.rank);
    EXPECT_EQ(order, (QStringList{"89:1", "88:9", "1:10", "2:10"}));  // by rank, ties in seat order
    QStringList labels;
    for (int seat : {3, 84, 85, 86, 88, 90})
        labels << p.PictureLabel(seat);
    EXPECT_EQ(labels, (QStringList{"  ", "84", "  ", "86", "*", "  "}));

    // A smaller count leaves the seats above it out; the trip's sellable
    // range takes the seats outside it.
    ASSERT_TRUE(p.BuildSeatPicture(s, 86));
    EXPECT_EQ(p.FreeSeats().size(), 86u - 4u);
    EXPECT_EQ(p.Reservations().size(), 2u);
    run("UPDATE CRUISE SET IN_SEAT = 3, OUT_SEAT = 80 WHERE CRUISE = 10;\n");
    ASSERT_TRUE(p.BuildSeatPicture(s, 0));
    EXPECT_EQ(p.FreeSeats().front(), 4);
    EXPECT_EQ(p.FreeSeats().back(), 80);
}

TEST_F(SeatPicture, PassengersAboveAReducedCountMoveToFreeSeatsOrReservations)
{
    {   // No free seat and no reservation: nothing moves.
        const int s = sheet(0, 45);
        sold(s, 1, 6);
        TSeatPicture p(*dm);
        EXPECT_EQ(p.MoveSeatsAbove(s, 3, true), 3);
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_EQ(blocked(s), "");
    }
    {   // Ninety seats reduced to 84 with 79, 83 and 84 free: the passengers
        // with a receipt take the highest free seats, in seat order.
        const int s = sheet(1, 90);
        sold(s, 1, 78);
        sold(s, 80, 82);
        sold(s, 85, 86);
        sold(s, 90, 90);
        run(QStringLiteral("INSERT INTO TICKET (CRUISE_WORK, SEAT) VALUES (%1, 87);\n").arg(s));
        TSeatPicture p(*dm);
        messages.clear();
        EXPECT_EQ(p.MoveSeatsAbove(s, 84, true), 0);
        EXPECT_EQ(messages.shown, QStringList{"Заблокировано 3 мест "});
        EXPECT_EQ(blocked(s), "79<90,83<86,84<85");
        EXPECT_EQ(movedTo(s), "85>84,86>83,90>79");
        // Moved tickets are not moved again; without a receipt there is no
        // place left.
        messages.clear();
        EXPECT_EQ(p.MoveSeatsAbove(s, 84, true), 0);
        EXPECT_EQ(p.MoveSeatsAbove(s, 84, false), 1);
        EXPECT_TRUE(messages.shown.isEmpty());
    }
    {   // Reservations are used up from the highest kind rank: standing (5),
        // then released an hour before departure (1), then the others.
        const int s = sheet(2, 45);
        run(QStringLiteral("INSERT INTO TICKET (CRUISE_WORK, SEAT, PREV_TICKET) VALUES (%1, 1, 1);\n"
                           "INSERT INTO TICKET (CRUISE_WORK, SEAT, PREV_TICKET) VALUES (%1, 2, 5);\n"
                           "INSERT INTO TICKET (CRUISE_WORK, SEAT, PREV_TICKET) VALUES (%1, 3, 3);\n")
                .arg(s));
        sold(s, 5, 8);
        TSeatPicture p(*dm);
        messages.clear();
        EXPECT_EQ(p.MoveSeatsAbove(s, 3, false), 1);
        EXPECT_EQ(messages.shown, QStringList{"Заблокировано 3 мест "});
        EXPECT_EQ(blocked(s), "1<6,2<5,3<7");
        EXPECT_EQ(movedTo(s), "5>2,6>1,7>3");
    }
}

TEST_F(SeatPicture, AFailedMoveLeavesEveryPassengerWhereTheyWere)
{
    const int s = sheet(0, 45);
    sold(s, 1, 40);
    sold(s, 44, 45);
    ddl("CREATE EXCEPTION E_TEST_NO_BLOCK 'нельзя'");
    ddl(QStringLiteral("CREATE TRIGGER TEST_NO_BLOCK FOR TICKET ACTIVE BEFORE INSERT AS BEGIN "
                       "IF (NEW.BLK = 'T' AND NEW.DOP_SEAT = 45) THEN EXCEPTION E_TEST_NO_BLOCK; END"));
    TSeatPicture p(*dm);
    EXPECT_EQ(p.MoveSeatsAbove(s, 42, true), 2);  // 44 would go to 42 first, 45 fails
    EXPECT_EQ(messages.shown, QStringList{" Ошибка при блокировке мест "});
    EXPECT_EQ(blocked(s), "");
    EXPECT_EQ(movedTo(s), "");
}

TEST_F(SeatPicture, WaitingTooLongOnAnotherWorkstationRollsBackAndSaysSo)
{
    const int savedLimit = TLockWait::DefaultLimit();
    TLockWait::SetDefaultLimit(300);
    const int s = sheet(0, 45);
    sold(s, 1, 40);
    sold(s, 44, 45);
    {
        // Another workstation takes seat 41 and has not committed yet: the
        // move of 45 onto 41 waits for it.
        Transaction other(dm->DbWrTrans());
        QSqlError err;
        ASSERT_TRUE(execOn(dm->DbWrTrans(),
                           QStringLiteral("INSERT INTO TICKET (CRUISE_WORK, SEAT, CHECK_INF) VALUES (%1, 41, 1)").arg(s),
                           {}, &err))
            << err.text().toStdString();
        TSeatPicture p(*dm);
        EXPECT_EQ(p.MoveSeatsAbove(s, 42, true), 2);
        EXPECT_EQ(messages.shown, QStringList{TLockWait::Message()});

        // And a sheet that another workstation is making at the same moment.
        ASSERT_TRUE(execOn(dm->DbWrTrans(), "INSERT INTO CRUISE_WORK (CRUISE, DAT) VALUES (10, ?)", {kDay.addDays(5)},
                           &err))
            << err.text().toStdString();
        EXPECT_EQ(dm->EnsureTripSheet(10, kDay.addDays(5), &err), 0);
        EXPECT_EQ(errorText(err), TLockWait::Message().trimmed());
    }
    EXPECT_EQ(blocked(s), "");
    EXPECT_EQ(movedTo(s), "");
    EXPECT_EQ(count("SELECT COUNT(DISTINCT SEAT) FROM SEAT_HOLD"), 42) << "the seats sold, nothing half-written";
    // The connection works on: the sheet is made now.
    EXPECT_GT(dm->EnsureTripSheet(10, kDay.addDays(5)), 0);
    TLockWait::SetDefaultLimit(savedLimit);
}

TEST_F(SeatPicture, TransferPictureTakesEveryLiveTicket)
{
    const int s = dm->EnsureTripSheet(10, kDay);  // standing reservations on 1 and 2
    run(QStringLiteral("UPDATE CRUISE SET IN_SEAT = 2 WHERE CRUISE = 10;\n"
                       "UPDATE CRUISE_WORK SET SEAT = 42 WHERE CRUISE_WORK = %1;\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, CHECK_INF) VALUES (%1, 5, 1);\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, PREV_TICKET) VALUES (%1, 6, 1);\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, PREV_TICKET) VALUES (%1, -507, 1);\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, CHECK_INF, RET_TICKET) VALUES (%1, 8, 1, 3);\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, CHECK_INF) VALUES (%1, 0, 1);\n")
            .arg(s));
    TSeatPicture p(*dm);
    ASSERT_TRUE(p.BuildTransferPicture(s));
    EXPECT_EQ(p.Limit(), 42);
    EXPECT_TRUE(p.Reservations().empty());
    for (const auto& b : p.BusySeats())
        EXPECT_GT(b.seat, 0);
    EXPECT_EQ(p.FreeSeats().size(), 42u - 4u);  // 1 (below the first seat), 2, 5, 6
    QStringList labels;
    for (int seat : {1, 2, 3, 5, 6, 7, 8})
        labels << p.PictureLabel(seat);
    EXPECT_EQ(labels, (QStringList{"  ", "*", "3", "  ", "*", "7", "8"}));

    // A sheet without a seat count takes the trip's.
    run(QStringLiteral("UPDATE CRUISE_WORK SET SEAT = 0 WHERE CRUISE_WORK = %1;\n").arg(s));
    ASSERT_TRUE(p.BuildTransferPicture(s));
    EXPECT_EQ(p.Limit(), 40);
}

} // namespace
