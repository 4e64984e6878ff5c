// Which dates a trip runs on: RET_INF_VIEW for every periodicity code, with
// bounds, cancelled and added dates, seasons, leap years and month ends;
// the day list applies the same rules; DT_IN_SEASON.
#include "support/proc_support.h"

#include <QDate>

namespace {

// Empty fixture: every test here runs on the database setup that ProcDbTest gives and seeds its
// own rows.
class ProcPeriodicity : public ProcDbTest {};

// A malformed string gives an invalid QDate, which the first test asserts against before binding
// it to a procedure.
QDate d(const char* text) { return QDate::fromString(QString::fromLatin1(text), "dd.MM.yyyy"); }

// A nullptr, which the table uses for an absent period or bound, becomes the SQL NULL; any other
// text is wrapped in single quotes as is.
QString sqlText(const char* s) { return s ? "'" + QString::fromUtf8(s) + "'" : QStringLiteral("NULL"); }

// Zero becomes NULL, so a Season field left at 0 is stored as NULL; for example toFebruaryEnd{12,
// 1, 2, 0} stores OUT_D as NULL, and its cases expect the season to reach 28.02.2023 and
// 29.02.2024.
QString sqlInt(int v) { return v ? QString::number(v) : QStringLiteral("NULL"); }

// Yearly season bounds as month/day pairs, written to IN_M, IN_D, OUT_M and OUT_D of the trip.
struct Season {
    int inM = 0, inD = 0, outM = 0, outD = 0;   // 0: empty
};

// One seeded trip, one date to ask about and the expected answer; the case's index plus one is the
// trip key both in seedScript and in the tests.
struct Case {
    const char* name;
    // Written to VID_PERIOD as NULL, which also keeps the trip out of the rule query of the second
    // test.
    int code;               // -1: no code (cancelled trip)
    // Week day numbers for codes 2 and 3, '#'-separated dates for code 10; nullptr stores NULL.
    const char* period;
    const char* indat;      // nullptr: empty
    // nullptr stores NULL, so the trip has no last day.
    const char* outdat;
    // seedScript splits on ';' and then on ':', and reads both halves of each item, so every item
    // needs its colon.
    const char* dop;        // "1:dd.mm.yyyy;3:dd.mm.yyyy", KOD 1 / KOD 3 rows
    // Any season, even one with all bounds zero, sets ANNUALLY to 'T'.
    const Season* season;   // nullptr: not seasonal
    // Parsed by d(), so it must be in dd.MM.yyyy form.
    const char* date;
    // 1 when the trip runs on the date, else 0; also the number of rows the day list is expected
    // to hold for the trip on that date.
    int runs;
};

const Season summer{5, 1, 9, 30};
// Wraps the year end: starts in November and ends in March, so 31.12 and 15.01 fall inside.
const Season winter{11, 1, 3, 31};
// The zero end day is stored as NULL (see sqlInt); the cases expect the season to end on the last
// day of February in both common and leap years.
const Season toFebruaryEnd{12, 1, 2, 0};
// All bounds NULL while ANNUALLY is 'T'; its case expects the trip to run.
const Season wholeYear{};
const Season fromLeapDay{2, 29, 3, 31};

// The trips are created on 01.01.2020 (CUR_DAT), which starts the day
// counts of a trip without INDAT. 01.01.2024 is a Monday.
const std::vector<Case> kCases = {
    {"cancelled trip, even on an added date", -1, nullptr, "01.01.2024", nullptr, "3:10.01.2024", nullptr, "10.01.2024", 0},
    {"daily, first day", 0, nullptr, "01.01.2024", "31.01.2024", nullptr, nullptr, "01.01.2024", 1},
    {"daily, last day", 0, nullptr, "01.01.2024", "31.01.2024", nullptr, nullptr, "31.01.2024", 1},
    {"daily, day before the first", 0, nullptr, "01.01.2024", "31.01.2024", nullptr, nullptr, "31.12.2023", 0},
    {"daily, day after the last", 0, nullptr, "01.01.2024", "31.01.2024", nullptr, nullptr, "01.02.2024", 0},
    {"daily without bounds", 0, nullptr, nullptr, nullptr, nullptr, nullptr, "15.07.2031", 1},
    {"cancelled date", 0, nullptr, "01.01.2024", nullptr, "1:10.01.2024", nullptr, "10.01.2024", 0},
    {"cancelled date, the day after", 0, nullptr, "01.01.2024", nullptr, "1:10.01.2024", nullptr, "11.01.2024", 1},
    {"cancelled date wins over an added one", 5, nullptr, "01.01.2024", nullptr, "1:10.01.2024;3:10.01.2024", nullptr, "10.01.2024", 0},
    {"added date on a day off", 1, nullptr, "01.01.2024", nullptr, "3:02.01.2024", nullptr, "02.01.2024", 1},
    {"added date after the last day", 5, nullptr, "01.01.2024", "31.01.2024", "3:05.02.2024", nullptr, "05.02.2024", 0},
    {"added date outside the season", 0, nullptr, nullptr, nullptr, "3:15.01.2024", &summer, "15.01.2024", 1},
    {"additional trip on its date", 5, nullptr, "01.01.2024", nullptr, "3:20.03.2024", nullptr, "20.03.2024", 1},
    {"additional trip on another date", 5, nullptr, "01.01.2024", nullptr, "3:20.03.2024", nullptr, "21.03.2024", 0},
    {"every other day, first day", 1, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "01.01.2024", 1},
    {"every other day, day off", 1, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "02.01.2024", 0},
    {"every other day past a 31-day month", 1, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "31.01.2024", 1},
    {"every other day, 29.02 of a leap year", 1, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "29.02.2024", 0},
    {"every other day, 01.03 of a leap year", 1, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "01.03.2024", 1},
    {"every other day from the creation date", 1, nullptr, nullptr, nullptr, nullptr, nullptr, "03.01.2020", 1},
    {"every other day from the creation date, off", 1, nullptr, nullptr, nullptr, nullptr, nullptr, "04.01.2020", 0},
    {"week days 1,3,5 on a Monday", 2, "1,3,5", "01.01.2024", nullptr, nullptr, nullptr, "01.01.2024", 1},
    {"week days 1,3,5 on a Tuesday", 2, "1,3,5", "01.01.2024", nullptr, nullptr, nullptr, "02.01.2024", 0},
    {"week days 6,7 on a Sunday", 2, "6, 7", "01.01.2024", nullptr, nullptr, nullptr, "07.01.2024", 1},
    {"week days, empty list", 2, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "01.01.2024", 0},
    {"except 6,7 on a Saturday", 3, "6,7", "01.01.2024", nullptr, nullptr, nullptr, "06.01.2024", 0},
    {"except 6,7 on a Monday", 3, "6,7", "01.01.2024", nullptr, nullptr, nullptr, "01.01.2024", 1},
    {"except an empty list", 3, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "06.01.2024", 1},
    {"every fourth day", 4, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "05.01.2024", 1},
    {"every fourth day, off", 4, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "06.01.2024", 0},
    {"every fourth day, 29.02 of a leap year", 4, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "29.02.2024", 0},
    {"every fourth day, 01.03 of a leap year", 4, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "01.03.2024", 1},
    {"odd except 31, on the 29th", 6, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "29.01.2024", 1},
    {"odd except 31, on the 31st", 6, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "31.01.2024", 0},
    {"odd except 31, on the 30th", 6, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "30.01.2024", 0},
    {"even, on the 30th", 7, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "30.01.2024", 1},
    {"even, on the 31st", 7, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "31.01.2024", 0},
    {"even, 29.02 of a leap year", 7, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "29.02.2024", 0},
    {"even, 28.02 of a common year", 7, nullptr, "01.01.2023", nullptr, nullptr, nullptr, "28.02.2023", 1},
    {"4 days on odd from the 1st: 5th", 8, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "05.01.2024", 1},
    {"4 days on odd from the 1st: 3rd", 8, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "03.01.2024", 0},
    {"4 days on odd from the 1st: 29th", 8, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "29.01.2024", 1},
    {"4 days on odd restart on the 1st", 8, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "01.02.2024", 1},
    {"4 days on odd from the 3rd: 27th", 8, nullptr, "03.01.2024", nullptr, nullptr, nullptr, "27.01.2024", 1},
    {"4 days on odd from the 3rd: never 31st", 8, nullptr, "03.01.2024", nullptr, nullptr, nullptr, "31.01.2024", 0},
    {"4 days on odd from the 3rd: next month", 8, nullptr, "03.01.2024", nullptr, nullptr, nullptr, "03.02.2024", 1},
    {"4 days on odd from an even start", 8, nullptr, "02.01.2024", nullptr, nullptr, nullptr, "07.01.2024", 1},
    {"4 days on odd from an even start, off", 8, nullptr, "02.01.2024", nullptr, nullptr, nullptr, "05.01.2024", 0},
    {"4 days on even from the 2nd: 6th", 9, nullptr, "02.01.2024", nullptr, nullptr, nullptr, "06.01.2024", 1},
    {"4 days on even from the 2nd: 4th", 9, nullptr, "02.01.2024", nullptr, nullptr, nullptr, "04.01.2024", 0},
    {"4 days on even from the 2nd: 30th", 9, nullptr, "02.01.2024", nullptr, nullptr, nullptr, "30.01.2024", 1},
    {"4 days on even from an odd start: 4th", 9, nullptr, "03.01.2024", nullptr, nullptr, nullptr, "04.01.2024", 1},
    {"4 days on even from an odd start: 30th", 9, nullptr, "03.01.2024", nullptr, nullptr, nullptr, "30.01.2024", 0},
    {"listed dates, listed", 10, "05.03.2024#12.03.2024", "01.01.2024", nullptr, nullptr, nullptr, "12.03.2024", 1},
    {"listed dates, not listed", 10, "05.03.2024#12.03.2024", "01.01.2024", nullptr, nullptr, nullptr, "13.03.2024", 0},
    {"listed dates, another year", 10, "05.03.2024#12.03.2024", "01.01.2024", nullptr, nullptr, nullptr, "12.03.2025", 0},
    {"listed dates with blanks", 10, " 05.03.2024 # 12.03.2024 ", "01.01.2024", nullptr, nullptr, nullptr, "05.03.2024", 1},
    {"every third day", 11, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "04.01.2024", 1},
    {"every third day, off", 11, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "05.01.2024", 0},
    {"every third day across the new year", 11, nullptr, "30.12.2023", nullptr, nullptr, nullptr, "02.01.2024", 1},
    {"two days on one off: first", 12, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "01.01.2024", 1},
    {"two days on one off: second", 12, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "02.01.2024", 1},
    {"two days on one off: rest", 12, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "03.01.2024", 0},
    {"two days on one off: again", 12, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "04.01.2024", 1},
    {"odd except 1, on the 1st", 13, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "01.02.2024", 0},
    {"odd except 1, on the 3rd", 13, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "03.02.2024", 1},
    {"odd except 1, on the 31st", 13, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "31.01.2024", 1},
    {"odd, on the 31st", 14, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "31.01.2024", 1},
    {"odd, on the 1st", 14, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "01.02.2024", 1},
    {"odd, on the 2nd", 14, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "02.02.2024", 0},
    {"unknown code", 15, nullptr, "01.01.2024", nullptr, nullptr, nullptr, "02.02.2024", 0},
    {"summer season, first day", 0, nullptr, nullptr, nullptr, nullptr, &summer, "01.05.2024", 1},
    {"summer season, last day", 0, nullptr, nullptr, nullptr, nullptr, &summer, "30.09.2024", 1},
    {"summer season, day before", 0, nullptr, nullptr, nullptr, nullptr, &summer, "30.04.2024", 0},
    {"summer season, day after", 0, nullptr, nullptr, nullptr, nullptr, &summer, "01.10.2024", 0},
    {"winter season, 31.12", 0, nullptr, nullptr, nullptr, nullptr, &winter, "31.12.2024", 1},
    {"winter season, January", 0, nullptr, nullptr, nullptr, nullptr, &winter, "15.01.2025", 1},
    {"winter season, 01.04", 0, nullptr, nullptr, nullptr, nullptr, &winter, "01.04.2025", 0},
    {"winter season, 31.10", 0, nullptr, nullptr, nullptr, nullptr, &winter, "31.10.2024", 0},
    {"season to February, 29.02", 0, nullptr, nullptr, nullptr, nullptr, &toFebruaryEnd, "29.02.2024", 1},
    {"season to February, 28.02 common year", 0, nullptr, nullptr, nullptr, nullptr, &toFebruaryEnd, "28.02.2023", 1},
    {"season to February, 01.03", 0, nullptr, nullptr, nullptr, nullptr, &toFebruaryEnd, "01.03.2023", 0},
    {"season without bounds", 0, nullptr, nullptr, nullptr, nullptr, &wholeYear, "15.07.2024", 1},
    {"season from 29.02, common year 28.02", 0, nullptr, nullptr, nullptr, nullptr, &fromLeapDay, "28.02.2023", 0},
    {"season from 29.02, common year 01.03", 0, nullptr, nullptr, nullptr, nullptr, &fromLeapDay, "01.03.2023", 1},
    {"season and code together", 1, nullptr, "01.05.2024", nullptr, nullptr, &summer, "03.05.2024", 1},
    {"season and code together, outside", 1, nullptr, "01.05.2024", nullptr, nullptr, &summer, "03.10.2024", 0},
};

// Builds one script with a CRUISE row per case plus its CRUISE_DOP rows; both of the first two
// tests seed it, so their keys match.
QString seedScript()
{
    QString sql;
    // CRUISE_DOP keys run 1, 2, 3 ... across all trips without restarting, which keeps each row's
    // key unique.
    int dop = 0;
    for (size_t i = 0; i < kCases.size(); ++i) {
        const Case& c = kCases[i];
        const int key = int(i) + 1;
        const Season* s = c.season;
        // The first arg fills both %1 places (CRUISE and the text NOMER), the eight-argument call
        // fills %2 to %9 in order, and the last arg fills %10; for a code of -1 VID_PERIOD is
        // NULL, and every trip gets CUR_DAT 01.01.2020.
        sql += QStringLiteral("INSERT INTO CRUISE (CRUISE, NOMER, VID_PERIOD, PERIOD, INDAT, OUTDAT, ANNUALLY, "
                              "IN_M, IN_D, OUT_M, OUT_D, CUR_DAT) VALUES (%1, '%1', %2, %3, %4, %5, %6, %7, %8, "
                              "%9, %10, '01.01.2020');\n")
                   .arg(key)
                   .arg(c.code < 0 ? QStringLiteral("NULL") : QString::number(c.code), sqlText(c.period),
                        sqlText(c.indat), sqlText(c.outdat), s ? QStringLiteral("'T'") : QStringLiteral("NULL"),
                        sqlInt(s ? s->inM : 0), sqlInt(s ? s->inD : 0), sqlInt(s ? s->outM : 0))
                   .arg(sqlInt(s ? s->outD : 0));
        // Cases without exceptions add only the CRUISE row.
        if (!c.dop)
            continue;
        // "1:10.01.2024;3:10.01.2024" gives two rows for the same date, one with KOD 1 and one
        // with KOD 3.
        for (const QString& item : QString::fromLatin1(c.dop).split(';')) {
            const QStringList kv = item.split(':');
            // The part before the colon is inserted unquoted as KOD; the date part is quoted as
            // DAT_INF.
            sql += QStringLiteral("INSERT INTO CRUISE_DOP (CRUISE_DOP, CRUISE, KOD, DAT_INF) VALUES (%1, %2, %3, '%4');\n")
                       .arg(++dop)
                       .arg(key)
                       .arg(kv[0], kv[1]);
        }
    }
    return sql;
}

// One seeded database serves every case; each case checks RET_INF_VIEW against the expected value
// and then checks the day list against the same value.
TEST_F(ProcPeriodicity, EveryCodeBoundsExceptionsAndSeasons)
{
    seed(seedScript());
    for (size_t i = 0; i < kCases.size(); ++i) {
        const Case& c = kCases[i];
        const int key = int(i) + 1;
        // An invalid date would reach the procedure as a null parameter, so the case stops here
        // with its name instead.
        ASSERT_TRUE(d(c.date).isValid()) << c.name;
        // RET_INF_VIEW(trip, date) returns the 0/1 answer, read from the first value that one()
        // gives.
        EXPECT_EQ(one("EXECUTE PROCEDURE RET_INF_VIEW(?, ?)", {key, d(c.date)}).toInt(), c.runs) << c.name;
        // The day list lists a trip without a sheet exactly on the days it runs.
        EXPECT_EQ(one("SELECT COUNT(*) FROM INF_CRUISE_DAT(?) WHERE CRUISE = ?", {d(c.date), key}).toInt(), c.runs)
            << "day list: " << c.name;
    }
    // Keys run only from 1 to kCases.size(), so trip 9999 does not exist, and it must give 0.
    EXPECT_EQ(one("EXECUTE PROCEDURE RET_INF_VIEW(9999, ?)", {d("01.01.2024")}).toInt(), 0) << "unknown trip";
}

// The day list and RET_INF_VIEW agree on every date of sixteen months
// (a leap day, every month end, every season bound, the cancelled and added
// dates) for every trip of the table above: the list's trips without a sheet
// are exactly the ones the rule says run.
TEST_F(ProcPeriodicity, TheDayListFollowsTheRuleOnEveryDate)
{
    seed(seedScript());
    // For each trip with a code, TRIP_RUNS_ON gets the trip's fields, a day-count start of INDAT
    // or, failing that, CUR_DAT, and the smallest of KOD 1 and 3 on the day; so when a date is
    // both cancelled and added, 1 is passed.
    const QString expected = QStringLiteral(
        "SELECT T.CRUISE FROM CRUISE T WHERE T.VID_PERIOD IS NOT NULL "
        "AND TRIP_RUNS_ON(T.VID_PERIOD, T.PERIOD, T.INDAT, T.OUTDAT, COALESCE(T.INDAT, T.CUR_DAT), T.ANNUALLY, "
        "T.IN_M, T.IN_D, T.OUT_M, T.OUT_D, (SELECT MIN(D.KOD) FROM CRUISE_DOP D WHERE D.CRUISE = T.CRUISE "
        "AND D.DAT_INF = CAST(? AS DATE) AND D.KOD IN (1, 3)), CAST(? AS DATE)) = 1 ORDER BY T.CRUISE");
    // DISTINCT makes the comparison about which trips are listed, not how many rows each has.
    const QString listed = QStringLiteral("SELECT DISTINCT CRUISE FROM INF_CRUISE_DAT(?) ORDER BY CRUISE");
    // Both queries order by CRUISE, so equal trip sets give equal comma-joined strings, which
    // gtest can also print.
    const auto text = [](const QVariantList& keys) {
        QStringList t;
        for (const QVariant& k : keys)
            t << k.toString();
        return t.join(',').toStdString();
    };
    // The loop stops after the fifth differing day, which keeps the output short when the two
    // sides disagree everywhere.
    int differing = 0;
    // 01.12.2023 to 31.03.2025 spans 29.02.2024, every season bound of the table and every
    // cancelled or added date.
    for (QDate day(2023, 12, 1); day <= QDate(2025, 3, 31) && differing < 5; day = day.addDays(1)) {
        // Both placeholders of the rule query take the same day: one for the exception lookup, one
        // for the date asked about.
        const std::string want = text(column(expected, {day, day}));
        const std::string got = text(column(listed, {day}));
        if (want != got) {
            ++differing;
            ADD_FAILURE() << day.toString(Qt::ISODate).toStdString() << ": the rule says " << want
                          << ", the list has " << got;
        }
    }
}

// DT_IN_SEASON(trip, date) is expected to give -1 for a trip with no ANNUALLY, with ANNUALLY 'F'
// or with no row at all, and 0 or 1 for the seasonal trip 2.
TEST_F(ProcPeriodicity, SeasonOfATripForTheScheduleEditor)
{
    seed("INSERT INTO CRUISE (CRUISE, VID_PERIOD) VALUES (1, 0);\n"
         "INSERT INTO CRUISE (CRUISE, VID_PERIOD, ANNUALLY, IN_M, IN_D, OUT_M, OUT_D) VALUES (2, 0, 'T', 11, 1, 3, 31);\n"
         "INSERT INTO CRUISE (CRUISE, VID_PERIOD, ANNUALLY) VALUES (3, 0, 'F');");
    // rret is the expected result: -1 not seasonal, 0 outside the season, 1 inside.
    struct SeasonCase { int trip; const char* date; int rret; };
    // For trip 2 (01.11 to 31.03) the dates test the first day, the day before it, a day past the
    // year end and a summer day.
    for (SeasonCase c : {SeasonCase{1, "15.06.2024", -1}, SeasonCase{3, "15.06.2024", -1}, SeasonCase{99, "15.06.2024", -1},
                         SeasonCase{2, "15.06.2024", 0}, SeasonCase{2, "15.01.2025", 1}, SeasonCase{2, "01.11.2024", 1},
                         SeasonCase{2, "31.10.2024", 0}})
        EXPECT_EQ(one("EXECUTE PROCEDURE DT_IN_SEASON(?, ?)", {c.trip, d(c.date)}).toInt(), c.rret)
            << c.trip << " " << c.date;
}

} // namespace
