// A small station for the station reference book, and the screen on it.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <memory>

#include <gtest/gtest.h>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"
#include "schedule/fm_station.h"
#include "schedule/record_model.h"
#include "support/dialog_driver.h"
#include "support/testdb.h"

namespace stations {

// Station 1 is this one. Trip 1 runs Ростов (1) - Аксай (2) - Новочеркасск (3).
inline QString baseScript()
{
    // Station 4 has no rank and station 5 has 'XX'. Stations 6 and 7 share the prefix "100", and 6
    // contains '%' and '_'. The generator restart keeps new keys clear of 1–7. Trip 1's stays link
    // through PARENT and CHILDREN, with 0 at either end, and carry times and a fare for each leg.
    return QStringLiteral(R"(
INSERT INTO STATION (STATION, NAME, KOD, RANK) VALUES (1, 'Ростов', '0610001', 'АС');
INSERT INTO STATION (STATION, NAME, KOD, RANK) VALUES (2, 'Аксай', '0610101', 'ОСТ');
INSERT INTO STATION (STATION, NAME, KOD, RANK) VALUES (3, 'Новочеркасск', '0610003', 'ПОВ');
INSERT INTO STATION (STATION, NAME, KOD, RANK) VALUES (4, 'Шахты', '0620004', NULL);
INSERT INTO STATION (STATION, NAME, KOD, RANK) VALUES (5, 'Азов', '0620005', 'XX');
INSERT INTO STATION (STATION, NAME, KOD, RANK) VALUES (6, '100% Новый_пункт', '0630006', 'АС');
INSERT INTO STATION (STATION, NAME, KOD, RANK) VALUES (7, '100 Новых пунктов', '0630007', 'АС');
ALTER SEQUENCE GEN_STATION RESTART WITH 100;
INSERT INTO SETTING (SETTING, STATION, KOL_CHAR, CHECK_INF, DAY_ROLL, DISTANCE_SEAT, ST_TAKE, ST_TAKE_M,
  DOP_ST_TAKE, KOMISSION, BAGGAGE, BAG_PROC, CALC_TARIF, VAL_KOD, FFIRST)
  VALUES (1, 1, 6, 'F', 15, 300, 10, 10, 0, 10, 10, 0, 0, 1, 'T');
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (1, 'ПАЗ', 30);
INSERT INTO CARRIER (CARRIER, NAME, KOD, KOD_REP) VALUES (1, 'Донавто', '111', 101);
INSERT INTO ROUTE (ROUTE, NOMER, NOMER_MNST, NAME) VALUES (1, '500', 500, 'Ростов - Новочеркасск');
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TIME_DEP, TRANSIT, CUR_DAT)
  VALUES (1, '101', 1, 1, 1, 30, 'ПРГ', 0, CURRENT_DATE - 30, '08:00', 'F', CURRENT_DATE - 30);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (11, 1, 1, 1, 1, 0, 2);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (12, 1, 1, 2, 2, 1, 3);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (13, 1, 1, 3, 3, 2, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (11, 11, 1, '00:00', '00:00', '08:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (12, 12, 1, '08:30', '00:02', '08:32');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME) VALUES (13, 13, 1, '09:00', '00:00', '00:00');
INSERT INTO CRUISE_TARIF (CRUISE_TARIF, CRUISE, ST_IN, ST_OUT, TARIF) VALUES (1, 1, 1, 2, 50);
INSERT INTO CRUISE_TARIF (CRUISE_TARIF, CRUISE, ST_IN, ST_OUT, TARIF) VALUES (2, 1, 2, 3, 60);
COMMIT;
)");
}

// Each test starts from a database filled by baseScript. The data module and the screen are built
// only when a test asks for them, so a test can seed data first.
class StationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // runScript returns the error text, empty on success.
        ASSERT_EQ(db.runScript(baseScript()), QString());
    }

    void TearDown() override
    {
        // The screen goes before the data module it was built from.
        fm.reset();
        dm.reset();
    }

    // Appends a COMMIT so the seeded rows are committed by the script run.
    void seed(const QString& sql) { ASSERT_EQ(db.runScript(sql + QStringLiteral("COMMIT;\n")), QString()); }

    void startDm()
    {
        // Points the workstation ini at the test database, loads the configuration from the same
        // directory, and requires the data module to start in the Ready state.
        db.writeStationIni({db.path(), QStringLiteral("0")});
        dm = std::make_unique<TDmSt>(WorkstationConfig::load(db.dir()));
        ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
        dm->StaffId = 1;
    }

    // The screen as the pickers open it, loaded and shown.
    void open()
    {
        // The data module starts lazily, so a test can seed() before its first open(). Later calls
        // to open() reuse the same data module.
        if (!dm)
            startDm();
        // A failing ASSERT inside startDm only leaves startDm, so the failure has to be checked
        // again here.
        if (HasFatalFailure())
            return;
        // The old screen is destroyed before the new one is made, so two never exist at once.
        fm.reset();
        fm = std::make_unique<TFmStation>(*dm);
        fm->LoadStations();
        ASSERT_TRUE(ShowActive(fm.get()));
        // Messages raised while loading and showing are dropped, so a test sees only those its own
        // actions cause.
        messages.clear();
    }

    // Returns the names in grid order, after whatever filter is applied.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < fm->Stations()->rowCount(); ++r)
            out << fm->Stations()->text(r, "NAME");
        return out;
    }

    // Makes the station current and focuses the grid.
    void go(int station)
    {
        const int r = fm->Stations()->rowOfKey(station);
        // Fails the test when the station is filtered out or missing, instead of selecting row -1.
        ASSERT_GE(r, 0) << "station " << station << " is not listed";
        fm->SetCurrentRow(r);
        fm->DBGStation->setFocus();
    }

    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { Press(fm.get(), key, mods); }
    void type(const QString& text) { Type(fm.get(), text); }
    QWidget* focused() const { return Focused(fm.get()); }
    // Reads through the data module's read transaction and returns the first column of the first
    // row.
    QVariant value(const QString& sql) const { return scalar(dm->DbReadTrans(), sql); }

    TestDb db;
    MessageCapture messages;
    std::unique_ptr<TDmSt> dm;
    std::unique_ptr<TFmStation> fm;
};

} // namespace stations
