// The dispatch pane, driven by keys: model, seats, carrier, plate, route
// buses, failures, registration, the copy buffer, the return to sale.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "test_cruise_day_fixture.h"

using namespace cruiseday;

namespace {

using CruiseDayPane = CruiseDayTest;

// The pane of a trip, its model field focused.
#define OPEN_PANE(nomer)                                 \
    do {                                                 \
        go(nomer);                                       \
        press(Qt::Key_F1);                               \
        ASSERT_TRUE(fm->Pane()->isVisible());            \
        ASSERT_EQ(focused(), fm->Pane()->EdMark_Bus);    \
    } while (0)

// Trip 2 starts blocked and closed, trip 3 is transit with 12 seats. On 102 the model found by "п"
// is 1 and SEAT becomes 30; on transit 103 the model becomes 2 while SEAT keeps its 12. In both
// the status is cleared, closed becomes 'F' and exactly one log entry names the old and new model.
TEST_F(CruiseDayPane, ChosenModelBringsItsSeatsExceptOnTransitTrips)
{
    seed(sheetScript(2, "SEAT, MARK_BUS, CARRIER, STATUS, STATUS_REASON, CLOSED", "44, 2, 1, 'БЛ', NULL, 'T'")
         + sheetScript(3, "SEAT, MARK_BUS, CARRIER, TRANSIT", "12, 1, 2, 'T'"));
    open();
    struct Case { const char* nomer; int trip; const char* search; int model; int seats; const char* log; };
    for (const Case& c : {Case{"102", 2, "п", 1, 30, "Замена марки машины c Неоплан на ПАЗ"},
                          Case{"103", 3, "не", 2, 12, "Замена марки машины c ПАЗ на Неоплан"}}) {
        OPEN_PANE(c.nomer);
        // A typed letter opens the list searching by it.
        type(QString::fromUtf8(c.search));
        // A single typed letter on the model field opens the model list with the letter already in
        // its search field.
        ASSERT_TRUE(fm->Pane()->GbMark_Bus->isVisible());
        EXPECT_EQ(focused(), fm->Pane()->EdFindMark_Bus);
        EXPECT_EQ(fm->Pane()->EdFindMark_Bus->text(), QString::fromUtf8(c.search));
        EXPECT_EQ(fm->Pane()->DBGMark_Bus->model()->rowCount(), 1);
        // The first Enter moves from the search field to the filtered grid, the second picks its
        // row.
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), fm->Pane()->DBGMark_Bus);
        press(Qt::Key_Return);
        EXPECT_FALSE(fm->Pane()->GbMark_Bus->isVisible());
        EXPECT_EQ(focused(), fm->Pane()->DBESeat) << c.nomer;
        EXPECT_EQ(sheetValue(c.trip, "MARK_BUS").toInt(), c.model) << c.nomer;
        EXPECT_EQ(sheetValue(c.trip, "SEAT").toInt(), c.seats) << c.nomer;
        EXPECT_EQ(fm->Pane()->DBESeat->text(), QString::number(c.seats));
        EXPECT_TRUE(sheetValue(c.trip, "STATUS").isNull());
        EXPECT_EQ(sheetValue(c.trip, "CLOSED").toString(), "F");
        EXPECT_EQ(logOf(c.trip), QStringList{QString::fromUtf8(c.log)}) << c.nomer;
        // F9 leaves the pane so the next case can open a fresh one.
        press(Qt::Key_F9);
    }
}

// F2 opens the whole model list of three; a typed fragment is searched as a prefix and finds none,
// while F5 searches it as a fragment and finds the single match.
TEST_F(CruiseDayPane, FragmentSearchAndEscapeInTheModelList)
{
    open();
    OPEN_PANE("101");
    press(Qt::Key_F2);
    ASSERT_TRUE(fm->Pane()->GbMark_Bus->isVisible());
    EXPECT_EQ(fm->Pane()->DBGMark_Bus->model()->rowCount(), 3);
    type(QStringLiteral("лан"));
    EXPECT_EQ(fm->Pane()->DBGMark_Bus->model()->rowCount(), 0) << "a prefix";
    press(Qt::Key_F5);
    EXPECT_EQ(focused(), fm->Pane()->DBGMark_Bus);
    ASSERT_EQ(fm->Pane()->DBGMark_Bus->model()->rowCount(), 1);
    EXPECT_EQ(fm->Pane()->DBGMark_Bus->model()->index(0, 0).data().toString(), QStringLiteral("Неоплан"));
    // Escape closes the list without choosing: focus returns to the model field and neither the
    // sheet nor the log changes.
    press(Qt::Key_Escape);
    EXPECT_FALSE(fm->Pane()->GbMark_Bus->isVisible());
    EXPECT_EQ(focused(), fm->Pane()->EdMark_Bus);
    EXPECT_EQ(sheetValue(1, "MARK_BUS").toInt(), 1) << "nothing chosen";
    EXPECT_EQ(logOf(1), QStringList());
}

// Five tickets sit on seats 41 to 45 of 45. Lowering to 40 logs once, reports 5 seats blocked and
// flags those 5 tickets BLK 'T'. Raising back to 45 logs a second entry but reports nothing and
// leaves the flagged count at 5.
TEST_F(CruiseDayPane, LoweringSeatsLogsOnceAndMovesTheTicketsAboveRaisingMovesNothing)
{
    QString tickets;
    for (int seat = 41; seat <= 45; ++seat)
        tickets += QStringLiteral("INSERT INTO TICKET (CRUISE_WORK, SEAT, PRICE, CHECK_INF, CASHIER) SELECT CRUISE_WORK, "
                                  "%1, 100, %2, 1 FROM CRUISE_WORK WHERE CRUISE = 2;\n")
                       .arg(seat)
                       .arg(9000 + seat);
    seed(sheetScript(2, "SEAT, MARK_BUS, CARRIER", "45, 2, 1") + tickets);
    open();
    OPEN_PANE("102");
    // Enter moves from the model field to the seat field, the text is replaced, and Enter
    // confirms, which must move on to the carrier field.
    const auto setSeats = [this](const QString& n) {
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), fm->Pane()->DBESeat);
        fm->Pane()->DBESeat->selectAll();
        type(n);
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), fm->Pane()->EdCarrier);
    };
    // Counts this sheet's tickets flagged as blocked.
    const QString blocked = QStringLiteral("SELECT COUNT(*) FROM TICKET WHERE BLK = 'T' AND CRUISE_WORK = %1").arg(sheetOf(2));

    setSeats("40");
    EXPECT_EQ(sheetValue(2, "SEAT").toInt(), 40);
    EXPECT_EQ(logOf(2), QStringList{"Изменение к-во мест с 45 на 40"});
    EXPECT_EQ(messages.shown, QStringList{"Заблокировано 5 мест "});
    EXPECT_EQ(value(blocked).toInt(), 5);
    // The pane keeps 40 as its base, which is why the next change is logged as from 40.
    EXPECT_EQ(fm->Pane()->rememberedSeats(), 40);

    messages.clear();
    // F8 returns to the model field, so the helper's first Enter lands on the seat field again.
    press(Qt::Key_F8);   // back to the model field
    setSeats("45");
    EXPECT_EQ(logOf(2), (QStringList{"Изменение к-во мест с 45 на 40", "Изменение к-во мест с 40 на 45"}));
    EXPECT_EQ(messages.shown, QStringList());
    EXPECT_EQ(value(blocked).toInt(), 5);
}

// A seat count never drops below a passenger who cannot be re-seated, and an
// empty field is no count at all: both are refused, the stored count stays.
TEST_F(CruiseDayPane, SeatsAreNotCutBelowPassengersWhoCannotMoveNorCleared)
{
    // Four tickets sit on seats 1 to 4. Cutting to 2 names seats 3 and 4, cutting to 3 names seat
    // 4, and an empty field is rejected as invalid. Each refusal puts 45 back in the field, keeps
    // focus there, stores nothing and logs nothing. 4 seats keep every passenger in place and are
    // accepted.
    QString tickets;
    for (int seat = 1; seat <= 4; ++seat)
        tickets += QStringLiteral("INSERT INTO TICKET (CRUISE_WORK, SEAT, PRICE, CHECK_INF, CASHIER) SELECT CRUISE_WORK, "
                                  "%1, 100, %2, 1 FROM CRUISE_WORK WHERE CRUISE = 2;\n")
                       .arg(seat)
                       .arg(9000 + seat);
    seed(sheetScript(2, "SEAT, MARK_BUS, CARRIER", "45, 2, 1") + tickets);
    open();
    OPEN_PANE("102");
    const struct {
        const char* typed;
        const char* message;
    } refused[] = {
        {"2", " Нельзя уменьшить к-во мест до 2: пассажиров с мест 3, 4 некуда пересадить "},
        {"3", " Нельзя уменьшить к-во мест до 3: пассажиров с мест 4 некуда пересадить "},
        {"", " Не верно указана информация "},
    };
    // Focus moves to the seat field once; refusals keep it there for the following entries.
    press(Qt::Key_Return);
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        ASSERT_EQ(focused(), fm->Pane()->DBESeat);
        fm->Pane()->DBESeat->selectAll();
        // Typing nothing would leave the selected text in place, so the empty case clears the
        // field explicitly.
        if (*c.typed)
            type(c.typed);
        else
            fm->Pane()->DBESeat->clear();
        press(Qt::Key_Return);
        EXPECT_EQ(messages.shown, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(focused(), fm->Pane()->DBESeat);
        EXPECT_EQ(fm->Pane()->DBESeat->text(), "45");
        EXPECT_EQ(sheetValue(2, "SEAT").toInt(), 45);
        EXPECT_TRUE(logOf(2).isEmpty());
    }
    // Four seats hold the four passengers where they sit.
    messages.clear();
    fm->Pane()->DBESeat->selectAll();
    // Seats 1 to 4 all fit within 4, so the cut goes through and focus moves to the carrier field.
    type("4");
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), fm->Pane()->EdCarrier);
    EXPECT_EQ(sheetValue(2, "SEAT").toInt(), 4);
    EXPECT_EQ(logOf(2), QStringList{"Изменение к-во мест с 45 на 4"});
}

// Delete on the model field clears MARK_BUS and SEAT and opens the reason list with its first
// reason highlighted. Enter only holds the picked reason as pending; the failed status, reason,
// closed 'T' and log entry are written by Enter on the carrier field, which also closes the pane
// and leaves the cursor on 101.
TEST_F(CruiseDayPane, FailureIsRecordedOnlyWhenConfirmedOnTheCarrierField)
{
    open();
    OPEN_PANE("101");
    press(Qt::Key_Delete);
    EXPECT_TRUE(sheetValue(1, "MARK_BUS").isNull());
    EXPECT_TRUE(sheetValue(1, "SEAT").isNull());
    ASSERT_TRUE(fm->Pane()->GbReason->isVisible());
    EXPECT_EQ(focused(), fm->Pane()->EdReasons[0]);
    EXPECT_EQ(TFmBase::shownColor(fm->Pane()->EdReasons[0]), TFmBase::choiceFocusColor());
    // Down, Down, Up, Down steps 0, 1, 2, 1, 2, ending on the third reason.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), fm->Pane()->EdReasons[2]);
    press(Qt::Key_Return);
    EXPECT_FALSE(fm->Pane()->GbReason->isVisible());
    EXPECT_EQ(focused(), fm->Pane()->EdCarrier);
    EXPECT_EQ(fm->Pane()->pendingReason(), "C3");
    EXPECT_TRUE(sheetValue(1, "STATUS").isNull()) << "not before the carrier field's Enter";
    // The pending failure is in sight with its reason until it is recorded or dropped.
    EXPECT_TRUE(fm->Pane()->LPendingFailure->isVisible());
    // The pending label starts with the fixed prefix followed by the chosen reason's trimmed text.
    EXPECT_TRUE(fm->Pane()->LPendingFailure->text().startsWith(
        QStringLiteral("Срыв рейса: ") + fm->Pane()->EdReasons[2]->text().trimmed()))
        << fm->Pane()->LPendingFailure->text().toStdString();

    press(Qt::Key_Return);
    EXPECT_EQ(sheetValue(1, "STATUS").toString(), QStringLiteral("РС"));
    EXPECT_EQ(sheetValue(1, "STATUS_REASON").toString(), "C3");
    EXPECT_EQ(sheetValue(1, "CLOSED").toString(), "T");
    EXPECT_EQ(logOf(1), QStringList{"Рейс сорван Статус C3"});
    EXPECT_FALSE(fm->Pane()->isVisible());
    EXPECT_EQ(focused(), fm->DBGCruise);
    EXPECT_EQ(fm->DayList()->row(fm->CurrentRow()).Nomer, "101");
    EXPECT_EQ(fm->DayList()->row(fm->CurrentRow()).Status, QStringLiteral("РС"));

    // A reason picked and the pane left: the failure is dropped.
    OPEN_PANE("102");
    // Delete then Enter picks the first reason, C1.
    press(Qt::Key_Delete);
    press(Qt::Key_Return);
    EXPECT_EQ(fm->Pane()->pendingReason(), "C1");
    // Leaving the pane drops the pending reason, so the reopened pane has none and Enter on the
    // carrier field just moves on to the plate field.
    press(Qt::Key_F9);
    OPEN_PANE("102");
    EXPECT_EQ(fm->Pane()->pendingReason(), QString());
    EXPECT_FALSE(fm->Pane()->LPendingFailure->isVisible());
    fm->Pane()->EdCarrier->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), fm->Pane()->DBENomer_Bus);
    EXPECT_TRUE(sheetValue(2, "STATUS").isNull());
}

// An unknown plate is asked about, and No keeps focus on the plate field. A known plate of model 2
// sets MARK_BUS to 2 while SEAT keeps 30, with no message. A plate on the checklist is stored and
// warned about when the field is left.
TEST_F(CruiseDayPane, PlateLookupTakesTheBusModelAsksForUnknownPlatesWarnsOnTheChecklist)
{
    open();
    OPEN_PANE("101");
    fm->Pane()->DBENomer_Bus->setFocus();

    // Unknown plate, answered No: nothing moves.
    type(QStringLiteral("Х000ХХ99"));
    messages.answers = {false};
    press(Qt::Key_Return);
    EXPECT_EQ(messages.asked, QStringList{"Автобус с указанным номером отсутствует. Продолжить "});
    EXPECT_EQ(focused(), fm->Pane()->DBENomer_Bus);

    // A known plate of another model: the model follows, the seats stay.
    fm->Pane()->DBENomer_Bus->selectAll();
    type(QStringLiteral("А123ВС161"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), fm->Pane()->DBEFio_Driver);
    EXPECT_EQ(sheetValue(1, "NOMER_BUS").toString(), QStringLiteral("А123ВС161"));
    EXPECT_EQ(sheetValue(1, "MARK_BUS").toInt(), 2);
    EXPECT_EQ(sheetValue(1, "SEAT").toInt(), 30);
    EXPECT_EQ(fm->Pane()->EdMark_Bus->text(), QStringLiteral("Неоплан"));
    EXPECT_EQ(messages.shown, QStringList());

    // A plate of the checklist: a warning when the field is left.
    press(Qt::Key_F8);
    fm->Pane()->DBENomer_Bus->selectAll();
    type(QStringLiteral("Е001КХ161"));
    // A Yes is queued for any question this plate may raise; only the warning and the stored plate
    // are checked.
    messages.answers = {true};
    press(Qt::Key_Return);
    EXPECT_EQ(messages.shown, QStringList{" Данный номер в проверочном списке "});
    EXPECT_EQ(sheetValue(1, "NOMER_BUS").toString(), QStringLiteral("Е001КХ161"));
}

// F3 on the carrier field lists buses by carrier, F2 on the plate field lists them by route. On
// trip 101 the picked bus sets plate, model 3 and 19 seats; on trip 102 it sets plate and model 2
// while SEAT keeps 45.
TEST_F(CruiseDayPane, RouteBusesByCarrierOrByRouteSetThePlateAndByTripKindTheModel)
{
    const QString longName = QStringLiteral("ООО «Волгодонское пассажирское автотранспортное предприятие № 1»");
    seed("UPDATE CARRIER SET NAME = 'ООО «Волгодонское пассажирское автотранспортное предприятие № 1»' "
         "WHERE CARRIER = 1;\n");
    open();
    OPEN_PANE("101");   // ПРГ: the model and its seats follow the bus
    fm->Pane()->EdCarrier->setFocus();
    press(Qt::Key_F3);
    ASSERT_TRUE(fm->Pane()->GbBas->isVisible());
    EXPECT_EQ(fm->Pane()->LBasInf->text(), QStringLiteral("По перевозчику"));
    ASSERT_EQ(fm->Pane()->DBGBas->model()->rowCount(), 1);
    {
        // The carrier's whole name fits its column.
        QTableView* g = fm->Pane()->DBGBas;
        const QModelIndex cell = g->model()->index(0, 2);
        ASSERT_EQ(cell.data().toString().trimmed(), longName);
        // The column is at least as wide as the long name drawn in the grid's font, and the
        // tooltip repeats the cell.
        EXPECT_GE(g->columnWidth(2), g->fontMetrics().horizontalAdvance(longName));
        EXPECT_EQ(cell.data(Qt::ToolTipRole), cell.data());
    }
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), fm->Pane()->EdCarrier);

    fm->Pane()->DBENomer_Bus->setFocus();
    press(Qt::Key_F2);
    EXPECT_EQ(fm->Pane()->LBasInf->text(), QStringLiteral("По рейсу"));
    EXPECT_EQ(fm->Pane()->DBGBas->model()->rowCount(), 2);
    // The typed text narrows the route list; Enter moves into the grid holding its single match, a
    // second Enter picks it.
    type("777");
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), fm->Pane()->DBGBas);
    ASSERT_EQ(fm->Pane()->DBGBas->model()->rowCount(), 1);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), fm->Pane()->DBEFio_Driver);
    EXPECT_EQ(sheetValue(1, "NOMER_BUS").toString(), QStringLiteral("В777ОР161"));
    EXPECT_EQ(sheetValue(1, "MARK_BUS").toInt(), 3);
    EXPECT_EQ(sheetValue(1, "SEAT").toInt(), 19);

    press(Qt::Key_F9);
    OPEN_PANE("102");   // ВНР: the model only
    fm->Pane()->DBENomer_Bus->setFocus();
    press(Qt::Key_F2);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(sheetValue(2, "NOMER_BUS").toString(), QStringLiteral("А123ВС161"));
    EXPECT_EQ(sheetValue(2, "MARK_BUS").toInt(), 2);
    EXPECT_EQ(sheetValue(2, "SEAT").toInt(), 45);
}

// F7 on the carrier field registers the bus: at 7:40 TIME_OBR takes the clock, TIME_DEP and
// TIME_ARR become 8:00 and 9:00, CLOSED stays 'F', the pane closes and the row shows the new time.
// From the waybill field the typed waybill is stored along with a new TIME_OBR of 7:45.
TEST_F(CruiseDayPane, RegisteringTheBusStampsTimesAndUpdatesTheRowInPlace)
{
    now = QTime(7, 40);
    open();
    OPEN_PANE("101");
    fm->Pane()->EdCarrier->setFocus();
    press(Qt::Key_F7);
    EXPECT_FALSE(fm->Pane()->isVisible());
    EXPECT_EQ(sheetValue(1, "TIME_OBR").toTime(), QTime(7, 40));
    EXPECT_EQ(sheetValue(1, "TIME_DEP").toTime(), QTime(8, 0));
    EXPECT_EQ(sheetValue(1, "TIME_ARR").toTime(), QTime(9, 0));
    EXPECT_EQ(sheetValue(1, "CLOSED").toString(), "F");
    EXPECT_EQ(row("101").TimeObr, QTime(7, 40));
    EXPECT_EQ(row("101").Seat, 30);

    // From the waybill field, on the key's release, with the typed waybill.
    now = QTime(7, 45);
    OPEN_PANE("101");
    fm->Pane()->DBEBul->setFocus();
    type("12345");
    press(Qt::Key_F7);
    EXPECT_FALSE(fm->Pane()->isVisible());
    EXPECT_EQ(sheetValue(1, "BUL").toString(), "12345");
    EXPECT_EQ(sheetValue(1, "TIME_OBR").toTime(), QTime(7, 45));
    EXPECT_EQ(row("101").TimeObr, QTime(7, 45));
}

// Ctrl+F3 loads the buffer into the sheet, Ctrl+F2 saves the sheet into it, Ctrl+F4 shows it.
// Loaded while empty onto 101 it sets model, carrier, SEAT and DOP_SEAT to 0 and the plate, driver
// and waybill to NULL. Loaded onto transit 103 it brings model, carrier, driver and plate but
// keeps the 12 seats.
TEST_F(CruiseDayPane, CopyBufferCarriesTheBusDataAndAnEmptyOneClearsIt)
{
    seed(sheetScript(2, "SEAT, DOP_SEAT, MARK_BUS, CARRIER, NOMER_BUS, FIO_DRIVER, BUL",
                     "45, 2, 2, 2, 'А123ВС161', 'Петров', '777'")
         + sheetScript(3, "SEAT, MARK_BUS, CARRIER, TRANSIT", "12, 1, 2, 'T'"));
    open();
    // An empty buffer: model and carrier 0, no plate, driver or waybill.
    OPEN_PANE("101");
    press(Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(fm->Pane()->LNote->text(), QStringLiteral("Загружено"));
    EXPECT_EQ(focused(), fm->Pane()->DBEBul);
    for (const char* c : {"MARK_BUS", "CARRIER", "SEAT", "DOP_SEAT"})
        EXPECT_EQ(sheetValue(1, c), QVariant(0)) << c;
    for (const char* c : {"NOMER_BUS", "FIO_DRIVER", "BUL"})
        EXPECT_TRUE(sheetValue(1, c).isNull()) << c;
    press(Qt::Key_F9);

    OPEN_PANE("102");
    press(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(fm->Pane()->LNote->text(), QStringLiteral("Сохранено"));
    QStringList shown;
    // The handler runs when the buffer dialog appears, reads its seven labels in order, then
    // accepts it.
    WhenShown([&shown](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Информация для ведомости"));
        for (const char* name : {"LBufMark_Bus", "LBufSeat", "LBufDop_Seat", "LBufCarrier", "LBufNomer_Bus",
                                 "LBufFio_Driver", "LBufBul"})
            shown << d->findChild<QLabel*>(name)->text();
        d->accept();
    });
    press(Qt::Key_F4, Qt::ControlModifier);
    // Carrier 2 is shown by its name, and DOP_SEAT 2 as the extra seats.
    EXPECT_EQ(shown, (QStringList{"Неоплан", "45", "2", "Южтранс", "А123ВС161", "Петров", "777"}));
    press(Qt::Key_F9);

    // A transit trip keeps its seats.
    OPEN_PANE("103");
    press(Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(sheetValue(3, "MARK_BUS").toInt(), 2);
    EXPECT_EQ(sheetValue(3, "SEAT").toInt(), 12);
    EXPECT_EQ(sheetValue(3, "CARRIER").toInt(), 2);
    EXPECT_EQ(sheetValue(3, "FIO_DRIVER").toString(), QStringLiteral("Петров"));
    EXPECT_EQ(fm->Pane()->DBENomer_Bus->text(), QStringLiteral("А123ВС161"));
}

// F1 on a departed sheet shows the return-to-sale strip with Yes focused; Enter moves to the code
// field, prefilled with the sheet's number. A code that doesn't match is refused with the status
// left departed. The right code clears status and CLOSED, keeps TIME_DEP_FACT, reopens the baggage
// sheet by clearing DAT_CLOSE, logs once and closes the pane.
TEST_F(CruiseDayPane, DepartedSheetGoesBackToSaleOnlyWithItsCode)
{
    seed(sheetScript(2, "SEAT, MARK_BUS, CARRIER, CLOSED, STATUS, TIME_DEP_FACT", "45, 2, 1, 'T', 'РО', '12:03'")
         + "INSERT INTO CRUISE_WORK_BG (NOMER, DAT, DAT_CLOSE) VALUES ('102', CURRENT_DATE, CURRENT_TIMESTAMP);\n");
    open();
    // The sheet number zero-padded to six digits, e.g. 42 becomes "000042".
    const QString roll = QString::number(sheetOf(2)).rightJustified(6, '0');
    go("102");
    press(Qt::Key_F1);
    ASSERT_TRUE(fm->Pane()->GbRetSale->isVisible());
    EXPECT_EQ(focused(), fm->Pane()->BtRetYes);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), fm->Pane()->EdRoll);
    EXPECT_EQ(fm->Pane()->EdRoll->text(), roll);

    // Typing 1 into the prefilled field leaves text that no longer equals the code.
    type("1");
    press(Qt::Key_Return);
    EXPECT_EQ(messages.shown, QStringList{" Не верно указан код ведомости "});
    EXPECT_EQ(sheetValue(2, "STATUS").toString(), QStringLiteral("РО"));

    fm->Pane()->EdRoll->setText(roll);
    press(Qt::Key_Return);
    EXPECT_TRUE(sheetValue(2, "STATUS").isNull());
    EXPECT_EQ(sheetValue(2, "CLOSED").toString(), "F");
    EXPECT_EQ(sheetValue(2, "TIME_DEP_FACT").toTime(), QTime(12, 3));
    EXPECT_TRUE(value("SELECT DAT_CLOSE FROM CRUISE_WORK_BG").isNull());
    EXPECT_EQ(logOf(2), QStringList{" Возврат ведомости в продажу "});
    EXPECT_FALSE(fm->Pane()->isVisible());
    EXPECT_EQ(row("102").Status, QString());
}

// No on the return strip closes the pane and leaves the sheet departed. On 101, F11 jumps to the
// extra seats field with its text selected, so the typed 3 replaces the 0; Enter stores 3, closes
// the pane and leaves CLOSED at 'F'.
TEST_F(CruiseDayPane, NoOnTheDepartedStripAndExtraSeats)
{
    seed(sheetScript(2, "SEAT, MARK_BUS, CARRIER, CLOSED, STATUS", "45, 2, 1, 'T', 'РО'"));
    open();
    go("102");
    press(Qt::Key_F1);
    fm->Pane()->BtRetNo->setFocus();
    press(Qt::Key_Return);
    EXPECT_FALSE(fm->Pane()->isVisible());
    EXPECT_EQ(sheetValue(2, "STATUS").toString(), QStringLiteral("РО"));

    OPEN_PANE("101");
    press(Qt::Key_Return);
    fm->Pane()->DBEDop_Seat->setText("0");   // as a sheet with no extra seats shows
    press(Qt::Key_F11);
    EXPECT_EQ(focused(), fm->Pane()->DBEDop_Seat);
    EXPECT_EQ(fm->Pane()->DBEDop_Seat->selectedText(), "0") << "typing replaces it";
    type("3");
    press(Qt::Key_Return);
    EXPECT_FALSE(fm->Pane()->isVisible());
    EXPECT_EQ(sheetValue(1, "DOP_SEAT").toInt(), 3);
    EXPECT_EQ(sheetValue(1, "CLOSED").toString(), "F");
}

} // namespace
