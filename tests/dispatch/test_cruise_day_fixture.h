// A small station for the current schedule, and the screen on it.
#pragma once

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTime>
#include <QVariant>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/dmst.h"
#include "util/clock.h"
#include "db/sql.h"
#include "dispatch/cruise_day_db.h"
#include "dispatch/cruise_day_models.h"
#include "dispatch/cruise_day_print.h"
#include "dispatch/fm_cruise_day.h"
#include "support/testdb.h"
#include "app/messages.h"
#include "support/dialog_driver.h"

namespace cruiseday {

// Station 1 is this one. Trips, all daily, departing from here unless said:
//   1 "101" ПРГ 08:00  1 -> 2 -> 3   ПАЗ (30), carrier 1, fares 50 / 100
//   2 "102" ВНР 12:00  1 -> 3        Неоплан (45), carrier 1
//   3 "103" МЖД 18:00  4 -> 1 -> 3   transit, carrier 2
//   4 "104" ПРГ 10:00  3 -> 1        ends here: never listed
//   5 "105" ПРГ 00:00  1 -> 3        no departure time
// Buses of route 500: А123ВС161 (Неоплан, carrier 1), В777ОР161 (Газель, carrier 2).
// The checklist of plates holds Е001КХ161.
inline QString baseScript()
{
    // Dates are relative to CURRENT_DATE, so the data holds on whatever day the tests run. Trip
    // 103's TIME_DEP of 17:00 is its start at Шахты, while it leaves here at 18:00, the out time
    // of stay 32. Trip 105 has '00:00' as its departure both in CRUISE and in STAY_TIME. The
    // script ends with its own COMMIT, as seed() appends one to added rows.
    return QStringLiteral(R"(
INSERT INTO STATION (STATION, NAME, KOD) VALUES (1, 'Ростов', '0610001');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (2, 'Аксай', '0610101');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (3, 'Новочеркасск', '0610003');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (4, 'Шахты', '0610004');
INSERT INTO SETTING (SETTING, STATION, KOL_CHAR, CHECK_INF, DAY_ROLL, DISTANCE_SEAT, ST_TAKE, ST_TAKE_M,
  DOP_ST_TAKE, KOMISSION, BAGGAGE, BAG_PROC, CALC_TARIF, VAL_KOD, FFIRST, INF_NOMER)
  VALUES (1, 1, 6, 'F', 15, 300, 10, 10, 0, 10, 10, 0, 0, 1, 'T', 'Е001КХ161 Т555ТТ61');
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (1, 'ПАЗ', 30);
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (2, 'Неоплан', 45);
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (3, 'Газель', 19);
INSERT INTO CARRIER (CARRIER, NAME, KOD, KOD_REP) VALUES (1, 'Донавто', '111', 101);
INSERT INTO CARRIER (CARRIER, NAME, KOD, KOD_REP) VALUES (2, 'Южтранс', '222', 102);
INSERT INTO ROUTE (ROUTE, NOMER, NOMER_MNST, NAME) VALUES (1, '500', 500, 'Ростов - Новочеркасск');
INSERT INTO ROUTE (ROUTE, NOMER, NOMER_MNST, NAME) VALUES (2, '600', 600, 'Шахты - Новочеркасск');
INSERT INTO BUS (BUS, NOMER, MARK_BUS, CARRIER, CARRIER_REP) VALUES (1, 'А123ВС161', 2, 1, 101);
INSERT INTO BUS (BUS, NOMER, MARK_BUS, CARRIER, CARRIER_REP) VALUES (2, 'В777ОР161', 3, 2, 102);
INSERT INTO ROUTE_BUS (ROUTE_BUS, ROUTE, BUS, NOMER_MNST) VALUES (1, 1, 1, 500);
INSERT INTO ROUTE_BUS (ROUTE_BUS, ROUTE, BUS, NOMER_MNST) VALUES (2, 1, 2, 500);
INSERT INTO CASHIER (CASHIER, NOMER, NAME, DISP) VALUES (1, '1', 'Иванова', 'T');
INSERT INTO CHECKOUT (CHECKOUT, NAME, CRUISE_WORK) VALUES (1, 'Касса 1', 0);

INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TIME_DEP, TRANSIT, CUR_DAT)
  VALUES (1, '101', 1, 1, 1, 30, 'ПРГ', 0, CURRENT_DATE - 30, '08:00', 'F', CURRENT_DATE - 30);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (11, 1, 1, 1, 1, 0, 2);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (12, 1, 1, 2, 2, 1, 3);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (13, 1, 1, 3, 3, 2, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (11, 11, 1, '00:00', '00:00', '08:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (12, 12, 1, '08:30', '00:02', '08:32');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (13, 13, 1, '09:00', '00:00', '00:00');
INSERT INTO CRUISE_TARIF (CRUISE_TARIF, CRUISE, ST_IN, ST_OUT, TARIF) VALUES (1, 1, 1, 2, 50);
INSERT INTO CRUISE_TARIF (CRUISE_TARIF, CRUISE, ST_IN, ST_OUT, TARIF) VALUES (2, 1, 1, 3, 100);
INSERT INTO CRUISE_TARIF (CRUISE_TARIF, CRUISE, ST_IN, ST_OUT, TARIF) VALUES (3, 1, 2, 3, 60);

INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TIME_DEP, TRANSIT, CUR_DAT)
  VALUES (2, '102', 1, 1, 2, 45, 'ВНР', 0, CURRENT_DATE - 30, '12:00', 'F', CURRENT_DATE - 30);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (21, 2, 1, 1, 1, 0, 3);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (22, 2, 1, 3, 2, 1, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (21, 21, 2, '00:00', '00:00', '12:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (22, 22, 2, '13:00', '00:00', '00:00');

INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TIME_DEP, TRANSIT, CUR_DAT)
  VALUES (3, '103', 2, 2, 1, 30, 'МЖД', 0, CURRENT_DATE - 30, '17:00', 'T', CURRENT_DATE - 30);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (31, 3, 2, 4, 1, 0, 1);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (32, 3, 2, 1, 2, 4, 3);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (33, 3, 2, 3, 3, 1, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (31, 31, 3, '00:00', '00:00', '17:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (32, 32, 3, '17:55', '00:05', '18:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (33, 33, 3, '19:00', '00:00', '00:00');

INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TIME_DEP, TRANSIT, CUR_DAT)
  VALUES (4, '104', 1, 1, 1, 30, 'ПРГ', 0, CURRENT_DATE - 30, '10:00', 'F', CURRENT_DATE - 30);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (41, 4, 1, 3, 1, 0, 1);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (42, 4, 1, 1, 2, 3, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (41, 41, 4, '00:00', '00:00', '10:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (42, 42, 4, '11:00', '00:00', '00:00');

INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TIME_DEP, TRANSIT, CUR_DAT)
  VALUES (5, '105', 1, 1, 1, 30, 'ПРГ', 0, CURRENT_DATE - 30, '00:00', 'F', CURRENT_DATE - 30);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (51, 5, 1, 1, 1, 0, 3);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (52, 5, 1, 3, 2, 1, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (51, 51, 5, '00:00', '00:00', '00:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (52, 52, 5, '01:00', '00:00', '00:00');
COMMIT;
)");
}

// A trip sheet of today for a trip, with its key from the generator.
inline QString sheetScript(int trip, const QString& columns, const QString& values)
{
    // Columns and values are pasted in as given, so callers list them in matching order and quote
    // strings themselves. For example, sheetScript(2, "SEAT", "45") yields "INSERT INTO
    // CRUISE_WORK (CRUISE, DAT, SEAT) VALUES (2, CURRENT_DATE, 45);\n". With both lists empty,
    // only CRUISE and DAT are written.
    return QStringLiteral("INSERT INTO CRUISE_WORK (CRUISE, DAT%1) VALUES (%2, CURRENT_DATE%3);\n")
        .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns)
        .arg(trip)
        .arg(values.isEmpty() ? QString() : QStringLiteral(", ") + values);
}

// The test's station, data module and screen.
class CruiseDayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty string from runScript means the script ran without error, and any other text
        // fails the test with it.
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_EQ(db.runScript(baseScript()), QString());
        // Tests change the time by assigning now. The clock and printer that were installed before
        // are kept for TearDown to restore.
        previousClock = SetClock([this] { return now; });
        // Print requests are recorded into printed instead of being printed.
        previousPrinter = CruiseDayPrint::SetPrinter(
            [this](TDmSt&, const CruiseDayPrint::Request& r, QWidget*) { printed.push_back(r); });
    }

    void TearDown() override
    {
        // The screen is built on *dm, so it is destroyed before the data module.
        fm.reset();
        dm.reset();
        SetClock(previousClock);
        CruiseDayPrint::SetPrinter(previousPrinter);
    }

    // Seeds more rows (before start()).
    void seed(const QString& sql) { ASSERT_EQ(db.runScript(sql + QStringLiteral("COMMIT;\n")), QString()); }

    // Starts the data module on `path` (the embedded file by default).
    static std::unique_ptr<TDmSt> startDm(TestDb& on, const QString& path = QString())
    {
        // The station ini gets the database path (this test's database when none is given) and
        // "0".
        on.writeStationIni({path.isEmpty() ? on.path() : path, QStringLiteral("0")});
        auto d = std::make_unique<TDmSt>(WorkstationConfig::load(on.dir()));
        // A startup other than Ready returns nullptr, which callers check with ASSERT_TRUE.
        if (d->DataModuleCreate(on.dir()) != TDmSt::Startup::Ready)
            return nullptr;
        // The staff member matches cashier 1 in the base data.
        d->StaffId = 1;
        d->StaffName = QStringLiteral("Иванова");
        return d;
    }

    // The data module and the screen, focused on its list.
    void open(const QString& path = QString())
    {
        // dm is created only on the first call. Later calls just rebuild the screen, so statement
        // counts can leave out the data module's own start.
        if (!dm) {
            dm = startDm(db, path);
            ASSERT_TRUE(dm);
        }
        // Messages are cleared both before and after showing, so anything shown while the screen
        // opens is dropped.
        messages.clear();
        // The old screen goes before the new one is built on the same dm.
        fm.reset();
        fm = std::make_unique<TFmCruise_Day>(*dm);
        ASSERT_TRUE(ShowActive(fm.get()));
        messages.clear();
    }

    QStringList listed() const
    {
        QStringList out;
        for (const TDayRow& r : fm->DayList()->rows())
            out << r.Nomer;
        return out;
    }

    // Returns a reference to the matching element of rows(). For a trip that is not listed, it
    // records a non-fatal failure and returns a static default row, so the test carries on.
    const TDayRow& row(const QString& nomer) const
    {
        for (const TDayRow& r : fm->DayList()->rows())
            if (r.Nomer == nomer)
                return r;
        static const TDayRow none;
        ADD_FAILURE() << "trip " << nomer.toStdString() << " is not listed";
        return none;
    }

    // Makes the trip's row current and focuses the list.
    void go(const QString& nomer)
    {
        // rowOfTrip takes the trip key, not its number. A negative result fails the assertion and
        // leaves the current row as it was.
        const int r = fm->DayList()->rowOfTrip(row(nomer).Cruise);
        ASSERT_GE(r, 0);
        fm->SetCurrentRow(r);
        fm->DBGCruise->setFocus();
    }

    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { Press(fm.get(), key, mods); }
    void type(const QString& text) { Type(fm.get(), text); }
    QWidget* focused() const { return Focused(fm.get()); }

    // Reads through dm's read transaction.
    QVariant value(const QString& sql) const { return scalar(dm->DbReadTrans(), sql); }

    // The sheet of trip `trip` today, 0 when none.
    int sheetOf(int trip) const
    {
        // Only today's sheet of the trip is selected, so sheets of other dates are ignored.
        return value(QStringLiteral("SELECT CRUISE_WORK FROM CRUISE_WORK WHERE CRUISE = %1 AND DAT = CURRENT_DATE")
                         .arg(trip))
            .toInt();
    }

    QVariant sheetValue(int trip, const char* column) const
    {
        // The column name goes into the SQL as text, as in sheetValue(2, "FIO_DRIVER").
        return value(QStringLiteral("SELECT %1 FROM CRUISE_WORK WHERE CRUISE = %2 AND DAT = CURRENT_DATE")
                         .arg(QLatin1String(column))
                         .arg(trip));
    }

    QStringList logOf(int trip) const
    {
        QStringList out;
        QSqlQuery q(dm->DbReadTrans());
        // Book entries of today's sheet come back in ascending CRUISE_WORK_BOOK key order.
        q.exec(QStringLiteral("SELECT B.INF FROM CRUISE_WORK_BOOK B JOIN CRUISE_WORK W ON W.CRUISE_WORK = "
                              "B.CRUISE_WORK WHERE W.CRUISE = %1 AND W.DAT = CURRENT_DATE ORDER BY B.CRUISE_WORK_BOOK")
                   .arg(trip));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Runs statements as another program would, committed at once.
    void write(const QString& sql)
    {
        // The statements run in a transaction on the fast connection and are committed at once. A
        // failed statement fails the test with the database's error text.
        QSqlError err;
        Transaction tx(dm->DbFastTrans());
        ASSERT_TRUE(execOn(dm->DbFastTrans(), sql, {}, &err)) << err.text().toStdString();
        ASSERT_TRUE(tx.commit());
    }

    TestDb db;
    MessageCapture messages;
    std::unique_ptr<TDmSt> dm;
    std::unique_ptr<TFmCruise_Day> fm;
    // By default the clock reads 11:00, so tests that never set now open on 102.
    QTime now{11, 0};
    std::vector<CruiseDayPrint::Request> printed;
    std::function<QTime()> previousClock;
    CruiseDayPrint::Printer previousPrinter;
};

} // namespace cruiseday
