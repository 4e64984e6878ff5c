// The transfer window and its doors from the current schedule.
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>

#include "dispatch/fm_all_trans.h"
#include "dispatch/fm_trans_plant.h"
#include "dispatch/test_cruise_day_fixture.h"
#include "ui/common/table_model.h"

namespace {

using cruiseday::CruiseDayTest;

// Sheet 10: trip 101 today with seats 1, 2 to Новочеркасск (3) and seat 3 to
// Аксай (2); sheet 20: trip 102 today, 45 seats, calls at 3 only.
const char* kSeed = R"(
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (10, 1, CURRENT_DATE, 30);
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (20, 2, CURRENT_DATE, 45);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE) VALUES (101, 10, 1, 1, 3, 501, 100);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE) VALUES (102, 10, 2, 1, 3, 502, 100);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE) VALUES (103, 10, 3, 1, 2, 503, 50);
EXECUTE PROCEDURE RET_INF_SEAT(10, 1);
EXECUTE PROCEDURE RET_INF_SEAT(20, 1);
)";

// Every test here starts from the cruise-day base data plus kSeed, with the data module already
// started on the test database, and reaches the transfer window only through window().
class TransPlantTest : public CruiseDayTest {
protected:
    void SetUp() override
    {
        CruiseDayTest::SetUp();
        // Runs only after the base SetUp, since kSeed inserts no trips or stations of its own, yet
        // its sheets point at trips 1 and 2 and its tickets at stations 1 to 3.
        seed(kSeed);
        dm = startDm(db);
        // An ASSERT in SetUp ends the test before its body, so no body runs with a null data
        // module.
        ASSERT_TRUE(dm);
    }

    // The window on trip 101 today, destination `station` current, target 102.
    std::unique_ptr<TFmTransPlant> window(int station)
    {
        // The window is given a trip number and a date, not a sheet; LoadSources must turn "101"
        // into sheet 10, which the next checks confirm.
        auto w = std::make_unique<TFmTransPlant>(*dm, "101", QDate::currentDate());
        EXPECT_TRUE(ShowActive(w.get()));
        w->LoadSources();
        EXPECT_EQ(w->Source(), 10);
        // Makes current the row whose RTO_ST equals station; with several matches the last one
        // wins, and with none the current row stays where LoadSources left it.
        for (int r = 0; r < w->Destinations()->rowCount(); ++r)
            if (w->Destinations()->value(r, "RTO_ST").toInt() == station)
                w->DBGDest->setCurrentIndex(w->Destinations()->index(r, 0));
        w->EdTarget->setText("102");
        w->LoadTargets();
        EXPECT_EQ(w->Target(), 20);
        // Focus picks what the function keys act on: here the ticket grid, so F4 moves, while the
        // first test focuses DBGTrans to make the same key undo.
        w->DBGTicket->setFocus();
        // Drops whatever loading showed, so each test's message checks count only its own key
        // presses.
        messages.clear();
        return w;
    }

    // Joins sheet and seat in SQL, so ticket 101 moved to seat 1 of sheet 20 reads "20/1".
    QString where(int ticket)
    {
        return value(QString("SELECT CRUISE_WORK || '/' || SEAT FROM TICKET WHERE TICKET = %1").arg(ticket)).toString();
    }
    // TICKET_SEL is the sheet's stored count of seated tickets, which moves and undos must keep in
    // step; sheet 10 starts at 3 with kSeed.
    int stored(int sheet)
    {
        return value(QString("SELECT TICKET_SEL FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet)).toInt();
    }
};

TEST_F(TransPlantTest, F4MovesTheDestinationAndBothCountsFollowThenUndoAll)
{
    // With destination 3 the grid holds only tickets 101 and 102; ticket 103 goes to station 2 and
    // is not listed.
    auto w = window(3);
    ASSERT_EQ(w->Tickets()->rowCount(), 2);
    EXPECT_EQ(w->TargetFree(), 45);
    // Queues the answer to the confirmation question that F4 asks before it moves anything.
    messages.answers = {true};
    Press(w.get(), Qt::Key_F4);
    EXPECT_EQ(messages.asked, QStringList{" Производить пересадку "});
    EXPECT_EQ(messages.shown, QStringList{" Готово "});
    // Both tickets keep their seat numbers on sheet 20, where seats 1 and 2 are free, and ticket
    // 103 stays behind.
    EXPECT_EQ(where(101), "20/1");
    EXPECT_EQ(where(102), "20/2");
    EXPECT_EQ(where(103), "10/3");
    // Counts follow the move: sheet 10 goes from 3 to 1 and sheet 20 from 0 to 2.
    EXPECT_EQ(stored(10), 1);
    EXPECT_EQ(stored(20), 2);
    EXPECT_EQ(w->Moves()->rowCount(), 2);
    // The target's tickets tell where they came from.
    ASSERT_EQ(w->TargetTickets()->rowCount(), 2);
    EXPECT_EQ(w->TargetTickets()->value(0, "INF_TRANS").toString(),
              "С " + QDate::currentDate().toString("dd.MM.yyyy") + "/101/меcто 1");

    messages.clear();
    messages.answers = {true};
    // With the moves grid focused, the same key undoes every listed move after asking a different
    // question.
    w->DBGTrans->setFocus();
    Press(w.get(), Qt::Key_F4);
    EXPECT_EQ(messages.asked, QStringList{"Отменить пересадку "});
    EXPECT_EQ(messages.shown, QStringList{" Готово "});
    EXPECT_EQ(where(101), "10/1");
    EXPECT_EQ(where(102), "10/2");
    // After the undo both stored counts are back at their seeded values.
    EXPECT_EQ(stored(10), 3);
    EXPECT_EQ(stored(20), 0);
    EXPECT_EQ(w->Moves()->rowCount(), 0);
}

TEST_F(TransPlantTest, SkippedDestinationSaysWhyAndMarkedMovesOnlyMarked)
{
    auto w = window(2);   // Аксай: trip 102 does not call there
    messages.answers = {true};
    Press(w.get(), Qt::Key_F4);
    // The refusal names the seat it skipped, and that ticket stays on sheet 10.
    EXPECT_EQ(messages.shown, QStringList{"Станция отсутствует в указанном рейсе (место 3) "});
    EXPECT_EQ(where(103), "10/3");

    // A second window, on destination 3, where both remaining tickets can move.
    auto v = window(3);
    Press(v.get(), Qt::Key_F6);   // marks seat 1, steps to seat 2
    EXPECT_EQ(v->Marked(), std::vector<int>{1});
    messages.answers = {true};
    // F7 moves only the marked tickets, so seat 2 stays on sheet 10, and the marks are cleared
    // afterwards.
    Press(v.get(), Qt::Key_F7);
    EXPECT_EQ(messages.shown, QStringList{" Готово "});
    EXPECT_EQ(where(101), "20/1");
    EXPECT_EQ(where(102), "10/2");
    EXPECT_TRUE(v->Marked().empty());
}

TEST_F(TransPlantTest, TypedSeatMovesThereAndATakenSeatIsRefused)
{
    auto w = window(3);
    // F3 opens the seat page for the current ticket, seat 1.
    Press(w.get(), Qt::Key_F3);
    EXPECT_EQ(w->PcPages->currentIndex(), 1);
    ASSERT_TRUE(w->EdSeat->isEnabled());
    // Return with an empty seat field is refused with a message and moves nothing.
    Press(w.get(), Qt::Key_Return);
    EXPECT_EQ(messages.shown, QStringList{" Не указано место "});
    messages.clear();
    Type(w.get(), "44");
    Press(w.get(), Qt::Key_Return);
    EXPECT_EQ(messages.shown, QStringList{" Готово "});
    // The typed seat is used as given, and the window goes back to the first page.
    EXPECT_EQ(where(101), "20/44");
    EXPECT_EQ(w->PcPages->currentIndex(), 0);

    messages.clear();
    // With 101 gone from the list, the request now concerns 102; seat 44, now held by 101, is
    // refused and 102 stays put.
    Press(w.get(), Qt::Key_F3);
    Type(w.get(), "44");
    Press(w.get(), Qt::Key_Return);
    EXPECT_EQ(messages.shown, QStringList{" Данное место не доступно для пересадки "});
    EXPECT_EQ(where(102), "10/2");
}

TEST_F(TransPlantTest, SeatViewDrawsTwentySeatsARowAlsoAboveEighty)
{
    // With 90 seats the grid needs five rows of 20: seat 21 opens row 1, seat 90 sits in row 4 at
    // column 9, and cells past it stay blank.
    write("UPDATE CRUISE_WORK SET SEAT = 90 WHERE CRUISE_WORK = 20");
    auto w = window(3);
    w->CbView->setCurrentIndex(1);
    w->ShowSeats();
    EXPECT_EQ(w->SgSeats->rowCount(), 5);
    EXPECT_EQ(w->SgSeats->item(1, 0)->text(), "21");
    EXPECT_EQ(w->SgSeats->item(4, 9)->text(), "90");
    EXPECT_EQ(w->SgSeats->item(4, 10)->text(), "  ");

    // View 0 blanks taken seats and keeps free ones numbered: here the first three cells are taken
    // and the fourth shows 4.
    w->CbView->setCurrentIndex(0);
    w->ShowSeats();
    EXPECT_EQ(w->SgSeats->item(0, 0)->text(), "  ");   // sold
    EXPECT_EQ(w->SgSeats->item(0, 3)->text(), "4");
    EXPECT_EQ(w->SgSeats->item(1, 0)->text(), "21");
}

TEST_F(TransPlantTest, SearchListsLaterTripsToTheDestinationAndMakesTheChosenSheet)
{
    auto w = window(3);
    // With the destination grid focused, F5 opens the search page.
    w->DBGDest->setFocus();
    Press(w.get(), Qt::Key_F5);
    EXPECT_EQ(w->PcPages->currentIndex(), 2);
    QStringList found;
    for (int r = 0; r < w->Found()->rowCount(); ++r)
        found << w->Found()->value(r, "NOMER").toString();
    // After 08:00, from here to Новочеркасск: not 104 (it ends here), not 105 (no time).
    EXPECT_EQ(found, (QStringList{"102", "103"}));
    EXPECT_NEAR(w->Found()->value(0, "PRICE").toDouble(), 0.0, 0.001);
    // No sheet exists yet for trip 3 today, so choosing its row must create one.
    ASSERT_EQ(sheetOf(3), 0);
    w->DBGSearch->setCurrentIndex(w->Found()->index(1, 0));
    // Return on the chosen row makes the new sheet the target, shows its trip number and goes back
    // to the first page.
    Press(w.get(), Qt::Key_Return);
    EXPECT_NE(sheetOf(3), 0);
    EXPECT_EQ(w->Target(), sheetOf(3));
    EXPECT_EQ(w->PcPages->currentIndex(), 0);
    EXPECT_EQ(w->EdTarget->text(), "103");
}

TEST_F(TransPlantTest, InformationWindowsListTheMovesAndTheSeats)
{
    auto w = window(3);
    messages.answers = {true};
    Press(w.get(), Qt::Key_F2);   // seat 1 -> the first free seat of 102
    ASSERT_EQ(where(101), "20/1");
    // An extra seat on ticket 103, which stays on sheet 10, for the information window to show.
    write("UPDATE TICKET SET DOP_SEAT = 7 WHERE TICKET = 103");

    TFmAllTrans all(*dm, 10);
    all.Load();
    ASSERT_EQ(all.List()->rowCount(), 1);
    // The sheet number is shown padded to six digits: 10 becomes "000010".
    EXPECT_EQ(all.EdSheet->text(), "000010");
    EXPECT_EQ(all.List()->value(0, "RNOMER").toString(), "102");
    EXPECT_EQ(all.List()->value(0, "RNTO_ST").toString(), "Новочеркасск");
    EXPECT_EQ(all.List()->value(0, "RTIME_DEP").toTime(), QTime(12, 0));

    TFmInfCruise_Work inf(*dm, 10, "08:00 101");
    inf.Load();
    ASSERT_EQ(inf.Seats()->rowCount(), 2);   // seats 2 and 3 are left
    EXPECT_EQ(inf.Seats()->value(0, "SEAT").toInt(), 2);
    EXPECT_EQ(inf.Seats()->value(1, "DOP_SEAT").toInt(), 7);
    ASSERT_EQ(inf.Stations()->rowCount(), 2);
    // The station rows together must count the two tickets left on the sheet.
    int total = 0;
    for (int r = 0; r < 2; ++r)
        total += inf.Stations()->value(r, "KOL").toInt();
    EXPECT_EQ(total, 2);
}

TEST_F(TransPlantTest, FewerFreeSeatsThanTicketsMovesTheFirstInSeatOrder)
{
    // One seat on the target: only the first ticket in seat order fits.
    write("UPDATE CRUISE_WORK SET SEAT = 1 WHERE CRUISE_WORK = 20");
    auto w = window(3);
    EXPECT_EQ(w->TargetFree(), 1);
    messages.answers = {true};
    Press(w.get(), Qt::Key_F4);
    EXPECT_EQ(messages.shown, QStringList{" Готово "});
    EXPECT_EQ(where(101), "20/1");
    EXPECT_EQ(where(102), "10/2");

    // The target is full now.
    messages.clear();
    // With no free seat left, F4 shows a message and asks nothing.
    EXPECT_EQ(w->TargetFree(), 0);
    Press(w.get(), Qt::Key_F4);
    EXPECT_EQ(messages.shown, QStringList{" Отсутствуют места "});
    EXPECT_TRUE(messages.asked.isEmpty());
}

TEST_F(TransPlantTest, MovingOntoTheSourceItselfIsRefused)
{
    auto w = window(3);
    // Pointing the target at the source's own trip resolves it to sheet 10 too.
    w->EdTarget->setText("101");
    w->LoadTargets();
    ASSERT_EQ(w->Target(), 10);
    messages.answers = {true};
    Press(w.get(), Qt::Key_F2);
    // The move is refused before anything changes.
    EXPECT_EQ(messages.shown, QStringList{" Совпадение ведомостей "});
    EXPECT_EQ(where(101), "10/1");
}

TEST_F(TransPlantTest, CurrentScheduleKeysOpenTheWindows)
{
    QStringList opened;
    QString title;
    // Replaces how transfer dialogs are run: instead of showing them, the runner records each
    // dialog's object name and, for the information window, its title.
    const TModalRunner previous = SetTransferRunner([&](QDialog& d) {
        opened << d.objectName();
        if (auto* info = qobject_cast<TFmInfCruise_Work*>(&d))
            title = info->EdTitle->text();
    });
    open();
    go("101");
    // With no moves on the sheet, Ctrl+F9 shows a message and opens no window, so it adds nothing
    // to opened.
    press(Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(messages.shown, QStringList{" Отсутствует информация "});
    press(Qt::Key_F7);
    EXPECT_EQ(title, "08:00 101 Ростов - Новочеркасск");
    press(Qt::Key_F9);
    // A move row written behind the window's back, so the next F9 must read the count again.
    write("INSERT INTO TRANSPLAN (TICKET, OLD_SEAT, NEW_SEAT, CRUISE_WORK, L_CRUISE_WORK) VALUES (101, 1, 1, 20, 10)");
    press(Qt::Key_F9);   // the count of moves is read again afterwards
    EXPECT_EQ(row("101").Trans, 1);
    press(Qt::Key_F9, Qt::ControlModifier);
    // Four windows in order: information, the transfer window twice and the list of moves, which
    // Ctrl+F9 opens now that a move exists.
    EXPECT_EQ(opened, (QStringList{"FmInfCruise_Work", "FmTransPlant", "FmTransPlant", "FmAllTrans"}));
    // Puts the saved runner back; only EXPECT checks come before it, so it runs even when one of
    // them fails.
    SetTransferRunner(previous);
}

} // namespace
