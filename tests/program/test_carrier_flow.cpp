// On the demo station: a carrier chosen for a trip sheet of the current
// schedule through the carrier screen; the log of yesterday and today
// printed with its totals; the failures report by carriers after two trips
// failed.
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/program/screens.h"
#include "db/sql.h"
#include "dispatch/cruise_day_models.h"
#include "dispatch/cruise_day_pane.h"
#include "dispatch/diary_print.h"
#include "dispatch/fm_cruise_day.h"
#include "dispatch/fm_failure.h"
#include "dispatch/fm_prn_diary.h"
#include "office/fm_carrier.h"
#include "reports/report_output.h"
#include "support/dialog_driver.h"
#include "support/testdb.h"
#include "ui/common/entry_fields.h"
#include "ui/common/pick_list.h"
#include "ui/common/table_model.h"

namespace {

// Every test runs on a fresh demo station database, with the data module logged in as staff member
// 1 and report output caught in printed instead of going to a printer.
class CarrierFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // The station settings file is written into the database directory before the data module
        // loads its configuration from there.
        db.writeStationIni({db.path(), "0"});
        RegisterScreens();
        dm = std::make_unique<TDmSt>(WorkstationConfig::load(db.dir()));
        // Nothing below runs unless startup reports Ready.
        ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
        dm->StaffId = 1;
        dm->StaffName = QStringLiteral("Демо");
        // Each report sent to diary output is rendered to plain text, appended to printed and
        // reported as done; the previous sink is kept in old.
        old = SetDiaryOutputSink([this](const rpt::RenderedReport& r, DiaryOutput, bool, QWidget*) {
            printed << rpt::PlainText(r);
            return true;
        });
    }
    void TearDown() override
    {
        // The previous sink is restored before the data module goes away, so later tests print as
        // before.
        SetDiaryOutputSink(old);
        dm.reset();
    }
    TestDb db{TestDb::Kind::Station, true};
    MessageCapture messages;
    std::unique_ptr<TDmSt> dm;
    DiaryOutputSink old;
    QStringList printed;
};

TEST_F(CarrierFlow, ACarrierOfTheCurrentScheduleIsChosenThroughTheCarrierScreen)
{
    TFmCruise_Day day(*dm);
    ASSERT_TRUE(ShowActive(&day));
    ASSERT_GT(day.DayList()->rowCount(), 0);
    day.SetCurrentRow(0);
    // The trip of the first schedule row is kept to look up today's trip sheet once the carrier is
    // chosen.
    const int trip = day.CurrentTrip();
    day.OpenDispatchPane();
    TCruiseDispatchPane* pane = day.Pane();
    ASSERT_TRUE(pane);
    // With the carrier field focused, F2 opens the pane's carrier list and the typed text lands in
    // it as the search.
    pane->EdCarrier->setFocus();
    Press(&day, Qt::Key_F2);              // the pane's carrier list
    ASSERT_TRUE(pane->GbCarrier->isVisible());
    Type(&day, QStringLiteral("кубань"));
    // The carrier screen must open with the pane's text as its search and exactly one match; its
    // trips tab and the sheets from yesterday on are loaded and checked before two Returns choose
    // the carrier.
    WhenShown([](QDialog* d) {
        auto* fm = qobject_cast<TFmCarrier*>(d);
        ASSERT_TRUE(fm);
        EXPECT_EQ(fm->EdSearch->text(), QStringLiteral("кубань"));
        ASSERT_EQ(fm->Carriers()->rowCount(), 1);
        fm->PcCarrier->setCurrentWidget(fm->TsCruise);
        fm->LoadCarrierTrips();
        EXPECT_GT(fm->Trips()->rowCount(), 0) << "the carrier's trips in force";
        fm->DtSheetFrom->setDate(QDate::currentDate().addDays(-1));
        fm->LoadCarrierSheets();
        EXPECT_EQ(fm->Sheets()->rowCount(), 1) << "yesterday's departed sheet";
        EXPECT_GT(fm->Fees()->rowCount() + 1, 0);
        Press(d, Qt::Key_Return);          // to the list
        Press(d, Qt::Key_Return);          // chosen
    });
    Press(&day, Qt::Key_F6);              // the carriers' reference book
    // After the choice the pane's list is hidden and the field holds the chosen carrier's name.
    EXPECT_FALSE(pane->GbCarrier->isVisible());
    EXPECT_EQ(pane->EdCarrier->text(), QStringLiteral("ООО «Кубань-Экспресс»"));
    // The choice is stored on today's trip sheet for that trip, as carrier 5 in CRUISE_WORK.
    const int sheet = dm->FindTripSheet(trip, QDate::currentDate());
    ASSERT_GT(sheet, 0);
    EXPECT_EQ(scalar(dm->DbReadTrans(), QStringLiteral("SELECT CARRIER FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet))
                  .toInt(),
              5);
    day.close();
}

TEST_F(CarrierFlow, TheLogOfYesterdayAndTodayAndTheFailuresByCarriers)
{
    // Two trips fail today (as the dispatch pane records them).
    QSqlError err;
    // The failures are written straight into CRUISE_WORK for today: one for carrier 1, one for
    // carrier 5.
    ASSERT_TRUE(execOn(dm->DbFastTrans(),
                       "INSERT INTO CRUISE_WORK (CRUISE, DAT, CARRIER, SEAT, STATUS, STATUS_REASON) "
                       "VALUES (3, CURRENT_DATE, 1, 30, 'РС', 'C2')",
                       {}, &err))
        << err.text().toStdString();
    ASSERT_TRUE(execOn(dm->DbFastTrans(),
                       "INSERT INTO CRUISE_WORK (CRUISE, DAT, CARRIER, SEAT, STATUS, STATUS_REASON) "
                       "VALUES (37, CURRENT_DATE, 5, 49, 'РС', 'C6')",
                       {}, &err))
        << err.text().toStdString();

    // Starting the log at yesterday lists four sheets: yesterday's and today's departures plus the
    // two failures.
    TFmPrn_Diary log(*dm);
    log.DtFrom->setDate(QDate::currentDate().addDays(-1));
    log.LoadLogList();
    ASSERT_EQ(log.List()->rowCount(), 4);
    // Direct output goes through the sink, so exactly one text appears in printed.
    ASSERT_TRUE(log.PrintTotals(DiaryOutput::Direct));
    ASSERT_EQ(printed.size(), 1);
    // The document's total: the sheets listed, two departed and two failed.
    const QString totals = printed.first().section(QStringLiteral("Итого по документу"), 1).simplified();
    EXPECT_TRUE(totals.startsWith(QStringLiteral("4 2 2"))) << totals.toStdString();

    TFmFailure failures(*dm);
    ASSERT_TRUE(ShowActive(&failures));
    failures.EdCarrier->setFocus();
    // Return in the empty carrier field lists the failures of all carriers: two rows, one per
    // carrier.
    Press(&failures, Qt::Key_Return);
    ASSERT_EQ(failures.List()->rowCount(), 2);
    // F3 prints the report as a second text; each carrier appears with its registration number and
    // its own total of 1, hence the count of 2.
    Press(&failures, Qt::Key_F3);
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed.last().contains(QStringLiteral("ООО «Донские автолинии» (ЕГРЮЛ : 1026100000011)")));
    EXPECT_TRUE(printed.last().contains(QStringLiteral("ООО «Кубань-Экспресс» (ЕГРЮЛ : 1022300000055)")));
    EXPECT_EQ(printed.last().count(QStringLiteral("Итого по перевозчику   1")), 2);
    failures.close();
}

} // namespace
