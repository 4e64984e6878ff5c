// The dispatcher's log: a sheet found (or made) by trip number and date, and
// what the reduced dispatch pane does differently from the current schedule's.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "dispatch/fm_disp_magazin.h"
#include "test_cruise_day_fixture.h"
#include "ui/common/entry_fields.h"
#include "ui/common/pickers.h"

using namespace cruiseday;

namespace {

// The log screen is built on the shared cruise-day fixture's database and message capture, with
// its own data module.
class DispMagazinTest : public CruiseDayTest {
protected:
    void SetUp() override
    {
        CruiseDayTest::SetUp();
        // ASSERT_* in the base SetUp only leaves that function, so the derived setup checks for a
        // fatal failure before starting the data module on a broken database.
        if (HasFatalFailure())
            return;
        dm = startDm(db);
        ASSERT_TRUE(dm);
        log = std::make_unique<TFmDispMagazin>(*dm);
        ASSERT_TRUE(ShowActive(log.get()));
        // Startup messages are cleared so every test starts with an empty capture.
        messages.clear();
    }
    void TearDown() override
    {
        // The screen goes before the base teardown.
        log.reset();
        CruiseDayTest::TearDown();
    }

    // Types the number, picks the date and presses Enter on it.
    void openSheet(const QString& number, const QDate& date)
    {
        log->EdNomer->setFocus();
        log->EdNomer->clear();
        Type(log.get(), number);
        Press(log.get(), Qt::Key_Return);
        log->DtDate->setDate(date);
        Press(log.get(), Qt::Key_Return);
    }
    void press(int key, Qt::KeyboardModifiers m = Qt::NoModifier) { Press(log.get(), key, m); }
    QWidget* focused() const { return Focused(log.get()); }
    // Returns the sheet key for a trip and date, or 0 when no sheet exists, because the empty
    // result converts to 0. The date is written in the dd.MM.yyyy form used by the other literals
    // here.
    int sheetOn(int trip, const QDate& d) const
    {
        return value(QStringLiteral("SELECT CRUISE_WORK FROM CRUISE_WORK WHERE CRUISE = %1 AND DAT = '%2'")
                         .arg(trip)
                         .arg(d.toString("dd.MM.yyyy")))
            .toInt();
    }
    // Log lines are read in key order, which is the order they were written.
    QStringList logLines(int sheet) const
    {
        QStringList out;
        QSqlQuery q(dm->DbReadTrans());
        q.exec(QStringLiteral("SELECT INF FROM CRUISE_WORK_BOOK WHERE CRUISE_WORK = %1 ORDER BY CRUISE_WORK_BOOK")
                   .arg(sheet));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    std::unique_ptr<TFmDispMagazin> log;
    // Both dates are computed once when the fixture is created, so a test that crosses midnight
    // still compares against the same day.
    const QDate today = QDate::currentDate();
    const QDate tomorrow = QDate::currentDate().addDays(1);
};

} // namespace

TEST_F(DispMagazinTest, RefusalsWriteNothing)
{
    QSqlError err;
    // With no period kind, trip 2 has no run on any date, giving the "no trip on that date" case
    // for 102.
    ASSERT_TRUE(execOn(dm->DbFastTrans(), "UPDATE CRUISE SET VID_PERIOD = NULL WHERE CRUISE = 2", {}, &err));
    struct Case {
        const char* number;
        QDate date;
        const char* message;
    } cases[] = {
        {"", tomorrow, " Не указан номер рейса "},
        {"101", today.addDays(-1), " Не верно указана дата "},
        {"999", tomorrow, " Отсутствует номер рейса "},
        {"102", tomorrow, "Рейс на указанную дату отсутствует "},
    };
    for (const Case& c : cases) {
        messages.clear();
        log->EdNomer->setText(QString::fromUtf8(c.number));
        log->DtDate->setDate(c.date);
        EXPECT_FALSE(log->OpenSheet()) << c.number;
        EXPECT_EQ(messages.shown, QStringList{QString::fromUtf8(c.message)}) << c.number;
        EXPECT_FALSE(log->Pane()->isVisible());
    }
    // No refusal may create a sheet, so the table is still empty afterwards.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CRUISE_WORK").toInt(), 0);
}

TEST_F(DispMagazinTest, TomorrowsSheetIsMadeAndABusRecordedThroughTheKeys)
{
    // Tomorrow has no sheet yet; opening creates one and focuses the bus model field.
    openSheet("101", tomorrow);
    const int sheet = sheetOn(1, tomorrow);
    ASSERT_GT(sheet, 0);
    ASSERT_TRUE(log->Pane()->isVisible());
    EXPECT_EQ(focused(), log->Pane()->EdMark_Bus);
    EXPECT_EQ(log->LRoute->text(), QStringLiteral("Ростов - Новочеркасск"));

    // A typed letter does not open the list here; F2 does.
    Type(log.get(), QStringLiteral("н"));
    EXPECT_FALSE(log->Pane()->GbMark_Bus->isVisible());
    press(Qt::Key_F2);
    ASSERT_EQ(focused(), log->Pane()->EdFindMark_Bus);
    // Esc does not close the list here, so it stays open and the search text can still be typed.
    press(Qt::Key_Escape);   // no Esc in the log's lists
    EXPECT_TRUE(log->Pane()->GbMark_Bus->isVisible());
    Type(log.get(), QStringLiteral("Нео"));
    // The first Enter picks the filtered model and the second confirms it. The sheet then takes
    // the model's 45 seats and moves on to the carrier.
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    // The model's seats, and on to the carrier.
    EXPECT_EQ(value(QStringLiteral("SELECT MARK_BUS || ':' || SEAT FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet))
                  .toString(),
              QStringLiteral("2:45"));
    EXPECT_EQ(focused(), log->Pane()->EdCarrier);
    // The model change is written to the log as one line naming the old and new model.
    EXPECT_EQ(logLines(sheet), QStringList{QStringLiteral("Замена марки машины c ПАЗ на Неоплан")});

    press(Qt::Key_Return);
    EXPECT_EQ(focused(), log->Pane()->DBENomer_Bus);
    Type(log.get(), QStringLiteral("Х999ХХ61"));
    // Here the plate is saved as typed, with no lookup or question.
    press(Qt::Key_Return);   // no plate lookup: straight on
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_EQ(focused(), log->Pane()->DBEFio_Driver);
    EXPECT_EQ(value(QStringLiteral("SELECT NOMER_BUS FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet)).toString(),
              QStringLiteral("Х999ХХ61"));

    // F9: back to the number, everything forgotten.
    press(Qt::Key_F9);
    EXPECT_FALSE(log->Pane()->isVisible());
    EXPECT_EQ(log->EdNomer->text(), QString());
    EXPECT_EQ(log->DtDate->date(), today);
    EXPECT_EQ(focused(), log->EdNomer);
}

TEST_F(DispMagazinTest, TransitTripTakesTheModelsSeatsAndSeatChangeIsLoggedOnLeaving)
{
    openSheet("103", tomorrow);
    const int sheet = sheetOn(3, tomorrow);
    ASSERT_GT(sheet, 0);
    // Picking the Газ model sets the seat count to that model's 19.
    press(Qt::Key_F2);
    Type(log.get(), QStringLiteral("Газ"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(value(QStringLiteral("SELECT SEAT FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet)).toInt(), 19);

    // Remembered on entering the field: 19; 20 is one line.
    log->Pane()->DBESeat->setFocus();
    log->Pane()->DBESeat->setText("20");
    log->Pane()->EdCarrier->setFocus();
    EXPECT_EQ(logLines(sheet).last(), QStringLiteral("Изменение к-во мест с 19 на 20"));
}

TEST_F(DispMagazinTest, F3BlocksEvenADepartedSheetAndLeavesATrace)
{
    // Without an open sheet, F3 does nothing and shows nothing.
    press(Qt::Key_F3);   // no sheet: nothing
    EXPECT_TRUE(messages.shown.isEmpty());
    QSqlError err;
    // A departed and closed sheet for today is inserted so the test can check that F3 still blocks
    // it.
    ASSERT_TRUE(execOn(dm->DbFastTrans(),
                       "INSERT INTO CRUISE_WORK (CRUISE, DAT, STATUS, CLOSED) VALUES (1, CURRENT_DATE, 'РО', 'T')", {},
                       &err));
    openSheet("101", today);
    const int sheet = sheetOn(1, today);
    ASSERT_TRUE(log->Pane()->isVisible());
    EXPECT_EQ(log->DBEStatus->text(), QStringLiteral("РО"));
    // The first F3 sets the status to БЛ. The second clears the status to NULL rather than
    // restoring РО. Each press adds one log line.
    press(Qt::Key_F3);
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet)).toString(),
              QStringLiteral("БЛ"));
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Райс заблокирован ")});
    EXPECT_EQ(focused(), log->EdNomer);
    press(Qt::Key_F3);
    EXPECT_TRUE(value(QStringLiteral("SELECT STATUS FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet)).isNull());
    EXPECT_EQ(messages.shown.last(), QStringLiteral("Райс разблокирован "));
    EXPECT_EQ(logLines(sheet), (QStringList{QStringLiteral("Заблокировано "), QStringLiteral("Разблокировано ")}));
}

TEST_F(DispMagazinTest, F7OnTheCarrierOnlyStampsTheRegistration)
{
    // The fixture's clock is set, so the stamped time is known.
    now = QTime(7, 40);
    openSheet("101", today);
    const int sheet = sheetOn(1, today);
    log->Pane()->EdCarrier->setFocus();
    // F7 on the carrier field writes only the registration time; the departure time stays NULL. It
    // then closes the pane and returns to the number.
    press(Qt::Key_F7);
    EXPECT_EQ(value(QStringLiteral("SELECT TIME_OBR FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet)).toTime(),
              QTime(7, 40));
    EXPECT_TRUE(value(QStringLiteral("SELECT TIME_DEP FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet)).isNull());
    EXPECT_FALSE(log->Pane()->isVisible());
    EXPECT_EQ(focused(), log->EdNomer);
}

TEST_F(DispMagazinTest, FailureOfEightReasonsKeepsNumberAndDate)
{
    openSheet("101", tomorrow);
    const int sheet = sheetOn(1, tomorrow);
    // The failure reasons are eight fields, the second of which is the С2 text.
    EXPECT_EQ(log->Pane()->EdReasons.size(), 8);
    EXPECT_EQ(log->Pane()->EdReasons[1]->text(), QStringLiteral("С2 - СРЫВ ПО ТЕХН. ИСП"));
    // Delete starts a failure. Down moves from the first reason to the second, and Enter takes it
    // and moves to the carrier. The last Enter writes status РС, reason C2 and closed T together,
    // as the concatenated value shows.
    press(Qt::Key_Delete);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), log->Pane()->EdCarrier);
    press(Qt::Key_Return);
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS || STATUS_REASON || CLOSED FROM CRUISE_WORK WHERE CRUISE_WORK = %1")
                        .arg(sheet))
                  .toString(),
              QStringLiteral("РСC2T"));
    EXPECT_EQ(logLines(sheet), QStringList{QStringLiteral("Рейс сорван Статус C2")});
    EXPECT_FALSE(log->Pane()->isVisible());
    // After a failure, the number and date are kept, unlike after F9.
    EXPECT_EQ(log->EdNomer->text(), QStringLiteral("101"));
    EXPECT_EQ(log->DtDate->date(), tomorrow);
    EXPECT_EQ(focused(), log->EdNomer);
}

TEST_F(DispMagazinTest, ANumberOfSeveralTripsIsChosenThroughTheSchedule)
{
    QSqlError err;
    // Giving trip 2 the number 101 makes that number ambiguous, so opening by number is refused
    // with a hint to use F2.
    ASSERT_TRUE(execOn(dm->DbFastTrans(), "UPDATE CRUISE SET NOMER = '101' WHERE CRUISE = 2", {}, &err));
    log->EdNomer->setText("101");
    log->DtDate->setDate(tomorrow);
    EXPECT_FALSE(log->OpenSheet());
    EXPECT_EQ(messages.shown,
              QStringList{QStringLiteral(" Номер рейса 101 есть у нескольких рейсов. Выберите рейс (F2) ")});

    // The trip picker is replaced only around the F2 press and restored at once, so later tests
    // see the previous one.
    const TPicker previous = InstallPicker(TBook::Trip, [](TDmSt&, QWidget*, const QString&) {
        return TPick{2, QStringLiteral("101")};
    });
    log->EdNomer->setFocus();
    press(Qt::Key_F2);
    InstallPicker(TBook::Trip, previous);
    EXPECT_EQ(log->EdNomer->text(), QStringLiteral("101"));
    // The chosen trip key, not the number, decides which sheet is made: trip 2 gets one and trip 1
    // none.
    EXPECT_TRUE(log->OpenSheet());
    EXPECT_EQ(log->Trip(), 2);
    EXPECT_GT(sheetOn(2, tomorrow), 0);
    EXPECT_EQ(sheetOn(1, tomorrow), 0);
}

TEST_F(DispMagazinTest, WhatTheLogsPaneLeavesOut)
{
    openSheet("101", today);
    const int sheet = sheetOn(1, today);
    TCruiseDispatchPane* pane = log->Pane();
    // The reduced pane hides the extra-seat field and the copy buffer, and leaves the extra-seat
    // field out of its field order.
    EXPECT_FALSE(pane->DBEDop_Seat->isVisible());
    EXPECT_FALSE(pane->LBuffer->isVisible());
    EXPECT_FALSE(pane->fields().contains(pane->DBEDop_Seat));
    EXPECT_EQ(pane->EdMark_Bus->statusTip(),
              QStringLiteral("Enter-к перевозчикук Delete - срыв рейса F2 - справочник марок машин F9 - рейсы F10 - "
                             "ВЫХОД"));

    // No copy buffer.
    dm->BufCruiseWork.NomerBus = QStringLiteral("Т555ТТ61");
    // Ctrl+F3 would paste the buffer on the current schedule. Here the plate stays NULL although
    // the buffer holds one.
    press(Qt::Key_F3, Qt::ControlModifier);
    EXPECT_TRUE(value(QStringLiteral("SELECT NOMER_BUS FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet)).isNull());

    // A plate of the checklist passes without a warning; the waybill's F7 does nothing.
    pane->DBENomer_Bus->setFocus();
    Type(log.get(), QStringLiteral("Е001КХ161"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), pane->DBEBul);
    press(Qt::Key_F7);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(value(QStringLiteral("SELECT TIME_OBR FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet)).isNull());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();

    // F3 on the carrier field blocks the sheet (there is no route-bus list).
    pane->EdCarrier->setFocus();
    press(Qt::Key_F3);
    EXPECT_FALSE(pane->GbBas->isVisible());
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Райс заблокирован ")});
}

TEST_F(DispMagazinTest, LeavingThePickerOnAPastDateKeepsIt)
{
    log->DtDate->setFocus();
    log->DtDate->setDate(today.addDays(-1));
    log->EdNomer->setFocus();
    // Waiting lets the event loop run the date's focus-out check. That check shows the message and
    // puts focus back on the date.
    QTest::qWait(20);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Не верно указана дата ")});
    EXPECT_EQ(focused(), log->DtDate);
}
