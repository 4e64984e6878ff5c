// Seat reservation: the keyboard flow, seat proposals, release by code, the
// expiry of release rules and two workstations on one seat.
#include <QGroupBox>
#include <QLineEdit>
#include <QTableView>

#include <memory>

#include <gtest/gtest.h>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/reservations.h"
#include "db/sql.h"
#include "support/dialog_driver.h"
#include "support/testdb.h"
#include "tickets/fm_bron_seat.h"
#include "ui/common/entry_fields.h"

namespace {

// Station 1 is this one. Trip 1 "101" daily 1 -> 2 -> 3 at 10:00, ПАЗ of 30
// seats, 20 km to Аксай and 30 more to Новочеркасск; trip 2 "102" runs on no
// day. Stop 2 (Аксай) holds seats 29..30 for the passengers boarding there.
const char* const kStation = R"(
INSERT INTO STATION (STATION, NAME, KOD) VALUES (1, 'Ростов', '0610001');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (2, 'Аксай', '0610101');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (3, 'Новочеркасск', '0610003');
INSERT INTO SETTING (SETTING, STATION, KOL_CHAR, DAY_ROLL, DISTANCE_SEAT, ST_TAKE, KOMISSION, VAL_KOD, FFIRST)
  VALUES (1, 1, 6, 15, 40, 10, 10, 1, 'T');
INSERT INTO DISTANCE (DISTANCE, ST1, ST2, LEN) VALUES (1, 1, 2, 20);
INSERT INTO DISTANCE (DISTANCE, ST1, ST2, LEN) VALUES (2, 2, 3, 30);
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (1, 'ПАЗ', 30);
INSERT INTO CARRIER (CARRIER, NAME) VALUES (1, 'Донавто');
INSERT INTO ROUTE (ROUTE, NOMER, NOMER_MNST, NAME) VALUES (1, '500', 500, 'Ростов - Новочеркасск');
INSERT INTO CASHIER (CASHIER, NOMER, NAME, DISP) VALUES (1, '1', 'Иванова', 'T');
INSERT INTO CHECKOUT (CHECKOUT, NAME, CRUISE_WORK) VALUES (1, 'Касса 1', 0);
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TIME_DEP, TRANSIT, CUR_DAT)
  VALUES (1, '101', 1, 1, 1, 30, 'ПРГ', 0, CURRENT_DATE - 30, '10:00', 'F', CURRENT_DATE - 30);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (11, 1, 1, 1, 1, 0, 2);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (12, 1, 1, 2, 2, 1, 3);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (13, 1, 1, 3, 3, 2, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (11, 11, 1, '00:00', '10:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, OUT_TIME, IN_BRON, OUT_BRON) VALUES (12, 12, 1, '10:30', '10:32', 29, 30);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (13, 13, 1, '11:00', '00:00');
INSERT INTO CRUISE_TARIF (CRUISE_TARIF, CRUISE, ST_IN, ST_OUT, TARIF) VALUES (1, 1, 1, 2, 50);
INSERT INTO CRUISE_TARIF (CRUISE_TARIF, CRUISE, ST_IN, ST_OUT, TARIF) VALUES (2, 1, 1, 3, 110);
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TIME_DEP, CUR_DAT)
  VALUES (2, '102', 1, 1, 1, 30, 'ПРГ', NULL, CURRENT_DATE - 30, '09:00', CURRENT_DATE - 30);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (21, 2, 1, 1, 1, 0, 3);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (22, 2, 1, 3, 2, 1, 0);
COMMIT;
)";

// Each call opens a separate data module on the test database: a second call yields a second
// workstation on the same file. The station ini names station 1, and the result is null unless
// startup reports Ready. StaffId 1 and CheckoutNo 1 match the seeded cashier and desk, so released
// reservations are logged with "/1/1" for cashier and desk.
std::unique_ptr<TDmSt> startDm(TestDb& db)
{
    db.writeStationIni({db.path(), QStringLiteral("1")});
    auto dm = std::make_unique<TDmSt>(WorkstationConfig::load(db.dir()));
    if (dm->DataModuleCreate(db.dir()) != TDmSt::Startup::Ready)
        return nullptr;
    dm->StaffId = 1;
    dm->CheckoutNo = 1;
    return dm;
}

class BronSeatTest : public ::testing::Test {
protected:
    // The script runs before any data module opens the embedded file, because the file cannot be
    // shared while it is open. The clock hook captures this and reads now on every call, so a test
    // that later assigns now moves the form's clock too.
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_EQ(db.runScript(QString::fromUtf8(kStation)), QString());
        TFmBron_Seat::SetNow([this] { return now; });
        dm = startDm(db);
        ASSERT_TRUE(dm);
    }
    // The form is built on *dm, so it is destroyed first. The clock hook is cleared so that no
    // later test calls into this fixture.
    void TearDown() override
    {
        fm.reset();
        dm.reset();
        TFmBron_Seat::SetNow({});
    }

    // Statements separated by ";", through the workstation's own attachment
    // (the embedded file is not shared with isql while it is open).
    void seed(const QString& sql)
    {
        // All statements share one transaction and one commit. A failing statement fails the
        // assertion before the commit. The split is a plain split on ";", so statements must not
        // hold ";" inside string literals.
        Transaction tx(dm->DbFastTrans());
        for (const QString& s : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Skips the whitespace-only pieces left after a final ";" or a trailing newline.
            if (s.trimmed().isEmpty())
                continue;
            QSqlError err;
            ASSERT_TRUE(execOn(dm->DbFastTrans(), s, {}, &err)) << errorText(err).toStdString();
        }
        ASSERT_TRUE(tx.commit());
    }

    void open()
    {
        // Each call replaces the previous form with a fresh one on the same data module. Messages
        // are cleared so that later checks see only what happened after the form was shown.
        fm = std::make_unique<TFmBron_Seat>(*dm);
        ASSERT_TRUE(ShowActive(fm.get()));
        messages.clear();
    }
    void press(int key) { Press(fm.get(), key); }
    void type(const QString& t) { Type(fm.get(), t); }
    QWidget* focused() const { return Focused(fm.get()); }
    // Reads the first column of the first row through the read transaction.
    QVariant value(const QString& sql) const { return scalar(dm->DbReadTrans(), sql); }

    // Operation `op`, destination by name prefix, `date`, Enter on the trip list.
    void toTrip(int op, const QString& prefix, const QDate& date)
    {
        type(QString::number(op));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), fm->EdFStation);
        type(prefix);
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), fm->DBGStation);
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), fm->DtSelTicket);
        fm->DtSelTicket->setDate(date);
        press(Qt::Key_Return);
        ASSERT_EQ(messages.shown, QStringList());
        ASSERT_EQ(focused(), fm->DBGCruise);
        ASSERT_FALSE(fm->TripList()->rows().isEmpty());
        press(Qt::Key_Return);
        ASSERT_NE(fm->Sheet(), 0);
    }

    // One day ahead lies inside the sale window, which the seed sets to 15 days with DAY_ROLL.
    QDate tomorrow() const { return now.date().addDays(1); }

    TestDb db;
    std::unique_ptr<TDmSt> dm;
    std::unique_ptr<TFmBron_Seat> fm;
    MessageCapture messages;
    // Starts at 06:00 today. Tests move it to reach rule boundaries, and the form sees each change
    // through the hook set in SetUp.
    QDateTime now{QDate::currentDate(), QTime(6, 0)};
};

// Seat 29 comes from stop 2's IN_BRON..OUT_BRON 29..30, which is offered first when the
// destination is Аксай itself. The second seat keeps the code and the passenger, so both tickets
// share code 123. One Down press in the rule list turns rule 1 into rule 2, so the first ticket
// stores PREV_TICKET 2 and the second stores 1.
TEST_F(BronSeatTest, ReservesTwoSeatsUnderOneCodeThroughTheKeyboard)
{
    open();
    toTrip(1, QStringLiteral("акс"), tomorrow());
    EXPECT_EQ(fm->Destination(), 2);
    EXPECT_EQ(focused(), fm->EdPlace);
    // The seats held for the passengers boarding at Аксай are free up to it: offered first.
    EXPECT_EQ(fm->EdPlace->text(), QStringLiteral("29"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), fm->EdPrev_FIO);
    type(QStringLiteral("О'Нил"));
    press(Qt::Key_Return);
    type(QStringLiteral("123"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), fm->Ed[0]);
    press(Qt::Key_Down);   // 15 minutes before
    press(Qt::Key_Return);
    EXPECT_EQ(messages.shown, QStringList());
    EXPECT_EQ(fm->EdPlace->text(), QStringLiteral("30"));
    EXPECT_EQ(focused(), fm->EdPlace);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);   // code and passenger stay
    press(Qt::Key_Return);   // rule 1
    EXPECT_EQ(messages.shown, QStringList());

    // Ordering by SEAT puts seat 29 before seat 30, whatever order the rows were written in.
    const int sheet = fm->Sheet();
    QSqlQuery q(dm->DbReadTrans());
    ASSERT_TRUE(exec(q, QStringLiteral("SELECT SEAT, PREV_TICKET, PREV_TICKET_KOD, PREV_TICKET_FIO, TO_ST, DISP FROM TICKET "
                                       "WHERE CRUISE_WORK = ? ORDER BY SEAT"),
                     {sheet}));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 29);
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_EQ(q.value(2).toInt(), 123);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("О'Нил"));
    EXPECT_EQ(q.value(4).toInt(), 2);
    EXPECT_EQ(q.value(5).toInt(), 1);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 30);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT TICKET_BRON FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet)).toInt(), 2);

    // F2 shows the seat map: reserved seats read "*", free seats their number. Seats 29 and 30 are
    // now taken, so the proposal falls back to seat 1.
    press(Qt::Key_F2);
    EXPECT_TRUE(fm->GbSalon->isVisible());
    EXPECT_EQ(fm->SeatMapText(29), QStringLiteral("*"));
    EXPECT_EQ(fm->SeatMapText(30), QStringLiteral("*"));
    EXPECT_EQ(fm->SeatMapText(1), QStringLiteral("1"));
    EXPECT_EQ(fm->EdPlace->text(), QStringLiteral("1"));
}

TEST_F(BronSeatTest, DatesOutsideTheSaleWindowAreRefused)
{
    // Yesterday is refused as before today. Fifteen days ahead is refused with the limit that
    // matches DAY_ROLL 15. In both cases focus stays on the date and the trip list stays empty.
    struct Case {
        int days;
        const char* message;
    } cases[] = {{-1, " Дата меньше текущей даты "}, {15, " Превышает 15 дней "}};
    for (const Case& c : cases) {
        // A fresh form for each case, so the second case does not start from the first one's
        // refused date.
        open();
        type(QStringLiteral("1"));
        press(Qt::Key_Return);
        type(QStringLiteral("Ново"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        fm->DtSelTicket->setDate(now.date().addDays(c.days));
        press(Qt::Key_Return);
        EXPECT_EQ(messages.shown.value(0), QString::fromUtf8(c.message)) << c.days;
        EXPECT_TRUE(fm->TripList()->rows().isEmpty());
        EXPECT_EQ(focused(), fm->DtSelTicket);
    }
}

// The first pass opens a sheet. The reset then goes back to the destination, and three Enters
// reach the trip grid again for the same date, this time without picking a trip.
TEST_F(BronSeatTest, TripListShowsOnlyRunningTripsWithFaresAndDistance)
{
    open();
    toTrip(1, QStringLiteral("Ново"), tomorrow());
    // Trip 102 runs on no day and has no sales: not listed.
    fm->ResetToDestination();
    type(QStringLiteral("Ново"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    // Trip 102 has VID_PERIOD NULL and no tariff rows, so only 101 remains.
    ASSERT_EQ(fm->TripList()->rows().size(), 1);
    const TBronTripRow& r = fm->TripList()->rows().at(0);
    EXPECT_EQ(r.Nomer, QStringLiteral("101"));
    // The price is the 1 -> 3 tariff of 110. The distance is 20 + 30 = 50 km. AddKomis adds
    // KOMISSION 10 % to the price taken without it: 110 / 1.1 = 100, 100 * 0.1 = 10, so 120.
    EXPECT_DOUBLE_EQ(r.Price, 110.0);
    EXPECT_DOUBLE_EQ(r.Distance, 50.0);
    EXPECT_DOUBLE_EQ(r.AddKomis, 110.0 + 110.0 / 1.1 * 0.1);
}

// Seat proposals: the first free seat, after the seats that rules and other
// passengers take.
TEST_F(BronSeatTest, SeatProposalsFollowTheSeatRules)
{
    // Trace of the DISTANCE_SEAT cases: the trip to Новочеркасск is 50 km, so with 40 (50 > 40)
    // seat 3 is refused, and with 50 it is accepted. The sold-and-blocked case proposes 4, not 3:
    // seats 1 and 2 are taken and seat 3 is barred by DISTANCE_SEAT 40. Stop 2's seats 29..30 are
    // offered for Аксай, but refused for a destination beyond it.
    struct Case {
        const char* name;
        const char* setup;       // run after the sheet exists (sheet key :S)
        const char* prefix;      // destination
        int proposed;
        int refused;             // a seat the check refuses (0: none)
    } cases[] = {
        {"first seat", "", "Ново", 1, 0},
        {"seat 3 barred beyond DISTANCE_SEAT", "UPDATE SETTING SET DISTANCE_SEAT = 40", "Ново", 1, 3},
        {"seat 3 free within DISTANCE_SEAT", "UPDATE SETTING SET DISTANCE_SEAT = 50", "Ново", 1, 0},
        {"seat window", "UPDATE CRUISE SET IN_SEAT = 5, OUT_SEAT = 20 WHERE CRUISE = 1", "Ново", 5, 21},
        {"sold and blocked seats", "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, TO_ST) VALUES (:S, 1, 1, 3);"
                                   "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, TO_ST, BLK) VALUES (:S, 2, 1, 3, 'T')",
         "Ново", 4, 2},
        {"a seat sold from Аксай on is free up to it", "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, TO_ST) VALUES (:S, 29, 2, 3)",
         "Акс", 29, 0},
        {"stop reservations after the destination are offered first", "", "Акс", 29, 0},
        {"stop reservations before the destination are barred", "", "Ново", 1, 29},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sheet each time: the next day.
        const QDate date = now.date().addDays(1 + n++);
        // Returns the key of trip 1's sheet for that date. The setup SQL needs this key to replace
        // ":S".
        const int sheet = dm->EnsureTripSheet(1, date);
        ASSERT_NE(sheet, 0);
        if (*c.setup) {
            seed(QString::fromUtf8(c.setup).replace(QStringLiteral(":S"), QString::number(sheet)));
            // Refreshes the cached settings so that a changed DISTANCE_SEAT takes effect before
            // the form opens.
            dm->QSetting().refresh();
        }
        open();
        toTrip(1, QString::fromUtf8(c.prefix), date);
        EXPECT_EQ(fm->Sheet(), sheet);
        // This case has no setup, so its seat 29 is checked in the list of seats free after the
        // destination rather than in the edit.
        if (QString::fromUtf8(c.name).startsWith(QStringLiteral("stop reservations after")))
            EXPECT_EQ(fm->Sets().FreeAfterSeats().front(), 29);
        else
            EXPECT_EQ(fm->EdPlace->text(), QString::number(c.proposed));
        if (c.refused) {
            fm->EdPlace->setText(QString::number(c.refused));
            // A refused seat must give the "sold" message and leave focus on the seat edit for
            // another entry.
            EXPECT_FALSE(fm->CheckSeat());
            EXPECT_EQ(messages.shown.value(0), QStringLiteral(" Данное место продано "));
            EXPECT_EQ(focused(), fm->EdPlace);
        }
        // Restores the seeded DISTANCE_SEAT and clears the seat window, so every case starts from
        // the same rules.
        seed(QStringLiteral("UPDATE SETTING SET DISTANCE_SEAT = 40; UPDATE CRUISE SET IN_SEAT = NULL, OUT_SEAT = NULL;"));
        dm->QSetting().refresh();
    }
}

// Two reservations of code 7 on two sheets; released by code on one and on all.
TEST_F(BronSeatTest, ReleasesByCodeOnOneSheetAndOnAll)
{
    // Two days give two sheets. Rule 3 never expires, as the expiry test shows, so these
    // reservations stay in place whatever the clock reads.
    const int s1 = dm->EnsureTripSheet(1, now.date().addDays(1));
    const int s2 = dm->EnsureTripSheet(1, now.date().addDays(2));
    seed(QStringLiteral("INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, TO_ST, PREV_TICKET, PREV_TICKET_KOD, DISP) "
                        "VALUES (%1, 12, 1, 3, 3, 7, 1);\n"
                        "INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, TO_ST, PREV_TICKET, PREV_TICKET_KOD, DISP) "
                        "VALUES (%2, 4, 1, 3, 3, 7, 1);")
             .arg(s1)
             .arg(s2));
    open();
    // All sheets: F3 from the destination.
    type(QStringLiteral("2"));
    press(Qt::Key_Return);
    press(Qt::Key_F3);
    ASSERT_EQ(focused(), fm->EdKodBron);
    type(QStringLiteral("7"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), fm->DBGBron);
    ASSERT_EQ(fm->BronList()->rows().size(), 2);
    EXPECT_EQ(fm->BronList()->rows().at(0).Seat, 4);
    messages.answers = {true};
    press(Qt::Key_F2);
    EXPECT_EQ(messages.asked, QStringList{QStringLiteral(" Снять текущую бронь ")});
    // A released seat is kept negated and offset by 500: seat 4 becomes -504. The log row records
    // "Место 4" with KOD 1, cashier 1 and desk 1, as set up in startDm.
    EXPECT_EQ(value(QStringLiteral("SELECT SEAT FROM TICKET WHERE CRUISE_WORK = %1").arg(s2)).toInt(), -504);
    EXPECT_EQ(value(QStringLiteral("SELECT INF || '/' || KOD || '/' || CASHIER || '/' || CHECKOUT FROM REPORT_ER")).toString(),
              QStringLiteral("Место 4/1/1/1"));
    // The released row leaves the list and only seat 12 remains.
    ASSERT_EQ(fm->BronList()->rows().size(), 1);

    // One sheet: through the trip list; the other sheet's reservation is not listed.
    press(Qt::Key_F4);
    fm->ResetToOperation();
    seed(QStringLiteral("INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, TO_ST, PREV_TICKET, PREV_TICKET_KOD, DISP) "
                        "VALUES (%1, 5, 1, 3, 3, 7, 1);").arg(s2));
    toTrip(2, QStringLiteral("Ново"), now.date().addDays(1));
    // Operation 2 ends the trip selection on the passenger name. Enter skips it, and the code is
    // typed into the next field.
    EXPECT_EQ(focused(), fm->EdPrev_FIO);
    press(Qt::Key_Return);
    type(QStringLiteral("7"));
    press(Qt::Key_Return);
    ASSERT_EQ(fm->BronList()->rows().size(), 1);
    EXPECT_EQ(fm->BronList()->rows().at(0).Seat, 12);
    messages.answers = {true};
    press(Qt::Key_F2);
    // Seat 12 is stored as -512. Now two log rows carry KOD 1, and the sheet's reservation count
    // drops to 0.
    EXPECT_EQ(value(QStringLiteral("SELECT SEAT FROM TICKET WHERE CRUISE_WORK = %1").arg(s1)).toInt(), -512);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM REPORT_ER WHERE KOD = 1")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT TICKET_BRON FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(s1)).toInt(), 0);
    // Seat 12 is free for the next reservation.
    EXPECT_TRUE(fm->BronList()->rows().isEmpty());
}

// Each rule at its boundary: a second early nothing, at the moment released,
// exactly as F2 releases.
TEST_F(BronSeatTest, ExpiredReservationsAreReleasedAtTheirRuleBoundary)
{
    // Departure is 10:00 three days ahead. Kind 1 falls due at 09:00, kind 2 at 09:45, kind 4 at
    // 10:00 the day before, and kind 6 at midnight of the trip day. Kind 3 never falls due. Kind 3
    // comes last, so its seat still being held cannot affect the TICKET_BRON checks of the cases
    // before it.
    const QDate day = now.date().addDays(3);
    const QDateTime dep(day, QTime(10, 0));
    struct Case {
        int kind;
        QDateTime due;   // invalid: never
    } cases[] = {{1, dep.addSecs(-3600)}, {2, dep.addSecs(-900)}, {4, dep.addDays(-1)},
                 {6, QDateTime(day, QTime(0, 0))}, {3, QDateTime()}};
    const int sheet = dm->EnsureTripSheet(1, day);
    ASSERT_NE(sheet, 0);
    // Seats run 11..15, one per case, and all of them carry code 55.
    int seat = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ++seat;
        seed(QStringLiteral("INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, TO_ST, TIME_DEPT, PREV_TICKET, PREV_TICKET_KOD) "
                            "VALUES (%1, %2, 1, 3, '10:00', %3, 55);")
                 .arg(sheet)
                 .arg(seat)
                 .arg(c.kind));
        const QString seatOf = QStringLiteral("SELECT SEAT FROM TICKET WHERE PREV_TICKET_KOD = 55 AND PREV_TICKET = %1").arg(c.kind);
        // One second before the due time nothing is released. For kind 3, a time two days after
        // departure is checked instead.
        const QDateTime before = c.due.isValid() ? c.due.addSecs(-1) : dep.addDays(2);
        EXPECT_EQ(ReleaseExpiredReservations(*dm, before), 0);
        EXPECT_EQ(value(seatOf).toInt(), seat);
        if (!c.due.isValid())
            continue;
        EXPECT_EQ(ReleaseExpiredReservations(*dm, c.due), 1);
        // For example, kind 1 on seat 11 becomes -511. Its log row has KOD 1, CHECK_INF -1 and INF
        // "Место 11".
        EXPECT_EQ(value(seatOf).toInt(), -500 - seat);
        EXPECT_EQ(value(QStringLiteral("SELECT INF FROM REPORT_ER WHERE TICKET = (SELECT TICKET FROM TICKET WHERE "
                                       "PREV_TICKET_KOD = 55 AND PREV_TICKET = %1) AND KOD = 1 AND CHECK_INF = -1")
                            .arg(c.kind))
                      .toString(),
                  QStringLiteral("Место %1").arg(seat));
        // The day list's count follows at once.
        EXPECT_EQ(value(QStringLiteral("SELECT TICKET_BRON FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sheet)).toInt(), 0);
        // A minute later the ticket is already negated, so a second call releases nothing.
        EXPECT_EQ(ReleaseExpiredReservations(*dm, c.due.addSecs(60)), 0);   // never twice
    }
}

// An expired reservation stops holding its seat for the next proposal.
TEST_F(BronSeatTest, AnExpiredReservationFreesItsSeatBeforeTheProposal)
{
    // Today's sheet departs at 10:00, so rule 1 frees the seat at 09:00.
    const int sheet = dm->EnsureTripSheet(1, now.date());
    seed(QStringLiteral("INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, TO_ST, TIME_DEPT, PREV_TICKET, PREV_TICKET_KOD) "
                        "VALUES (%1, 1, 1, 3, '10:00', 1, 9);").arg(sheet));
    now = QDateTime(now.date(), QTime(8, 59));
    open();
    toTrip(1, QStringLiteral("Ново"), now.date());
    // At 08:59 seat 1 is still held and seat 2 is proposed. At 09:00 the reservation has expired
    // and seat 1 is proposed again.
    EXPECT_EQ(fm->EdPlace->text(), QStringLiteral("2"));
    now = QDateTime(now.date(), QTime(9, 0));
    fm->ResetToOperation();
    toTrip(1, QStringLiteral("Ново"), now.date());
    EXPECT_EQ(fm->EdPlace->text(), QStringLiteral("1"));
}

// Two workstations propose the same seat; the first to reserve wins, the
// other is told and offered the next free seat. Nothing double-booked.
TEST_F(BronSeatTest, TwoWorkstationsOnOneSeat)
{
    // A second data module stands for a second workstation. Both forms reach the same sheet and
    // both propose seat 1.
    auto dm2 = startDm(db);
    ASSERT_TRUE(dm2);
    open();
    toTrip(1, QStringLiteral("Ново"), tomorrow());
    TFmBron_Seat other(*dm2);
    ASSERT_TRUE(ShowActive(&other));
    Type(&other, QStringLiteral("1"));
    Press(&other, Qt::Key_Return);
    Type(&other, QStringLiteral("Ново"));
    Press(&other, Qt::Key_Return);
    Press(&other, Qt::Key_Return);
    other.DtSelTicket->setDate(tomorrow());
    Press(&other, Qt::Key_Return);
    Press(&other, Qt::Key_Return);
    ASSERT_EQ(other.EdPlace->text(), QStringLiteral("1"));
    ASSERT_EQ(fm->EdPlace->text(), QStringLiteral("1"));
    // Cleared so that only the message from the losing reservation is checked.
    messages.clear();

    fm->EdKodBron->setText(QStringLiteral("1"));
    EXPECT_TRUE(fm->Reserve(2));
    other.EdKodBron->setText(QStringLiteral("2"));
    // The second workstation's attempt on seat 1 fails. It is told that the seat is sold and moved
    // on to seat 2, while seat 1 keeps exactly one ticket, carrying code 1. A retry then reserves
    // seat 2.
    EXPECT_FALSE(other.Reserve(2));
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Данное место продано ")});
    EXPECT_EQ(other.EdPlace->text(), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TICKET WHERE SEAT = 1")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT PREV_TICKET_KOD FROM TICKET WHERE SEAT = 1")).toInt(), 1);
    EXPECT_TRUE(other.Reserve(2));
    EXPECT_EQ(value(QStringLiteral("SELECT SEAT FROM TICKET WHERE PREV_TICKET_KOD = 2")).toInt(), 2);
}

// A big bus shows every seat in the map; a transit sheet's negated proposal
// is accepted as the seat.
TEST_F(BronSeatTest, BigBusMapAndTransitProposal)
{
    const QDate date = now.date().addDays(1);
    const int sheet = dm->EnsureTripSheet(1, date);
    // The sheet and the bus both get 90 seats, and the sheet is marked transit.
    seed(QStringLiteral("UPDATE CRUISE_WORK SET SEAT = 90, TRANSIT = 'T' WHERE CRUISE_WORK = %1").arg(sheet));
    seed(QStringLiteral("UPDATE MARK_BUS SET SEAT = 90"));
    open();
    toTrip(1, QStringLiteral("Ново"), date);
    // On a transit sheet the proposal is negated: "-1" passes CheckSeat with no message.
    EXPECT_EQ(fm->EdPlace->text(), QStringLiteral("-1"));
    EXPECT_TRUE(fm->CheckSeat());
    EXPECT_EQ(messages.shown, QStringList());
    fm->EdPlace->setFocus();
    press(Qt::Key_F2);
    // The map shows seats up to 90, and seat 91 is refused as absent.
    EXPECT_EQ(fm->SeatMapText(85), QStringLiteral("85"));
    EXPECT_EQ(fm->SeatMapText(90), QStringLiteral("90"));
    fm->EdPlace->setText(QStringLiteral("91"));
    EXPECT_FALSE(fm->CheckSeat());
    EXPECT_EQ(messages.shown.value(0), QStringLiteral(" Указанное место отсутствует "));
}

// A closed (departed) sheet is opened and its map shown, but takes no
// reservation; nothing is written.
TEST_F(BronSeatTest, ClosedSheetTakesNoReservation)
{
    // A closed sheet still goes through the whole keyboard flow up to the rule. Only the final
    // Enter is refused with a message, and no ticket is written.
    const QDate date = now.date().addDays(1);
    const int sheet = dm->EnsureTripSheet(1, date);
    seed(QStringLiteral("UPDATE CRUISE_WORK SET CLOSED = 'T' WHERE CRUISE_WORK = %1").arg(sheet));
    open();
    toTrip(1, QStringLiteral("Ново"), date);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    type(QStringLiteral("5"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), fm->Ed[0]);
    press(Qt::Key_Return);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Ведомость закрыта. Бронирование невозможно ")});
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TICKET WHERE CRUISE_WORK = %1").arg(sheet)).toInt(), 0);
}

} // namespace
