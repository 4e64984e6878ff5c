// Two workstations on one station server: edits of one sheet from both keep
// both, a change of the same field is reported, and the day list of one
// follows what the other does.
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include "test_cruise_day_fixture.h"

using namespace cruiseday;

namespace {

class CruiseDayLive : public CruiseDayTest {
protected:
    void SetUp() override
    {
        // The skip comes before the base SetUp, so no database is prepared when no server is
        // configured.
        if (TestDb::server().isEmpty())
            GTEST_SKIP() << "DISPATCHER_TEST_SERVER is not set";
        CruiseDayTest::SetUp();
    }

    // The second workstation: its own data module on the same server database.
    std::unique_ptr<TDmSt> other()
    {
        // The second workstation gets its own directory and station.ini holding the server path
        // and "0". The directory is a member, so it lives as long as the test. Returns nullptr
        // when the ini cannot be written or startup is not Ready.
        otherDir = std::make_unique<QTemporaryDir>();
        QFile ini(otherDir->filePath("station.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return nullptr;
        ini.write((db.serverPath() + "\n0\n").toUtf8());
        ini.close();
        auto d = std::make_unique<TDmSt>(WorkstationConfig::load(otherDir->path()));
        if (d->DataModuleCreate(otherDir->path()) != TDmSt::Startup::Ready)
            return nullptr;
        // Only the staff id is set here, not the name that startDm also sets.
        d->StaffId = 1;
        return d;
    }

    std::unique_ptr<QTemporaryDir> otherDir;
};

TEST_F(CruiseDayLive, EditsOfOneSheetFromTwoWorkstationsKeepBothAndASameFieldClashIsReported)
{
    seed(sheetScript(2, "SEAT, MARK_BUS, CARRIER, CLOSED", "45, 2, 1, 'F'"));
    open(db.serverPath());
    std::unique_ptr<TDmSt> dmB = other();
    ASSERT_TRUE(dmB);
    // Screen B is built on its own data module, which uses its own connections to the same server
    // database.
    auto fmB = std::make_unique<TFmCruise_Day>(*dmB);
    messages.clear();
    TFmCruise_Day* a = fm.get();
    TFmCruise_Day* b = fmB.get();
    // The trip key 2 is trip 102. This local helper shadows the fixture's go() so it can drive
    // either screen.
    const auto go = [](TFmCruise_Day* f) {
        f->SetCurrentRow(f->DayList()->rowOfTrip(2));
        f->DBGCruise->setFocus();
    };

    // Both open the sheet's pane.
    go(a);
    Press(a, Qt::Key_F1);
    ASSERT_TRUE(ShowActive(b));
    go(b);
    Press(b, Qt::Key_F1);
    ASSERT_TRUE(b->Pane()->isVisible());

    // B records the driver...
    b->Pane()->DBEFio_Driver->setFocus();
    Type(b, QStringLiteral("Сидоров"));
    // F8 saves B's driver, and the check reads it back from the database.
    Press(b, Qt::Key_F8);
    EXPECT_EQ(sheetValue(2, "FIO_DRIVER").toString(), QStringLiteral("Сидоров"));

    // ...A, who read the sheet before, the plate; nothing of B's is lost.
    ASSERT_TRUE(ShowActive(a));
    a->Pane()->DBENomer_Bus->setFocus();
    Type(a, QStringLiteral("А123ВС161"));
    // A's pane was read before B's save, yet only the plate changes, so B's driver stays and A's
    // pane shows it afterwards.
    Press(a, Qt::Key_Return);
    EXPECT_EQ(sheetValue(2, "NOMER_BUS").toString(), QStringLiteral("А123ВС161"));
    EXPECT_EQ(sheetValue(2, "FIO_DRIVER").toString(), QStringLiteral("Сидоров"));
    EXPECT_EQ(a->Pane()->DBEFio_Driver->text(), QStringLiteral("Сидоров")) << "A sees B's driver";
    EXPECT_EQ(messages.shown, QStringList());

    // B, who has not seen A's plate, types another one: refused and told.
    ASSERT_TRUE(ShowActive(b));
    b->Pane()->DBENomer_Bus->setFocus();
    Type(b, QStringLiteral("В777ОР161"));
    // B still shows the plate from before A's save. Its different plate is refused with one
    // message, the database keeps A's plate and B's field is refreshed to it.
    Press(b, Qt::Key_F8);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("изменена на другом рабочем месте")))
        << messages.shown[0].toStdString();
    EXPECT_EQ(sheetValue(2, "NOMER_BUS").toString(), QStringLiteral("А123ВС161"));
    EXPECT_EQ(b->Pane()->DBENomer_Bus->text(), QStringLiteral("А123ВС161")) << "B now shows A's plate";

    // Screen B goes while dmB, which it was built on, still exists.
    fmB.reset();
}

TEST_F(CruiseDayLive, ASaveThatWaitsForAnotherWorkstationsWriteStillKeepsBoth)
{
    seed(sheetScript(2, "SEAT, MARK_BUS, CARRIER, CLOSED", "45, 2, 1, 'F'"));
    open(db.serverPath());
    go("102");
    press(Qt::Key_F1);
    ASSERT_TRUE(fm->Pane()->isVisible());

    // The other workstation holds the row, uncommitted, while this one saves.
    std::atomic<bool> holding{false};
    QString otherError;
    // The other thread opens its own connection, updates the driver of trip 2's sheet and keeps
    // the transaction open for about 700 ms. During that time, this workstation saves the plate on
    // the same row.
    std::thread other([&] {
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", "cruise-day-other");
            c.setDatabaseName(db.serverPath());
            c.setUserName(qEnvironmentVariable("ISC_USER"));
            c.setPassword(qEnvironmentVariable("ISC_PASSWORD"));
            if (c.open() && c.transaction()) {
                QSqlQuery q(c);
                if (q.exec("UPDATE CRUISE_WORK SET FIO_DRIVER = 'Сидоров' WHERE CRUISE = 2")) {
                    holding = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(700));
                }
                // The query is cleared so it releases the statement before the commit.
                q.clear();
                if (!c.commit())
                    otherError = c.lastError().text();
            } else {
                otherError = c.lastError().text();
            }
            // holding is set on every path, so the wait loop below cannot spin forever when the
            // connect or the update fails. otherError then tells why.
            holding = true;
        }
        // The connection is removed only after the inner scope ends, because Qt expects no
        // QSqlDatabase or QSqlQuery still using a connection when it is removed.
        QSqlDatabase::removeDatabase("cruise-day-other");
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fm->Pane()->DBENomer_Bus->setFocus();
    type(QStringLiteral("А123ВС161"));
    press(Qt::Key_F8);
    // Joining after the save means otherError is read only once the thread has finished writing
    // it.
    other.join();
    EXPECT_EQ(otherError, QString());
    // The save waited for the other transaction and still succeeded silently, keeping both the
    // plate and the driver.
    EXPECT_EQ(messages.shown, QStringList());
    EXPECT_EQ(sheetValue(2, "NOMER_BUS").toString(), QStringLiteral("А123ВС161"));
    EXPECT_EQ(sheetValue(2, "FIO_DRIVER").toString(), QStringLiteral("Сидоров"));
    EXPECT_EQ(fm->Pane()->DBEFio_Driver->text(), QStringLiteral("Сидоров"));
}

TEST_F(CruiseDayLive, DayListFollowsAnotherWorkstationWithoutMovingTheCurrentRow)
{
    open(db.serverPath());
    go("103");
    std::unique_ptr<TDmSt> dmB = other();
    ASSERT_TRUE(dmB);

    // B's first action on trip 101 makes its sheet; then B blocks it.
    const int sheet = dmB->EnsureTripSheet(1, QDate::currentDate());
    ASSERT_GT(sheet, 0);
    // qWaitFor keeps the event loop running, so A's screen can take in B's change for up to 5000
    // ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return row("101").CruiseWork == sheet; }, 5000))
        << "the new sheet is listed";
    {
        Transaction tx(dmB->DbFastTrans());
        ASSERT_TRUE(execOn(dmB->DbFastTrans(),
                           QStringLiteral("UPDATE CRUISE_WORK SET STATUS = 'БЛ' WHERE CRUISE_WORK = %1").arg(sheet)));
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return row("101").Status == QStringLiteral("БЛ"); }, 5000));
    // The live update must leave 103 current and focus on the list.
    EXPECT_EQ(fm->DayList()->row(fm->CurrentRow()).Nomer, "103") << "the current row stays";
    EXPECT_EQ(focused(), fm->DBGCruise);

    // Another date's sheets do not concern the list.
    ASSERT_GT(dmB->EnsureTripSheet(2, QDate::currentDate().addDays(1)), 0);
    const qint64 before = StatementCount();
    // Four live delays pass. A sheet for tomorrow must not make A's list read anything.
    QTest::qWait(TFmCruise_Day::LiveDelayMs() * 4);
    EXPECT_EQ(StatementCount(), before);
}

} // namespace
