// Fee levels (TAKE_PROC, TAKE_PROC_CRUISE_DAT) and fares: by stop pair, by
// distance, per kilometre; stops with their fares and distances.
#include "support/proc_support.h"

#include <QDate>

namespace {

// Adds nothing to ProcDbTest; the tests rely on its seed, row, one, column, write and exec
// helpers.
class ProcFares : public ProcDbTest {};

// This day is the DAT_END of the trip's own dated fee record. The first test therefore already
// shows that the end day still counts.
const QDate kDay(2025, 3, 10);

// Trip 1 of kind МЖР, carrier 5, route 7, boarding at station 1 (this
// station). Every level carries its own station fee (level number) and
// commission (level number × 10); flags and retention only where noted.
const char* kFeeLevels =
    "INSERT INTO SETTING (SETTING, STATION, ST_TAKE, ST_TAKE_M, KOMISSION, BAGGAGE, ST_TAKE_FIX) "
    "  VALUES (1, 1, 9.5, 9, 90, 95, 'T');\n"
    "INSERT INTO STATION (STATION, NAME, ST_TAKE, KOMISSION) VALUES (1, 'Здесь', 8, 80);\n"
    "INSERT INTO TYPE_CRUISE (TYPE_CRUISE, STATION, SHORT, ST_TAKE, KOMISSION, RET_PRICE, DAT_BEGIN) "
    "  VALUES (1, 1, 'МЖР', 7, 70, 7, '01.01.2025');\n"
    "INSERT INTO TYPE_CRUISE (TYPE_CRUISE, STATION, SHORT, ST_TAKE, KOMISSION, DAT_BEGIN) "
    "  VALUES (2, 1, NULL, 7.5, 75, '01.01.2025');\n"
    "INSERT INTO ROUTE (ROUTE, NAME, ST_TAKE, KOMISSION) VALUES (7, 'Маршрут', 6, 60);\n"
    "INSERT INTO ROUTE_PROC (ROUTE_PROC, ROUTE, ST_TAKE, KOMISSION, DAT_BEGIN) VALUES (1, 7, 5, 50, '01.01.2025');\n"
    "INSERT INTO CARRIER (CARRIER, NAME, ST_TAKE, KOMISSION) VALUES (5, 'Перевозчик', 4, 40);\n"
    "INSERT INTO CARRIER (CARRIER, NAME, ST_TAKE, KOMISSION) VALUES (6, 'Другой', 4.6, 46);\n"
    "INSERT INTO CARRIER_TYPE_CRUISE (CARRIER_TYPE_CRUISE, CARRIER, VID, ST_TAKE, KOMISSION, DAT_BEGIN) "
    "  VALUES (1, 5, 'МЖР', 3, 30, '01.01.2025');\n"
    "INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, VID, VID_PERIOD, ST_TAKE, KOMISSION) "
    "  VALUES (1, '101', 7, 5, 'МЖР', 0, 2, 20);\n"
    "INSERT INTO CRUISE_PROC (CRUISE_PROC, CRUISE, ST_TAKE, ST_TAKE_FIX, DAT_BEGIN, DAT_END) "
    "  VALUES (1, 1, 1, 'T', '01.01.2025', '10.03.2025');\n";

// Holds the four outputs of TAKE_PROC_CRUISE_DAT that the tests compare. An output that is null
// reads as 0 for the amounts and as an empty string for the flag.
struct Fees {
    double stTake;
    QString stTakeFix;
    double komission;
    double retPrice;
};

// Removes the fee levels one at a time, most specific first. After each removal, the next more
// general level must supply both the station fee and the commission. The seed gives each level its
// number as the fee and ten times that as the commission, so each expected pair names the level it
// came from.
TEST_F(ProcFares, EachLevelOverridesTheMoreGeneralOnesAmountByAmount)
{
    seed(kFeeLevels);
    auto fees = [&](const QDate& day) {
        const QSqlRecord r = row("SELECT * FROM TAKE_PROC_CRUISE_DAT(1, 1, ?)", {day});
        return Fees{r.value("RST_TAKE").toDouble(), r.value("RST_TAKE_FIX").toString(),
                    r.value("RKOMISSION").toDouble(), r.value("RRET_PRICE").toDouble()};
    };

    // Peel the levels off from the most specific one.
    struct Step {
        const char* removes;   // statement run before the check
        double stTake;
        const char* fix;
        double komission;
    };
    // The first step shows that a level may set only one amount. The trip's dated record gives fee
    // 1 with its fixed flag, while commission 20 still comes from the trip row. The 7.5 step is
    // the kind row with a null SHORT, which applies to any kind once the МЖР row is gone. The
    // settings step reads its flag, 'T', from the SETTING row.
    const std::vector<Step> steps = {
        {nullptr, 1, "T", 20},   // trip's record sets only the station fee (fixed)
        {"DELETE FROM CRUISE_PROC", 2, "F", 20},
        {"UPDATE CRUISE SET ST_TAKE = NULL, KOMISSION = NULL", 3, "F", 30},
        {"DELETE FROM CARRIER_TYPE_CRUISE", 4, "F", 40},
        {"UPDATE CARRIER SET ST_TAKE = NULL, KOMISSION = NULL", 5, "F", 50},
        {"DELETE FROM ROUTE_PROC", 6, "F", 60},
        {"UPDATE ROUTE SET ST_TAKE = NULL, KOMISSION = NULL", 7, "F", 70},
        {"DELETE FROM TYPE_CRUISE WHERE SHORT IS NOT NULL", 7.5, "F", 75},
        {"DELETE FROM TYPE_CRUISE", 8, "F", 80},
        {"UPDATE STATION SET ST_TAKE = NULL, KOMISSION = NULL", 9, "T", 90},   // ST_TAKE_M: not ВНР
    };
    for (const Step& s : steps) {
        // write gives an empty string when the statement succeeds, so a failure prints its error
        // text together with the statement.
        if (s.removes)
            ASSERT_EQ(write(s.removes), QString()) << s.removes;
        const Fees f = fees(kDay);
        // The streamed text names the step that failed; the first step has no statement, so it
        // shows "all levels".
        EXPECT_DOUBLE_EQ(f.stTake, s.stTake) << (s.removes ? s.removes : "all levels");
        EXPECT_EQ(f.stTakeFix, s.fix) << (s.removes ? s.removes : "all levels");
        EXPECT_DOUBLE_EQ(f.komission, s.komission) << (s.removes ? s.removes : "all levels");
    }
    // No level sets a retention any more: 0.
    EXPECT_DOUBLE_EQ(fees(kDay).retPrice, 0);
}

// Checks that a dated record counts on both its DAT_BEGIN and its DAT_END. On any other day the
// lookup falls through to the next level that applies.
TEST_F(ProcFares, DatedRecordsCountFromTheirStartToTheirEndInclusive)
{
    seed(kFeeLevels);
    auto stTake = [&](const QDate& day) {
        return one("SELECT RST_TAKE FROM TAKE_PROC_CRUISE_DAT(1, 1, ?)", {day}).toDouble();
    };
    EXPECT_DOUBLE_EQ(stTake(QDate(2025, 3, 10)), 1) << "last day of the trip's record";
    EXPECT_DOUBLE_EQ(stTake(QDate(2025, 3, 11)), 2) << "the record has ended";
    // On 31.12.2024 none of the dated records has begun. The trip row's own fee 2 is still there,
    // so it applies.
    EXPECT_DOUBLE_EQ(stTake(QDate(2024, 12, 31)), 2) << "before every record began";
    ASSERT_EQ(write("UPDATE CRUISE SET ST_TAKE = NULL"), QString());
    // With the trip's fee cleared, 31.12.2024 comes before the carrier-by-kind record's 01.01.2025
    // start, so carrier 5's own fee 4 is used.
    EXPECT_DOUBLE_EQ(stTake(QDate(2024, 12, 31)), 4) << "the carrier's record has not begun";
    // From 11.03.2025 on, only the carrier-by-kind record applies, so the fee is 3.
    EXPECT_DOUBLE_EQ(stTake(QDate(2025, 3, 11)), 3);

    // The carrier of the day's trip sheet is the one whose fees apply.
    ASSERT_EQ(write("INSERT INTO CRUISE_WORK (CRUISE, DAT, CARRIER) VALUES (1, ?, 6)", {QDate(2025, 3, 11)}), QString());
    EXPECT_DOUBLE_EQ(stTake(QDate(2025, 3, 11)), 4.6);
    // On the next day there is no trip sheet, so carrier 5 and its by-kind fee of 3 are back.
    EXPECT_DOUBLE_EQ(stTake(QDate(2025, 3, 12)), 3);
}

// TAKE_PROC takes a kind and a station instead of a trip. With no row for ВНР, the kind row with a
// null SHORT supplies its fee and commission, and it has no retention, so the retention is 0.
TEST_F(ProcFares, FeesByKindUseTheStationAndTheSettings)
{
    seed(kFeeLevels);
    struct Case { const char* kind; double stTake; double komission; double retPrice; };
    for (Case c : {Case{"МЖР", 7, 70, 7}, Case{"ВНР", 7.5, 75, 0}}) {
        const QSqlRecord r = row("SELECT * FROM TAKE_PROC(?, 1)", {QString::fromUtf8(c.kind)});
        EXPECT_DOUBLE_EQ(r.value("RST_TAKE").toDouble(), c.stTake) << c.kind;
        EXPECT_DOUBLE_EQ(r.value("RKOMISSION").toDouble(), c.komission) << c.kind;
        EXPECT_DOUBLE_EQ(r.value("RRET_PRICE").toDouble(), c.retPrice) << c.kind;
    }
    ASSERT_EQ(write("DELETE FROM TYPE_CRUISE"), QString());
    ASSERT_EQ(write("UPDATE STATION SET ST_TAKE = NULL"), QString());
    // With the kinds and the station's fee gone, ВНР takes SETTING.ST_TAKE (9.5) and any other
    // kind takes ST_TAKE_M (9).
    EXPECT_DOUBLE_EQ(one("SELECT RST_TAKE FROM TAKE_PROC('ВНР', 1)").toDouble(), 9.5) << "settings, ВНР";
    EXPECT_DOUBLE_EQ(one("SELECT RST_TAKE FROM TAKE_PROC('ПРГ', 1)").toDouble(), 9) << "settings, other kinds";
    // Only the station's fee was cleared, so its commission of 80 still comes before the settings'
    // 90.
    EXPECT_DOUBLE_EQ(one("SELECT RKOMISSION FROM TAKE_PROC('ПРГ', 1)").toDouble(), 80) << "station";
    EXPECT_DOUBLE_EQ(one("SELECT RBAGGAGE FROM TAKE_PROC('ПРГ', 1)").toDouble(), 95) << "settings";
    EXPECT_EQ(one("SELECT RBAGGAGE_FIX FROM TAKE_PROC('ПРГ', 1)").toString(), "F");
}

// Trip 1 stops at stations 10, 20, 30, 40 (legs 6, 9.5 and 40 km; the
// 20-30 leg stored as 30-20).
const char* kStops =
    "INSERT INTO CRUISE (CRUISE, NOMER, VID_PERIOD, CALC_TARIF) VALUES (1, '101', 0, 0);\n"
    "INSERT INTO STATION (STATION, NAME) VALUES (10, 'А');\n"
    "INSERT INTO STATION (STATION, NAME) VALUES (20, 'Б');\n"
    "INSERT INTO STATION (STATION, NAME) VALUES (30, 'В');\n"
    "INSERT INTO STATION (STATION, NAME) VALUES (40, 'Г');\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (1, 1, 10, 1, 0, 20);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (2, 1, 20, 2, 10, 30);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (3, 1, 30, 3, 20, 40);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (4, 1, 40, 4, 30, 0);\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (1, 1, '00:00', '08:00');\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (2, 1, '08:10', '08:15');\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (3, 1, '08:30', '08:35');\n"
    "INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (4, 1, '09:20', '00:00');\n"
    "INSERT INTO DISTANCE (ST1, ST2, LEN) VALUES (10, 20, 6);\n"
    "INSERT INTO DISTANCE (ST1, ST2, LEN) VALUES (30, 20, 9.5);\n"
    "INSERT INTO DISTANCE (ST1, ST2, LEN) VALUES (30, 40, 40);\n"
    "INSERT INTO CRUISE_TARIF (CRUISE, ST_IN, ST_OUT, STAY_IN, STAY_OUT, TARIF, DAT) VALUES (1, 10, 40, 1, 4, 100, '01.01.2024');\n"
    "INSERT INTO CRUISE_TARIF (CRUISE, ST_IN, ST_OUT, STAY_IN, STAY_OUT, TARIF, DAT) VALUES (1, 10, 40, 1, 4, 120, '01.03.2025');\n"
    "INSERT INTO CRUISE_TARIF (CRUISE, ST_IN, ST_OUT, STAY_IN, STAY_OUT, TARIF, DAT) VALUES (1, 10, 30, 1, 3, 50, NULL);\n"
    "INSERT INTO CRUISE_TARIF_LEN (CRUISE, TARIF, DAT) VALUES (1, 2.00, '01.01.2020');\n"
    "INSERT INTO CRUISE_TARIF_LEN (CRUISE, TARIF, DAT) VALUES (1, 2.50, '01.03.2025');\n";

// RET_TARIF takes the date, the trip, the boarding station and the destination. A dated row
// applies from its DAT onward, and the newest such row wins, so 01.03.2025 gives 120 and
// 28.02.2025 gives 100. The undated 10–30 row applies even in 2000. A pair in the reverse
// direction has no row, so it gives 0.
TEST_F(ProcFares, FixedFareOfAStopPairIsTheOneValidOnTheDate)
{
    seed(kStops);
    struct Case { const char* name; QDate day; int from; int to; double tarif; };
    for (const Case& c : {Case{"newest row in force", QDate(2025, 3, 1), 10, 40, 120},
                          Case{"older row before it", QDate(2025, 2, 28), 10, 40, 100},
                          Case{"before every row", QDate(2023, 12, 31), 10, 40, 0},
                          Case{"row without a date", QDate(2000, 1, 1), 10, 30, 50},
                          Case{"pair in the other direction", QDate(2025, 3, 1), 40, 10, 0}})
        EXPECT_DOUBLE_EQ(one("SELECT RTARIF FROM RET_TARIF(?, 1, ?, ?)", {c.day, c.from, c.to}).toDouble(), c.tarif)
            << c.name;

    // The stop list carries the same fares from the boarding station.
    std::vector<double> fares;
    // CRUISE_TIME(1, date, 10) lists the stops in ORD order with the fare from station 10. The
    // boarding stop and station 20 have no fare row and give 0; station 30 gives 50 and station 40
    // gives 120.
    for (const QVariant& v : column("SELECT RTARIF FROM CRUISE_TIME(1, ?, 10) ORDER BY RORD", {QDate(2025, 3, 1)}))
        fares.push_back(v.toDouble());
    EXPECT_EQ(fares, (std::vector<double>{0, 0, 50, 120}));
}

// The rate per kilometre follows the same rule: 2.00 until 28.02.2025, 2.50 from 01.03.2025, and 0
// before the 2020 row begins.
TEST_F(ProcFares, FarePerKilometreAndTheChargedDistance)
{
    seed(kStops);
    EXPECT_DOUBLE_EQ(one("SELECT RTARIF FROM RET_TARIF_LEN(1, ?)", {QDate(2025, 2, 28)}).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(one("SELECT RTARIF FROM RET_TARIF_LEN(1, ?)", {QDate(2025, 3, 1)}).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(one("SELECT RTARIF FROM RET_TARIF_LEN(1, ?)", {QDate(2019, 1, 1)}).toDouble(), 0.0);

    // Kind 1 charges the middle of the 10 km zone; any other kind the distance.
    struct Case { int kind; double km; double charged; };
    // Kind 1 charges the middle of the 10 km zone that holds the distance. For example, 10.01 km
    // falls in 10–20 and is charged as 15, and 55.5 km falls in 50–60 and is charged as 55, while
    // 0 km stays 0. Kinds 2 and 0 charge the distance unchanged.
    for (Case c : {Case{1, 0, 0}, Case{1, 0.01, 5}, Case{1, 10, 5}, Case{1, 10.01, 15}, Case{1, 55.5, 55},
                   Case{2, 55.5, 55.5}, Case{0, 12, 12}}) {
        ASSERT_EQ(write("UPDATE CRUISE SET CALC_TARIF = ? WHERE CRUISE = 1", {c.kind}), QString());
        EXPECT_DOUBLE_EQ(one("SELECT RDISTANCE FROM TAKE_DISTANCE(?, 1, ?)", {c.km, QDate(2025, 3, 1)}).toDouble(),
                         c.charged)
            << c.kind << " " << c.km;
    }
    // The trip sheet's kind on its date wins over the trip's.
    ASSERT_EQ(write("INSERT INTO CRUISE_WORK (CRUISE, DAT, CALC_TARIF) VALUES (1, ?, 1)", {QDate(2025, 3, 1)}), QString());
    // The loop left the trip at kind 0, yet the sheet's kind 1 applies on its date, so 12 km is
    // charged as 15.
    EXPECT_DOUBLE_EQ(one("SELECT RDISTANCE FROM TAKE_DISTANCE(12, 1, ?)", {QDate(2025, 3, 1)}).toDouble(), 15);
}

TEST_F(ProcFares, FareByDistanceAlongTheTrip)
{
    seed(kStops);
    struct Case { const char* name; QDate day; int from; int to; double len; double tarif; };
    // CALC_TARIF 0: the distance itself is charged.
    for (const Case& c : {Case{"whole trip", QDate(2025, 3, 1), 10, 40, 55.5, 138.75},
                          Case{"from a middle stop", QDate(2025, 3, 1), 20, 40, 49.5, 123.75},
                          Case{"leg stored in the other order", QDate(2025, 2, 1), 20, 30, 9.5, 20},
                          Case{"short stretch before 11.04.2022", QDate(2022, 4, 10), 20, 30, 9.5, 19},
                          Case{"backwards", QDate(2025, 3, 1), 40, 10, 0, 0},
                          Case{"station not on the trip", QDate(2025, 3, 1), 10, 99, 0, 0}}) {
        // The procedure takes the destination before the boarding station.
        const QSqlRecord r = row("SELECT * FROM RET_TARIF_DISTANCE(?, 1, ?, ?)", {c.day, c.to, c.from});
        // The 20–30 leg is found even though DISTANCE stores it as 30–20, so the length lookup
        // does not depend on the order of the stations.
        EXPECT_DOUBLE_EQ(r.value("RLEN").toDouble(), c.len) << c.name;
        EXPECT_DOUBLE_EQ(r.value("RTARIF").toDouble(), c.tarif) << c.name;
    }

    // Legs between two stations, and the whole trip from station 0.
    EXPECT_EQ(column("SELECT RPARENT FROM FULL_CRUISE_BETWEEN_ST(20, 40, 1)"), (QVariantList{20, 30}));
    EXPECT_EQ(column("SELECT RST FROM FULL_CRUISE_BETWEEN_ST(0, 40, 1)"), (QVariantList{20, 30, 40}));
    EXPECT_EQ(column("SELECT RST FROM FULL_CRUISE_BETWEEN_ST(30, 30, 1)"), QVariantList{});
}

// For each stop, CRUISE_TIME_DISTANCE gives the length of the leg that ends there and the distance
// from the boarding station 20. That distance is 0 for stops up to and including station 20. It
// also gives the running distance from the trip's first stop, for example 15.5 at station 30.
TEST_F(ProcFares, StopsWithDistancesFromTheBoardingStation)
{
    seed(kStops);
    QSqlQuery q(conn);
    ASSERT_TRUE(exec(q, "SELECT RST, RLEN, RDISTANCE, RDISTANCE_FULL FROM CRUISE_TIME_DISTANCE(1, ?, 20) ORDER BY RORD",
                     {QDate(2025, 3, 1)}));
    struct Stop { int st; double leg; double fromBoarding; double fromFirst; };
    for (Stop s : {Stop{10, 0, 0, 0}, Stop{20, 6, 0, 6}, Stop{30, 9.5, 9.5, 15.5}, Stop{40, 40, 49.5, 55.5}}) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), s.st);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), s.leg) << s.st;
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), s.fromBoarding) << s.st;
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), s.fromFirst) << s.st;
    }
    // The trip has exactly four stops, so no fifth row may follow.
    EXPECT_FALSE(q.next());
}

} // namespace
