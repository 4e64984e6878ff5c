// The remote current schedule and its station chooser.
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include "dispatch/fm_cruise_day_rem.h"
#include "dispatch/fm_ret_station_ip.h"
#include "test_cruise_day_fixture.h"
#include "ui/common/entry_fields.h"
#include "ui/common/pick_list.h"
#include "ui/common/pickers.h"
#include "ui/common/table_model.h"

namespace {

using namespace cruiseday;

// The same timetable in a neighbour's database whose own station is
// Новочеркасск (3): only trip 104 does not end there. Its sheet today has
// departed with 2 sold and 1 reserved of 30 seats.
QString remoteScript()
{
    // The replace rewrites the second value of the seeded row that starts "(1, 1, 6, 'F'" from 1
    // to 3. This is the station that remote mode later reads as Setting::STATION = 3. If the base
    // script stops containing that exact text, QString::replace changes nothing and the neighbour
    // stays station 1. The appended sheet 900 (trip 4, today, 30 seats, 2 sold, 1 reserved) is the
    // only sheet the remote list and the remote number entry can show.
    return baseScript().replace(QStringLiteral("VALUES (1, 1, 6, 'F'"), QStringLiteral("VALUES (1, 3, 6, 'F'"))
           + QStringLiteral(
               "INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT, STATUS, NOMER_BUS, FIO_DRIVER, BUL, CARRIER,"
               " TICKET_SEL, TICKET_BRON) VALUES (900, 4, CURRENT_DATE, 30, 'РО', 'А123ВС161', 'Петров', '7', 2, 2, 1);\n"
               "COMMIT;\n");
}

class CruiseDayRemTest : public CruiseDayTest {
protected:
    void SetUp() override
    {
        // The base setup runs first because the home database `db`, `messages` and the helpers
        // below come from it.
        CruiseDayTest::SetUp();
        ASSERT_TRUE(remote.ok());
        // An empty string from runScript means the script ran without error; any text returned is
        // the error.
        ASSERT_EQ(remote.runScript(remoteScript()), QString());
        // A configured test server gives a server path that can be reached over the network.
        // Without one, the file path is stored as the station's address.
        address = remote.serverPath().isEmpty() ? remote.path() : remote.serverPath();
        // Station 3 gets the reachable neighbour's address. Station 4 gets a path that does not
        // exist, so choosing it exercises the failed-connection branch. These two are then the
        // only stations with an address, which the chooser test counts on.
        seed(QStringLiteral("UPDATE STATION SET IP = '%1' WHERE STATION = 3;\n"
                            "UPDATE STATION SET IP = 'localhost:/nowhere/at/all.fdb' WHERE STATION = 4;\n")
                 .arg(address));
        // The data module starts only after the addresses are written, so it opens a database that
        // already holds them.
        dm = startDm(db);
        ASSERT_TRUE(dm);
        // The lambda returns whatever `pick` holds when the chooser is invoked. Each test
        // therefore sets `pick` before pressing F2 or calling ChooseStation/ConnectRemote. The
        // previous picker is kept so TearDown can put it back.
        previousPicker = InstallPicker(TBook::RemoteStation, [this](TDmSt&, QWidget*, const QString&) {
            return pick;
        });
        screen = std::make_unique<TFmCruiseDayRem>(*dm);
        ASSERT_TRUE(ShowActive(screen.get()));
        // Startup messages are discarded so each test's expectations see only its own messages.
        messages.clear();
    }
    void TearDown() override
    {
        // The screen is destroyed before the picker is restored and before the base teardown runs.
        screen.reset();
        InstallPicker(TBook::RemoteStation, previousPicker);
        CruiseDayTest::TearDown();
    }
    // Reads the trip numbers in the model's own row order, trimmed because the column comes back
    // padded.
    QStringList remoteListed() const
    {
        QStringList out;
        for (int i = 0; i < screen->List()->rowCount(); ++i)
            out << screen->List()->value(i, QStringLiteral("NOMER")).toString().trimmed();
        return out;
    }

    TestDb remote;
    QString address;
    TPick pick;
    TPicker previousPicker;
    std::unique_ptr<TFmCruiseDayRem> screen;
};

TEST_F(CruiseDayRemTest, ListsTheNeighboursTripsWithSheetFieldsInOneStatement)
{
    // "Отбор" before a station is chosen: this station's own day.
    ASSERT_TRUE(screen->LoadRemoteDayList());
    // Before any station is chosen, the list is the home station's day: every trip except 104,
    // which ends here.
    EXPECT_EQ(remoteListed(), (QStringList{"105", "101", "102", "103"}));

    pick = TPick{610003, QStringLiteral("Новочеркасск"), address};
    Press(screen.get(), Qt::Key_F2);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    ASSERT_TRUE(screen->Remote());
    EXPECT_EQ(screen->EdStation->text(), QStringLiteral("Новочеркасск"));
    // At the neighbour only trip 104 qualifies, since every other trip ends at station 3.
    EXPECT_EQ(remoteListed(), QStringList{"104"});
    const TTableModel* l = screen->List();
    EXPECT_EQ(l->value(0, QStringLiteral("Nomer_Bus")).toString(), QStringLiteral("А123ВС161"));
    EXPECT_EQ(l->value(0, QStringLiteral("Fio_Driver")).toString(), QStringLiteral("Петров"));
    EXPECT_EQ(l->value(0, QStringLiteral("NameCarrier")).toString(), QStringLiteral("Южтранс"));
    // Free seats come from the sheet row: 30 seats − 2 sold − 1 reserved = 27.
    EXPECT_EQ(l->value(0, QStringLiteral("FreeSeat_W")).toString(), QStringLiteral("27"));

    // The filter; statements do not grow with the rows.
    screen->CbFilter->setCurrentIndex(2);
    screen->DtTime->setTime(QTime(23, 59));
    qint64 before = StatementCount();
    ASSERT_TRUE(screen->LoadRemoteDayList());
    EXPECT_TRUE(remoteListed().isEmpty());
    const qint64 empty = StatementCount() - before;
    screen->CbFilter->setCurrentIndex(0);
    before = StatementCount();
    ASSERT_TRUE(screen->LoadRemoteDayList());
    EXPECT_EQ(StatementCount() - before, empty);

    // The home connection never moved.
    EXPECT_EQ(dm->DbStation().path(), db.path());
    EXPECT_EQ(scalar(dm->DBTrans(), QStringLiteral("SELECT FIRST 1 STATION FROM SETTING")).toInt(), 1);
    // Closing the screen drops remote mode and closes the cousin connection.
    screen->reject();
    EXPECT_FALSE(screen->Remote());
    EXPECT_FALSE(dm->DbCousin().isOpen());
}

TEST_F(CruiseDayRemTest, OwnStationIsRefusedAndAFailedConnectionLeavesHome)
{
    // Code 610001 is the home station; the address is never tried because the station is refused
    // first.
    pick = TPick{610001, QStringLiteral("Ростов"), QStringLiteral("localhost:/elsewhere.fdb")};
    EXPECT_FALSE(screen->ChooseStation());
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Указанная Вами автостанция является текущей ")});
    EXPECT_FALSE(screen->Remote());

    messages.clear();
    // Station 4's unreachable path makes the connection itself fail. The station name stays empty
    // and the next load falls back to the home list.
    pick = TPick{610004, QStringLiteral("Шахты"), QStringLiteral("localhost:/nowhere/at/all.fdb")};
    EXPECT_FALSE(screen->ChooseStation());
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Ошибка при подключении к удаленной станции ")});
    EXPECT_FALSE(screen->Remote());
    EXPECT_TRUE(screen->EdStation->text().isEmpty());
    ASSERT_TRUE(screen->LoadRemoteDayList());
    EXPECT_EQ(remoteListed(), (QStringList{"105", "101", "102", "103"}));
}

TEST_F(CruiseDayRemTest, ChooserListsStationsWithAnAddress)
{
    // The chooser is opened directly, without the installed picker.
    TFmRetStation_IP fm(*dm);
    ASSERT_TRUE(ShowActive(&fm));
    // Only stations 3 and 4 have an address, so exactly two rows are listed.
    ASSERT_EQ(fm.List()->rowCount(), 2);
    // Rows are sorted by name, so Новочеркасск precedes Шахты.
    fm.DBGStation->selectRow(0);   // by name: Новочеркасск
    Press(&fm, Qt::Key_Return);
    EXPECT_EQ(fm.Picked().code, 610003);
    EXPECT_EQ(fm.Picked().address, address);
}

TEST_F(CruiseDayRemTest, ALostRemoteConnectionGoesHomeAndTheNextScreenWorksThere)
{
    // Killing attachments needs a real server; an embedded file connection cannot be dropped from
    // outside.
    if (TestDb::server().isEmpty())
        GTEST_SKIP() << "needs DISPATCHER_TEST_SERVER";
    ASSERT_FALSE(remote.serverPath().isEmpty());
    pick = TPick{610003, QStringLiteral("Новочеркасск"), remote.serverPath()};
    ASSERT_TRUE(screen->ChooseStation());
    // The neighbour's server drops every attachment but the killer's own.
    ASSERT_EQ(remote.runScript(QStringLiteral(
                  "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION;\nCOMMIT;\n")),
              QString());
    EXPECT_FALSE(screen->LoadRemoteDayList());
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Ошибка при подключении к удаленной станции ")});
    EXPECT_FALSE(screen->Remote());
    EXPECT_FALSE(dm->DbCousin().isOpen());
    screen.reset();
    // A fresh current schedule must still work against the home database after the lost remote.
    open();
    EXPECT_EQ(listed(), (QStringList{"105", "101", "102", "103"}));
}

// ------------------------------------------- the current schedule, remote mode

TEST_F(CruiseDayRemTest, CurrentScheduleRemoteModeGoesThereAndAlwaysBackHome)
{
    open();
    // The remote trip number field stays disabled until a remote station is connected.
    EXPECT_FALSE(fm->EdNomerRem->isEnabled());

    // Refused and failed connections leave everything at home.
    messages.answers = {true, true};
    pick = TPick{610001, QStringLiteral("Ростов"), QStringLiteral("x")};
    EXPECT_FALSE(fm->ConnectRemote());
    pick = TPick{610004, QStringLiteral("Шахты"), QStringLiteral("localhost:/nowhere/at/all.fdb")};
    EXPECT_FALSE(fm->ConnectRemote());
    EXPECT_EQ(messages.shown, (QStringList{QStringLiteral(" Указанная Вами автостанция является текущей "),
                                          QStringLiteral(" Ошибка при подключении к удаленной станции ")}));
    EXPECT_EQ(fm->RemoteCode(), 0);
    EXPECT_EQ(dm->DbStation().path(), db.path());
    EXPECT_EQ(dm->QSetting().integer(Setting::STATION), 1);
    EXPECT_EQ(listed(), (QStringList{"105", "101", "102", "103"}));

    messages.clear();
    messages.answers = {true};
    pick = TPick{610003, QStringLiteral("Новочеркасск"), address};
    ASSERT_TRUE(fm->ConnectRemote());
    // A successful connection asks exactly one confirmation before switching.
    ASSERT_EQ(messages.asked.size(), 1);
    EXPECT_TRUE(messages.asked.first().startsWith(QStringLiteral("Подключиться к удаленной станции ")));
    EXPECT_EQ(fm->RemoteCode(), 610003);
    EXPECT_TRUE(fm->EdNomerRem->isEnabled());
    EXPECT_EQ(fm->EdMessage->text(), QStringLiteral("Новочеркасск"));
    // While remote, the data module's settings are the neighbour's, whose station value was
    // changed to 3 in remoteScript.
    EXPECT_EQ(dm->QSetting().integer(Setting::STATION), 3) << "the neighbour's settings while remote";
    // An empty remote number is refused with a message and no load.
    fm->RemoteNumberEntered();
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Не указан номер рейса ")});
    fm->EdNomerRem->setText(QStringLiteral("104"));
    fm->RemoteNumberEntered();
    ASSERT_EQ(fm->DayList()->rowCount(), 1);
    // Number 104 finds the neighbour's only sheet, 900.
    EXPECT_EQ(fm->DayList()->row(0).CruiseWork, 900);

    // Disconnecting restores the home path, the home settings and the home list in one step.
    fm->DisconnectRemote();
    EXPECT_EQ(fm->RemoteCode(), 0);
    EXPECT_FALSE(fm->EdNomerRem->isEnabled());
    EXPECT_EQ(dm->DbStation().path(), db.path());
    EXPECT_EQ(dm->QSetting().integer(Setting::STATION), 1);
    EXPECT_EQ(listed(), (QStringList{"105", "101", "102", "103"}));

    // Closing while remote goes home too.
    messages.answers = {true};
    ASSERT_TRUE(fm->ConnectRemote());
    // reject() alone is followed by destruction. Either way, the home connection and settings must
    // be back afterwards.
    fm->reject();
    fm.reset();
    EXPECT_EQ(dm->DbStation().path(), db.path());
    EXPECT_EQ(dm->QSetting().integer(Setting::STATION), 1);
    open();
    EXPECT_EQ(listed(), (QStringList{"105", "101", "102", "103"}));
}

// The connection is lost after connecting and noticed on the next remote number entry. That entry
// reports the error and returns everything home.
TEST_F(CruiseDayRemTest, CurrentScheduleLeavesALostRemoteStation)
{
    if (TestDb::server().isEmpty())
        GTEST_SKIP() << "needs DISPATCHER_TEST_SERVER";
    open();
    messages.answers = {true};
    pick = TPick{610003, QStringLiteral("Новочеркасск"), remote.serverPath()};
    ASSERT_TRUE(fm->ConnectRemote());
    ASSERT_EQ(remote.runScript(QStringLiteral(
                  "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION;\nCOMMIT;\n")),
              QString());
    fm->EdNomerRem->setText(QStringLiteral("104"));
    fm->RemoteNumberEntered();
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Ошибка при подключении к удаленной станции ")});
    EXPECT_EQ(fm->RemoteCode(), 0);
    EXPECT_EQ(dm->DbStation().path(), db.path());
    EXPECT_EQ(dm->QSetting().integer(Setting::STATION), 1);
    EXPECT_EQ(listed(), (QStringList{"105", "101", "102", "103"}));
}

} // namespace
