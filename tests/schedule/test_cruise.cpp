// The trip schedule: periodicity texts, the list and its searches, the date
// lists that decide on which days a trip runs, edits of the trip row.
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QTableView>

#include <memory>

#include <gtest/gtest.h>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"
#include "util/cruise_period.h"
#include "schedule/fm_cruise.h"
#include "schedule/record_model.h"
#include "ui/common/entry_fields.h"
#include "support/dialog_driver.h"
#include "support/testdb.h"

// ------------------------------------------------------------ InfPeriod

namespace {

// Each row gives the fields copied into TPeriodInfo, the text InfPeriod must return, and the
// season text it must leave in its out-parameter. An empty season means the trip is not seasonal.
struct PeriodCase {
    const char* name;
    QVariant code;
    QString period;
    QDate in, out, cur;
    QString annually;
    int inM, inD, outM, outD;
    QString expected;
    QString season;
};

// A fixed "today" is passed to InfPeriod so the expected texts do not depend on the run date. The
// "daily made today" case sets curDat to it, and its past start is then printed.
const QDate kToday(2025, 6, 15);

} // namespace

TEST(InfPeriod, EveryCodeAndSuffixRule)
{
    // These dates lie on either side of kToday (15 June). Each case's choice among them decides
    // whether a start ("c") or an end ("по") follows the period name.
    const QDate past(2025, 1, 1), future(2025, 7, 1), end(2025, 12, 31);
    // The prefix "По ук дат  " is 11 characters and these five dates with four '#' are 54, so the
    // text is 65 long. The "cut at 50" case therefore expects left(50).
    const QString longDates = QStringLiteral("01.07.2025#02.07.2025#03.07.2025#04.07.2025#05.07.2025");
    // The "dates" case shows the period text trimmed of its spaces. A null code is cancelled
    // whatever its dates, yet still fills the season. Zero months and days default to 01.01-31.12.
    // outM 2 with outD 0 gives 29.02. Annually "F" leaves no season.
    const PeriodCase cases[] = {
        {"daily to a date", 0, {}, past, end, past, {}, 0, 0, 0, 0, QStringLiteral("Ежедневно  по 31.12.2025"), {}},
        {"daily starting ahead", 0, {}, future, {}, past, {}, 0, 0, 0, 0, QStringLiteral("Ежедневно  c 01.07.2025"), {}},
        {"daily made today", 0, {}, past, {}, kToday, {}, 0, 0, 0, 0, QStringLiteral("Ежедневно  c 01.01.2025"), {}},
        {"every other day, past start", 1, {}, past, {}, past, {}, 0, 0, 0, 0, QStringLiteral("Ч/Д   c 01.01.2025"), {}},
        {"every 4 days, past start", 4, {}, past, {}, past, {}, 0, 0, 0, 0, QStringLiteral("Через 4 дня  c 01.01.2025"), {}},
        {"weekdays", 2, QStringLiteral("2,4"), {}, {}, {}, {}, 0, 0, 0, 0, QStringLiteral("По - Вт,Чт"), {}},
        {"except weekdays", 3, QStringLiteral("1,7"), {}, end, {}, {}, 0, 0, 0, 0,
         QStringLiteral("Кроме  - Пн,Вс по 31.12.2025"), {}},
        {"additional", 5, {}, {}, {}, {}, {}, 0, 0, 0, 0, QStringLiteral("Дополн "), {}},
        {"odd", 6, {}, {}, {}, {}, {}, 0, 0, 0, 0, QStringLiteral("По нечетным (кроме 31) "), {}},
        {"even", 7, {}, {}, {}, {}, {}, 0, 0, 0, 0, QStringLiteral("По четным "), {}},
        {"code 8", 8, {}, {}, {}, {}, {}, 0, 0, 0, 0, QStringLiteral("Через 4 дня по нечетным (кроме 31) "), {}},
        {"code 9", 9, {}, {}, {}, {}, {}, 0, 0, 0, 0, QStringLiteral("Через 4 дня четным "), {}},
        {"dates", 10, QStringLiteral(" 01.07.2025#02.07.2025 "), {}, {}, {}, {}, 0, 0, 0, 0,
         QStringLiteral("По ук дат  01.07.2025#02.07.2025"), {}},
        {"dates cut at 50", 10, longDates, {}, {}, {}, {}, 0, 0, 0, 0,
         (QStringLiteral("По ук дат  ") + longDates).left(50), {}},
        {"code 11", 11, {}, {}, {}, {}, {}, 0, 0, 0, 0, QStringLiteral("Каждый 3 день "), {}},
        {"code 12", 12, {}, {}, {}, {}, {}, 0, 0, 0, 0, QStringLiteral("2 дня чере день "), {}},
        {"code 13", 13, {}, {}, {}, {}, {}, 0, 0, 0, 0, QStringLiteral("По нечетным (кроме 1) "), {}},
        {"code 14", 14, {}, {}, {}, {}, {}, 0, 0, 0, 0, QStringLiteral("По нечетным "), {}},
        {"cancelled, whatever its dates", QVariant(), {}, future, end, kToday, QStringLiteral("T"), 5, 1, 9, 30,
         QStringLiteral("Рейс отменен "), QStringLiteral("01.05-30.09")},
        {"season without parts", 0, {}, {}, {}, {}, QStringLiteral("T"), 0, 0, 0, 0,
         QStringLiteral("Ежедневно (сезон 01.01-31.12)"), QStringLiteral("01.01-31.12")},
        {"season ends in February", 0, {}, {}, {}, {}, QStringLiteral("T"), 0, 0, 2, 0,
         QStringLiteral("Ежедневно (сезон 01.01-29.02)"), QStringLiteral("01.01-29.02")},
        {"not seasonal with F", 0, {}, {}, {}, {}, QStringLiteral("F"), 5, 1, 9, 30, QStringLiteral("Ежедневно "), {}},
    };
    // A fresh TPeriodInfo per case keeps one case's fields from leaking into the next.
    for (const PeriodCase& c : cases) {
        TPeriodInfo t;
        t.vidPeriod = c.code;
        t.period = c.period;
        t.inDat = c.in;
        t.outDat = c.out;
        t.curDat = c.cur;
        t.annually = c.annually;
        t.inM = c.inM;
        t.inD = c.inD;
        t.outM = c.outM;
        t.outD = c.outD;
        // The season is pre-filled so that an empty expected season proves InfPeriod cleared it
        // rather than left it untouched.
        QString season = QStringLiteral("stale");
        EXPECT_EQ(InfPeriod(t, kToday, &season), c.expected) << c.name;
        EXPECT_EQ(season, c.season) << c.name;
    }
    // The fifteen names match the codes 0 to 14 that the table covers.
    EXPECT_EQ(PeriodNames().size(), 15);
}

// ------------------------------------------------------------ the screen

namespace {

// The seed has three stations, one setting row, two carriers, two routes and three trips. Trip 1
// ("101") is marked CH = 1. Trip 2 ("201") is transit and listed by dates with PERIOD NULL. Trip 3
// ("301") has a NULL VID_PERIOD and no stops. Only trips 1 and 2 get stop times. Route 2's name
// carries a doubled quote for the bound-search test. The trailing COMMIT makes the seed durable
// before the data module opens its own transactions.
QString script()
{
    return QStringLiteral(R"(
INSERT INTO STATION (STATION, NAME, KOD) VALUES (1, 'Ростов', '0610001');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (2, 'Аксай', '0610101');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (3, 'Шахты', '0620004');
INSERT INTO SETTING (SETTING, STATION, KOL_CHAR, CHECK_INF, DAY_ROLL, DISTANCE_SEAT, ST_TAKE, ST_TAKE_M,
  DOP_ST_TAKE, KOMISSION, BAGGAGE, BAG_PROC, CALC_TARIF, VAL_KOD, FFIRST)
  VALUES (1, 1, 6, 'F', 15, 300, 10, 10, 0, 10, 10, 0, 0, 1, 'T');
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (1, 'ПАЗ', 30);
INSERT INTO CARRIER (CARRIER, NAME, KOD) VALUES (1, 'Донавто', '111');
INSERT INTO CARRIER (CARRIER, NAME, KOD) VALUES (2, 'Шахтыавто', '222');
INSERT INTO ROUTE (ROUTE, NOMER, NAME) VALUES (1, '500', 'Ростов - Аксай');
INSERT INTO ROUTE (ROUTE, NOMER, NAME) VALUES (2, '600', 'Ростов - Шахты ''экспресс''');
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, PERIOD, INDAT, TRANSIT, CUR_DAT, CH)
  VALUES (1, '101', 1, 1, 1, 30, 'ПРГ', 0, NULL, CURRENT_DATE - 30, 'F', CURRENT_DATE - 30, 1);
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, PERIOD, INDAT, TRANSIT, CUR_DAT)
  VALUES (2, '201', 2, 2, 1, 30, 'МЖД', 10, NULL, CURRENT_DATE - 30, 'T', CURRENT_DATE - 30);
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TRANSIT, CUR_DAT)
  VALUES (3, '301', 2, 2, 1, 30, 'ВНР', NULL, CURRENT_DATE - 30, 'F', CURRENT_DATE - 30);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (11, 1, 1, 1, 1, 0, 12);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (12, 1, 1, 2, 2, 11, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (11, 11, 1, '00:00', '00:00', '08:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (12, 12, 1, '08:30', '00:00', '00:00');
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (21, 2, 2, 1, 1, 0, 22);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (22, 2, 2, 3, 2, 21, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (21, 21, 2, '00:00', '00:00', '12:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (22, 22, 2, '14:00', '00:00', '00:00');
COMMIT;
)");
}

class CruiseTest : public ::testing::Test {
protected:
    // The order matters. The database must be seeded before the ini points at it, and the data
    // module loads its config from that directory. StaffId is set before the screen exists because
    // ClearBase logs it as the cashier. Messages are cleared after showing, so only what a test
    // triggers is counted.
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_EQ(db.runScript(script()), QString());
        db.writeStationIni({db.path(), QStringLiteral("0")});
        dm = std::make_unique<TDmSt>(WorkstationConfig::load(db.dir()));
        ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
        dm->StaffId = 1;
        fm = std::make_unique<TFmCruise>(*dm);
        fm->LoadTrips(0);
        ASSERT_TRUE(ShowActive(fm.get()));
        messages.clear();
    }
    // The screen is destroyed first because it was built on a reference to *dm.
    void TearDown() override
    {
        fm.reset();
        dm.reset();
    }

    // Gives the trip numbers in list order, trimmed, so tests compare the order the screen shows.
    QStringList numbers() const
    {
        QStringList out;
        for (int r = 0; r < fm->Trips()->rowCount(); ++r)
            out << fm->Trips()->text(r, "RNOMER").trimmed();
        return out;
    }
    // Fails the test at once if the trip is not listed, instead of moving to row -1.
    void go(int trip)
    {
        const int r = fm->Trips()->rowOfKey(trip);
        ASSERT_GE(r, 0);
        fm->SetCurrentRow(r);
    }
    void press(int key, Qt::KeyboardModifiers m = Qt::NoModifier) { Press(fm.get(), key, m); }
    // Reads through the data module's read transaction, so it sees what is stored and not what the
    // screen holds.
    QVariant value(const QString& sql) const { return scalar(dm->DbReadTrans(), sql); }
    // A change committed by someone else (the screen keeps what it read).
    void exec(const QString& sql)
    {
        QSqlError err;
        // On failure the database error text is printed with the assertion.
        ASSERT_TRUE(execOn(dm->DbFastTrans(), sql, {}, &err)) << err.text().toStdString();
    }

    // Members are destroyed in reverse order, so the database outlives the data module and the
    // screen. TearDown already resets those two explicitly.
    TestDb db;
    MessageCapture messages;
    std::unique_ptr<TDmSt> dm;
    std::unique_ptr<TFmCruise> fm;
};

} // namespace

// Opening must reset trip 1's CH = 1 mark. In the list, 301 has no stop times and comes first,
// then 101 departs at 08:00 and 201 at 12:00.
TEST_F(CruiseTest, OpeningClearsMarksAndListsEveryTripByTime)
{
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM CRUISE WHERE CH = 1")).toInt(), 0);
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("301"), QStringLiteral("101"), QStringLiteral("201")}));
    go(1);
    const int r = fm->CurrentRow();
    // Arrival here is 00:00 (none): an empty cell.
    EXPECT_EQ(fm->Trips()->data(fm->Trips()->index(r, 0), Qt::DisplayRole).toString(), QString());
    // Column 1 is the departure, taken from OUT_TIME '08:00' of trip 1's first stop.
    EXPECT_EQ(fm->Trips()->data(fm->Trips()->index(r, 1), Qt::DisplayRole).toString(), QStringLiteral("08:00"));
    // A transit trip is drawn bold.
    const int transit = fm->Trips()->rowOfKey(2);
    EXPECT_TRUE(fm->Trips()->data(fm->Trips()->index(transit, 3), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(fm->Trips()->data(fm->Trips()->index(r, 3), Qt::FontRole).value<QFont>().bold());
}

// The typed fragment is upper case and holds a quote, yet it finds route 2 ("Ростов - Шахты
// 'экспресс'"). So the match ignores case, and the quote travels as a bound value without breaking
// the SQL. Enter moves focus to the trip grid.
TEST_F(CruiseTest, RouteSearchIsBoundAndActiveHidesCancelled)
{
    fm->EdRoute->setFocus();
    Type(fm.get(), QStringLiteral("ШАХТЫ 'ЭКС"));
    press(Qt::Key_Return);
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("301"), QStringLiteral("201")}));
    EXPECT_EQ(Focused(fm.get()), fm->DBGCruise);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();

    // With the route box empty, ChActiv drops trip 301, whose NULL VID_PERIOD counts as cancelled.
    fm->EdRoute->clear();
    fm->ChActiv->click();
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("101"), QStringLiteral("201")}));
}

// Departures are 08:00 (101) and 12:00 (201). 09:00 stops at 201, the first later one. 23:00 finds
// nothing later and lands on the last row.
TEST_F(CruiseTest, TimeSearchStopsAtFirstLaterDepartureOrTheEnd)
{
    fm->FindByTime(QTime(9, 0));
    EXPECT_EQ(fm->CurrentTrip(), 2);
    fm->FindByTime(QTime(23, 0));
    EXPECT_EQ(fm->CurrentRow(), fm->Trips()->rowCount() - 1);
}

TEST_F(CruiseTest, DoubleClickHandsBackTheTrip)
{
    go(2);
    // Picking accepts the dialog and hands back both the key and the trip number.
    fm->PickCurrent();
    EXPECT_EQ(fm->Picked().trip, 2);
    EXPECT_EQ(fm->Picked().nomer, QStringLiteral("201"));
    EXPECT_EQ(fm->result(), int(QDialog::Accepted));
}

TEST_F(CruiseTest, AdditionalAndCancelledDatesDecideTheDay)
{
    const QDate tomorrow = QDate::currentDate().addDays(1);
    go(1);
    // The queued "yes" answers the confirmation that the add may raise.
    messages.answers = {true};
    // Code 1 on trip 1 goes to the NoDates list and stops the trip running tomorrow. A second add
    // of the same date only shows the "date present" message.
    fm->AddDopDate(1, tomorrow);
    EXPECT_EQ(fm->NoDates()->rowCount(), 1);
    EXPECT_EQ(dm->TripRunsOn(1, tomorrow), 0);
    fm->AddDopDate(1, tomorrow);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Дата присутствует ")});

    // The trip listed by dates gets an extra day.
    go(2);
    // Trip 2 is listed by dates with an empty PERIOD, so before this call it runs on no day. The
    // code 3 date adds tomorrow.
    fm->AddDopDate(3, tomorrow);
    EXPECT_NE(dm->TripRunsOn(2, tomorrow), 0);

    // Deleting asks first; "no" keeps it.
    messages.answers = {false};
    // Answering "no" to the delete question must leave the single added date in place.
    fm->DeleteDopDate(3);
    EXPECT_EQ(fm->AddDates()->rowCount(), 1);
    messages.answers = {true};
    // F9 in the added-dates grid asks to remove every date, then clears them, and the extra day is
    // gone.
    fm->DBGAddDat->setFocus();
    press(Qt::Key_F9);
    EXPECT_EQ(messages.asked.last(), QStringLiteral(" Информация о всех датах будет удалена "));
    EXPECT_EQ(fm->AddDates()->rowCount(), 0);
    EXPECT_EQ(dm->TripRunsOn(2, tomorrow), 0);
}

TEST_F(CruiseTest, DateListMarksAndWritesPeriod)
{
    // The date list is enabled only for a trip listed by dates, code 10. Trip 1 has code 0, trip 2
    // code 10.
    go(1);
    EXPECT_FALSE(fm->LbDat->isEnabled());
    go(2);
    ASSERT_TRUE(fm->LbDat->isEnabled());
    const QDate d1 = QDate::currentDate().addDays(2), d2 = QDate::currentDate().addDays(3);
    fm->AddListDate(d1);
    fm->AddListDate(d2);
    // A duplicate is refused with the "date present" message, so the list keeps two entries.
    fm->AddListDate(d1);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Дата присутствует ")});
    fm->LbDat->setFocus();
    fm->LbDat->setCurrentRow(0);
    // Space toggles a " *" mark on the current entry and steps down. The third press, back on row
    // 1, unmarks d2, which leaves only d1 marked.
    press(Qt::Key_Space);   // marks the first, moves down
    press(Qt::Key_Space);   // marks the second
    fm->LbDat->setCurrentRow(1);
    press(Qt::Key_Space);   // and restores it
    EXPECT_EQ(fm->DateListEntries(),
              (QStringList{d1.toString("dd.MM.yyyy") + " *", d2.toString("dd.MM.yyyy")}));
    // F4 with "yes" writes the unmarked dates into PERIOD and drops the marked ones from the list.
    // d2 stays and d1 goes, and TripRunsOn follows PERIOD.
    messages.answers = {true};
    press(Qt::Key_F4);
    EXPECT_EQ(value("SELECT PERIOD FROM CRUISE WHERE CRUISE = 2").toString(), d2.toString("dd.MM.yyyy"));
    EXPECT_EQ(fm->DateListEntries(), QStringList{d2.toString("dd.MM.yyyy")});
    EXPECT_NE(dm->TripRunsOn(2, d2), 0);
    EXPECT_EQ(dm->TripRunsOn(2, d1), 0);
}

TEST_F(CruiseTest, AnEditMadeMeanwhileElsewhereIsNotOverwritten)
{
    go(1);
    // The first toggle flips the stored 'F' to 'T', matching what the screen read.
    fm->ToggleBaggageFix();
    EXPECT_EQ(value("SELECT BAGGAGE_FIX FROM CRUISE WHERE CRUISE = 1").toString(), QStringLiteral("T"));
    // Another workstation sets it back and assigns a bus; this screen still shows "T".
    exec("UPDATE CRUISE SET BAGGAGE_FIX = 'F' WHERE CRUISE = 1");
    // The stored value ('F') no longer matches what the screen holds ('T'). The toggle writes
    // nothing, warns, and re-reads the row.
    fm->ToggleBaggageFix();
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Информация изменена на другом рабочем месте. Проверьте данные и повторите ")});
    EXPECT_EQ(value("SELECT BAGGAGE_FIX FROM CRUISE WHERE CRUISE = 1").toString(), QStringLiteral("F"));
    // The row was read again: the next toggle works on what is stored.
    fm->ToggleBaggageFix();
    EXPECT_EQ(value("SELECT BAGGAGE_FIX FROM CRUISE WHERE CRUISE = 1").toString(), QStringLiteral("T"));
}

TEST_F(CruiseTest, PopupSaysPlainlyWhatIsNotThereAndClearsTheBus)
{
    // The bus is set outside the screen and the list reloaded, so ClearBus has a bus to remove.
    exec("UPDATE CRUISE SET BUS = 7 WHERE CRUISE = 1");
    fm->LoadTrips(0);
    go(1);
    messages.answers = {true};
    // ClearBus asks first, and the "yes" makes BUS NULL.
    fm->ClearBus();
    EXPECT_EQ(messages.asked, QStringList{QStringLiteral("Информация об автобусе будет удалена ")});
    EXPECT_TRUE(value("SELECT BUS FROM CRUISE WHERE CRUISE = 1").isNull());
    // OpenRoute only says that the route book is not available yet.
    fm->OpenRoute();
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Справочник маршрутов пока недоступен ")});
}

TEST_F(CruiseTest, ClearBaseRemovesOnlyPastDatesAndIsRecorded)
{
    // The rows are one dated 5 days back, one dated 5 days ahead, and one with booking fields and
    // no DAT_INF.
    exec("INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (1, 1, CURRENT_DATE - 5)");
    exec("INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (1, 3, CURRENT_DATE + 5)");
    exec("INSERT INTO CRUISE_DOP (CRUISE, KOD, IN_BRON, OUT_BRON) VALUES (1, 2, 1, 2)");
    messages.answers = {false};
    fm->DBGCruise->setFocus();
    // Ctrl+D on the trip grid asks the same question as ClearBase. "No" keeps all three rows.
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(messages.asked, QStringList{QStringLiteral(" Очистить базу ")});
    EXPECT_EQ(value("SELECT COUNT(*) FROM CRUISE_DOP").toInt(), 3);
    messages.answers = {true};
    fm->ClearBase();
    EXPECT_EQ(messages.asked.last(), QStringLiteral(" Очистить базу "));
    // Only the past-dated row goes. The log records cashier 1 (StaffId from SetUp) and a count of
    // 1 removed.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CRUISE_DOP").toInt(), 2);
    EXPECT_EQ(value("SELECT CASHIER || ':' || KOL FROM CLEAR_INF_LOG").toString(), QStringLiteral("1:1"));
}

TEST_F(CruiseTest, CustomsReportAndGroupingByCarrier)
{
    fm->LoadCustomsReport();
    // With this seed the customs report lists only 201. The list is then reloaded for the grouping
    // checks.
    EXPECT_EQ(numbers(), QStringList{QStringLiteral("201")});
    fm->LoadTrips(0);
    fm->ShowGrouping(true);
    // One group per carrier. Row 1 is the carrier of trips 201 and 301.
    ASSERT_EQ(fm->CarrierGroups()->rowCount(), 2);
    fm->DBGGrCarrier->setCurrentIndex(fm->CarrierGroups()->index(1, 0));
    fm->ChCarrier->click();
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("301"), QStringLiteral("201")}));
    // Turning grouping off also unchecks the carrier filter, so all three trips return.
    fm->ShowGrouping(false);
    EXPECT_FALSE(fm->ChCarrier->isChecked());
    EXPECT_EQ(numbers().size(), 3);

    // The carrier search is a bound fragment, quotes and all.
    fm->ShowGrouping(true);
    // The spaces and quote stay inside the bound fragment. Nothing matches, no error message is
    // raised, and the plain "ШАХТ" finds one carrier.
    fm->EdFindCarrier->setText(QStringLiteral(" ШАХТЫ' "));
    fm->LoadCarrierGroups();
    EXPECT_EQ(fm->CarrierGroups()->rowCount(), 0);
    fm->EdFindCarrier->setText(QStringLiteral("ШАХТ"));
    fm->LoadCarrierGroups();
    ASSERT_EQ(fm->CarrierGroups()->rowCount(), 1);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
}

TEST_F(CruiseTest, RowsAreDrawnByTheirKind)
{
    // The rows are changed outside the screen, and LoadTrips re-reads them so the drawing reflects
    // the stored values.
    exec("UPDATE CRUISE SET CH = 1 WHERE CRUISE = 1");
    exec("UPDATE CRUISE SET CALC_TARIF = 2, ANNUALLY = 'T' WHERE CRUISE = 2");
    exec("UPDATE CRUISE SET CALC_TARIF = 1 WHERE CRUISE = 3");
    fm->LoadTrips(0);
    go(3);
    const auto cell = [&](int trip, int role) {
        return fm->Trips()->data(fm->Trips()->index(fm->Trips()->rowOfKey(trip), 3), role);
    };
    // Trip 1 is marked and drawn red, whatever its kind. Trip 3 with CALC_TARIF 1 is green and
    // upright. Trip 2, with CALC_TARIF 2 and ANNUALLY 'T', is italic on yellow.
    EXPECT_EQ(cell(1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));   // marked wins over the kind
    EXPECT_EQ(cell(3, Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    EXPECT_FALSE(cell(3, Qt::FontRole).value<QFont>().italic());
    EXPECT_TRUE(cell(2, Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(cell(2, Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_FALSE(cell(1, Qt::BackgroundRole).isValid());
    EXPECT_TRUE(cell(3, Qt::FontRole).value<QFont>().underline());    // the current trip
    EXPECT_FALSE(cell(1, Qt::FontRole).value<QFont>().underline());
}

TEST_F(CruiseTest, TheListIsOneStatementWhateverItsLength)
{
    // Counts the statements one LoadTrips issues, so the cost can be compared before and after the
    // list grows.
    const auto cost = [&] {
        const qint64 before = StatementCount();
        fm->LoadTrips(0);
        return StatementCount() - before;
    };
    const qint64 few = cost();
    // Twenty extra trips (10 to 29) are added without stops, which makes 3 + 20 = 23 rows at the
    // same statement count.
    for (int i = 10; i < 30; ++i)
        exec(QStringLiteral("INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, VID, VID_PERIOD) "
                            "VALUES (%1, '%1', 1, 1, 'ПРГ', 0)")
                 .arg(i));
    EXPECT_EQ(cost(), few);
    EXPECT_EQ(fm->Trips()->rowCount(), 23);
}

TEST_F(CruiseTest, TariffDateAndSeasonAnswer)
{
    go(1);
    fm->DtTariff->setDate(QDate(2025, 7, 1));
    // While the combo's first entry is selected, the picker date is ignored and the current date
    // is used.
    EXPECT_EQ(fm->TariffDate(), QDate::currentDate());   // "Текущую дату" still chosen
    fm->CbTariff->setCurrentIndex(1);
    EXPECT_EQ(fm->TariffDate(), QDate(2025, 7, 1));
    // Each AskInSeason answer is also shown as a message, which gives the count of 3 below. The
    // update is not reloaded into the screen, so the answer comes from the stored row. 1 July
    // falls inside May 1 to September 30, and 1 November does not.
    EXPECT_EQ(fm->AskInSeason(), QStringLiteral("Не является сезонным "));
    exec("UPDATE CRUISE SET ANNUALLY = 'T', IN_M = 5, IN_D = 1, OUT_M = 9, OUT_D = 30 WHERE CRUISE = 1");
    EXPECT_EQ(fm->AskInSeason(), QStringLiteral("Дата в интервале "));
    fm->DtTariff->setDate(QDate(2025, 11, 1));
    EXPECT_EQ(fm->AskInSeason(), QStringLiteral("Да не в интервале "));
    EXPECT_EQ(messages.shown.size(), 3);
}

TEST_F(CruiseTest, EnterOnTheListChoosesAndEscClosesWithoutAChoice)
{
    go(2);
    fm->DBGCruise->setFocus();
    // Enter on the trip grid picks the current trip and hides the screen.
    press(Qt::Key_Return);
    EXPECT_EQ(fm->Picked().trip, 2);
    EXPECT_FALSE(fm->isVisible());

    // A second screen on the same data module checks that Esc closes without a choice, leaving
    // trip 0.
    TFmCruise other(*dm);
    other.LoadTrips(0);
    ASSERT_TRUE(ShowActive(&other));
    Press(&other, Qt::Key_Escape);
    EXPECT_EQ(other.Picked().trip, 0);
    EXPECT_FALSE(other.isVisible());
}
