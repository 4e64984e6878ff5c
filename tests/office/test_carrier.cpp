// The carrier screen and its pickers, its pages (trips in force, sheets with
// sold tickets and cash orders, buses, fee records) and the proxy chooser.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "office/fm_carrier.h"
#include "office/fm_proxy.h"
#include "office_fixture.h"
#include "reports/report_output.h"
#include "ui/common/entry_fields.h"
#include "ui/common/pick_list.h"
#include "ui/common/table_model.h"

namespace office {
namespace {

// Carriers: 1 Донавто (code 101, KOD 111), 2 Южтранс (102), 3 Азовский (103, no KOD).
// Trips of Донавто: 201 in force, 202 cancelled, 203 expired, 204 ends here
// (route 2 ends at station 1), 205 ends next month.
// Sheets of Донавто on 10.03.2026: 1 departed (2 sold, a reservation, a
// return; cash order 7), 2 failed. Fee records of Донавто: ПРГ closed
// 01.01-01.02.2026, ПРГ open from 01.02.2026, МЖД closed twice.
const char* const kCarriers = R"(
INSERT INTO STATION (STATION, NAME, KOD) VALUES (2, 'Аксай', '0610101');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (3, 'Новочеркасск', '0610003');
INSERT INTO CARRIER (CARRIER, NAME, KOD, KOD_REP, ADRES, PHONE, DIRECTOR, ST_TAKE, ST_TAKE_FIX, KOMISSION, RET_PRICE)
  VALUES (1, 'Донавто', '111', 101, 'Ростов, Садовая 1', '222-33-44', 'Петров', 12.50, 'T', 10, 3.25);
INSERT INTO CARRIER (CARRIER, NAME, KOD, KOD_REP) VALUES (2, 'Южтранс', '222', 102);
INSERT INTO CARRIER (CARRIER, NAME, KOD, KOD_REP) VALUES (3, 'Азовский извозчик', NULL, 103);
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (1, 'ПАЗ', 30);
INSERT INTO ROUTE (ROUTE, NOMER, NOMER_MNST, NAME, IN_ST, OUT_ST) VALUES (1, '500', 500, 'Ростов - Новочеркасск', 1, 3);
INSERT INTO ROUTE (ROUTE, NOMER, NOMER_MNST, NAME, IN_ST, OUT_ST) VALUES (2, '600', 600, 'Новочеркасск - Ростов', 3, 1);
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, VID, VID_PERIOD, INDAT, OUTDAT, TIME_DEP)
  VALUES (1, '201', 1, 1, 'ПРГ', 0, '2020-01-01', NULL, '08:00');
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, VID, VID_PERIOD, INDAT) VALUES (2, '202', 1, 1, 'ПРГ', NULL, '2020-01-01');
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, VID, VID_PERIOD, INDAT, OUTDAT)
  VALUES (3, '203', 1, 1, 'ПРГ', 0, '2020-01-01', '2021-01-01');
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, VID, VID_PERIOD, INDAT) VALUES (4, '204', 2, 1, 'ПРГ', 0, '2020-01-01');
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, VID, VID_PERIOD, INDAT, OUTDAT)
  VALUES (5, '205', 1, 1, 'ПРГ', 0, '2020-01-01', CURRENT_DATE + 30);
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, VID, VID_PERIOD, INDAT) VALUES (6, '301', 1, 2, 'ПРГ', 0, '2020-01-01');
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, CARRIER, STATUS) VALUES (1, 1, '2026-03-10', 1, 'РО');
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, CARRIER, STATUS) VALUES (2, 5, '2026-03-10', 1, 'РС');
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, CARRIER, STATUS) VALUES (3, 6, '2026-03-10', 2, 'РО');
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, PRICE, CHECK_INF) VALUES (1, 1, 5, 1, 3, 100, 11);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, PRICE, CHECK_INF) VALUES (2, 1, 2, 1, 2, 50, 12);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, TO_ST, PRICE, PREV_TICKET_KOD, CHECK_INF) VALUES (3, 1, 3, 3, 9, 5, 13);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, TO_ST, PRICE, RET_TICKET, RET_TICKET_STATUS, CHECK_INF) VALUES (4, 1, 4, 3, 7, 1, 0, 14);
INSERT INTO CASH_ORDER (CASH_ORDER, VID, NOMER, SUMMA, KOD_CAUSE) VALUES (7, '-', '7', 150, 1);
INSERT INTO BUS (BUS, NOMER, MARK_BUS, CARRIER) VALUES (1, 'А123ВС', 1, 1);
INSERT INTO BUS (BUS, NOMER, NMARK_BUS, CARRIER) VALUES (2, 'В777ОР', 'Газель', 1);
INSERT INTO ROUTE_BUS (ROUTE_BUS, ROUTE, BUS) VALUES (1, 1, 1);
INSERT INTO ROUTE_BUS (ROUTE_BUS, ROUTE, BUS) VALUES (2, 2, 1);
INSERT INTO CARRIER_TYPE_CRUISE (CARRIER_TYPE_CRUISE, CARRIER, VID, ST_TAKE, DAT_BEGIN, DAT_END)
  VALUES (1, 1, 'ПРГ', 5, '2026-01-01', '2026-02-01');
INSERT INTO CARRIER_TYPE_CRUISE (CARRIER_TYPE_CRUISE, CARRIER, VID, ST_TAKE, KOMISSION_FIX, DAT_BEGIN)
  VALUES (2, 1, 'ПРГ', 6, 'T', '2026-02-01');
INSERT INTO CARRIER_TYPE_CRUISE (CARRIER_TYPE_CRUISE, CARRIER, VID, DAT_BEGIN, DAT_END)
  VALUES (3, 1, 'МЖД', '2026-02-10', '2026-02-20');
INSERT INTO CARRIER_TYPE_CRUISE (CARRIER_TYPE_CRUISE, CARRIER, VID, DAT_BEGIN, DAT_END)
  VALUES (4, 1, 'МЖД', '2026-02-20', '2026-03-01');
COMMIT;
)";

// Runs the carriers seed in SetUp of every test, after the station rows and before the data module
// starts. Donavto is carrier 1, and its KOD_REP 101 is the code the reports side uses.
class CarrierTest : public OfficeTest {
protected:
    // Appended to kStation in OfficeTest::SetUp, so the module reads these rows when it is
    // created; the script ends in its own COMMIT.
    QString extraSeed() const override { return QString::fromUtf8(kCarriers); }

    // Opens the screen on carrier 1 (Донавто). EXPECT_TRUE is used rather than ASSERT_TRUE because
    // gtest's fatal assertions only compile in functions returning void.
    std::unique_ptr<TFmCarrier> screen(TFmCarrier::Mode mode = TFmCarrier::Mode::Viewer)
    {
        auto fm = std::make_unique<TFmCarrier>(*dm, nullptr, mode, true);
        EXPECT_TRUE(fm->SetCurrentCarrier(1));
        return fm;
    }
    // Reads cell 2 of every pick row in row order, which is where these rows carry the carrier
    // name.
    static QStringList names(const TPickModel* m)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->row(r).cells.value(2).toString();
        return out;
    }
    // Turns every row's field into its shown text, so sums, counts and keys are compared as
    // strings such as "7" or "12.50".
    static QStringList column(const TTableModel* m, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << TTableModel::Shown(m->value(r, field), TTableModel::Format::Text);
        return out;
    }
    // Moving the current index is what the screen's detail lists follow, e.g. the passengers of
    // the chosen sheet or the routes of the chosen bus.
    static void selectRow(QTableView* grid, int row) { grid->setCurrentIndex(grid->model()->index(row, 0)); }
};

// Each case traces one search. "АВТО" as a fragment finds Донавто without regard to case. "авто"
// by first letters finds nothing, since no name starts with it. "о" finds the two names containing
// it, but not Южтранс. The quoted text matches no name, which shows it is bound as a value rather
// than spliced into SQL. Empty text gives back all three in name order.
TEST_F(CarrierTest, TheListIsSearchedByFragmentAndByFirstLettersWithTheTextBound)
{
    auto fm = screen(TFmCarrier::Mode::Picker);
    EXPECT_EQ(names(fm->Carriers()), (QStringList{"Азовский извозчик", "Донавто", "Южтранс"}));
    struct Case {
        const char* text;
        bool prefix;
        QStringList names;
    } cases[] = {
        {"АВТО", false, {"Донавто"}},
        {"до", true, {"Донавто"}},
        {"авто", true, {}},
        {"о", false, {"Азовский извозчик", "Донавто"}},
        {"' OR ''='", false, {}},
        {"", false, {"Азовский извозчик", "Донавто", "Южтранс"}},
    };
    for (const Case& c : cases) {
        fm->EdSearch->setText(QString::fromUtf8(c.text));
        c.prefix ? fm->SearchByPrefix() : fm->LoadCarriers();
        EXPECT_EQ(names(fm->Carriers()), c.names) << c.text;
    }
    // None of the searches, including the empty and the quoted one, may raise a message box.
    EXPECT_TRUE(messages.shown.isEmpty());

    // Keys: a letter typed into the list starts a new search with it; a
    // digit or an upper-case Latin letter does not.
    ASSERT_TRUE(ShowActive(fm.get()));
    // A digit typed in the grid leaves focus there and the search text untouched.
    fm->DBGCarrier->setFocus();
    Press(fm.get(), Qt::Key_1);
    EXPECT_TRUE(fm->DBGCarrier->hasFocus());
    EXPECT_TRUE(fm->EdSearch->text().isEmpty());
    // A Cyrillic letter moves focus to the search box and runs a first-letter search, so "ю"
    // narrows the list to Южтранс.
    Type(fm.get(), QStringLiteral("ю"));
    EXPECT_TRUE(fm->EdSearch->hasFocus());
    EXPECT_EQ(fm->EdSearch->text(), QStringLiteral("ю"));
    EXPECT_EQ(names(fm->Carriers()), (QStringList{"Южтранс"}));
    // The whole message list is compared, so F6 must raise exactly this one message and nothing
    // else.
    Press(fm.get(), Qt::Key_F6);
    EXPECT_EQ(messages.shown, (QStringList{MsgNoCarrierCode()}));
    fm->close();
}

// Each WhenShown script drives the next modal picker: letters go to the search box, the first
// Return moves to the list, the second chooses the current row.
TEST_F(CarrierTest, ThePickersHandBackTheKeyOrTheReportsCode)
{
    WhenShown([](QDialog* d) {
        Type(d, QStringLiteral("ю"));
        Press(d, Qt::Key_Return);   // to the list
        Press(d, Qt::Key_Return);   // chosen
    });
    // PickCarrier hands back the CARRIER key, so Южтранс gives 2.
    const TPick byKey = TFmCarrier::PickCarrier(*dm);
    EXPECT_EQ(byKey.key, 2);
    EXPECT_EQ(byKey.text, QStringLiteral("Южтранс"));

    WhenShown([](QDialog* d) {
        Type(d, QStringLiteral("дон"));
        Press(d, Qt::Key_Return);
        Press(d, Qt::Key_Return);
    });
    // PickCarrierCode hands back KOD_REP instead, so Донавто gives 101, not its key 1.
    const TPick byCode = TFmCarrier::PickCarrierCode(*dm);
    EXPECT_EQ(byCode.key, 101);
    EXPECT_EQ(byCode.text, QStringLiteral("Донавто"));

    // F10 leaves the picker without a choice, which is returned as key 0.
    WhenShown([](QDialog* d) { Press(d, Qt::Key_F10); });
    EXPECT_EQ(TFmCarrier::PickCarrier(*dm).key, 0);
}

TEST_F(CarrierTest, TheInformationPageAndTheTripsInForce)
{
    auto fm = screen();
    EXPECT_EQ(fm->DBTextName->text(), QStringLiteral("Донавто"));
    EXPECT_EQ(fm->DBTextKod->text(), QStringLiteral("111"));
    // ST_TAKE_FIX 'T' makes the fee shown in roubles with two decimals. KOMISSION without a fix
    // flag is shown as a percent with this exact spacing.
    EXPECT_EQ(fm->DBTextStTake->text(), QStringLiteral("12.50 руб"));
    EXPECT_EQ(fm->DBTextKomission->text(), QStringLiteral("10.00  % "));
    EXPECT_EQ(fm->DBTextRetPrice->text(), QStringLiteral("3.25"));

    // By default the trips in force: not cancelled, not expired, not ending here.
    fm->LoadCarrierTrips();
    // Only 201 and 205 remain: 205 ends thirty days ahead. 202 is left out as cancelled, 203
    // because it ended in 2021, and 204 because route 2 ends at station 1.
    EXPECT_EQ(column(fm->Trips(), QStringLiteral("NOMER")), (QStringList{"201", "205"}));
    // The "all trips" box shows the five trips of Донавто in number order. Row 1 is the cancelled
    // 202, drawn in red.
    fm->ChAllCruise->click();
    EXPECT_EQ(column(fm->Trips(), QStringLiteral("NOMER")), (QStringList{"201", "202", "203", "204", "205"}));
    const int cancelled = 1;
    EXPECT_EQ(fm->Trips()->data(fm->Trips()->index(cancelled, 0), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
    // A double click opens the trip's own schedule.
    QString asked;
    const TPicker old = InstallPicker(TBook::Trip, [&](TDmSt&, QWidget*, const QString& hint) {
        asked = hint;
        return TPick{};
    });
    emit fm->DBGCruise->doubleClicked(fm->Trips()->index(3, 0));
    InstallPicker(TBook::Trip, old);
    // Row 3 is trip 204, and the hint is its CRUISE key 4, not its number.
    EXPECT_EQ(asked, QStringLiteral("4"));
    // F2 in the list and the "Рейсы" box show the page.
    fm->ChCruise->setChecked(true);
    // Checking the "Рейсы" box switches the pages to the trips tab.
    EXPECT_EQ(fm->PcCarrier->currentWidget(), fm->TsCruise);
}

TEST_F(CarrierTest, TheSheetsWithSoldTicketsAndCashOrdersInOneStatement)
{
    auto fm = screen();
    fm->DtSheetFrom->setDate(QDate(2026, 3, 10));
    fm->DtSheetTo->setDate(QDate(2026, 3, 10));
    // The difference in the statement counter proves that sheets, sold tickets and cash orders
    // come from a single query.
    const qint64 before = StatementCount();
    fm->LoadCarrierSheets();
    EXPECT_EQ(StatementCount() - before, 1);
    // With the departed-only box checked, only sheet 1 (status РО) shows; sheet 3 is also departed
    // but belongs to Южтранс.
    EXPECT_EQ(column(fm->Sheets(), QStringLiteral("RCRUISE_WORK")), (QStringList{"1"})) << "departed only";
    EXPECT_EQ(column(fm->Sheets(), QStringLiteral("Cash_Order")), (QStringList{"7"}));
    // Two sold tickets: ticket 3 carries PREV_TICKET_KOD and ticket 4 is a return, so neither
    // counts. CountSoldNotReserved gives the same 2 for that sheet.
    EXPECT_EQ(column(fm->Sheets(), QStringLiteral("SelTicket")), (QStringList{"2"}));
    EXPECT_EQ(dm->CountSoldNotReserved(1), 2);
    // Unchecking the box adds the failed sheet 2. It has no cash order and shows 0, ahead of sheet
    // 1's order 7.
    fm->ChSent->setChecked(false);
    fm->LoadCarrierSheets();
    EXPECT_EQ(column(fm->Sheets(), QStringLiteral("Cash_Order")), (QStringList{"0", "7"}));

    fm->ChTicketInf->setChecked(true);
    // Row 1 is now sheet 1. Its counted tickets are seats 2 and 5 to Аксай and Новочеркасск, one
    // passenger to each destination.
    selectRow(fm->DBGSheets, 1);
    EXPECT_EQ(column(fm->Passengers(), QStringLiteral("SEAT")), (QStringList{"2", "5"}));
    EXPECT_EQ(column(fm->Passengers(), QStringLiteral("NTO_ST")), (QStringList{"Аксай", "Новочеркасск"}));
    EXPECT_EQ(column(fm->Destinations(), QStringLiteral("KOL")), (QStringList{"1", "1"}));

    // Bus 1 takes its make from MARK_BUS (ПАЗ); bus 2 has only the free text NMARK_BUS (Газель).
    // Bus 1 serves both routes, listed by route name.
    EXPECT_EQ(column(fm->Buses(), QStringLiteral("NMARK_BUS")), (QStringList{"ПАЗ", "Газель"}));
    selectRow(fm->DBGBus, 0);
    EXPECT_EQ(column(fm->BusRoutes(), QStringLiteral("NRoute")),
              (QStringList{"Новочеркасск - Ростов", "Ростов - Новочеркасск"}));
}

TEST_F(CarrierTest, FeeRecordsAreEditedClosedAndReopenedByTheRules)
{
    auto fm = screen();
    // Fee records are listed by key. Only record 2 has KOMISSION_FIX 'T', so only it shows "руб".
    EXPECT_EQ(column(fm->Fees(), QStringLiteral("CARRIER_TYPE_CRUISE")), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(column(fm->Fees(), QStringLiteral("Inf_Kom")), (QStringList{"%", "руб", "%", "%"}));

    // The open record: a value with two decimals, its unit, a cleared value.
    selectRow(fm->DBGProc, 1);
    // 7.456 is stored rounded to two decimals, 7.46.
    ASSERT_TRUE(fm->SetFeeValue(QStringLiteral("KOMISSION"), 7.456));
    EXPECT_EQ(value("SELECT KOMISSION FROM CARRIER_TYPE_CRUISE WHERE CARRIER_TYPE_CRUISE = 2").toString(), "7.46");
    // Each call flips one flag. KOMISSION_FIX goes from T to F; ST_TAKE_FIX, unset in the seed,
    // becomes T. Concatenated, that reads "FT".
    ASSERT_TRUE(fm->ToggleFeeUnit(QStringLiteral("KOMISSION_FIX")));
    ASSERT_TRUE(fm->ToggleFeeUnit(QStringLiteral("ST_TAKE_FIX")));
    EXPECT_EQ(value("SELECT KOMISSION_FIX || ST_TAKE_FIX FROM CARRIER_TYPE_CRUISE WHERE CARRIER_TYPE_CRUISE = 2")
                  .toString(),
              "FT");
    // Clearing writes NULL instead of zero, and the reread list keeps record 2 as the current row.
    ASSERT_TRUE(fm->ClearFeeValue(QStringLiteral("ST_TAKE")));
    EXPECT_TRUE(value("SELECT ST_TAKE FROM CARRIER_TYPE_CRUISE WHERE CARRIER_TYPE_CRUISE = 2").isNull());
    EXPECT_EQ(fm->CurrentFee(), 2) << "the row stays current";

    // Reopening an open record, closing on or before its start, closing it.
    EXPECT_FALSE(fm->ReopenFee());
    EXPECT_FALSE(fm->CloseFee(QDate(2026, 2, 1)));
    ASSERT_TRUE(fm->CloseFee(QDate(2026, 3, 5)));
    EXPECT_EQ(value("SELECT DAT_END FROM CARRIER_TYPE_CRUISE WHERE CARRIER_TYPE_CRUISE = 2").toDate(), QDate(2026, 3, 5));
    // A record already closed on 05.03 cannot be closed again (MsgFeeClosed).
    EXPECT_FALSE(fm->CloseFee(QDate(2026, 3, 6)));
    // Only the latest closed record of a kind reopens.
    selectRow(fm->DBGProc, 2);
    EXPECT_FALSE(fm->ReopenFee());
    selectRow(fm->DBGProc, 3);
    ASSERT_TRUE(fm->ReopenFee());
    EXPECT_TRUE(value("SELECT DAT_END FROM CARRIER_TYPE_CRUISE WHERE CARRIER_TYPE_CRUISE = 4").isNull());
    // With an open record of the kind, no other reopens.
    write(QStringLiteral("UPDATE CARRIER_TYPE_CRUISE SET DAT_END = '2026-03-01' WHERE CARRIER_TYPE_CRUISE = 4"));
    write(QStringLiteral("UPDATE CARRIER_TYPE_CRUISE SET DAT_END = NULL WHERE CARRIER_TYPE_CRUISE = 3"));
    fm->LoadFees();
    selectRow(fm->DBGProc, 3);
    EXPECT_FALSE(fm->ReopenFee());
    EXPECT_EQ(messages.shown, (QStringList{MsgFeeNotClosed(), MsgBadDate(), MsgFeeClosed(), MsgFeeNotLatest(),
                                           MsgFeeActive()}));
}

// The popup menu of page "%" through its dialogs: a value typed into the
// number entry, a record closed with the calendar.
TEST_F(CarrierTest, ThePopupMenuEditsThroughTheNumberEntryAndTheCalendar)
{
    auto fm = screen();
    selectRow(fm->DBGProc, 1);
    // Finds a top-level menu item when menu is empty, or else an item inside the named submenu,
    // matching on text only.
    auto action = [&](const QString& menu, const QString& item) -> QAction* {
        for (QAction* a : fm->PmProc->actions()) {
            if (menu.isEmpty() && a->text() == item)
                return a;
            if (a->menu() && a->text() == menu)
                for (QAction* b : a->menu()->actions())
                    if (b->text() == item)
                        return b;
        }
        return nullptr;
    };
    QAction* change = action(QStringLiteral("Багаж"), QStringLiteral("Изменить"));
    QAction* close = action(QString(), QStringLiteral("Закрыть"));
    ASSERT_TRUE(change && close);

    WhenShown([](QDialog* d) {
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("EdNumber"));
        ASSERT_TRUE(edit);
        // Selecting first makes the typed value replace whatever the number entry was filled with.
        edit->selectAll();
        Type(d, QStringLiteral("12.5"));
        Press(d, Qt::Key_Return);
    });
    change->trigger();
    EXPECT_EQ(value("SELECT BAGGAGE FROM CARRIER_TYPE_CRUISE WHERE CARRIER_TYPE_CRUISE = 2").toDouble(), 12.5);
    // The stored 12.5 shows as "12.50" in column 5 of the reread fee list.
    EXPECT_EQ(fm->Fees()->data(fm->Fees()->index(1, 5), Qt::DisplayRole).toString(), QStringLiteral("12.50"));

    WhenShown([](QDialog* d) {
        auto* date = d->findChild<TDateField*>(QStringLiteral("DtDate"));
        ASSERT_TRUE(date);
        // The calendar's chosen date is what Return confirms as the record's end date.
        date->setDate(QDate(2026, 3, 1));
        Press(d, Qt::Key_Return);
    });
    close->trigger();
    EXPECT_EQ(value("SELECT DAT_END FROM CARRIER_TYPE_CRUISE WHERE CARRIER_TYPE_CRUISE = 2").toDate(), QDate(2026, 3, 1));
    // Closed records are drawn in green.
    fm->DBGCarrier->setFocus();
    // Row 1, now closed, is drawn dark green; neither dialog step may raise a message.
    EXPECT_EQ(fm->Fees()->data(fm->Fees()->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(CarrierTest, AFeeChangedOnAnotherWorkstationIsNotOverwritten)
{
    auto fm = screen();
    selectRow(fm->DBGProc, 1);
    // Another transaction changes the value under the screen, as another workstation would.
    write(QStringLiteral("UPDATE CARRIER_TYPE_CRUISE SET KOMISSION = 9 WHERE CARRIER_TYPE_CRUISE = 2"));
    // The screen's copy is stale, so the write is refused, the other value 9 stays, and exactly
    // one message is shown. The refused call leaves the screen reread, so the retry goes through.
    EXPECT_FALSE(fm->SetFeeValue(QStringLiteral("KOMISSION"), 1));
    EXPECT_EQ(value("SELECT KOMISSION FROM CARRIER_TYPE_CRUISE WHERE CARRIER_TYPE_CRUISE = 2").toDouble(), 9.0);
    ASSERT_EQ(messages.shown.size(), 1);
    // Read again, the change goes through.
    EXPECT_TRUE(fm->SetFeeValue(QStringLiteral("KOMISSION"), 1));
}

TEST_F(CarrierTest, TheCodesReportListsEveryCarrierByCode)
{
    QString text;
    const TFmCarrier::CodesSink old =
        TFmCarrier::SetCodesSink([&](const rpt::RenderedReport& r) { text = rpt::PlainText(r); });
    auto fm = screen();
    fm->PrintCodes();
    TFmCarrier::SetCodesSink(old);
    const int a = text.indexOf(QStringLiteral("Донавто")), b = text.indexOf(QStringLiteral("Южтранс")),
              c = text.indexOf(QStringLiteral("Азовский извозчик"));
    // The order follows KOD_REP 101, 102, 103, not the names; Азовский comes last although it
    // sorts first by name. Азовский has no KOD but is still listed.
    EXPECT_TRUE(a >= 0 && a < b && b < c) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("101")));
}

// The proxies of a carrier in the reports database.
class ProxyTest : public CarrierTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the data module exists before its report path is set. The
        // proxies name carriers by KOD_REP (101, 102) and routes by NOMER_MNST.
        CarrierTest::SetUp();
        ASSERT_TRUE(reports.ok());
        ASSERT_EQ(reports.runScript(QStringLiteral(R"(
INSERT INTO PROXY (PROXY, NAME, DAT_END, CARRIER, NOMER_MNST) VALUES (1, 'Сидоров (все маршруты)', NULL, 101, NULL);
INSERT INTO PROXY (PROXY, NAME, DAT_END, CARRIER, NOMER_MNST) VALUES (2, 'Алексеев (500)', '2026-12-31', 101, 500);
INSERT INTO PROXY (PROXY, NAME, DAT_END, CARRIER, NOMER_MNST) VALUES (3, 'Борисов (истекла)', '2026-01-01', 101, 500);
INSERT INTO PROXY (PROXY, NAME, DAT_END, CARRIER, NOMER_MNST) VALUES (4, 'Васильев (600)', NULL, 101, 600);
INSERT INTO PROXY (PROXY, NAME, DAT_END, CARRIER, NOMER_MNST) VALUES (5, 'Чужой', NULL, 102, NULL);
COMMIT;
)")),
                  QString());
        dm->ReportBasePath = reports.path();
    }
    TestDb reports{TestDb::Kind::Reports};
};

TEST_F(ProxyTest, TheValidProxiesOfTheCarrierAndRouteSearchedByOwner)
{
    {
        // For 101, route 500 on 10.03.2026 only two proxies qualify. Сидоров has no route and no
        // end date, and Алексеев runs to the end of 2026. Борисов expired on 01.01, Васильев is
        // for route 600, and Чужой belongs to 102.
        TFmProxy fm(*dm, 101, 500, QDate(2026, 3, 10));
        EXPECT_TRUE(dm->DbReport().isOpen());
        // The carrier is shown by name, found from KOD_REP 101. Carrier and date are fixed by the
        // caller, so both fields are disabled.
        EXPECT_EQ(fm.EdCarrier->text(), QStringLiteral("Донавто"));
        EXPECT_FALSE(fm.EdCarrier->isEnabled());
        EXPECT_FALSE(fm.DtDate->isEnabled());
        EXPECT_EQ(column(fm.List(), QStringLiteral("RNAME")),
                  (QStringList{"Алексеев (500)", "Сидоров (все маршруты)"}));
        // Upper-case "СИДОР" still finds Сидоров. The quoted text matches nothing, so it too is
        // bound as a value.
        fm.EdSearch->setText(QStringLiteral("СИДОР"));
        ASSERT_TRUE(fm.LoadProxies());
        EXPECT_EQ(column(fm.List(), QStringLiteral("RNAME")), (QStringList{"Сидоров (все маршруты)"}));
        fm.EdSearch->setText(QStringLiteral("' OR ''='"));
        ASSERT_TRUE(fm.LoadProxies());
        EXPECT_EQ(fm.List()->rowCount(), 0);
    }
    // Leaving the block destroys the chooser. Since the report connection was closed before, it
    // must be closed again.
    EXPECT_FALSE(dm->DbReport().isOpen()) << "disconnected again: it was not connected before";

    WhenShown([](QDialog* d) {
        Type(d, QStringLiteral("алекс"));
        Press(d, Qt::Key_Return);
        Press(d, Qt::Key_Return);
    });
    // The picker returns the PROXY key, 2 for Алексеев, with its name as text.
    const TPick p = TFmProxy::PickProxy(*dm, 101, 500, QDate(2026, 3, 10));
    EXPECT_EQ(p.key, 2);
    EXPECT_EQ(p.text, QStringLiteral("Алексеев (500)"));

    int carrier = 0, route = 0;
    QDate date;
    // The hint built from carrier, route and date must parse back to the same three values.
    ASSERT_TRUE(ParseProxyHint(ProxyHint(101, 500, QDate(2026, 3, 10)), &carrier, &route, &date));
    EXPECT_EQ(std::tuple(carrier, route, date), std::tuple(101, 500, QDate(2026, 3, 10)));
}

} // namespace
} // namespace office
