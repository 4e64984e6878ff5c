// The day list's sheet operations, driven by keys: blocking (F2), transit
// reception (F4), closing for departure (F6), back to sale (F11).
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "test_cruise_day_fixture.h"

using namespace cruiseday;

namespace {

using CruiseDayOps = CruiseDayTest;

// Each case seeds a fresh database with trip 2's sheet in a given status and closed flag, presses
// F2 on trip 102, and checks what was asked and shown, the stored status, the log and the list
// row. Failed and departed sheets are left alone without a question. An open sheet answered Yes
// becomes blocked. A blocked sheet with closed 'F' goes back to a NULL status, but with closed
// NULL it is blocked again and logged as blocked.
TEST_F(CruiseDayOps, BlockingFollowsTheStatusTheClosedFlagAndTheAnswer)
{
    // The confirmation text F2 is expected to ask whenever it asks at all.
    const QString ask = QStringLiteral(" Изменить статус ведомости ");
    struct Case {
        const char* name;
        const char* status;   // SQL literal
        const char* closed;
        bool answer;
        QStringList asked;
        QStringList shown;
        // Compared with STATUS read as a string, so the empty literal here stands for a NULL
        // status in the database.
        const char* after;    // status afterwards, "" for NULL
        QStringList log;
    };
    // Only the "open sheet, No" case answers No; its single question goes unanswered in effect, so
    // nothing is stored, shown or logged.
    const std::vector<Case> cases = {
        {"failed sheet", "'РС'", "'T'", true, {}, {}, "РС", {}},
        {"departed sheet", "'РО'", "'T'", true, {}, {}, "РО", {}},
        {"open sheet, No", "NULL", "'F'", false, {ask}, {}, "", {}},
        {"open sheet", "NULL", "'F'", true, {ask}, {" Заблокировано "}, "БЛ", {"Заблокировано "}},
        {"blocked, closed flag set", "'БЛ'", "'F'", true, {ask}, {" Разблокировано "}, "", {"Разблокировано "}},
        {"blocked, closed flag NULL", "'БЛ'", "NULL", true, {ask}, {" Заблокировано "}, "БЛ", {"Заблокировано "}},
    };
    for (const Case& c : cases) {
        // A new database per case, so no case sees the status or log entries left by the one
        // before it.
        TestDb fresh;
        ASSERT_TRUE(fresh.ok());
        // The script must run with no error text; the case's status and closed literals are
        // spliced into trip 2's sheet as raw SQL, which is why they carry their own quotes.
        ASSERT_EQ(fresh.runScript(baseScript()
                                  + sheetScript(2, "SEAT, STATUS, CLOSED",
                                                QStringLiteral("45, %1, %2").arg(c.status, c.closed))
                                  + "COMMIT;\n"),
                  QString());
        // fm is reset before dm is replaced by one started on this case's database, and both are
        // reset again at the end of the case, fm first.
        fm.reset();
        dm = startDm(fresh);
        ASSERT_TRUE(dm);
        open();
        go("102");
        // One queued answer; the failed and departed cases ask nothing, so theirs is never
        // consumed.
        messages.answers = {c.answer};
        press(Qt::Key_F2);
        EXPECT_EQ(messages.asked, c.asked) << c.name;
        EXPECT_EQ(messages.shown, c.shown) << c.name;
        EXPECT_EQ(sheetValue(2, "STATUS").toString(), QString::fromUtf8(c.after)) << c.name;
        EXPECT_EQ(logOf(2), c.log) << c.name;
        // The cursor must still be on 102 afterwards and the list row must show the stored status,
        // so the row is refreshed in place rather than the list being lost.
        EXPECT_EQ(fm->DayList()->row(fm->CurrentRow()).Nomer, "102") << c.name;
        EXPECT_EQ(row("102").Status, QString::fromUtf8(c.after)) << c.name;
        fm.reset();
        dm.reset();
    }
}

// Trip 3 is seeded as transit with 10 seats and carrier 1. F4 on non-transit 102 is refused with a
// message, no strip and no sheet. Each of two receptions of 5 on 103 adds to SEAT, and the sheet
// ends with the trip's carrier 2 instead of the seeded 1.
TEST_F(CruiseDayOps, TransitReceptionsAddUpAndOtherTripsAreRefused)
{
    seed(sheetScript(3, "SEAT, CARRIER, TRANSIT", "10, 1, 'T'"));
    open();
    go("102");
    press(Qt::Key_F4);
    EXPECT_EQ(messages.shown, QStringList{"Данный рейс не является транзитным "});
    EXPECT_FALSE(fm->GbTransit->isVisible());
    // A zero from sheetOf is the expectation that the refusal created no sheet row for trip 2.
    EXPECT_EQ(sheetOf(2), 0) << "no sheet for a refused reception";

    for (int i = 0; i < 2; ++i) {
        go("103");
        press(Qt::Key_F4);
        ASSERT_TRUE(fm->GbTransit->isVisible());
        EXPECT_EQ(focused(), fm->EdTransit);
        EXPECT_EQ(fm->LTransitNomer->text(), "103");
        EXPECT_EQ(fm->LTransitRoute->text(), QStringLiteral("Шахты - Новочеркасск"));
        // The field accepts digits only, so the 'x' is dropped and 5 is what Enter adds.
        type("5x");
        EXPECT_EQ(fm->EdTransit->text(), "5") << "digits only";
        press(Qt::Key_Return);
        EXPECT_FALSE(fm->GbTransit->isVisible());
        EXPECT_EQ(focused(), fm->DBGCruise);
    }
    // Seeded 10 plus 5 plus 5.
    EXPECT_EQ(sheetValue(3, "SEAT").toInt(), 20);
    EXPECT_EQ(sheetValue(3, "CARRIER").toInt(), 2) << "the trip's carrier";
    EXPECT_EQ(row("103").InfTransit, QStringLiteral("ТРАНЗИТ"));

    // F9 leaves the strip without a change.
    press(Qt::Key_F4);
    // Typed but never confirmed: F9 closes the strip and the 7 is discarded, so SEAT stays at 20.
    type("7");
    press(Qt::Key_F9);
    EXPECT_FALSE(fm->GbTransit->isVisible());
    EXPECT_EQ(sheetValue(3, "SEAT").toInt(), 20);
}

// A sheet ready to leave, with or without a sale, a baggage sheet and a cash desk on it.
QString readySheet(bool ticket, bool baggage, bool deskHolds)
{
    // Trip 2's sheet with everything closing checks for: model, carrier, plate, driver, waybill
    // (BUL) and closed 'F'.
    QString sql = sheetScript(2, "SEAT, MARK_BUS, CARRIER, NOMER_BUS, FIO_DRIVER, BUL, CLOSED",
                              "45, 2, 1, 'А123ВС161', 'Петров', '123', 'F'");
    // One ticket on seat 3 makes the sheet a sold one; without it the sheet is empty and closing
    // first asks whether to print it.
    if (ticket)
        sql += "INSERT INTO TICKET (CRUISE_WORK, SEAT, PRICE, CHECK_INF, CASHIER) "
               "SELECT CRUISE_WORK, 3, 100, 7001, 1 FROM CRUISE_WORK WHERE CRUISE = 2;\n";
    // A baggage sheet for trip 102 dated today makes closing ask about printing it before anything
    // else.
    if (baggage)
        sql += "INSERT INTO CRUISE_WORK_BG (NOMER, DAT) VALUES ('102', CURRENT_DATE);\n";
    // Pointing every cash desk row at this sheet makes it held, which closing must refuse.
    if (deskHolds)
        sql += "UPDATE CHECKOUT SET CRUISE_WORK = (SELECT CRUISE_WORK FROM CRUISE_WORK WHERE CRUISE = 2);\n";
    return sql;
}

// Cases traced: a sold sheet prints the trip sheet unasked, then asks about completion; Yes sets
// the departed status, closed 'T' and a log entry, No leaves both untouched. An empty sheet asks
// to print first, and that answer alone decides the printing. With a baggage sheet its question
// comes first; No prints only the trip sheet, sets closed 'T' and stops without status; Yes prints
// both, asks about completion and sets DAT_CLOSE on the baggage sheet.
TEST_F(CruiseDayOps, ClosingForDepartureAsksPrintsAndRecordsAsAnswered)
{
    using Doc = CruiseDayPrint::Doc;
    struct Case {
        const char* name;
        bool ticket, baggage;
        std::deque<bool> answers;
        QStringList asked;
        std::vector<Doc> printed;
        const char* status;
        const char* closed;
        bool baggageClosed;
        QStringList log;
    };
    const QString ok = QStringLiteral("Успешное завершение ");
    const QString printEmpty = QStringLiteral("Печатать ведомость ");
    const QString printBaggage = QStringLiteral("Имеется ведомость доп багажа. Печатать ");
    const std::vector<Case> cases = {
        {"sold, completed", true, false, {true}, {ok}, {Doc::TripSheet}, "РО", "T", false, {" Рейс отправлен "}},
        {"sold, not completed", true, false, {false}, {ok}, {Doc::TripSheet}, "", "F", false, {}},
        {"empty, not printed", false, false, {false, true}, {printEmpty, ok}, {}, "РО", "T", false,
         {" Рейс отправлен "}},
        {"empty, printed", false, false, {true, true}, {printEmpty, ok}, {Doc::TripSheet}, "РО", "T", false,
         {" Рейс отправлен "}},
        {"baggage declined", true, true, {false}, {printBaggage}, {Doc::TripSheet}, "", "T", false, {}},
        {"baggage printed", true, true, {true, true}, {printBaggage, ok}, {Doc::TripSheet, Doc::Baggage}, "РО", "T",
         true, {" Рейс отправлен "}},
    };
    // A fixed clock, so the stamped TIME_DEP_FACT and the row's TimeFact compare exactly.
    now = QTime(12, 4);
    for (const Case& c : cases) {
        TestDb fresh;
        ASSERT_TRUE(fresh.ok());
        ASSERT_EQ(fresh.runScript(baseScript() + readySheet(c.ticket, c.baggage, false) + "COMMIT;\n"), QString());
        fm.reset();
        dm = startDm(fresh);
        ASSERT_TRUE(dm);
        open();
        printed.clear();
        go("102");
        // The preview switch (Ctrl+P) is on for the first case only.
        if (&c == &cases.front())
            press(Qt::Key_P, Qt::ControlModifier);
        // Each case builds a new fm, so the preview switch is on only where Ctrl+P was pressed.
        EXPECT_EQ(fm->ChPreview->isChecked(), &c == &cases.front());
        messages.answers = c.answers;
        press(Qt::Key_F6);
        EXPECT_EQ(messages.asked, c.asked) << c.name;
        EXPECT_EQ(messages.shown, QStringList()) << c.name;
        std::vector<Doc> docs;
        // Each print record carries its document and the preview flag, which must follow the
        // switch.
        for (const auto& r : printed) {
            docs.push_back(r.doc);
            EXPECT_EQ(r.preview, &c == &cases.front()) << c.name;
        }
        EXPECT_EQ(docs, c.printed) << c.name;
        EXPECT_EQ(sheetValue(2, "STATUS").toString(), QString::fromUtf8(c.status)) << c.name;
        EXPECT_EQ(sheetValue(2, "CLOSED").toString(), QString::fromUtf8(c.closed)) << c.name;
        // The departure time is stamped in every case, even when completion was refused or the
        // baggage print declined.
        EXPECT_EQ(sheetValue(2, "TIME_DEP_FACT").toTime(), QTime(12, 4)) << c.name;
        EXPECT_EQ(logOf(2), c.log) << c.name;
        EXPECT_EQ(row("102").TimeFact, QTime(12, 4)) << c.name;
        EXPECT_EQ(row("102").Status, QString::fromUtf8(c.status)) << c.name;
        // Only baggage cases have a CRUISE_WORK_BG row to check.
        if (c.baggage)
            EXPECT_EQ(!value("SELECT DAT_CLOSE FROM CRUISE_WORK_BG").isNull(), c.baggageClosed) << c.name;
        fm.reset();
        dm.reset();
    }
}

// Trip 2 is ready but held by a cash desk, trip 1 has everything but a waybill, and trip 3 is
// already closed and departed; F6 must refuse each differently and change nothing.
TEST_F(CruiseDayOps, ClosingIsRefusedWithoutDataOnAHeldOrDepartedSheetOrAnEmptyList)
{
    seed(readySheet(true, false, true)
         + sheetScript(1, "SEAT, MARK_BUS, CARRIER, NOMER_BUS, FIO_DRIVER, CLOSED", "30, 1, 1, 'А123ВС161', 'Петров', 'F'")
         + sheetScript(3, "SEAT, CARRIER, NOMER_BUS, FIO_DRIVER, BUL, CLOSED, STATUS",
                       "10, 2, 'В777ОР161', 'Сидоров', '55', 'T', 'РО'"));
    open();
    go("102");
    press(Qt::Key_F6);
    // A held sheet is refused with a message naming the desk that holds it.
    EXPECT_EQ(messages.shown, QStringList{" КТО_ТО ДЕРЖИТ ВЕДОМОСТЬ. Касса 1"});

    messages.clear();
    go("101");   // no waybill
    press(Qt::Key_F6);
    EXPECT_EQ(messages.shown, QStringList());
    // Missing data goes to EdMessage instead of a dialog.
    EXPECT_EQ(fm->EdMessage->text(), QStringLiteral("НЕТ ВСЕХ ДАННЫХ ДЛЯ ЗАКРЫТИЯ "));
    go("101");
    // Moving to the same trip keeps the message; moving to another trip clears it.
    EXPECT_EQ(fm->EdMessage->text(), QStringLiteral("НЕТ ВСЕХ ДАННЫХ ДЛЯ ЗАКРЫТИЯ ")) << "kept on its own trip";

    go("103");
    EXPECT_EQ(fm->EdMessage->text(), QString()) << "another trip: the message about 101 goes";
    press(Qt::Key_F6);
    EXPECT_EQ(messages.shown, QStringList{" Ведомость уже закрыта "});
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_TRUE(printed.empty());
    // None of the refusals set CLOSED or stamped a departure time.
    for (int trip : {1, 2})
        EXPECT_EQ(sheetValue(trip, "CLOSED").toString(), "F") << trip;
    EXPECT_TRUE(sheetValue(2, "TIME_DEP_FACT").isNull());

    messages.clear();
    // A trip number with no trips leaves the list empty, and F6 then reports that there is nothing
    // to close.
    fm->LoadDayList(QStringLiteral("999"));
    EXPECT_EQ(fm->DayList()->rowCount(), 0);
    press(Qt::Key_F6);
    EXPECT_EQ(messages.shown, QStringList{"Отсутствует информация о рейсах "});

    // A trip number with a quote is only a value.
    fm->LoadDayList(QStringLiteral("1' OR '1'='1"));
    // The quoted text is matched as a value, so it finds no trip instead of every trip.
    EXPECT_EQ(fm->DayList()->rowCount(), 0);
    fm->LoadDayList(QStringLiteral(" 103 "));
    // The padded number still lists trip 103, so the surrounding spaces play no part in the match.
    EXPECT_EQ(listed(), QStringList{"103"});
}

// F11 on a departed, closed sheet reopens it for sale by clearing CLOSED only; status and
// departure time stay, and the row shows the new flag.
TEST_F(CruiseDayOps, F11OpensTheSheetForSaleAndChangesNothingElse)
{
    seed(sheetScript(2, "SEAT, CLOSED, STATUS, TIME_DEP_FACT", "45, 'T', 'РО', '12:03'"));
    open();
    go("102");
    press(Qt::Key_F11);
    EXPECT_EQ(messages.shown, QStringList{" Готово "});
    EXPECT_EQ(sheetValue(2, "CLOSED").toString(), "F");
    EXPECT_EQ(sheetValue(2, "STATUS").toString(), QStringLiteral("РО"));
    EXPECT_EQ(sheetValue(2, "TIME_DEP_FACT").toTime(), QTime(12, 3));
    EXPECT_EQ(row("102").Closed, "F");
}

} // namespace
