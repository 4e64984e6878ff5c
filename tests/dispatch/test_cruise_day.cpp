// The current schedule's list: what it lists, where it opens, how rows look,
// the date picker, lazy trip sheets, the stops pane and the picker.
#include "ui/common/entry_fields.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <QFileInfo>

#include "test_cruise_day_fixture.h"
#include "ui/common/grid_export.h"

using namespace cruiseday;

namespace {

using CruiseDayList = CruiseDayTest;

// Each of the three clock times reopens the screen. At 11:00 the next departure is 102 (12:00),
// and at 07:00 it is 101 (08:00). At 23:59 no departure is left, and the expected current row is
// 103, the last one listed.
TEST_F(CruiseDayList, ListsTheDayWithoutTripsEndingHereAndOpensOnTheNextDeparture)
{
    struct Case { QTime now; const char* current; };
    for (const Case& c : {Case{QTime(11, 0), "102"}, Case{QTime(7, 0), "101"}, Case{QTime(23, 59), "103"}}) {
        // now is what the clock installed in SetUp returns, so the open() that follows sees this
        // case's time.
        now = c.now;
        open();
        // 105 has no departure time: first, and shown empty.
        EXPECT_EQ(listed(), (QStringList{"105", "101", "102", "103"})) << "104 ends here";
        // Row 0 is 105. Its stored departure is '00:00', yet the display role gives an empty
        // string.
        EXPECT_EQ(fm->DayList()->data(fm->DayList()->index(0, TDayListModel::ColTimeDep), Qt::DisplayRole).toString(),
                  QString());
        EXPECT_EQ(fm->DayList()->data(fm->DayList()->index(1, TDayListModel::ColTimeDep), Qt::DisplayRole).toString(),
                  QStringLiteral("08:00"));
        EXPECT_EQ(fm->DayList()->row(fm->CurrentRow()).Nomer, QLatin1String(c.current)) << c.now.toString().toStdString();
        // DBTextCruise shows the trip key of the current row, for example "2" when 102 is current.
        EXPECT_EQ(fm->DBTextCruise->text(), QString::number(row(QLatin1String(c.current)).Cruise));
        // 101 has no CRUISE_WORK row in the base data, so its listed sheet key is 0 after opening.
        EXPECT_EQ(row("101").CruiseWork, 0) << "no sheet until a dispatcher acts";
        EXPECT_EQ(focused(), fm->DBGCruise);
    }
    // open() clears captured messages after showing the screen, so this only catches messages
    // shown after the screen came up in any of the three runs.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
}

TEST_F(CruiseDayList, RowColoursFollowClosingReturnSaleAndTransfers)
{
    // sheetScript(1, "CLOSED, STATUS", "'T', 'РО'") yields "INSERT INTO CRUISE_WORK (CRUISE, DAT,
    // CLOSED, STATUS) VALUES (1, CURRENT_DATE, 'T', 'РО');". 102 gets a closed sheet, trip 3 gets
    // REVERSE = 'T', and one TRANSPLAN row points at 101's sheet through L_CRUISE_WORK.
    seed(sheetScript(1, "CLOSED, STATUS", "'T', 'РО'") + sheetScript(2, "CLOSED", "'T'")
         + "UPDATE CRUISE SET REVERSE = 'T' WHERE CRUISE = 3;\n"
         + "INSERT INTO TRANSPLAN (TICKET, CRUISE_WORK, L_CRUISE_WORK) "
           "SELECT 0, 0, CRUISE_WORK FROM CRUISE_WORK WHERE CRUISE = 1;\n");
    open();
    const QColor red(Qt::red), blue(Qt::blue), lime(0, 255, 0);
    struct Case { const char* nomer; QColor plain; QColor selected; };
    for (const Case& c : {Case{"101", red, red}, Case{"102", blue, QColor(Qt::white)}, Case{"103", lime, lime},
                          Case{"105", QColor(), QColor()}}) {
        // 101 stays red when selected, 102 turns from blue to white, 103 stays lime, and 105 gets
        // an invalid QColor in both states.
        EXPECT_EQ(TDayListModel::rowColor(row(c.nomer), false), c.plain) << c.nomer;
        EXPECT_EQ(TDayListModel::rowColor(row(c.nomer), true), c.selected) << c.nomer;
    }
    go("101");
    // With the single TRANSPLAN row seeded for 101's sheet, the transfer field reads "1".
    EXPECT_EQ(fm->DBTextTrans->text(), "1");
}

TEST_F(CruiseDayList, DateTwoDaysAheadSnapsBackOnEnterAndCtrlDLoadsIt)
{
    open();
    const QDate today = QDate::currentDate();
    const QString todayEvent = fm->EventName();
    fm->DtDate->setFocus();
    fm->DtDate->setDate(today.addDays(2));
    // This snapshot lets the check below prove that Enter on a date too far ahead issued no SQL at
    // all.
    const qint64 before = StatementCount();
    press(Qt::Key_Return);
    EXPECT_EQ(fm->DtDate->date(), today);
    EXPECT_EQ(focused(), fm->DtDate);
    EXPECT_EQ(StatementCount(), before) << "the list is not read again";
    EXPECT_EQ(fm->EventName(), todayEvent);

    fm->DtDate->setDate(today.addDays(2));
    // Ctrl+D loads the two-days-ahead date that Enter refused, and it moves focus to the list.
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(fm->DtDate->date(), today.addDays(2));
    // The event name carries the loaded date as yyyy-MM-dd after the fixed CRUISE_DAY_ prefix.
    EXPECT_EQ(fm->EventName(), "CRUISE_DAY_" + today.addDays(2).toString("yyyy-MM-dd"));
    EXPECT_EQ(focused(), fm->DBGCruise);

    // Yesterday is near enough for Enter; Tab on the list gives tomorrow's.
    fm->DtDate->setFocus();
    fm->DtDate->setDate(today.addDays(-1));
    // One day back is near enough, so Enter loads it at once instead of snapping back to today.
    press(Qt::Key_Return);
    EXPECT_EQ(fm->EventName(), "CRUISE_DAY_" + today.addDays(-1).toString("yyyy-MM-dd"));
    press(Qt::Key_Tab);
    EXPECT_EQ(fm->DtDate->date(), today.addDays(1));
    EXPECT_EQ(fm->EventName(), "CRUISE_DAY_" + today.addDays(1).toString("yyyy-MM-dd"));
    EXPECT_EQ(focused(), fm->DBGCruise);
}

TEST_F(CruiseDayList, FirstDispatcherActionCreatesTheSheetAndTheListShowsIt)
{
    open();
    go("101");
    // Before any dispatcher key, trip 1 has no sheet for today, so sheetOf gives 0.
    ASSERT_EQ(sheetOf(1), 0);
    press(Qt::Key_F1);
    const int sheet = sheetOf(1);
    ASSERT_GT(sheet, 0);
    EXPECT_TRUE(fm->Pane()->isVisible());
    EXPECT_FALSE(fm->PnList->isVisible());
    // The pane replaces the list and takes focus. Its bus (ПАЗ), seats (30) and carrier (Донавто)
    // come from trip 101's own row.
    EXPECT_EQ(focused(), fm->Pane()->EdMark_Bus);
    EXPECT_EQ(fm->Pane()->EdMark_Bus->text(), QStringLiteral("ПАЗ"));
    EXPECT_EQ(fm->Pane()->DBESeat->text(), "30");
    EXPECT_EQ(fm->Pane()->EdCarrier->text(), QStringLiteral("Донавто"));
    // The title holds the new sheet key padded to six digits, so a key of 42 appears as "000042".
    EXPECT_TRUE(fm->Pane()->LTitle->text().contains(QString::number(sheet).rightJustified(6, '0')));

    press(Qt::Key_F9);
    EXPECT_FALSE(fm->Pane()->isVisible());
    EXPECT_EQ(focused(), fm->DBGCruise);
    // The list is reloaded explicitly before the new key of 101 is read from its row.
    fm->LoadDayList();
    EXPECT_EQ(row("101").CruiseWork, sheet);
    EXPECT_EQ(row("102").CruiseWork, 0);
}

TEST_F(CruiseDayList, OpeningAndMovingCostTheSameStatementsWhateverTheNumberOfTrips)
{
    // 40 more daily trips like 102.
    seed(QStringLiteral(R"(
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 100;
BEGIN
  WHILE (I < 140) DO
  BEGIN
    INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, VID, VID_PERIOD, INDAT, TIME_DEP, TRANSIT, CUR_DAT)
      VALUES (:I, 'X' || :I, 1, 1, 2, 'ВНР', 0, CURRENT_DATE - 30, '13:00', 'F', CURRENT_DATE - 30);
    INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (:I * 10, :I, 1, 1, 1, 0, 3);
    INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (:I * 10 + 1, :I, 1, 3, 2, 1, 0);
    I = I + 1;
  END
END^
SET TERM ; ^
)"));
    open();   // the data module starts once, outside the count
    // Only the screen is rebuilt, not dm, so the count covers just the screen's opening and the
    // Down presses.
    const auto cost = [this](int rows) {
        fm.reset();
        const qint64 start = StatementCount();
        open();
        fm->SetCurrentRow(0);
        for (int i = 1; i < rows; ++i)
            press(Qt::Key_Down);
        return StatementCount() - start;
    };
    // 44 rows are the four listed base trips plus the 40 added ones, keys 100 to 139. Walking all
    // of them needs 43 Down presses.
    const qint64 all = cost(44);
    EXPECT_EQ(fm->DayList()->rowCount(), 44);
    EXPECT_EQ(fm->CurrentRow(), 43);
    // Walking one row must cost the same as walking 43. Moving the current row therefore issues no
    // per-row statements.
    EXPECT_EQ(cost(2), all);
    EXPECT_LE(all, 4) << "the list, the two pick lists, the station names";
}

TEST_F(CruiseDayList, StopsPaneShowsTimesAndFaresFromTheChosenBoardingStop)
{
    open();
    go("101");
    press(Qt::Key_Return);
    ASSERT_TRUE(fm->GbCruise_Time->isVisible());
    // The stops pane is expected at a fixed height of 300 pixels.
    EXPECT_EQ(fm->GbCruise_Time->height(), 300);
    EXPECT_EQ(fm->GbCruise_Time->title(), QStringLiteral("Ростов - Новочеркасск 101 08:00"));
    EXPECT_EQ(fm->LStation->text(), QStringLiteral("Станция отправления: Ростов"));
    EXPECT_EQ(focused(), fm->DBGCruise_Time);
    const auto cells = [this](int r) {
        QStringList out;
        for (int c = 0; c < TStopsModel::ColumnCount; ++c)
            out << fm->Stops()->data(fm->Stops()->index(r, c), Qt::DisplayRole).toString();
        return out;
    };
    // Fare 100 with the station fee of 10 %; the advance-sale commission of
    // 10 % of the fare without the fee.
    EXPECT_EQ(cells(0), (QStringList{"Ростов", "", "", "08:00", "0.00", "0.00"}));
    EXPECT_EQ(cells(1), (QStringList{"Аксай", "08:30", "00:02", "08:32", "55.00", "60.00"}));
    EXPECT_EQ(cells(2), (QStringList{"Новочеркасск", "09:00", "", "", "110.00", "120.00"}));

    fm->DBGCruise_Time->selectRow(1);
    // F8 makes the selected stop, Аксай, the boarding stop and recomputes every fare from it.
    press(Qt::Key_F8);
    EXPECT_EQ(fm->LStation->text(), QStringLiteral("Станция отправления: Аксай"));
    // The last two columns hold the fares. From Аксай the fare is 60, giving 60 + 6 = 66 and 66 +
    // 6 = 72.
    EXPECT_EQ(cells(2).mid(4), (QStringList{"66.00", "72.00"}));

    press(Qt::Key_F9);
    // F9 hides the stops pane and hands focus back to the trip list.
    EXPECT_FALSE(fm->GbCruise_Time->isVisible());
    EXPECT_EQ(focused(), fm->DBGCruise);
}

TEST_F(CruiseDayList, TimeSearchLandsOnADepartureAtTheSameMinute)
{
    open();
    now = QTime(12, 0, 41);
    // At 12:00:41, Ctrl+T still lands on 102, which leaves at 12:00. The seconds do not push the
    // search past that trip.
    press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(fm->DayList()->row(fm->CurrentRow()).Nomer, "102") << "Ctrl+T at 12:00:41";

    go("101");
    QString shown;
    // The callback runs once the time dialog appears. It records the offered time and confirms it
    // with Enter before press() returns.
    WhenShown([&shown](QDialog* d) {
        shown = d->findChild<TTimeField*>("DtTime")->text();
        Press(d, Qt::Key_Return);
    });
    press(Qt::Key_F5);
    // The dialog offers the clock time without seconds, so 12:00:41 becomes "12:00".
    EXPECT_EQ(shown, "12:00");
    EXPECT_EQ(fm->DayList()->row(fm->CurrentRow()).Nomer, "102") << "F5 with the time as offered";
}

TEST_F(CruiseDayList, TimeSearchSortAndLoadMessage)
{
    seed(sheetScript(2, "SEAT", "45")
         + "INSERT INTO TICKET (CRUISE_WORK, SEAT, PRICE, CHECK_INF, CASHIER) "
           "SELECT CRUISE_WORK, 1, 250.5, 7001, 1 FROM CRUISE_WORK WHERE CRUISE = 2;\n"
         + "INSERT INTO TICKET (CRUISE_WORK, SEAT, PRICE, CHECK_INF, CASHIER) "
           "SELECT CRUISE_WORK, 2, 100, 7002, 1 FROM CRUISE_WORK WHERE CRUISE = 2;\n");
    open();
    now = QTime(17, 30);
    press(Qt::Key_T, Qt::ControlModifier);
    // At 17:30, the next departure from here is 103 at 18:00, its out time at station 1.
    EXPECT_EQ(fm->DayList()->row(fm->CurrentRow()).Nomer, "103");

    fm->GoToTime(QTime(9, 0));
    // 9:00 lands on 102 (12:00), since 101 left at 08:00.
    EXPECT_EQ(fm->DayList()->row(fm->CurrentRow()).Nomer, "102");

    // The single queued answer accepts the sort question. Ctrl+S then reports done and makes row 0
    // current.
    messages.answers = {true};
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.asked, QStringList{"Производить сортировку "});
    EXPECT_EQ(messages.shown, QStringList{" Готово "});
    EXPECT_EQ(fm->CurrentRow(), 0);

    go("102");
    messages.clear();
    press(Qt::Key_F8);
    // Two tickets sold on 102's sheet, 250.5 + 100 = 350.50, are reported with the sum
    // right-aligned in the text.
    EXPECT_EQ(messages.shown, QStringList{" К-во прданных мест 2 на сумму          350.50"});

    QString exported;
    // This opener records the path and reports success instead of opening a document. The previous
    // opener is put back right after the export so other tests keep it.
    const DocumentOpener previous = SetDocumentOpener([&exported](const QString& path) {
        exported = path;
        return true;
    });
    press(Qt::Key_E, Qt::ControlModifier);
    SetDocumentOpener(previous);
    EXPECT_TRUE(exported.endsWith(".xlsx")) << exported.toStdString();
    // The exported file must exist with a non-zero size at the recorded path.
    EXPECT_TRUE(QFileInfo(exported).size() > 0);
}

TEST_F(CruiseDayList, PickerHandsBackTheSheetOrNothing)
{
    seed(sheetScript(2, "CARRIER, FIO_DRIVER", "2, 'Петров П.П.'")
         + "INSERT INTO TICKET (CRUISE_WORK, SEAT, PRICE, PRICE_BAG, CHECK_INF, CASHIER) "
           "SELECT CRUISE_WORK, 1, 100, 20, 7001, 1 FROM CRUISE_WORK WHERE CRUISE = 2;\n"
         + "INSERT INTO TICKET_DOP (TICKET, KOD, KOL, SUMMA) SELECT TICKET, 1, 1, 30 FROM TICKET;\n");
    // dm is started here directly because open() is not used. Each loop turn builds a fresh picker
    // screen on the same dm.
    dm = startDm(db);
    ASSERT_TRUE(dm);
    for (const char* nomer : {"101", "102"}) {
        fm.reset();
        fm = std::make_unique<TFmCruise_Day>(*dm, nullptr, TFmCruise_Day::Mode::Picker);
        ASSERT_TRUE(ShowActive(fm.get()));
        go(nomer);
        press(Qt::Key_Return);
        // In picker mode, Enter closes the screen and leaves the choice in Picked().
        EXPECT_FALSE(fm->isVisible());
        const TFmCruise_Day::TPicked& p = fm->Picked();
        if (QLatin1String(nomer) == QLatin1String("101")) {
            // 101 has no sheet, so the picker hands back key 0 and an empty description.
            EXPECT_EQ(p.sheet, 0);
            EXPECT_EQ(p.description, QString());
            EXPECT_EQ(sheetOf(1), 0) << "the picker creates nothing";
        } else {
            EXPECT_EQ(p.sheet, sheetOf(2));
            // The description joins "Вед. ", the sheet key padded to six digits and the driver
            // from the sheet.
            EXPECT_EQ(p.description, "Вед. " + QString::number(p.sheet).rightJustified(6, '0') + " Водитель Петров П.П.");
            // The carrier comes from the sheet (2), not from trip 102 itself (1).
            EXPECT_EQ(p.carrier, 2);
            EXPECT_DOUBLE_EQ(p.share, 135.0);   // (100 + 20 + 30) x 0.9
        }
    }
}

} // namespace
