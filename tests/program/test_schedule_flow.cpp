// A dispatcher's round through the real windows: a trip found in the
// schedule by its route, an extra date given to it and a date taken from
// another, the current schedule following at once, and a bus recorded on
// tomorrow's sheet from the dispatcher's log.
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/program/screens.h"
#include "db/sql.h"
#include "dispatch/cruise_day_db.h"
#include "dispatch/fm_disp_magazin.h"
#include "schedule/fm_cruise.h"
#include "schedule/record_model.h"
#include "support/dialog_driver.h"
#include "support/testdb.h"
#include "ui/common/entry_fields.h"
#include "ui/common/menu.h"
#include "ui/common/pickers.h"

namespace {

QString script()
{
    return QStringLiteral(R"(
INSERT INTO STATION (STATION, NAME, KOD) VALUES (1, 'Ростов', '0610001');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (3, 'Шахты', '0620004');
INSERT INTO SETTING (SETTING, STATION, KOL_CHAR, CHECK_INF, DAY_ROLL, DISTANCE_SEAT, ST_TAKE, ST_TAKE_M,
  DOP_ST_TAKE, KOMISSION, BAGGAGE, BAG_PROC, CALC_TARIF, VAL_KOD, FFIRST)
  VALUES (1, 1, 6, 'F', 15, 300, 10, 10, 0, 10, 10, 0, 0, 1, 'T');
INSERT INTO CASHIER (CASHIER, NOMER, NAME, DISP) VALUES (1, '1', 'Иванова', 'T');
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (1, 'ПАЗ', 30);
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (2, 'Неоплан', 45);
INSERT INTO CARRIER (CARRIER, NAME, KOD) VALUES (1, 'Донавто', '111');
INSERT INTO ROUTE (ROUTE, NOMER, NAME) VALUES (1, '500', 'Ростов - Аксай');
INSERT INTO ROUTE (ROUTE, NOMER, NAME) VALUES (2, '600', 'Ростов - Шахты');
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TRANSIT, CUR_DAT)
  VALUES (1, '101', 1, 1, 1, 30, 'ПРГ', 0, CURRENT_DATE - 30, 'F', CURRENT_DATE - 30);
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TRANSIT, CUR_DAT)
  VALUES (2, '201', 2, 1, 1, 30, 'ПРГ', 10, CURRENT_DATE - 30, 'F', CURRENT_DATE - 30);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (11, 1, 1, 1, 1, 0, 12);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (12, 1, 1, 3, 2, 11, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (11, 11, 1, '00:00', '00:00', '08:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (12, 12, 1, '09:00', '00:00', '00:00');
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (21, 2, 2, 1, 1, 0, 22);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (22, 2, 2, 3, 2, 21, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (21, 21, 2, '00:00', '00:00', '12:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (22, 22, 2, '14:00', '00:00', '00:00');
COMMIT;
)");
}

// F7 on a date grid of the schedule, answering the date question with `date`.
void addDateThroughKeys(QDialog* fm, QTableView* grid, const QDate& date)
{
    grid->setFocus();
    WhenShown([date](QDialog* ask) {
        auto* field = ask->findChild<TDateField*>();
        ASSERT_TRUE(field);
        field->setDate(date);
        Press(ask, Qt::Key_Return);
    });
    Press(fm, Qt::Key_F7);
}

QStringList dayList(TDmSt& dm, const QDate& date)
{
    QVector<TDayRow> rows;
    EXPECT_TRUE(LoadDayRows(dm.DBTrans(), date, QString(), 1, &rows));
    QStringList out;
    for (const TDayRow& r : rows)
        out << r.Nomer.trimmed();
    return out;
}

TEST(ScheduleFlow, ExtraAndCancelledDatesReachTheDayListAndTheLogRecordsABus)
{
    TestDb db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_EQ(db.runScript(script()), QString());
    db.writeStationIni({db.path(), "0"});
    RegisterScreens();
    MessageCapture messages;
    TDmSt dm(WorkstationConfig::load(db.dir()));
    ASSERT_EQ(dm.DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
    dm.StaffId = 1;
    messages.clear();
    const QDate tomorrow = QDate::currentDate().addDays(1);
    ASSERT_EQ(dayList(dm, tomorrow), QStringList{"101"});

    // The trip picker: find the trip by a piece of its route, give it an
    // extra day, choose it with a double click.
    WhenShown([&](QDialog* d) {
        auto* fm = qobject_cast<TFmCruise*>(d);
        ASSERT_TRUE(fm);
        EXPECT_EQ(Focused(fm), fm->EdRoute);
        Type(fm, QStringLiteral("шах"));
        Press(fm, Qt::Key_Return);
        ASSERT_EQ(fm->Trips()->rowCount(), 1);
        EXPECT_EQ(fm->CurrentTrip(), 2);
        addDateThroughKeys(fm, fm->DBGAddDat, tomorrow);
        EXPECT_EQ(fm->AddDates()->rowCount(), 1);
        const QRect cell = fm->DBGCruise->visualRect(fm->Trips()->index(0, 3));
        QTest::mouseClick(fm->DBGCruise->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(fm->DBGCruise->viewport(), Qt::LeftButton, {}, cell.center());
    });
    const TPick picked = Pick(TBook::Trip, dm);
    EXPECT_EQ(picked.key, 2);
    EXPECT_EQ(picked.text, QStringLiteral("201"));
    EXPECT_EQ(dayList(dm, tomorrow), (QStringList{"101", "201"}));

    // The schedule of one trip: tomorrow is taken from it.
    WhenShown([&](QDialog* d) {
        auto* fm = qobject_cast<TFmCruise*>(d);
        ASSERT_TRUE(fm);
        ASSERT_EQ(fm->Trips()->rowCount(), 1);
        addDateThroughKeys(fm, fm->DBGNoDat, tomorrow);
        Press(fm, Qt::Key_F10);
    });
    // Through the picker with the trip's key as the hint, as a screen of
    // another subsystem opens the schedule of one trip.
    EXPECT_FALSE(Pick(TBook::Trip, dm, nullptr, QStringLiteral("1")));
    EXPECT_EQ(dayList(dm, tomorrow), QStringList{"201"});

    // Menu 1: tomorrow's sheet of 201 gets its bus.
    const ScreenFactory factory = MenuScreen(1);
    ASSERT_TRUE(factory);
    std::unique_ptr<QDialog> screen = factory(dm, nullptr);
    auto* log = qobject_cast<TFmDispMagazin*>(screen.get());
    ASSERT_TRUE(log);
    ASSERT_TRUE(ShowActive(log));
    log->EdNomer->setFocus();
    Type(log, QStringLiteral("201"));
    Press(log, Qt::Key_Return);
    log->DtDate->setDate(tomorrow);
    Press(log, Qt::Key_Return);
    ASSERT_EQ(Focused(log), log->Pane()->EdMark_Bus);
    Press(log, Qt::Key_F2);
    Type(log, QStringLiteral("Нео"));
    Press(log, Qt::Key_Return);
    Press(log, Qt::Key_Return);
    EXPECT_EQ(scalar(dm.DbReadTrans(),
                     QStringLiteral("SELECT MARK_BUS || ':' || SEAT FROM CRUISE_WORK WHERE CRUISE = 2 AND DAT = '%1'")
                         .arg(tomorrow.toString("dd.MM.yyyy")))
                  .toString(),
              QStringLiteral("2:45"));
    Press(log, Qt::Key_F10);
    EXPECT_FALSE(log->isVisible());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
}

} // namespace
