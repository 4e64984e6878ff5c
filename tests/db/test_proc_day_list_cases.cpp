// The day list's whole output over a table of cases: every periodicity code
// crossed with bounds, creation dates, seasons, cancelled and added dates,
// stop shapes (starting here, passing through, ending here, sold for the
// return, no stops, not stopping here, no departure time here, a broken
// chain), trip sheets with and without their own values and passenger moves,
// on dates around month ends, a leap day and the new year. The rows, their
// order and every column are compared with tests/db/golden/inf_cruise_dat.txt,
// recorded from the list as it stood; with DISPATCHER_UPDATE_GOLDEN=1 in the
// environment the file is written instead.
#include "support/proc_support.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace {

// Adds nothing to ProcDbTest; the test uses the seed, one, exec, errorText and conn members it
// inherits from there.
class ProcDayListCases : public ProcDbTest {};

// 17 codes (NULL, 0..15) x 6 variants = 102 trips. This station is 1.
const char* kSeed = R"SQL(
INSERT INTO SETTING (SETTING, STATION) VALUES (1, 1);
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (1, 'ПАЗ', 40);
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (2, 'Неоплан', 50);
INSERT INTO ROUTE (ROUTE, NAME) VALUES (1, 'Маршрут один');
INSERT INTO ROUTE (ROUTE, NAME) VALUES (2, 'Маршрут два');
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE CODE INTEGER;
DECLARE V INTEGER;
DECLARE I INTEGER;
DECLARE S INTEGER;
DECLARE K INTEGER;
DECLARE N INTEGER;
DECLARE OWN_ORD INTEGER;
DECLARE ST INTEGER;
DECLARE PREV_ST INTEGER;
DECLARE NEXT_ST INTEGER;
DECLARE W INTEGER;
DECLARE DAT DATE;
BEGIN
  K = 1;
  WHILE (K <= 9) DO BEGIN
    INSERT INTO STATION (STATION, NAME) VALUES (:K, 'Станция ' || :K);
    K = K + 1;
  END
  CODE = -1;
  WHILE (CODE <= 15) DO BEGIN
    V = 0;
    WHILE (V <= 5) DO BEGIN
      I = (CODE + 1) * 6 + V + 1;
      S = MOD(I, 7);
      INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, MARK_BUS, SEAT, VID, VID_PERIOD, PERIOD, INDAT, OUTDAT,
                          ANNUALLY, IN_M, IN_D, OUT_M, OUT_D, TIME_DEP, TRANSIT, REVERSE, IN_SEAT, OUT_SEAT,
                          PR, BAGGAGE_FIX, CUR_DAT)
        VALUES (:I, 'Р' || :I, IIF(MOD(:I, 17) = 0, NULL, 1 + MOD(:I, 2)),
                IIF(MOD(:I, 11) = 0, NULL, 1 + MOD(:I, 2)), 33, DECODE(MOD(:I, 3), 0, 'ВНР', 1, 'МЖР', 'ПРГ'),
                IIF(:CODE < 0, NULL, :CODE),
                DECODE(:CODE, 2, '1,3,5', 3, '6, 7', 10, '01.01.2024#29.02.2024 # 10.06.2024#15.01.2025', NULL),
                DECODE(:V, 0, NULL, 4, DATE '2024-02-15', 5, DATE '2024-01-03', DATE '2024-01-01'),
                IIF(:V = 3, DATE '2024-03-31', NULL),
                IIF(:V IN (1, 4), 'T', IIF(:V = 5, 'F', NULL)),
                DECODE(:V, 1, 5, 4, 11, NULL), DECODE(:V, 1, 1, 4, 1, NULL),
                DECODE(:V, 1, 9, 4, 3, NULL), DECODE(:V, 1, 30, NULL),
                DECODE(MOD(:I, 5), 0, NULL, 1, TIME '00:00', DATEADD(:I * 7 MINUTE TO TIME '05:00')),
                IIF(:S = 1, 'T', IIF(MOD(:I, 2) = 0, 'F', NULL)), IIF(:S = 3 OR MOD(:I, 8) = 0, 'T', NULL),
                DECODE(MOD(:I, 3), 0, 3, 1, NULL, 0), DECODE(MOD(:I, 3), 0, 30, 1, NULL, 60),
                IIF(MOD(:I, 9) = 0, NULL, MOD(:I, 4)), IIF(MOD(:I, 2) = 1, 'T', IIF(MOD(:I, 4) = 0, 'F', NULL)),
                IIF(:V = 2, DATE '2024-03-01', DATE '2023-12-01'));
      /* stops: 0 starts here, 1 passes through, 2 ends here, 3 ends here and
         is sold for the return, 4 no stops, 5 does not stop here, 6 starts
         here without a departure time at the stop */
      IF (S <> 4) THEN
      BEGIN
        N = IIF(S = 1, 4, 3);
        OWN_ORD = DECODE(S, 0, 1, 1, 2, 2, N, 3, N, 5, 0, 6, 1);
        K = 1;
        WHILE (K <= N) DO BEGIN
          ST = IIF(K = OWN_ORD, 1, 2 + MOD(I + K, 8));
          PREV_ST = IIF(K = 1, 0, IIF(K - 1 = OWN_ORD, 1, 2 + MOD(I + K - 1, 8)));
          NEXT_ST = IIF(K = N, 0, IIF(K + 1 = OWN_ORD, 1, 2 + MOD(I + K + 1, 8)));
          INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN)
            VALUES (:I * 10 + :K, :I, 1, :ST, :K, :PREV_ST, :NEXT_ST);
          INSERT INTO STAY_TIME (STAY, CRUISE, IN_TIME, OUT_TIME)
            VALUES (:I * 10 + :K, :I,
                    IIF(:K = 1, TIME '00:00', DATEADD(:I * 3 + :K * 50 - 5 MINUTE TO TIME '04:00')),
                    IIF(:K = :N OR (:S = 6 AND :K = 1), TIME '00:00', DATEADD(:I * 3 + :K * 50 MINUTE TO TIME '04:00')));
          K = K + 1;
        END
        /* a broken chain: a second first stop, and a second last one */
        IF (MOD(I, 13) = 0) THEN
          INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN)
            VALUES (:I * 10 + 9, :I, 1, 9, 9, 0, 0);
      END
      /* cancelled and added dates; a kind the list does not read */
      IF (MOD(I, 4) = 0) THEN
        INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 1, DATE '2024-03-01');
      IF (MOD(I, 4) = 1) THEN
        INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 3, DATE '2024-03-01');
      IF (MOD(I, 9) = 2) THEN
        INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 3, DATE '2024-06-10');
      IF (MOD(I, 9) = 3) THEN
      BEGIN
        INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 3, DATE '2024-06-10');
        INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 1, DATE '2024-06-10');
      END
      IF (MOD(I, 5) = 2) THEN
        INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 2, DATE '2024-01-01');
      /* trip sheets, whether or not the trip runs that day */
      W = 0;
      FOR SELECT D FROM (SELECT DATE '2024-01-01' AS D FROM RDB$DATABASE
                         UNION ALL SELECT DATE '2024-03-01' FROM RDB$DATABASE
                         UNION ALL SELECT DATE '2024-06-10' FROM RDB$DATABASE) INTO DAT DO
      BEGIN
        W = W + 1;
        IF (MOD(I + W, 3) = 0) THEN
        BEGIN
          INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT, DOP_SEAT, MARK_BUS, NMARK_BUS, TRANSIT,
                                   TIME_DEP, TIME_OBR, TIME_DEP_FACT, STATUS, CLOSED, TICKET_SEL, TICKET_BRON)
            VALUES (:I * 10 + :W, :I, :DAT,
                    DECODE(MOD(:I, 5), 0, 0, 1, 5, 2, 45, 3, NULL, 31),
                    IIF(MOD(:I, 4) = 0, 2, NULL),
                    DECODE(MOD(:I, 3), 0, 2, 1, NULL, 1),
                    DECODE(MOD(:I, 3), 0, 'Неоплан', 1, 'Своя', NULL),
                    DECODE(MOD(:I, 4), 0, 'T', 1, 'F', NULL),
                    DECODE(MOD(:I, 3), 0, TIME '00:00', 1, TIME '10:15', NULL),
                    IIF(MOD(:I, 2) = 0, TIME '07:40', NULL), IIF(MOD(:I, 6) = 0, TIME '08:05', NULL),
                    DECODE(MOD(:I, 4), 0, 'РО', 1, 'БЛ', NULL), DECODE(MOD(:I, 4), 0, 'T', 1, 'F', NULL),
                    IIF(MOD(:I, 7) = 0, NULL, MOD(:I, 9)), IIF(MOD(:I, 5) = 0, NULL, MOD(:I, 3)));
          IF (MOD(I, 2) = 0) THEN
            INSERT INTO TRANSPLAN (CRUISE_WORK, L_CRUISE_WORK, OLD_SEAT, NEW_SEAT)
              VALUES (NULL, :I * 10 + :W, 1, 2);
          IF (MOD(I, 4) = 0) THEN
            INSERT INTO TRANSPLAN (CRUISE_WORK, L_CRUISE_WORK, OLD_SEAT, NEW_SEAT)
              VALUES (NULL, :I * 10 + :W, 3, 4);
        END
      END
      V = V + 1;
    END
    CODE = CODE + 1;
  END
END^
SET TERM ; ^
)SQL";

// 01.01.2024 is a Monday, with sheets and no cancelled or added runs;
// 01.03.2024 and 10.06.2024 have sheets and cancelled and added runs.
const char* kDates[] = {"01.01.2024", "02.01.2024", "29.02.2024", "01.03.2024", "31.03.2024",
                        "10.06.2024", "31.12.2024", "15.01.2025"};

// Turns one cell into the text stored in the golden file. Times and dates get fixed patterns, so
// the file does not change with the locale or with Qt's default formats; for example QTime(7, 40)
// becomes "07:40:00" and QDate(2024, 2, 29) becomes "29.02.2024". Every other type goes through
// QVariant::toString.
QString text(const QVariant& v)
{
    // A null cell is written as "-", so a missing value shows differently from an empty string,
    // which would leave nothing between two bars.
    if (v.isNull())
        return QStringLiteral("-");
    // The switch uses the runtime type of the variant, so a time or date column is formatted only
    // when the driver hands back a QTime or QDate.
    switch (v.typeId()) {
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return v.toString();
    }
}

// Finds the recorded file next to this source file rather than next to the binary, so that
// recording and comparing both use the copy in the source tree.
QString goldenPath()
{
    // With ccache's base folder the compiler is given this file's path
    // relative to the folder it runs in, the tests' build folder.
    QFileInfo source(QString::fromUtf8(__FILE__));
    // A relative __FILE__ is taken as relative to DISPATCHER_BUILD_DIR/tests; an absolute one is
    // used as it is.
    if (source.isRelative())
        source = QFileInfo(QDir(QStringLiteral(DISPATCHER_BUILD_DIR "/tests")).filePath(source.filePath()));
    // The golden file is the golden/inf_cruise_dat.txt path below the folder that holds this
    // source file.
    return source.dir().filePath(QStringLiteral("golden/inf_cruise_dat.txt"));
}

// Runs the day list for each of kDates and renders all of it as one text. Each date starts with a
// "# dd.MM.yyyy" line. If the date has rows, the field names come next, joined by "|", and then
// one line per row. This text is then either written to the golden file or compared with it line
// by line.
TEST_F(ProcDayListCases, EveryColumnOfEveryRowStaysAsRecorded)
{
    // The seed is passed as one UTF-8 string because its names and kinds are Cyrillic.
    seed(QString::fromUtf8(kSeed));
    // The block makes 17 codes × 6 variants = 102 trips. If a different count came out, every
    // later line would differ, so the test stops here with a clearer failure.
    ASSERT_EQ(one("SELECT COUNT(*) FROM CRUISE").toInt(), 102);

    QString actual;
    for (const char* date : kDates) {
        // The same dd.MM.yyyy pattern is used to parse the date and to print it, so the "#" line
        // matches the date actually passed.
        const QDate day = QDate::fromString(QString::fromLatin1(date), QStringLiteral("dd.MM.yyyy"));
        QSqlQuery q(conn);
        QSqlError err;
        // The date is bound as a QDate parameter of INF_CRUISE_DAT rather than put into the SQL
        // text. If the call fails, the database error text is printed.
        ASSERT_TRUE(exec(q, QStringLiteral("SELECT * FROM INF_CRUISE_DAT(?)"), {day}, &err))
            << errorText(err).toStdString();
        // This marker line is written even when the date has no rows. The comparison also uses it
        // to name the date of a line that differs.
        actual += QStringLiteral("# ") + QString::fromLatin1(date) + QLatin1Char('\n');
        // The field names are taken from the first record only, so a date with no rows adds no
        // header line.
        bool header = true;
        while (q.next()) {
            const QSqlRecord r = q.record();
            QStringList cells;
            if (header) {
                for (int i = 0; i < r.count(); ++i)
                    cells << r.fieldName(i);
                actual += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
                // The list is cleared so that the header's names are not carried into the first
                // data row.
                cells.clear();
                header = false;
            }
            // Every column is written in the order the procedure returns it. Adding, removing or
            // reordering an output column therefore changes every data line.
            for (int i = 0; i < r.count(); ++i)
                cells << text(r.value(i));
            actual += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }

    QFile file(goldenPath());
    // In update mode the rendered text replaces the golden file, and the test ends as skipped
    // instead of passed, because nothing was compared.
    if (qEnvironmentVariableIntValue("DISPATCHER_UPDATE_GOLDEN") == 1) {
        // Creates the golden folder if it is missing, so the first recording works on a fresh
        // checkout.
        QDir().mkpath(QFileInfo(file).path());
        // Truncate removes any longer old content, so no stale lines are left after the new text.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << goldenPath().toStdString();
        file.write(actual.toUtf8());
        // GTEST_SKIP returns from the test body, so the comparison below does not run in update
        // mode.
        GTEST_SKIP() << "recorded " << goldenPath().toStdString();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << goldenPath().toStdString();
    // Both texts end with '\n', so both split lists end with the same empty element and still line
    // up.
    const QStringList want = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    // The first line that differs, with its date, says more than a whole dump.
    QString date;
    // The loop runs to the longer of the two lists and shows a missing line as "<end>". Too few or
    // too many rows therefore fail at the first extra line.
    for (int i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QString w = i < want.size() ? want[i] : QStringLiteral("<end>");
        const QString g = i < got.size() ? got[i] : QStringLiteral("<end>");
        // The date is tracked from the recorded side. It names the section in which the first
        // difference falls, and the line number reported is counted from 1.
        if (w.startsWith(QLatin1Char('#')))
            date = w;
        ASSERT_EQ(g.toStdString(), w.toStdString()) << "line " << i + 1 << " (" << date.toStdString() << ")";
    }
}

} // namespace
