// The trip sheet's documents against a station database: the printed tickets
// and their fields, the documents compared with golden files, the PDF of a
// workstation without a printer, and the mailed RTF through a local SMTP server.
#include "app/dmst.h"
#include "dispatch/trip_sheet_print.h"
#include "support/report_checks.h"
#include "reports/report_output.h"
#include "ui/common/report_preview.h"
#include "support/smtp_server.h"
#include "support/testdb.h"
#include "app/messages.h"
#include "db/sql.h"
#include "ui/common/mail_send.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// One departed sheet (42) with a ticket of every kind the sheet tells apart,
// an empty sheet (44) of the next day, an extra-baggage sheet (7) and
// passenger moves.
const char* kSeed = R"SQL(
INSERT INTO STATION (STATION, NAME, KOD) VALUES (1, 'Ростов-на-Дону', '0001');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (2, 'Шахты', '0002');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (3, 'Новочеркасск', '0003');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (4, 'Каменск-Шахтинский автовокзал', '0004');
INSERT INTO CHECKOUT (CHECKOUT, NAME) VALUES (0, 'Касса диспетчера');
INSERT INTO SETTING (STATION, KOL_CHAR, CHECK_INF, VAL_KOD, ST_TAKE, BAG_PROC) VALUES (1, 6, 'T', 1, 10, 20);
INSERT INTO ROUTE (ROUTE, NAME, NOMER_MNST) VALUES (10, 'Ростов - Каменск', 500);
INSERT INTO CARRIER (CARRIER, NAME, KOD, KOD_REP) VALUES (5, 'ООО Автолайн', '1234567890', 77);
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (3, 'ПАЗ-3205', 30);
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, TIME_DEP) VALUES (100, '101', 10, 5, '08:30');
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (1000, 100, 10, 1, 1, 0, 1001);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (1, 1000, 100, '00:00', '08:30');
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, TIME_DEP_FACT, CARRIER, MARK_BUS, NOMER_BUS, FIO_DRIVER, BUL,
  TRANSIT, STATUS, CLOSED, SEAT)
  VALUES (42, 100, '2024-03-15', '08:35', 5, 3, 'А123ВС61', 'Сидоров Сидор Сидорович', '7788', 'F', 'РО', 'T', 30);
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, TIME_DEP, TIME_DEP_FACT, CARRIER, MARK_BUS, NOMER_BUS,
  FIO_DRIVER, BUL, TRANSIT, STATUS, CLOSED, SEAT)
  VALUES (44, 100, '2024-03-16', '08:40', '08:41', 5, 3, 'А123ВС61', 'Сидоров Сидор Сидорович', '7789', 'F', 'РО',
  'T', 30);

-- sold, with baggage and extra items (one of them not baggage)
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE, PRICE_BAG, BAGGAGE, CUR_DAT, DAT)
  VALUES (501, 42, 1, 1, 2, 1001, 250.00, 20.00, 1, '2024-03-14', '2024-03-14 10:00:00');
INSERT INTO TICKET_DOP (TICKET, KOD, KOL, SUMMA) VALUES (501, 1, 2, 30.00);
INSERT INTO TICKET_DOP (TICKET, KOD, KOL, SUMMA) VALUES (501, 2, 1, 99.00);
-- no receipt: left out under fiscal mode
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, PRICE, CUR_DAT, DAT)
  VALUES (502, 42, 2, 1, 2, 250.00, '2024-03-14', '2024-03-14 10:05:00');
-- reservation of kind 3: the person's name, no price
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, PREV_TICKET, PREV_TICKET_KOD, PREV_TICKET_FIO, PRICE,
  CUR_DAT, DAT)
  VALUES (503, 42, 3, 1, 4, 3, 555, 'Петров П.П.', 0, '2024-03-13', '2024-03-13 09:00:00');
-- return reservation of kind 7 without receipt
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, PREV_TICKET, PREV_TICKET_KOD, CHECK_INF, PRICE, CUR_DAT,
  DAT)
  VALUES (504, 42, 4, 1, 2, 7, 556, 0, 0, '2024-03-12', '2024-03-12 18:00:00');
-- returned with status 1: printed; with status 2: left out
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE, RET_TICKET, RET_TICKET_STATUS,
  CUR_DAT, DAT)
  VALUES (505, 42, 5, 1, 2, 1005, 250.00, 1, 1, '2024-03-14', '2024-03-14 11:00:00');
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE, RET_TICKET, RET_TICKET_STATUS,
  CUR_DAT, DAT)
  VALUES (506, 42, 6, 1, 2, 1006, 250.00, 1, 2, '2024-03-14', '2024-03-14 11:30:00');
-- boarding at another stop, to a stop with a long name
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE, CUR_DAT, DAT)
  VALUES (507, 42, 7, 3, 4, 1007, 180.50, '2024-03-15', '2024-03-15 07:50:00');
-- a discount document of 51 characters and a passenger document
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE, DISCOUNT, DOC_DISCOUNT, FIO, BIRTH,
  DOC, INF_DOC, CUR_DAT, DAT)
  VALUES (508, 42, 8, 1, 4, 1008, 400.00, 1, 'Удостоверение многодетной семьи серии МС № 12345678',
  'Иванова Мария Петровна', '1990-05-20', 'паспорт 6010 123456', 'выдан ОВД Ленинского района', '2024-03-10',
  '2024-03-10 12:00:00');
-- reservation of kind 1: left out
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, PREV_TICKET, PREV_TICKET_KOD, PRICE, CUR_DAT, DAT)
  VALUES (509, 42, 9, 1, 2, 1, 77, 0, '2024-03-14', '2024-03-14 12:00:00');
-- a seat held for a moved passenger: left out
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE, BLK, CUR_DAT, DAT)
  VALUES (510, 42, 10, 1, 2, 1010, 250.00, 'T', '2024-03-14', '2024-03-14 12:30:00');
-- sold before the currency change
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE, PRICE_BAG, BAGGAGE, CUR_DAT, DAT)
  VALUES (511, 42, 11, 1, 3, 1011, 100.00, 10.00, 1, '2015-08-31', '2015-08-31 15:00:00');
-- no seat: left out
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, PRICE, CUR_DAT, DAT)
  VALUES (512, 42, 0, 1, 2, 1012, 250.00, '2024-03-14', '2024-03-14 13:00:00');
-- a return reservation that was paid: the stop's name and its price
INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, PREV_TICKET, PREV_TICKET_KOD, CHECK_INF, PRICE,
  CUR_DAT, DAT)
  VALUES (513, 42, 13, 1, 3, 7, 557, 1013, 150.00, '2024-03-14', '2024-03-14 14:00:00');

INSERT INTO CRUISE_WORK_BG (CRUISE_WORK_BG, NOMER, DAT, CRUISE_WORK, STATION, TIME_DEP, TIME_DEP_FACT, NOMER_BUS,
  FIO_DRIVER, BUL)
  VALUES (7, '101', '2024-03-15', 42, 1, '08:30', '08:35', 'А123ВС61', 'Сидоров Сидор Сидорович', '7788');
INSERT INTO TICKET_DOP (TICKET_DOP, CRUISE_WORK_BG, KOD, KOL, SUMMA, CHECK_INF, CHECK_INF_SEL, SEAT_R, TO_ST_KOD,
  CARRIER_ST, NOMER_MNST, CUR_DAT)
  VALUES (9001, 7, 1, 1, 45.00, 3001, 2001, 3, '0002', 77, 500, '2024-03-15');
INSERT INTO TICKET_DOP (TICKET_DOP, CRUISE_WORK_BG, KOD, KOL, SUMMA, CHECK_INF, CHECK_INF_SEL, SEAT_R, TO_ST_KOD,
  CARRIER_ST, NOMER_MNST, CUR_DAT)
  VALUES (9002, 7, 1, 1, 60.50, 3002, 2002, 8, '0004', 77, 500, '2024-03-15');
INSERT INTO TICKET_DOP (TICKET_DOP, TICKET, CRUISE_WORK_BG, KOD, KOL, SUMMA) VALUES (9003, 502, 7, 1, 1, 999.00);
COMMIT;

-- a passenger moved from seat 12 of trip 105 onto seat 7, and one moved off this sheet
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, TIME_DEP) VALUES (105, '105', 10, 5, '07:00');
INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, CARRIER, TRANSIT, SEAT) VALUES (43, 105, '2024-03-15', 5, 'F', 30);
INSERT INTO TRANSPLAN (TRANSPLAN, TICKET, CRUISE_WORK, L_CRUISE_WORK, OLD_SEAT, NEW_SEAT, DAT)
  VALUES (1, 507, 42, 43, 12, 7, '2024-03-15 07:55:00');
INSERT INTO TRANSPLAN (TRANSPLAN, TICKET, CRUISE_WORK, L_CRUISE_WORK, OLD_SEAT, NEW_SEAT, DAT)
  VALUES (2, 506, 43, 42, 6, 1, '2024-03-15 07:56:00');
-- the station keeps 12.5 % of the trip's fares
INSERT INTO CRUISE_PROC (CRUISE_PROC, CRUISE, RET_PRICE, DAT_BEGIN) VALUES (1, 100, 12.5, '2024-01-01');
COMMIT;
)SQL";

// Sets DISPATCHER_NO_PRINTER to 1 while it lives and unsets it when destroyed, so a test that
// declares it before printing takes the no-printer path and later tests do not inherit it.
class NoPrinter {
public:
    NoPrinter() { qputenv("DISPATCHER_NO_PRINTER", "1"); }
    ~NoPrinter() { qunsetenv("DISPATCHER_NO_PRINTER"); }
};

// Each test gets a freshly seeded station database, a data module started on it and a temporary
// directory for the documents it writes.
class ReportTripSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // runScript returns the error text, empty on success, which is printed when seeding fails.
        const QString seeded = db.runScript(QString::fromUtf8(kSeed));
        ASSERT_TRUE(seeded.isEmpty()) << seeded.toStdString();
        db.writeStationIni({db.path(), QStringLiteral("0")});
        WorkstationConfig cfg = WorkstationConfig::load(db.dir());
        // Documents go into the temporary directory, so each test starts with none; the PDF tests
        // rely on finding exactly one file there.
        cfg.pdfDir = docs.filePath(QStringLiteral("documents"));
        cfg.mailPlainToLoopback = true;   // the test's mail server speaks no TLS
        dm = std::make_unique<TDmSt>(cfg);
        // Catches whatever DataModuleCreate shows; it ends with SetUp, so each test sets up its
        // own capture.
        MessageCapture startup;
        ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
        // StaffName is set only once startup has succeeded.
        dm->StaffName = QStringLiteral("Кузнецова Анна Ивановна");
    }

    // An ASSERT inside a void helper returns only from the helper; the calling test goes on, with
    // the failure recorded.
    void setting(SettingKey field, const QVariant& value)
    {
        ASSERT_TRUE(dm->QSetting().post(field, value)) << field.name().toStdString();
    }

    // EXPECT rather than ASSERT, because gtest's fatal assertions need a void function; on failure
    // a default header is returned and the test goes on.
    TripSheetHeader header(int cruiseWork)
    {
        TripSheetHeader h;
        QString error;
        EXPECT_TRUE(LoadTripSheetHeader(*dm, cruiseWork, &h, &error)) << error.toStdString();
        return h;
    }
    SheetTickets tickets(int cruiseWork)
    {
        SheetTickets t;
        QString error;
        EXPECT_TRUE(LoadSheetTickets(*dm, cruiseWork, &t, &error)) << error.toStdString();
        return t;
    }
    // Header and tickets are loaded from the same sheet and rendered with the named template;
    // sheet 42 is used unless another is given.
    rpt::RenderedReport sheetDocument(const char* templateName, int cruiseWork = 42)
    {
        rpt::RenderedReport r;
        QString error;
        EXPECT_TRUE(RenderTripSheet(*dm, templateName, header(cruiseWork), tickets(cruiseWork), &r, &error))
            << error.toStdString();
        return r;
    }

    // The same directory as cfg.pdfDir, where both the PDFs and the mailed file are written.
    QString mailDir() const { return docs.filePath(QStringLiteral("documents")); }

    TestDb db;
    QTemporaryDir docs;
    std::unique_ptr<TDmSt> dm;
};

// Reads one field across all rows in order, so a whole column can be compared with an expected
// list.
QVariantList column(const rpt::DataTable& t, const char* field)
{
    QVariantList out;
    for (int i = 0; i < t.size(); ++i)
        out << t.value(i, QString::fromLatin1(field));
    return out;
}

// Closes the preview when it comes up and remembers what it showed.
struct PreviewCloser {
    QString shownName;
    int pages = 0;
    // singleShot with 0 queues the lambda for the next event-loop pass, which runs inside the
    // preview's loop once the call under test opens a modal preview; the timer fires once, so
    // arm() is called before each such call. If no preview is the active modal widget at that
    // moment, nothing is recorded or closed.
    void arm()
    {
        QTimer::singleShot(0, [this] {
            if (auto* p = qobject_cast<rpt::ReportPreview*>(QApplication::activeModalWidget())) {
                shownName = p->report().name;
                pages = p->report().pageCount();
                // accept() ends the modal preview so the call under test can return.
                p->accept();
            }
        });
    }
};

} // namespace

TEST_F(ReportTripSheet, HeaderCarriesTheSheetsCalculatedFields)
{
    const TripSheetHeader h = header(42);
    // The sheet number 42, padded to six digits.
    EXPECT_EQ(h.roll, QStringLiteral("000042"));
    EXPECT_EQ(h.dat, QDate(2024, 3, 15));
    EXPECT_EQ(h.nomer, QStringLiteral("101"));
    EXPECT_EQ(h.nameRoute, QStringLiteral("Ростов - Каменск"));
    EXPECT_EQ(h.rsTimeDep, QTime(8, 30)) << "no time on the sheet: the schedule's at this station";
    EXPECT_EQ(header(44).rsTimeDep, QTime(8, 40)) << "the sheet's own time first";
    EXPECT_EQ(h.timeDepFact, QTime(8, 35));
    EXPECT_EQ(h.nameCarrier, QStringLiteral("ООО Автолайн"));
    EXPECT_EQ(h.kodCarrier, QStringLiteral("1234567890"));
    EXPECT_EQ(h.nameMarkBus, QStringLiteral("ПАЗ-3205"));
    // Traced from kSeed: seats 1, 7, 8, 11 and 13 have a nonzero CHECK_INF and no return, and seat
    // 10 is held (BLK); 502, 503 and 509 have no CHECK_INF, 504 has 0, 505 and 506 are returned
    // and 512 has seat 0, which leaves 6.
    EXPECT_EQ(h.selSeat, 6) << "receipts on seats, returns left out, held seats counted";
    // BAG_PROC from SETTING and RET_PRICE from CRUISE_PROC, whose start date lies before the
    // sheet's date.
    EXPECT_DOUBLE_EQ(h.bgProc, 20.0);
    EXPECT_DOUBLE_EQ(h.retPrice, 12.5);
    // Found by trip and date; a date with no sheet gives 0.
    EXPECT_EQ(dm->FindTripSheet(100, QDate(2024, 3, 15)), 42);
    EXPECT_EQ(dm->FindTripSheet(100, QDate(2024, 3, 17)), 0);
}

TEST_F(ReportTripSheet, PrintedTicketsFollowFiscalModeAndCurrency)
{
    struct Case {
        const char* checkInf;
        int currency;
        QVariantList seats;
        double priceOf11;
        double bagOf11;
    };
    // Fiscal mode T leaves out seat 2, the sold ticket without CHECK_INF, which F keeps. Currency
    // 2 doubles only ticket 511's figures, 100 to 200 and 10 to 20, because it was sold in 2015;
    // seat 1's 250 is unchanged.
    const Case cases[] = {
        {"T", 1, {1, 3, 4, 5, 7, 8, 11, 13}, 100.0, 10.0},
        {"F", 1, {1, 2, 3, 4, 5, 7, 8, 11, 13}, 100.0, 10.0},
        {"T", 2, {1, 3, 4, 5, 7, 8, 11, 13}, 200.0, 20.0},
    };
    for (const Case& c : cases) {
        // Each case posts both settings before loading, so nothing carries over from the previous
        // case.
        setting(Setting::CHECK_INF, QString::fromLatin1(c.checkInf));
        setting(Setting::VAL_KOD, c.currency);
        const SheetTickets t = tickets(42);
        EXPECT_EQ(column(t.tickets, "SEAT"), c.seats) << c.checkInf << c.currency;
        // The row of seat 11 moves between the lists: index 6 in fiscal mode and 7 when seat 2 is
        // printed.
        const int row11 = c.seats.indexOf(11);
        EXPECT_DOUBLE_EQ(t.tickets.value(row11, QStringLiteral("Price_Pr")).toDouble(), c.priceOf11);
        EXPECT_DOUBLE_EQ(t.tickets.value(row11, QStringLiteral("Price_Bg")).toDouble(), c.bagOf11);
        EXPECT_DOUBLE_EQ(t.tickets.value(0, QStringLiteral("Price_Pr")).toDouble(), 250.0) << "sold in 2024";
    }
    // Back to fiscal mode and the first currency for the column checks below, whose rows follow
    // seats 1, 3, 4, 5, 7, 8, 11 and 13.
    setting(Setting::CHECK_INF, QStringLiteral("T"));
    setting(Setting::VAL_KOD, 1);
    const SheetTickets t = tickets(42);
    // Reservations print a label instead of the stop: kind 3 with the person's name and kind 7
    // without a receipt with no name, while the paid kind 7 on seat 13 shows its stop.
    EXPECT_EQ(column(t.tickets, "NameTo_St"),
              (QVariantList{QStringLiteral("Шахты"), QStringLiteral("Бронь Петров П.П."),
                            QStringLiteral("Обратная бронь "), QStringLiteral("Шахты"),
                            QStringLiteral("Каменск-Шахтинский автовокзал"), QStringLiteral("Каменск-Шахтинский автовокзал"),
                            QStringLiteral("Новочеркасск"), QStringLiteral("Новочеркасск")}));
    // Row 4 is seat 7, which boards at station 3; row 0 boards at the first stop and gets an empty
    // name.
    EXPECT_EQ(column(t.tickets, "NameFrom_St").value(4), QStringLiteral("Новочеркасск"));
    EXPECT_EQ(column(t.tickets, "NameFrom_St").value(0), QString());
    // Row 5 is seat 8: name, birth date as dd.MM.yyyy, document and its issue note, joined by
    // spaces.
    EXPECT_EQ(column(t.tickets, "Document").value(5),
              QStringLiteral("Иванова Мария Петровна 20.05.1990 паспорт 6010 123456 выдан ОВД Ленинского района"));
    // Seat 1 has two TICKET_DOP rows: KOD 1, with 2 items for 30.00, is counted and KOD 2, for
    // 99.00, is not.
    EXPECT_EQ(column(t.tickets, "DopSumma").value(0).toDouble(), 30.0) << "extra baggage only";
    EXPECT_EQ(column(t.tickets, "DopKol").value(0).toInt(), 2);
    // As the expected rows show, each stop appears once for ordinary tickets and once more when it
    // has reservations, with that row marked in Inf_Inf: station 2 for 504 and station 4 for 503,
    // while station 3 has no second row.
    EXPECT_EQ(column(t.destinations, "NStation"),
              (QVariantList{QStringLiteral("Шахты"), QStringLiteral("Шахты"), QStringLiteral("Новочеркасск"),
                            QStringLiteral("Каменск-Шахтинский автовокзал"),
                            QStringLiteral("Каменск-Шахтинский автовокзал")}));
    EXPECT_EQ(column(t.destinations, "Inf_Inf"),
              (QVariantList{QString(), QStringLiteral("Бронь"), QString(), QString(), QStringLiteral("Бронь")}));
    // Two boarding rows, in this order, with 5 tickets and 1.
    EXPECT_EQ(column(t.boarding, "KOL"), (QVariantList{5, 1}));
    // TRANSPLAN row 1 has CRUISE_WORK 42 and ticket 507, receipt 1007; row 2 belongs to sheet 43
    // and is not listed.
    EXPECT_EQ(column(t.transfers, "RCHECK_INF"), (QVariantList{1007})) << "only this sheet's transfers";
}

TEST_F(ReportTripSheet, DocumentsMatchTheirGoldenFiles)
{
    struct Case {
        const char* templateName;
        int cruiseWork;
        const char* golden;
    };
    // The departed sheet, the empty sheet of the next day and the mail version of sheet 42, each
    // compared as plain text with its golden file.
    const Case cases[] = {
        {kTripSheetTemplate, 42, "trip_sheet.txt"},
        {kTripSheetTemplate, 44, "trip_sheet_empty.txt"},
        {kTripSheetMailTemplate, 42, "trip_sheet_mail.txt"},
    };
    for (const Case& c : cases) {
        const rpt::RenderedReport r = sheetDocument(c.templateName, c.cruiseWork);
        EXPECT_TRUE(reportcheck::MatchesGolden(QString::fromLatin1(c.golden), rpt::PlainText(r)));
    }
    BaggageSheet bg;
    QString error;
    // Sheet 7 of CRUISE_WORK_BG, holding two extra-baggage items of its own and one tied to ticket
    // 502.
    ASSERT_TRUE(LoadBaggageSheet(*dm, 7, &bg, &error)) << error.toStdString();
    rpt::RenderedReport annex;
    ASSERT_TRUE(RenderBaggageAnnex(*dm, bg, &annex, &error)) << error.toStdString();
    EXPECT_TRUE(annex.setup.printDialog) << "the annex asks for printer and copies";
    EXPECT_TRUE(reportcheck::MatchesGolden(QStringLiteral("baggage_annex.txt"), rpt::PlainText(annex)));
}

TEST_F(ReportTripSheet, DirectPrintingWithoutPrinterLeavesAReadablePdf)
{
    NoPrinter noPrinter;
    MessageCapture messages;
    // Direct output with no printer: the sheet is written as a PDF into mailDir and a single
    // message says where.
    ASSERT_TRUE(PrintTripSheet(*dm, header(42), tickets(42), TripSheetOutput::Direct));
    ASSERT_EQ(messages.shown.size(), 1);
    const QStringList pdfs = QDir(mailDir()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1);
    // The file name begins with the fixed prefix and the padded sheet number 000042.
    EXPECT_TRUE(pdfs.first().startsWith(QStringLiteral("Ведомость_000042_")));
    const QString path = QDir(mailDir()).filePath(pdfs.first());
    // The message carries the full path of the written file.
    EXPECT_EQ(messages.shown.first(), rpt::MsgSavedInstead(path));
    QString error;
    // PdfText reports problems through error, which must stay empty.
    const QString text = reportcheck::PdfText(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Every line of the same template rendered directly must appear in the PDF's text, so printed
    // and rendered documents agree.
    EXPECT_TRUE(reportcheck::ContainsLines(text, rpt::PlainText(sheetDocument(kTripSheetTemplate))));
}

// Long values are printed whole (on a further line where they do not fit),
// and no character of the right copy falls beyond the paper's edge.
TEST_F(ReportTripSheet, TheRightCopyStaysOnThePaperAndLongValuesPrintWhole)
{
    const QString model = QStringLiteral("Neoplan Tourliner");
    const QString driver = QStringLiteral("Константинопольский-Салтыков Вольдемар Александрович-Оглы");
    const QString carrier = QStringLiteral("Общество с ограниченной ответственностью «Волгодонские линии»");
    // Long bus model, driver and carrier names are written and committed before header(42) and
    // tickets(42) read the sheet.
    QSqlDatabase con = dm->DbFastTrans();
    ASSERT_TRUE(con.transaction());
    // A new bus model 4 with 49 seats, which the sheet is then pointed at.
    ASSERT_TRUE(execOn(con, QStringLiteral("INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (4, ?, 49)"), {model}));
    ASSERT_TRUE(execOn(con, QStringLiteral("UPDATE CARRIER SET NAME = ? WHERE CARRIER = 5"), {carrier}));
    ASSERT_TRUE(execOn(con, QStringLiteral("UPDATE CRUISE_WORK SET MARK_BUS = 4, FIO_DRIVER = ? WHERE CRUISE_WORK = 42"),
                           {driver}));
    ASSERT_TRUE(con.commit());
    NoPrinter noPrinter;
    MessageCapture messages;
    ASSERT_TRUE(PrintTripSheet(*dm, header(42), tickets(42), TripSheetOutput::Direct));
    const QStringList pdfs = QDir(mailDir()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1);
    const QString path = QDir(mailDir()).filePath(pdfs.first());

    QString error;
    const QVector<reportcheck::PdfWord> words = reportcheck::PdfWords(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_FALSE(words.isEmpty());
    double rightmost = 0;
    for (const reportcheck::PdfWord& w : words) {
        // Every word's right edge must lie within the page width plus 0.05.
        EXPECT_LE(w.xMax, w.pageWidth + 0.05) << "beyond the paper: " << w.text.toStdString();
        rightmost = qMax(rightmost, w.xMax);
    }
    // The right copy reaches the last column: the summary's closing bracket.
    EXPECT_GT(rightmost, words.first().pageWidth - 3 * 72 / 25.4);

    // Each copy holds every word of the long values.
    for (const QString& value : {model, driver, carrier})
        for (const QString& word : value.split(QLatin1Char(' '))) {
            // Each space-separated word of the three long values must appear at least twice, once
            // per copy; a word cut off or dropped at a line break would fail here.
            const auto copies = std::count_if(words.cbegin(), words.cend(),
                                              [&](const reportcheck::PdfWord& w) { return w.text == word; });
            EXPECT_GE(copies, 2) << word.toStdString();
        }
}

TEST_F(ReportTripSheet, MailStepExportsAFreshFileOrSendsNothing)
{
    // A local SMTP server without TLS, to match cfg.mailPlainToLoopback from SetUp.
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.ok());
    setting(Setting::S_SMTP, QStringLiteral("127.0.0.1"));
    setting(Setting::S_PORT, smtp.port());
    setting(Setting::S_USER, QStringLiteral("station"));
    setting(Setting::S_PWORD, QStringLiteral("s3cret"));
    setting(Setting::S_FROM, QStringLiteral("station@example.org"));
    // Rendered once and used as the document in every case except the failed export.
    const rpt::RenderedReport mail = sheetDocument(kTripSheetMailTemplate);
    const QString file = QDir(mailDir()).filePath(QStringLiteral("ved.rtf"));
    // Puts old content in ved.rtf before each case, so a kept or mailed old file can be told apart
    // from a fresh export.
    auto stale = [&] {
        QDir().mkpath(mailDir());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stale trip sheet of yesterday");
    };

    struct Case {
        const char* name;
        bool answer;
        QString fileName;
        QString to;
        bool rejectAuth;
        bool exportable;
        MailOutcome outcome;
        QStringList shown;
    };
    // Two recipients in one setting, separated by a comma and a space; the server receives them as
    // two addresses.
    const QString to = QStringLiteral("office@example.org, chief@example.org");
    // Declined sends and shows nothing; a blank file name and a blank recipient list are refused
    // with their messages; an empty RenderedReport cannot be exported; rejectAuth makes the server
    // refuse the login; only the last case reaches the server. Its file name carries a drive path,
    // yet the checks after the loop read the file as ved.rtf in mailDir.
    const Case cases[] = {
        {"declined", false, QStringLiteral("ved.rtf"), to, false, true, MailOutcome::Declined, {}},
        {"no file name", true, QStringLiteral("  "), to, false, true, MailOutcome::NoFileName, {MsgNoFileName()}},
        {"export fails", true, QStringLiteral("ved.rtf"), to, false, false, MailOutcome::ExportFailed,
         {MsgExportFailed(file)}},
        {"no recipients", true, QStringLiteral("ved.rtf"), QStringLiteral(" "), false, true, MailOutcome::SendFailed,
         {MsgNoRecipients()}},
        {"server refuses", true, QStringLiteral("ved.rtf"), to, true, true, MailOutcome::SendFailed, {MsgSendFailed()}},
        {"sent", true, QStringLiteral("c:\\ved.rtf"), to, false, true, MailOutcome::Sent, {MsgFileSent(to)}},
    };
    for (const Case& c : cases) {
        // Labels every failure inside the loop with the case name.
        SCOPED_TRACE(c.name);
        stale();
        setting(Setting::S_FNAME, c.fileName);
        setting(Setting::S_TO, c.to);
        smtp.rejectAuth(c.rejectAuth);
        // The server's message count before the case, so each case adds at most one message.
        const int before = smtp.messages().size();
        MessageCapture messages;
        messages.answers = {c.answer};
        const rpt::RenderedReport document = c.exportable ? mail : rpt::RenderedReport{};
        EXPECT_EQ(MailTripSheet(*dm, document, QStringLiteral("101"), QDate(2024, 3, 15)), c.outcome);
        // Every case, the declined one included, asks the same question once.
        EXPECT_EQ(messages.asked, QStringList{MsgAskSend()});
        EXPECT_EQ(messages.shown, c.shown);
        const bool sent = c.outcome == MailOutcome::Sent;
        EXPECT_EQ(smtp.messages().size(), before + (sent ? 1 : 0));
        // After a failed export the stale file must be gone, so nothing old could be sent.
        if (c.outcome == MailOutcome::ExportFailed)
            EXPECT_FALSE(QFileInfo::exists(file)) << "the stale file is gone, not mailed";
    }

    // Only the sent case reached the server.
    ASSERT_EQ(smtp.messages().size(), 1);
    const SmtpTestServer::Message m = smtp.messages().first();
    EXPECT_EQ(m.authUser, QStringLiteral("station"));
    EXPECT_EQ(m.authPassword, QStringLiteral("s3cret"));
    EXPECT_EQ(m.from, QStringLiteral("station@example.org"));
    EXPECT_EQ(m.to, (QStringList{QStringLiteral("office@example.org"), QStringLiteral("chief@example.org")}));
    // Subject and body are built from the trip number and date passed to MailTripSheet, with the
    // date as dd.MM.yyyy.
    EXPECT_EQ(Mime::header(m.data, "Subject"), QStringLiteral("Рейс 101 Дата 15.03.2024"));
    EXPECT_EQ(QString::fromUtf8(Mime::part(m.data, "text/plain")), QStringLiteral("Рейс 101 Дата 15.03.2024"));
    const QByteArray attachment = Mime::part(m.data, "filename=\"ved.rtf\"");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // stale() rewrote the file before the last case, so equal bytes prove a fresh export was
    // attached.
    EXPECT_EQ(attachment, f.readAll()) << "the file written now, not yesterday's";
    // The attachment's text equals the mail template's plain text.
    EXPECT_EQ(reportcheck::RtfText(attachment).toStdString(), rpt::PlainText(mail).toStdString());
}

TEST_F(ReportTripSheet, ReprintAndMailFlowsShowTheSheetInThePreview)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.ok());
    setting(Setting::S_SMTP, QStringLiteral("127.0.0.1"));
    setting(Setting::S_PORT, smtp.port());
    setting(Setting::S_FROM, QStringLiteral("station@example.org"));
    setting(Setting::S_TO, QStringLiteral("office@example.org"));
    setting(Setting::S_FNAME, QStringLiteral("ved.rtf"));

    PreviewCloser closer;
    MessageCapture messages;
    // Armed right before the call that opens the preview, because the timer fires only once.
    closer.arm();
    // Reprinting shows the sheet's own template in a preview and shows no message.
    EXPECT_TRUE(RePrintTripSheet(*dm, 42));
    EXPECT_EQ(closer.shownName, QString::fromLatin1(kTripSheetTemplate));
    EXPECT_TRUE(messages.shown.isEmpty());

    // A fresh closer, so a name left from the reprint cannot satisfy the next check.
    closer = PreviewCloser{};
    closer.arm();
    // Answers yes to the send question.
    messages.answers = {true};
    EXPECT_TRUE(PreviewAndMailTripSheet(*dm, 42));
    EXPECT_EQ(closer.shownName, QString::fromLatin1(kTripSheetMailTemplate));
    EXPECT_EQ(messages.shown, QStringList{MsgFileSent(QStringLiteral("office@example.org"))});
    ASSERT_EQ(smtp.messages().size(), 1);
    EXPECT_TRUE(smtp.messages().first().mechanism.isEmpty()) << "no user: no authentication";

    messages.clear();
    // A sheet number with no sheet makes the call return false with a message.
    EXPECT_FALSE(RePrintTripSheet(*dm, 999));
    EXPECT_EQ(messages.shown, QStringList{MsgNoTripSheet()});
}
