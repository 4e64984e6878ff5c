// The program's station pickers are the station reference book and the
// report-station chooser: any screen that picks a station gets a station.
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/program/screens.h"
#include "schedule/fm_station.h"
#include "schedule/record_model.h"
#include "support/dialog_driver.h"
#include "support/testdb.h"
#include "ui/common/pickers.h"

namespace {

// Runs on the demo station, so the station read below is whichever one the data holds, not one
// written in this test.
TEST(StationPickers, PickingAStationOpensTheReferenceBookWithTheHintSearched)
{
    TestDb db(TestDb::Kind::Station, true);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    db.writeStationIni({db.path(), "0"});
    RegisterScreens();
    MessageCapture messages;
    TDmSt dm(WorkstationConfig::load(db.dir()));
    ASSERT_EQ(dm.DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
    // Takes the station whose name sorts last, so the hint is a real name from the data; FIRST 1
    // keeps the query to a single row.
    const int station = scalar(dm.DbReadTrans(), "SELECT FIRST 1 STATION FROM STATION ORDER BY NAME DESC").toInt();
    const QString name = scalar(dm.DbReadTrans(), QStringLiteral("SELECT NAME FROM STATION WHERE STATION = %1").arg(station))
                             .toString();
    // Checked after both queries: an empty table reads back as station 0 with an empty name.
    ASSERT_GT(station, 0);

    // Runs when the picker's window appears: its search field must already hold the hint, then the
    // row of the chosen key is made current and Return on the grid chooses it.
    WhenShown([&](QDialog* d) {
        auto* fm = qobject_cast<TFmStation*>(d);
        ASSERT_TRUE(fm);
        EXPECT_EQ(fm->EdFName->text(), name.left(4));
        ASSERT_GE(fm->Stations()->rowOfKey(station), 0);
        fm->SetCurrentRow(fm->Stations()->rowOfKey(station));
        fm->DBGStation->setFocus();
        Press(d, Qt::Key_Return);
    });
    // Only the first four characters go in as the hint, so the book must find the station by a
    // prefix and still return its full name as the text.
    const TPick picked = Pick(TBook::Station, dm, nullptr, name.left(4));
    EXPECT_EQ(picked.key, station);
    EXPECT_EQ(picked.text, name);
}

} // namespace
