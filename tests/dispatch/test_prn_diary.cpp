// The dispatcher's log print (menu 6) and the failures report (menu 7): the
// lists, the summary made of the listed rows, the bound filters, the six
// documents against golden files and a PDF read back.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"
#include "dispatch/diary_data.h"
#include "dispatch/fm_failure.h"
#include "dispatch/fm_prn_diary.h"
#include "reports/report_output.h"
#include "support/report_checks.h"
#include "support/testdb.h"
#include "test_cruise_day_fixture.h"
#include "ui/common/entry_fields.h"
#include "ui/common/pickers.h"
#include "ui/common/table_model.h"

namespace {

// Fixed dates keep the printed periods equal to the golden files' text.
const QDate kDay1(2026, 3, 10);
const QDate kDay2(2026, 3, 11);

// Sheets of 10 and 11 March 2026 (trips of the current schedule's station):
//   1 trip 101 ПРГ carrier 1, 10.03 departed: tickets 0.10 + 0.20 (+ a reservation and a return)
//   2 trip 102 ВНР carrier 1, 10.03 failed C2
//   3 trip 103 МЖД carrier 2, 11.03 blocked
//   4 trip 104 ПРГ, ends here, 11.03 departed with a ticket of 30.00: never listed
//   5 trip 101 ПРГ, 11.03 departed: tickets 50.10 + 100.25 with baggage
//   6 trip 105 "ЭКС" (no kind name), 11.03 failed C3, carrier 2 (no KOD)
//   7 trip 103 МЖД carrier 2, 10.03 failed C1
const char* const kSeed = R"SQL(
UPDATE CRUISE SET VID = 'ЭКС', CARRIER = 3 WHERE CRUISE = 5;
INSERT INTO CARRIER (CARRIER, NAME, KOD, KOD_REP) VALUES (3, 'Азовский извозчик', NULL, 103);
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, CARRIER, SEAT, MARK_BUS, NOMER_BUS, FIO_DRIVER, BUL, STATUS, TIME_OBR, TIME_DEP_FACT)
  VALUES (1, 1, '2026-03-10', 1, 30, 1, 'А123ВС', 'Петров П.П.', '77', 'РО', '07:40', '08:02');
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, CARRIER, SEAT, MARK_BUS, STATUS, STATUS_REASON)
  VALUES (2, 2, '2026-03-10', 1, 45, 2, 'РС', 'C2');
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, CARRIER, SEAT, MARK_BUS, STATUS)
  VALUES (3, 3, '2026-03-11', 2, 30, 1, 'БЛ');
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, CARRIER, SEAT, MARK_BUS, STATUS)
  VALUES (4, 4, '2026-03-11', 1, 30, 1, 'РО');
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, CARRIER, SEAT, MARK_BUS, NOMER_BUS, FIO_DRIVER, BUL, STATUS, TIME_DEP_FACT)
  VALUES (5, 1, '2026-03-11', 1, 30, 1, 'Е001КХ', 'Сидоров С.С.', '78', 'РО', '08:05');
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, CARRIER, SEAT, STATUS, STATUS_REASON)
  VALUES (6, 5, '2026-03-11', 3, 30, 'РС', 'C3');
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, CARRIER, SEAT, STATUS, STATUS_REASON)
  VALUES (7, 3, '2026-03-10', 2, 30, 'РС', 'C1');
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, PRICE, ST_TAKE, KOMISSION, CHECK_INF) VALUES (1, 1, 1, 0.10, 0.01, 0.02, 11);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, PRICE, ST_TAKE, KOMISSION, CHECK_INF) VALUES (2, 1, 2, 0.20, 0.02, 0.01, 12);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, PRICE, PREV_TICKET_KOD, CHECK_INF) VALUES (3, 1, 3, 9.00, 5, 13);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, PRICE, RET_TICKET, RET_TICKET_STATUS, CHECK_INF) VALUES (4, 1, 4, 7.00, 1, 0, 14);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, PRICE, CHECK_INF) VALUES (5, 4, 1, 30.00, 15);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, PRICE, ST_TAKE, KOMISSION, BAGGAGE, PRICE_BAG, CHECK_INF)
  VALUES (6, 5, 1, 50.10, 5.01, 1.11, 1, 10.05, 16);
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, PRICE, ST_TAKE, KOMISSION, BAGGAGE, PRICE_BAG, CHECK_INF)
  VALUES (7, 5, 2, 100.25, 10.02, 2.22, 2, 20.10, 17);
)SQL";

// The fixture seeds its own database, points PDF output into a temporary directory, and replaces
// the report sink with one that records each document's plain text, name, output kind and dialog
// flag.
class DiaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_EQ(db.runScript(cruiseday::baseScript()), QString());
        ASSERT_EQ(db.runScript(QString::fromUtf8(kSeed) + QStringLiteral("COMMIT;\n")), QString());
        db.writeStationIni({db.path(), QStringLiteral("0")});
        WorkstationConfig cfg = WorkstationConfig::load(db.dir());
        // PDFs go into the temporary directory, so the PDF test finds exactly the one file it
        // produced.
        cfg.pdfDir = docs.filePath(QStringLiteral("documents"));
        dm = std::make_unique<TDmSt>(cfg);
        // The capture swallows whatever the startup shows, for as long as SetUp runs.
        MessageCapture startup;
        ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
        // The sink returns true so every print call reports success without a printer or a preview
        // window.
        previousSink = SetDiaryOutputSink([this](const rpt::RenderedReport& r, DiaryOutput o, bool dialog, QWidget*) {
            outputs.push_back({rpt::PlainText(r), r.name, o, dialog});
            return true;
        });
    }
    void TearDown() override
    {
        // The previous sink is restored before the data module goes, so later tests print
        // normally.
        SetDiaryOutputSink(previousSink);
        dm.reset();
    }

    // Both dates are set before one load, so the list covers the whole period from the start.
    std::unique_ptr<TFmPrn_Diary> diaryScreen(const QDate& from = kDay1, const QDate& to = kDay2)
    {
        auto fm = std::make_unique<TFmPrn_Diary>(*dm);
        fm->DtFrom->setDate(from);
        fm->DtTo->setDate(to);
        fm->LoadLogList();
        return fm;
    }
    // The failures screen is returned unloaded; its list stays empty until Enter or LoadFailures.
    std::unique_ptr<TFmFailure> failureScreen()
    {
        auto fm = std::make_unique<TFmFailure>(*dm);
        fm->DtFrom->setDate(kDay1);
        fm->DtTo->setDate(kDay2);
        return fm;
    }
    static QStringList column(const TTableModel* m, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->value(r, field).toString().trimmed();
        return out;
    }
    // Focus is set first because the screens' key handling depends on the focused widget.
    static void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key(k), mods);
    }

    struct Output {
        QString text;
        QString name;
        DiaryOutput output;
        bool dialog;
    };
    TestDb db;
    QTemporaryDir docs;
    std::unique_ptr<TDmSt> dm;
    DiaryOutputSink previousSink;
    std::vector<Output> outputs;
};

TEST_F(DiaryTest, TheLogListsThePeriodWithoutTripsEndingHereInOneStatement)
{
    auto fm = diaryScreen();
    // Sheet 4 is missing because trip 104 ends here. The 10 March sheets (1, 2, 7) come before the
    // 11 March ones (6, 5, 3).
    EXPECT_EQ(column(fm->List(), QStringLiteral("RCRUISE_WORK")),
              (QStringList{"1", "2", "7", "6", "5", "3"}));
    // The list and its summary are one statement however many rows.
    const qint64 before = StatementCount();
    fm->LoadLogList();
    // A reload costs one statement, which fills both the list and the summary.
    EXPECT_EQ(StatementCount() - before, 1);
    // Sold tickets only: the reservation and the return are not counted.
    EXPECT_EQ(fm->List()->value(0, QStringLiteral("RKOL")).toInt(), 2);
    EXPECT_EQ(fm->List()->value(0, QStringLiteral("RPRICE")).toString(), QStringLiteral("0.30"));
    // The date column displays as dd.MM.yy.
    EXPECT_EQ(fm->List()->data(fm->List()->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("10.03.26"));
}

TEST_F(DiaryTest, NumberAndRouteFiltersAreBoundAndTheRouteMatchesAnywhereIgnoringCase)
{
    auto fm = diaryScreen();
    struct Case {
        QString nomer, route;
        QStringList sheets;
    } cases[] = {
        {QStringLiteral("101"), QString(), {"1", "5"}},
        {QStringLiteral(" 103 "), QString(), {"7", "3"}},
        {QString(), QStringLiteral("НОВОЧЕР"), {"1", "2", "7", "6", "5", "3"}},
        {QString(), QStringLiteral("шахты"), {"7", "3"}},
        {QStringLiteral("101"), QStringLiteral("шахты"), {}},
        {QStringLiteral("1' OR '1'='1"), QString(), {}},
        {QString(), QStringLiteral("%' OR 1=1 --"), {}},
    };
    MessageCapture messages;
    for (const Case& c : cases) {
        fm->EdNomer->setText(c.nomer);
        fm->EdRoute->setText(c.route);
        fm->LoadLogList();
        EXPECT_EQ(column(fm->List(), QStringLiteral("RCRUISE_WORK")), c.sheets)
            << c.nomer.toStdString() << " / " << c.route.toStdString();
    }
    EXPECT_TRUE(messages.shown.isEmpty());
    // Enter in the route field changes nothing until the list is read again.
    fm->EdNomer->clear();
    fm->EdRoute->setText(QStringLiteral("шахты"));
    // Enter in the route field does not reload, so the stale empty list stays. Enter in the number
    // field reloads with the route filter.
    key(fm->EdRoute, Qt::Key_Return);
    EXPECT_EQ(fm->List()->rowCount(), 0);
    key(fm->EdNomer, Qt::Key_Return);
    EXPECT_EQ(column(fm->List(), QStringLiteral("RCRUISE_WORK")), (QStringList{"7", "3"}));
}

TEST_F(DiaryTest, TheSummaryIsTheSumOfTheListedRowsPerKind)
{
    auto fm = diaryScreen();
    const TTableModel* s = fm->Summary();
    // Kinds in code order; an unknown kind has no name but its own row.
    EXPECT_EQ(column(s, QStringLiteral("RVID")), (QStringList{"ВНР", "МЖД", "ПРГ", "ЭКС"}));
    EXPECT_EQ(column(s, QStringLiteral("NameVid")),
              (QStringList{"Внутриреспубликанский", "Международный", "Пригородный", ""}));
    EXPECT_EQ(column(s, QStringLiteral("Ro")), (QStringList{"0", "0", "2", "0"}));
    EXPECT_EQ(column(s, QStringLiteral("Rs")), (QStringList{"1", "1", "0", "1"}));
    // RIt equals Ro plus Rs here. The blocked sheet 3 counts in neither, so МЖД totals 1 although
    // it lists two sheets.
    EXPECT_EQ(column(s, QStringLiteral("RIt")), (QStringList{"1", "1", "2", "1"}));
    // Trip 104 ends here: its 30.00 is in neither the list nor the summary.
    EXPECT_EQ(column(s, QStringLiteral("PRICE")), (QStringList{"0.00", "0.00", "150.65", "0.00"}));
    EXPECT_EQ(column(s, QStringLiteral("KOL")), (QStringList{"0", "0", "4", "0"}));
    const DataTable total = diary::TotalOf(fm->KindRows());
    EXPECT_EQ(total.value(0, QStringLiteral("PRICE")).toString(), QStringLiteral("150.65"));
    // Baggage is 10.05 + 20.10 = 30.15, summed only from the kind rows.
    EXPECT_EQ(total.value(0, QStringLiteral("SUM_BAG")).toString(), QStringLiteral("30.15"));
    // Moving in the summary shows that kind's trips.
    fm->DBGCruise_Vid->setCurrentIndex(s->index(2, 0));
    EXPECT_EQ(column(fm->List(), QStringLiteral("RCRUISE_WORK")), (QStringList{"1", "5"}));
}

TEST_F(DiaryTest, ExactMoneyFromDecimalText)
{
    struct Case {
        QVariant in;
        qint64 cents;
        QString text;
    } cases[] = {{QStringLiteral("0.10"), 10, "0.10"},     {QStringLiteral("150.65"), 15065, "150.65"},
                 {QStringLiteral("-2.5"), -250, "-2.50"},  {QStringLiteral("7"), 700, "7.00"},
                 {QStringLiteral("1.005"), 101, "1.01"},   {QVariant(), 0, "0.00"},
                 {QVariant(0.1 + 0.2), 30, "0.30"}};
    for (const Case& c : cases) {
        EXPECT_EQ(diary::Cents(c.in), c.cents) << c.in.toString().toStdString();
        EXPECT_EQ(diary::MoneyText(diary::Cents(c.in)), c.text);
    }
}

TEST_F(DiaryTest, TheLogDocumentsMatchTheirGoldenFiles)
{
    auto fm = diaryScreen();
    ASSERT_TRUE(fm->PrintLog(DiaryOutput::Preview));
    ASSERT_TRUE(fm->PrintLogByKinds(DiaryOutput::Preview));
    ASSERT_TRUE(fm->PrintTotals(DiaryOutput::Preview));
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_TRUE(reportcheck::MatchesGolden(QStringLiteral("diary.txt"), outputs[0].text));
    EXPECT_TRUE(reportcheck::MatchesGolden(QStringLiteral("diary_kinds.txt"), outputs[1].text));
    EXPECT_TRUE(reportcheck::MatchesGolden(QStringLiteral("diary_totals.txt"), outputs[2].text));
    // None of the three log documents may mention trip 104, which ends here.
    for (const Output& o : outputs)
        EXPECT_FALSE(o.text.contains(QStringLiteral("104"))) << "trip 104 ends here";
}

TEST_F(DiaryTest, F2AfterAPerKindPrintPrintsTheWholeLogDirectly)
{
    auto fm = diaryScreen();
    fm->DBGCruise_Vid->setCurrentIndex(fm->Summary()->index(2, 0));
    // F3 prints the per-kind log for the selected kind and then shows every kind in the list
    // again.
    key(fm->DBGCruise_Work, Qt::Key_F3);
    ASSERT_EQ(fm->List()->rowCount(), 6) << "the list shows every kind again";
    // F2 then prints the whole log directly, with the print dialog flag set.
    key(fm->DBGCruise_Work, Qt::Key_F2);
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].name, QStringLiteral("diary_kinds"));
    EXPECT_EQ(outputs[1].name, QStringLiteral("diary"));
    EXPECT_EQ(outputs[1].output, DiaryOutput::Direct);
    EXPECT_TRUE(outputs[1].dialog) << "the log's templates keep the print dialog";
    for (const char* nomer : {"Петров", "Сидоров"})
        EXPECT_TRUE(outputs[1].text.contains(QString::fromUtf8(nomer)));
}

TEST_F(DiaryTest, TheTotalsPrintedToPdfWithoutPrinterReadBack)
{
    // With this variable set, a direct print writes a PDF into the configured directory. The empty
    // sink lets the real output path run.
    qputenv("DISPATCHER_NO_PRINTER", "1");
    SetDiaryOutputSink({});
    MessageCapture messages;
    auto fm = diaryScreen();
    EXPECT_TRUE(fm->PrintTotals(DiaryOutput::Direct));
    // The variable is removed at once, so no other test prints to PDF.
    qunsetenv("DISPATCHER_NO_PRINTER");
    const QDir dir(docs.filePath(QStringLiteral("documents")));
    const QStringList pdfs = dir.entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1);
    QString error;
    const QString text = reportcheck::PdfText(dir.filePath(pdfs.first()), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // For the ПРГ row, 15.06 is ticket 1, 2, 6 and 7's station share (0.01 + 0.02 + 5.01 + 10.02).
    // Then 3 is baggage 1 + 2, 30.15 the baggage price, and 4 the tickets. The total row has 5
    // sheets: 2 departed and 3 failed.
    EXPECT_TRUE(reportcheck::ContainsLines(text, QStringLiteral("Пригородный 2 2 0 150.65 15.06 3 30.15 4\n"
                                                                "Итого по документу 5 2 3 150.65 15.06 3 30.15 4")))
        << text.toStdString();
}

TEST_F(DiaryTest, FailuresListNothingUntilEnterAndFilterByCarrier)
{
    auto fm = failureScreen();
    // The failures screen lists nothing until Enter in the carrier field.
    EXPECT_EQ(fm->List()->rowCount(), 0);
    key(fm->EdCarrier, Qt::Key_Return);
    // Only status РС sheets are listed: 2, 7 and 6.
    EXPECT_EQ(column(fm->List(), QStringLiteral("RCRUISE_WORK")), (QStringList{"2", "7", "6"}));
    EXPECT_EQ(column(fm->List(), QStringLiteral("RSTATUS_REASON")), (QStringList{"C2", "C1", "C3"}));

    // F2 picks a carrier through the installed picker.
    const TPicker old = InstallPicker(TBook::Carrier, [](TDmSt&, QWidget*, const QString&) {
        return TPick{2, QStringLiteral("Южтранс")};
    });
    key(fm->EdCarrier, Qt::Key_F2);
    InstallPicker(TBook::Carrier, old);
    EXPECT_EQ(fm->Carrier(), 2);
    EXPECT_EQ(fm->EdCarrier->text(), QStringLiteral("Южтранс"));
    key(fm->EdCarrier, Qt::Key_Return);
    // With carrier 2 chosen, only sheet 7 remains; sheet 6 belongs to carrier 3.
    EXPECT_EQ(column(fm->List(), QStringLiteral("RCRUISE_WORK")), (QStringList{"7"}));

    // The general report shows the carrier's failures, the report by carriers
    // every carrier (with its registry code), all from the rows read: no
    // statement per carrier or kind.
    const qint64 before = StatementCount();
    // F2, F3 and F4 print the general, by-carrier and by-kind documents from the rows already
    // read, so no statement runs.
    key(fm->DBGFailure, Qt::Key_F2);
    key(fm->DBGFailure, Qt::Key_F3);
    key(fm->DBGFailure, Qt::Key_F4);
    EXPECT_EQ(StatementCount() - before, 0);
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_FALSE(outputs[0].text.contains(QStringLiteral("Донавто")));
    EXPECT_TRUE(outputs[1].text.contains(QStringLiteral("Донавто (ЕГРЮЛ : 111)")));
    EXPECT_TRUE(outputs[1].text.contains(QStringLiteral("Южтранс (ЕГРЮЛ : 222)")));
    // Carrier 3 has a NULL KOD, so its name is printed without the registry suffix.
    EXPECT_TRUE(outputs[1].text.contains(QStringLiteral("Азовский извозчик\n")))
        << "no registry code, no suffix";
    EXPECT_FALSE(outputs[2].text.contains(QStringLiteral("Донавто")));
    EXPECT_EQ(column(fm->List(), QStringLiteral("RCRUISE_WORK")), (QStringList{"7"})) << "F4 keeps no kind filter";
    for (const Output& o : outputs) {
        // All three keys print directly and without the print dialog.
        EXPECT_EQ(o.output, DiaryOutput::Direct);
        EXPECT_FALSE(o.dialog);
    }

    // Esc clears the carrier; the next Enter lists every carrier again.
    key(fm->EdCarrier, Qt::Key_Escape);
    EXPECT_EQ(fm->Carrier(), 0);
    EXPECT_TRUE(fm->EdCarrier->text().isEmpty());
    key(fm->EdCarrier, Qt::Key_Return);
    EXPECT_EQ(fm->List()->rowCount(), 3);
}

TEST_F(DiaryTest, TheFailureDocumentsMatchTheirGoldenFiles)
{
    auto fm = failureScreen();
    fm->LoadFailures();
    ASSERT_TRUE(fm->PrintGeneral(DiaryOutput::Preview));
    ASSERT_TRUE(fm->PrintByCarriers(DiaryOutput::Preview));
    ASSERT_TRUE(fm->PrintByKinds(DiaryOutput::Preview));
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_TRUE(reportcheck::MatchesGolden(QStringLiteral("failures.txt"), outputs[0].text));
    EXPECT_TRUE(reportcheck::MatchesGolden(QStringLiteral("failures_carriers.txt"), outputs[1].text));
    EXPECT_TRUE(reportcheck::MatchesGolden(QStringLiteral("failures_kinds.txt"), outputs[2].text));
}

TEST_F(DiaryTest, CtrlPSetsThePrintDialogOfTheGeneralReportThroughItsButton)
{
    auto fm = failureScreen();
    fm->LoadFailures();
    // Ctrl+P only ticks the page checkbox. The dialog flag takes effect after the general report's
    // button prints once, and it stays on for later F2 prints.
    key(fm->DBGFailure, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(fm->ChPage->isChecked());
    key(fm->DBGFailure, Qt::Key_F2);
    EXPECT_FALSE(outputs.back().dialog) << "only after the button";
    fm->BtGeneral->click();
    EXPECT_TRUE(outputs.back().dialog);
    EXPECT_EQ(outputs.back().output, DiaryOutput::Preview);
    key(fm->DBGFailure, Qt::Key_F2);
    EXPECT_TRUE(outputs.back().dialog) << "kept for later runs";
}

TEST_F(DiaryTest, AnEmptyPeriodGivesTitlesOnly)
{
    // A period with no sheets still prints the totals document with its title and period dates.
    auto fm = diaryScreen(QDate(2020, 1, 1), QDate(2020, 1, 2));
    EXPECT_EQ(fm->List()->rowCount(), 0);
    ASSERT_TRUE(fm->PrintTotals(DiaryOutput::Preview));
    EXPECT_TRUE(outputs.back().text.contains(QStringLiteral("01.01.2020")));
}

} // namespace
