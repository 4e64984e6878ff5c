// The ticket window and the print-error log.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

#include <memory>

#include <gtest/gtest.h>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"
#include "support/dialog_driver.h"
#include "support/testdb.h"
#include "tickets/fm_inf_ticket.h"
#include "tickets/fm_report_er.h"
#include "ui/common/entry_fields.h"
#include "ui/common/pickers.h"

namespace {

// Ticket 100 sold at desk 1 by Простова on receipt 55 for trip 101 of today,
// at station Аксай (code 610101); 101 without a station of sale (0), 102 with
// none at all (NULL) on receipt 55 of desk 2. 110 and 111 are released
// reservations of seats 7 and 8; only 110's release was logged.
const char* const kStation = R"(
INSERT INTO STATION (STATION, NAME, KOD) VALUES (1, 'Ростов', '0610001');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (2, 'Аксай', '0610101');
INSERT INTO SETTING (SETTING, STATION, KOL_CHAR) VALUES (1, 1, 6);
INSERT INTO CARRIER (CARRIER, NAME) VALUES (1, 'Донавто');
INSERT INTO ROUTE (ROUTE, NOMER, NOMER_MNST, NAME) VALUES (1, '500', 500, 'Ростов - Новочеркасск');
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, VID_PERIOD) VALUES (1, '101', 1, 1, 0);
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, CARRIER) VALUES (10, 1, '14.03.2026', 1);
INSERT INTO CHECKOUT (CHECKOUT, NAME) VALUES (1, 'Касса 1');
INSERT INTO CHECKOUT (CHECKOUT, NAME) VALUES (2, 'Касса 2');
INSERT INTO CASHIER (CASHIER, NOMER, NAME) VALUES (2, '2', 'Простова');
INSERT INTO CASHIER (CASHIER, NOMER, NAME) VALUES (3, '3', 'Сиваков');
INSERT INTO TICKET (TICKET, CRUISE_WORK, CHECK_INF, CHECKOUT, CASHIER, DAT, SEAT, TIME_DEPT, PRICE, ST_TAKE,
  KOMISSION, PRICE_BAG, ITOGO, STATION, PREV_TICKET, PREV_TICKET_KOD, PREV_TICKET_FIO, BUYOUT_PREV)
  VALUES (100, 10, 55, 1, 2, '12.03.2026 09:15:00', 7, '08:00', 100, 10, 5.5, 0, 115.5, 610101, 3, 1234,
  'Иванов', 'выкуплена');
INSERT INTO TICKET (TICKET, CRUISE_WORK, CHECK_INF, CHECKOUT, SEAT, STATION, RET_TICKET)
  VALUES (101, 10, 56, 1, 8, 0, 900);
INSERT INTO TICKET (TICKET, CRUISE_WORK, CHECK_INF, CHECKOUT, SEAT) VALUES (102, 10, 55, 2, 9);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, PREV_TICKET) VALUES (110, 10, -507, 1);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, PREV_TICKET) VALUES (111, 10, -508, 1);
INSERT INTO REPORT_ER (REPORT_ER, TICKET, CASHIER, CHECKOUT, KOD, INF, DAT, CUR_DAT)
  VALUES (1, 110, 2, 1, 1, 'Место 7', CURRENT_TIMESTAMP, CURRENT_DATE);
INSERT INTO REPORT_ER (REPORT_ER, TICKET, CASHIER, CHECKOUT, KOD, INF, DAT, CUR_DAT)
  VALUES (2, 100, 2, 1, 0, 'Ошибка печати чека 55', CURRENT_DATE - 1 + TIME '10:00', CURRENT_DATE - 1);
INSERT INTO REPORT_ER (REPORT_ER, TICKET, CASHIER, CHECKOUT, KOD, INF, DAT, CUR_DAT)
  VALUES (3, 102, 3, 2, 0, 'Ошибка печати чека 55', CURRENT_DATE - 1 + TIME '11:00', CURRENT_DATE - 1);
INSERT INTO REPORT_ER (REPORT_ER, TICKET, CASHIER, CHECKOUT, KOD, INF, DAT, CUR_DAT)
  VALUES (4, 101, 3, 1, 0, 'Ошибка печати чека 56', CURRENT_DATE - 1 + TIME '12:00', CURRENT_DATE - 1);
INSERT INTO REPORT_ER (REPORT_ER, TICKET, CASHIER, CHECKOUT, KOD, INF, DAT, CUR_DAT)
  VALUES (5, 101, 2, 1, 0, 'Давняя ошибка', CURRENT_DATE - 2, CURRENT_DATE - 2);
INSERT INTO REPORT_ER (REPORT_ER, TICKET, CASHIER, CHECKOUT, KOD, INF, DAT, CUR_DAT)
  VALUES (6, 101, 3, 0, 0, 'Ошибка на кассе 0', CURRENT_DATE - 1 + TIME '13:00', CURRENT_DATE - 1);
COMMIT;
)";

// This fixture's ini names station 0, unlike the reservation tests. The seed runs before the data
// module opens the file.
class TicketWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_EQ(db.runScript(QString::fromUtf8(kStation)), QString());
        db.writeStationIni({db.path(), QStringLiteral("0")});
        dm = std::make_unique<TDmSt>(WorkstationConfig::load(db.dir()));
        ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
        messages.clear();
    }

    // Members are destroyed in reverse order, so the data module goes before the message capture
    // and the database.
    TestDb db;
    MessageCapture messages;
    std::unique_ptr<TDmSt> dm;
};

// --- the ticket window ------------------------------------------------------------

TEST_F(TicketWindowsTest, ShowsEveryValueOfTheTicketFromOneStatement)
{
    // LoadTicket must fetch every shown value with one statement: the counter rises by exactly 1.
    TFmInf_Ticket fm(*dm);
    const qint64 before = StatementCount();
    fm.LoadTicket(100);
    EXPECT_EQ(StatementCount() - before, 1);
    // DAT is shown with a two-digit year and no seconds. Dat_Out joins the sheet date 14.03.2026
    // with TIME_DEPT 08:00. Money has two decimals. NameStation is found for the number 610101
    // although STATION.KOD holds '0610101'.
    const std::pair<const char*, const char*> expected[] = {
        {"CHECK_INF", "55"},       {"CHECKOUT", "1"},          {"NameCashier", "Простова"},
        {"DAT", "12.03.26 09:15"}, {"SEAT", "7"},              {"NameRoute", "Ростов - Новочеркасск"},
        {"Dat_Out", "14.03.26 08:00"}, {"Nomer", "101"},       {"NameCarrier", "Донавто"},
        {"PRICE", "100.00"},       {"ST_TAKE", "10.00"},       {"KOMISSION", "5.50"},
        {"PRICE_BAG", "0.00"},     {"ITOGO", "115.50"},        {"RET_TICKET", ""},
        {"NameStation", "Аксай"},  {"PREV_TICKET", "3"},       {"PREV_TICKET_KOD", "1234"},
        {"PREV_TICKET_FIO", "Иванов"}, {"BUYOUT_PREV", "выкуплена"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(fm.Shown(QString::fromLatin1(name)), QString::fromUtf8(text)) << name;
    EXPECT_EQ(fm.findChild<QLabel*>("DBTextNameCashier")->text(), "Простова");
    // The reservation tab is current for this ticket. Tab 1 is titled "Возврат".
    EXPECT_EQ(fm.PageControl->currentWidget(), fm.TsBron);
    EXPECT_EQ(fm.PageControl->tabText(1), "Возврат");
}

TEST_F(TicketWindowsTest, StationOfSaleOnlyWhenSetAndUnknownKeysShowNothing)
{
    TFmInf_Ticket fm(*dm);
    // A station of 0 or NULL gives no station name. A NULL price shows empty, not "0.00".
    fm.LoadTicket(101);   // STATION 0
    EXPECT_EQ(fm.Shown("NameStation"), "");
    EXPECT_EQ(fm.Shown("RET_TICKET"), "900");
    fm.LoadTicket(102);   // STATION NULL
    EXPECT_EQ(fm.Shown("NameStation"), "");
    EXPECT_EQ(fm.Shown("PRICE"), "");
    EXPECT_EQ(fm.Shown("SEAT"), "9");
    // An unknown ticket shows key 0 and blanks every field, so nothing of ticket 102 remains on
    // screen.
    fm.LoadTicket(999);
    EXPECT_EQ(fm.ShownTicket(), 0);
    for (const char* name : {"SEAT", "CHECK_INF", "NameRoute", "Dat_Out", "NameCashier"})
        EXPECT_EQ(fm.Shown(QString::fromLatin1(name)), "") << name;
}

// Opened as the sales screen opens it, then looked up by typing a key, and by
// receipt and desk.
TEST_F(TicketWindowsTest, LookUpByKeyAndByReceipt)
{
    // The callback runs when ShowTicketInfo shows its dialog, so it must be installed before that
    // call.
    WhenShown([](QDialog* d) {
        auto* fm = qobject_cast<TFmInf_Ticket*>(d);
        ASSERT_TRUE(fm);
        EXPECT_EQ(fm->windowTitle(), "Вся информация о билете");
        EXPECT_EQ(fm->EdTicket->text(), "100");
        EXPECT_EQ(fm->Shown("SEAT"), "7");

        fm->EdTicket->clear();
        fm->EdTicket->setFocus();
        Type(fm, "0102");   // a leading 0 is not taken
        EXPECT_EQ(fm->EdTicket->text(), "102");
        Press(fm, Qt::Key_Return);
        EXPECT_EQ(fm->Shown("SEAT"), "9");

        // Receipt 55 exists on desks 1 and 2, so the desk picks the ticket: desk 1 gives 100 and
        // desk 2 gives 102. Enter on the receipt moves to the desk, and Enter on the desk runs the
        // lookup.
        fm->EdCheck->setFocus();
        Type(fm, "55");
        Press(fm, Qt::Key_Return);   // on to the desk
        ASSERT_EQ(Focused(fm), fm->EdCheckOut);
        Type(fm, "1");
        Press(fm, Qt::Key_Return);
        EXPECT_EQ(fm->ShownTicket(), 100);
        EXPECT_EQ(fm->EdTicket->text(), "100");
        fm->EdCheckOut->setText("2");
        Press(fm, Qt::Key_Return);
        EXPECT_EQ(fm->ShownTicket(), 102);
        fm->EdCheckOut->setText("0");   // desk 0 exists, but holds no such receipt
        Press(fm, Qt::Key_Return);
        EXPECT_EQ(fm->ShownTicket(), 0);
        EXPECT_EQ(fm->Shown("SEAT"), "");
        Press(fm, Qt::Key_F10);
    });
    TFmInf_Ticket::ShowTicketInfo(*dm, 100);
}

// --- the print-error log ----------------------------------------------------------

QStringList infs(const TReportErModel* m)
{
    // Keeps the model's row order, so comparisons check order as well as content.
    QStringList out;
    for (const TReportErRow& r : m->rows())
        out << r.Inf;
    return out;
}

// Ticket 110's release has one log row, showing cashier Простова and desk 1. Ticket 111 was
// released without a log row, so its list is empty.
TEST_F(TicketWindowsTest, AReleaseShowsItsLogRowOrNothing)
{
    WhenShown([](QDialog* d) {
        auto* fm = qobject_cast<TFmReport_Er*>(d);
        ASSERT_TRUE(fm);
        EXPECT_EQ(fm->windowTitle(), "Журнал ошибок печати");
        EXPECT_EQ(infs(fm->List()), QStringList{"Место 7"});
        EXPECT_EQ(fm->DBGReport_Er->model()->index(0, TReportErModel::ColNameCashier).data().toString(), "Простова");
        EXPECT_EQ(fm->DBGReport_Er->model()->index(0, TReportErModel::ColCheckout).data().toString(), "1");
        Press(fm, Qt::Key_F10);
    });
    TFmReport_Er::ShowPrintErrors(*dm, 110);

    TFmReport_Er fm(*dm);
    fm.LoadTicket(111);
    EXPECT_EQ(fm.List()->rowCount(), 0);
}

// The period starts at today; yesterday's errors, then of one cashier, then
// of one desk; Esc drops a condition for the next selection.
TEST_F(TicketWindowsTest, SelectingByPeriodCashierAndDesk)
{
    // Both pickers return fixed picks. The previous pickers are saved here and reinstalled at the
    // end of the test.
    const TPicker staff = InstallPicker(TBook::Staff, [](TDmSt&, QWidget*, const QString&) {
        return TPick{2, QStringLiteral("Простова")};
    });
    const TPicker desks = InstallPicker(TBook::CashDesk, [](TDmSt&, QWidget*, const QString&) {
        return TPick{1, QStringLiteral("Касса 1")};
    });
    TFmReport_Er fm(*dm);
    ASSERT_TRUE(ShowActive(&fm));
    EXPECT_EQ(fm.DtRep->date(), QDate::currentDate());
    EXPECT_EQ(fm.DtRep1->date(), QDate::currentDate());
    ASSERT_EQ(Focused(&fm), fm.DtRep);

    // Today only: the release of seat 7.
    for (int i = 0; i < 4; ++i)
        Press(&fm, Qt::Key_Return);
    EXPECT_EQ(infs(fm.List()), QStringList{"Место 7"});

    const QDate yesterday = QDate::currentDate().addDays(-1);
    fm.DtRep->setDate(yesterday);
    fm.DtRep1->setDate(yesterday);
    fm.Select();
    // Yesterday gives rows 2, 3, 4 and 6 in time order 10:00 to 13:00. Row 5 is two days old and
    // is left out.
    EXPECT_EQ(infs(fm.List()),
              (QStringList{"Ошибка печати чека 55", "Ошибка печати чека 55", "Ошибка печати чека 56",
                           "Ошибка на кассе 0"}));

    fm.EdCashier->setFocus();
    Press(&fm, Qt::Key_F2);
    EXPECT_EQ(fm.EdCashier->text(), "Простова");
    Press(&fm, Qt::Key_Return);
    ASSERT_EQ(Focused(&fm), fm.EdCheckOut);
    Press(&fm, Qt::Key_Return);
    // Cashier 2 also wrote row 5, but it falls outside the period, so only row 2 remains.
    EXPECT_EQ(infs(fm.List()), QStringList{"Ошибка печати чека 55"});

    fm.EdCashier->setFocus();
    // Esc on a field clears its condition and keeps the window open.
    Press(&fm, Qt::Key_Escape);
    EXPECT_EQ(fm.EdCashier->text(), "");
    EXPECT_TRUE(fm.isVisible());
    fm.EdCheckOut->setFocus();
    Press(&fm, Qt::Key_F2);
    EXPECT_EQ(fm.EdCheckOut->text(), "Касса 1");
    Press(&fm, Qt::Key_Return);
    // Desk 1 holds rows 2 and 4. The cashier condition was already cleared.
    EXPECT_EQ(infs(fm.List()), (QStringList{"Ошибка печати чека 55", "Ошибка печати чека 56"}));
    EXPECT_EQ(messages.shown, QStringList());

    // Desk 0 is a real desk: choosing it selects its rows, it is not "no desk".
    InstallPicker(TBook::CashDesk, [](TDmSt&, QWidget*, const QString&) {
        return TPick{0, QStringLiteral("Касса 0"), QString(), true};
    });
    Press(&fm, Qt::Key_F2);
    EXPECT_EQ(fm.EdCheckOut->text(), "Касса 0");
    EXPECT_EQ(fm.CheckOut(), 0);
    Press(&fm, Qt::Key_Return);
    EXPECT_EQ(infs(fm.List()), QStringList{"Ошибка на кассе 0"});
    // Closing the picker without a choice keeps the desk.
    InstallPicker(TBook::CashDesk, [](TDmSt&, QWidget*, const QString&) { return TPick{}; });
    Press(&fm, Qt::Key_F2);
    EXPECT_EQ(fm.CheckOut(), 0);
    Press(&fm, Qt::Key_Escape);
    // An empty pick keeps desk 0, and Esc drops the desk condition (-1). With no cashier and no
    // desk, all four of yesterday's rows come back.
    EXPECT_EQ(fm.CheckOut(), -1);
    Press(&fm, Qt::Key_Return);
    EXPECT_EQ(infs(fm.List()).size(), 4);

    InstallPicker(TBook::Staff, staff);
    InstallPicker(TBook::CashDesk, desks);
}

} // namespace
