// The values kept by triggers for the day list: a trip's departure from this
// station and a sheet's count of passengers moved off it. After every kind
// of change to stops, their times, this station's setting and the moves, the
// stored values must equal what a look-up over the tables gives.
#include "support/proc_support.h"

#include <QDate>

namespace {

// This fixture adds a check that recomputes the trigger-kept values from the tables and compares
// them with what is stored.
class Derived : public ProcDbTest {
protected:
    // Trips whose stored departure differs from the look-up, as "trip: stored
    // / looked up", and sheets whose stored count differs.
    QStringList mismatches()
    {
        QStringList out;
        QSqlQuery q(conn);
        QSqlError err;
        // the look-up as the list made it before the value was stored
        const QString trips = QStringLiteral(
            "SELECT C.CRUISE, C.TIME_DEP_ST, "
            "  (SELECT FIRST 1 IIF(F.STATION = O.STATION,"
            "     (SELECT FIRST 1 NULLIF(T.OUT_TIME, TIME '00:00') FROM STAY_TIME T WHERE T.STAY = F.STAY),"
            "     (SELECT FIRST 1 NULLIF(T.OUT_TIME, TIME '00:00') FROM STAY S JOIN STAY_TIME T ON T.STAY = S.STAY"
            "      WHERE S.CRUISE = C.CRUISE AND S.STATION = O.STATION))"
            "   FROM (SELECT FIRST 1 STATION FROM SETTING ORDER BY SETTING) O"
            "   LEFT JOIN STAY F ON F.CRUISE = C.CRUISE AND F.PARENT = 0) "
            "FROM CRUISE C ORDER BY C.CRUISE");
        // The look-up takes this station from the SETTING row with the lowest key and the trip's
        // first stop as its STAY with PARENT 0. If that first stop is here, the answer is that
        // stop's OUT_TIME; otherwise it is the OUT_TIME of the trip's stop here. NULLIF turns
        // 00:00 into NULL. With the seed this gives trip 1 08:00 (first stop 11 is here), trip 2
        // 09:10 (stop 22) and NULL for trips 3 and 4.
        if (!exec(q, trips, {}, &err)) {
            // The failure is recorded, and whatever was gathered so far is returned, so the
            // calling test goes on.
            ADD_FAILURE() << errorText(err).toStdString();
            return out;
        }
        // Each trip where the stored TIME_DEP_ST differs from the look-up becomes one entry.
        while (q.next())
            if (q.value(1) != q.value(2))
                out << QStringLiteral("trip %1: %2 / %3")
                           .arg(q.value(0).toInt())
                           .arg(q.value(1).toString(), q.value(2).toString());
        // A sheet's stored KOL_TRANS must equal the number of TRANSPLAN rows whose L_CRUISE_WORK
        // is that sheet, that is, the moves off it.
        const QString sheets = QStringLiteral(
            "SELECT W.CRUISE_WORK, W.KOL_TRANS, (SELECT COUNT(*) FROM TRANSPLAN P WHERE P.L_CRUISE_WORK = W.CRUISE_WORK) "
            "FROM CRUISE_WORK W ORDER BY W.CRUISE_WORK");
        if (!exec(q, sheets, {}, &err)) {
            ADD_FAILURE() << errorText(err).toStdString();
            return out;
        }
        // Both counts pass through toInt(), so a NULL KOL_TRANS is treated as 0 and matches a
        // count of 0.
        while (q.next())
            if (q.value(1).toInt() != q.value(2).toInt())
                out << QStringLiteral("sheet %1: %2 / %3")
                           .arg(q.value(0).toInt())
                           .arg(q.value(1).toInt())
                           .arg(q.value(2).toInt());
        // An empty list means every stored value matches its look-up.
        return out;
    }
};

// This station is 1. Trip 1 starts here at 08:00, trip 2 passes through at
// 09:10, trip 3 does not stop here, trip 4 has no stops. Stop keys are
// trip * 10 + place; times share the stop's key. Sheets 11 and 12 are trip
// 1's, 21 trip 2's.
const char* kSeed = R"SQL(
INSERT INTO SETTING (SETTING, STATION) VALUES (1, 1);
INSERT INTO CRUISE (CRUISE, NOMER, VID_PERIOD, TIME_DEP, CNG_DAT) VALUES (1, '101', 0, '07:00', '2024-01-01');
INSERT INTO CRUISE (CRUISE, NOMER, VID_PERIOD, TIME_DEP, CNG_DAT) VALUES (2, '102', 0, '07:00', '2024-01-01');
INSERT INTO CRUISE (CRUISE, NOMER, VID_PERIOD, TIME_DEP, CNG_DAT) VALUES (3, '103', 0, '07:00', '2024-01-01');
INSERT INTO CRUISE (CRUISE, NOMER, VID_PERIOD, TIME_DEP, CNG_DAT) VALUES (4, '104', 0, '07:00', '2024-01-01');
INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (11, 1, 1, 1, 0, 2);
INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (12, 1, 2, 2, 1, 3);
INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (13, 1, 3, 3, 2, 0);
INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (21, 2, 4, 1, 0, 1);
INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (22, 2, 1, 2, 4, 5);
INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (23, 2, 5, 3, 1, 0);
INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (31, 3, 4, 1, 0, 5);
INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (32, 3, 5, 2, 4, 6);
INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (33, 3, 6, 3, 5, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, OUT_TIME) VALUES (11, 11, 1, '08:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, OUT_TIME) VALUES (12, 12, 1, '08:40');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, OUT_TIME) VALUES (21, 21, 2, '08:30');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, OUT_TIME) VALUES (22, 22, 2, '09:10');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, OUT_TIME) VALUES (31, 31, 3, '10:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, OUT_TIME) VALUES (32, 32, 3, '10:20');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, OUT_TIME) VALUES (33, 33, 3, '10:50');
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (11, 1, '2024-05-01', 40);
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (12, 1, '2024-05-02', 40);
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (21, 2, '2024-05-01', 40);
)SQL";

TEST_F(Derived, StoredValuesFollowEveryChange)
{
    // The seed inserts rows directly, so these first checks show that the triggers filled the
    // stored values on insert.
    seed(QString::fromUtf8(kSeed));
    EXPECT_EQ(one("SELECT TIME_DEP_ST FROM CRUISE WHERE CRUISE = 1").toTime(), QTime(8, 0));
    // Trip 2's first stop 21 is at station 4, not here, so its value comes from stop 22 here, at
    // 09:10.
    EXPECT_EQ(one("SELECT TIME_DEP_ST FROM CRUISE WHERE CRUISE = 2").toTime(), QTime(9, 10));
    // Trip 3 has no stop at station 1, so its stored departure is NULL.
    EXPECT_TRUE(one("SELECT TIME_DEP_ST FROM CRUISE WHERE CRUISE = 3").isNull());
    // No moves exist yet, so the count is 0 rather than NULL.
    EXPECT_EQ(one("SELECT KOL_TRANS FROM CRUISE_WORK WHERE CRUISE_WORK = 11").toInt(), 0);

    struct Step {
        const char* what;
        const char* sql;
    };
    // The steps run in order, and each builds on the one before. For example, "time set to 00:00"
    // should clear trip 2's departure through NULLIF. The settings steps show that a row with a
    // higher key changes nothing, while a row with a lower key becomes this station until it is
    // removed.
    const Step steps[] = {
        {"first stop's time changed", "UPDATE STAY_TIME SET OUT_TIME = '08:05' WHERE STAY_TIME = 11"},
        {"time of another stop changed", "UPDATE STAY_TIME SET OUT_TIME = '08:45' WHERE STAY_TIME = 12"},
        {"time set to 00:00", "UPDATE STAY_TIME SET OUT_TIME = '00:00' WHERE STAY_TIME = 22"},
        {"time back", "UPDATE STAY_TIME SET OUT_TIME = '09:15' WHERE STAY_TIME = 22"},
        {"time moved to another stop", "UPDATE STAY_TIME SET STAY = 23 WHERE STAY_TIME = 22"},
        {"time moved back", "UPDATE STAY_TIME SET STAY = 22 WHERE STAY_TIME = 22"},
        {"stop's station changed away from here", "UPDATE STAY SET STATION = 7 WHERE STAY = 22"},
        {"stop's station changed to here", "UPDATE STAY SET STATION = 1 WHERE STAY = 32"},
        {"stop here moved to another trip", "UPDATE STAY SET CRUISE = 2 WHERE STAY = 32"},
        {"a second stop here, not the first stop",
         "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (14, 1, 1, 4, 3, 0)"},
        {"its time", "INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, OUT_TIME) VALUES (14, 14, 1, '11:00')"},
        {"first stop here is no longer first", "UPDATE STAY SET PARENT = 9 WHERE STAY = 11"},
        {"and first again", "UPDATE STAY SET PARENT = 0 WHERE STAY = 11"},
        {"first stop's time removed", "DELETE FROM STAY_TIME WHERE STAY_TIME = 11"},
        {"first stop removed", "DELETE FROM STAY WHERE STAY = 11"},
        {"stop with its time removed", "DELETE FROM STAY WHERE STAY = 32"},
        {"this station changed", "UPDATE SETTING SET STATION = 4"},
        {"another settings row after the first", "INSERT INTO SETTING (SETTING, STATION) VALUES (2, 5)"},
        {"a settings row before the first", "INSERT INTO SETTING (SETTING, STATION) VALUES (0, 5)"},
        {"that row removed", "DELETE FROM SETTING WHERE SETTING = 0"},
        {"moves off a sheet",
         "INSERT INTO TRANSPLAN (TICKET, CRUISE_WORK, L_CRUISE_WORK) "
         "SELECT 1, 12, 11 FROM RDB$DATABASE UNION ALL SELECT 2, 12, 11 FROM RDB$DATABASE "
         "UNION ALL SELECT 3, 21, 11 FROM RDB$DATABASE UNION ALL SELECT 4, 11, 21 FROM RDB$DATABASE"},
        {"a move pointed at another sheet", "UPDATE TRANSPLAN SET L_CRUISE_WORK = 12 WHERE TICKET = 1"},
        {"a move with no sheet it left", "UPDATE TRANSPLAN SET L_CRUISE_WORK = NULL WHERE TICKET = 2"},
        {"a move removed", "DELETE FROM TRANSPLAN WHERE TICKET = 3"},
        {"a sheet that moves reached and left removed", "DELETE FROM CRUISE_WORK WHERE CRUISE_WORK = 12"},
    };
    for (const Step& s : steps) {
        // Any failure inside the loop is labelled with the step's description.
        SCOPED_TRACE(s.what);
        // ASSERT rather than EXPECT, because a failed write would leave the later steps working on
        // the wrong data.
        ASSERT_EQ(write(QString::fromUtf8(s.sql)), QString());
        EXPECT_EQ(mismatches(), QStringList());
    }
    // the last steps moved real values around
    EXPECT_EQ(one("SELECT KOL_TRANS FROM CRUISE_WORK WHERE CRUISE_WORK = 21").toInt(), 1);
    // After "this station changed" made station 4 this station, trip 2's first stop 21 is here, so
    // its departure is 21's 08:30.
    EXPECT_EQ(one("SELECT TIME_DEP_ST FROM CRUISE WHERE CRUISE = 2").toTime(), QTime(8, 30));
    // Deleting sheet 12 took tickets 1 and 2's moves with it, and ticket 3's move was deleted
    // earlier, so only ticket 4's move remains.
    EXPECT_EQ(one("SELECT COUNT(*) FROM TRANSPLAN").toInt(), 1);

    // storing a derived value is not an edit of the trip; an edit still is
    EXPECT_EQ(one("SELECT COUNT(*) FROM CRUISE WHERE CNG_DAT <> DATE '2024-01-01'").toInt(), 0);
    ASSERT_EQ(write("UPDATE CRUISE SET NOMER = '201' WHERE CRUISE = 1"), QString());
    // A real edit of the trip sets CNG_DAT to today's date.
    EXPECT_EQ(one("SELECT CNG_DAT FROM CRUISE WHERE CRUISE = 1").toDate(), QDate::currentDate());
}

} // namespace
