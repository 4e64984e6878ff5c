// Start-up of the data module and the settings record against real databases.
#include "app/dmst.h"
#include "db/sql.h"
#include "support/testdb.h"
#include "app/messages.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <functional>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

// Each test gets its own fresh database. SetUp stops the test if that database could not be made.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.ok()) << db.error().toStdString(); }

    // A data module that, without station.ini, falls back to `fallback`.
    std::unique_ptr<TDmSt> makeDm(const QString& fallback = QStringLiteral("/nonexistent/station.fdb"))
    {
        // The config is read from the test database's folder. The fallback replaces the default,
        // so a missing station.ini leads to a path that does not exist unless a test passes a real
        // one.
        WorkstationConfig cfg = WorkstationConfig::load(db.dir());
        cfg.defaultStationPath = fallback;
        return std::make_unique<TDmSt>(cfg);
    }

    // runScript returns an empty string on success and the error text otherwise.
    void seed(const QString& sql) { ASSERT_EQ(db.runScript(sql), QString()); }

    TestDb db;
    // Collects every message the module shows, in order, so tests compare the whole sequence.
    MessageCapture messages;
};

TEST_F(StartupTest, EmptySettingsTableGetsTheDefaultRecordAndStartsWithoutCashDesk)
{
    // station.ini lines are: the station database path, the cash desk number (0 here), then three
    // blank lines.
    db.writeStationIni({db.path(), QStringLiteral("0"), QString(), QString(), QString()});
    auto dm = makeDm();
    // SETTING starts empty, so start-up must insert the default record checked below.
    ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
    EXPECT_EQ(messages.shown, QStringList{TDmSt::MsgReady()});
    EXPECT_EQ(dm->CheckoutNo, 0);
    EXPECT_EQ(dm->StationBasePath, db.path());
    EXPECT_EQ(dm->ReportCode, 0);

    const SettingsRecord& s = dm->QSetting();
    EXPECT_GT(s.key(), 0);
    EXPECT_EQ(s.integer(Setting::KOL_CHAR), 6);
    EXPECT_EQ(s.text(Setting::CHECK_INF), "F");
    EXPECT_EQ(s.integer(Setting::DAY_ROLL), 15);
    EXPECT_EQ(s.integer(Setting::DISTANCE_SEAT), 300);
    // Five money settings all default to 10.
    for (const SettingKey f : {Setting::ST_TAKE, Setting::ST_TAKE_M, Setting::DOP_ST_TAKE, Setting::KOMISSION,
                               Setting::BAGGAGE})
        EXPECT_DOUBLE_EQ(s.number(f), 10.0) << f.name().toStdString();
    EXPECT_EQ(s.integer(Setting::VAL_KOD), 1);
    EXPECT_TRUE(s.isNull(Setting::STATION));
    EXPECT_EQ(s.text(Setting::NStation), QString());
    // Exactly one record, so start-up inserts once and does not add a second.
    EXPECT_EQ(scalar(dm->DbReadTrans(), "SELECT COUNT(*) FROM SETTING").toInt(), 1);
    EXPECT_DOUBLE_EQ(s.BagProc(), 0.0);

    // A second start on the same database keeps the one record.
    dm.reset();
    dm = makeDm();
    messages.clear();
    ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
    EXPECT_EQ(scalar(dm->DbReadTrans(), "SELECT COUNT(*) FROM SETTING").toInt(), 1);
}

TEST_F(StartupTest, ExistingRecordIsCompletedOnlyWhereValKodIsNull)
{
    struct Case { const char* valKod; int expected; };
    // With VAL_KOD NULL it becomes 1 and is written back to the table. With 2 it is kept.
    for (Case c : {Case{"NULL", 1}, Case{"2", 2}}) {
        TestDb fresh;
        ASSERT_TRUE(fresh.ok());
        ASSERT_EQ(fresh.runScript(QStringLiteral(
                      "INSERT INTO STATION (STATION, NAME) VALUES (77, 'Шахты');\n"
                      "INSERT INTO SETTING (STATION, KOL_CHAR, CHECK_INF, VAL_KOD, KOD_REPORT, BAG_PROC) "
                      "VALUES (77, 4, 'F', %1, 12, 2.5);\nCOMMIT;\n").arg(c.valKod)),
                  QString());
        fresh.writeStationIni({fresh.path(), "0"});
        TDmSt dm(WorkstationConfig::load(fresh.dir()));
        ASSERT_EQ(dm.DataModuleCreate(fresh.dir()), TDmSt::Startup::Ready);
        EXPECT_EQ(dm.QSetting().integer(Setting::VAL_KOD), c.expected) << c.valKod;
        EXPECT_EQ(scalar(dm.DbReadTrans(), "SELECT VAL_KOD FROM SETTING").toInt(), c.expected);
        // The station name comes from the STATION row that the setting's STATION column points to
        // (77).
        EXPECT_EQ(dm.QSetting().text(Setting::NStation), QStringLiteral("Шахты"));
        EXPECT_EQ(dm.ReportCode, 12);
        EXPECT_DOUBLE_EQ(dm.QSetting().BagProc(), 2.5);
        // With KOL_CHAR 4, sheet numbers are left-padded with zeros to four digits. Longer ones
        // are not cut.
        EXPECT_EQ(dm.SheetNumber(42), "0042");
        EXPECT_EQ(dm.SheetNumber(1234567), "1234567");
    }
}

// The record is the whole row: every column of the table, in its order, with
// the values a plain SELECT * reads (scaled numbers included), whatever
// columns the program names.
TEST_F(StartupTest, TheRecordHoldsEveryColumnOfTheRowAsStored)
{
    seed(QStringLiteral("INSERT INTO SETTING (STATION, KOL_CHAR, CHECK_INF, VAL_KOD, SUM_LIMIT, SUM_BG, INF_CURS, "
                        "REST_CHECKBOX, CALC_TARIF, TERMINAL, CONTR_TIME) "
                        "VALUES (5, 4, 'T', 2, 12345.67, 0.01, 98.5, -3.25, 1, 'Касса 1', '10:30');\nCOMMIT;\n"));
    db.writeStationIni({db.path(), QStringLiteral("0")});
    seed(QStringLiteral("INSERT INTO CHECKOUT (CHECKOUT, NAME) VALUES (0, 'Касса');\nCOMMIT;\n"));
    auto dm = makeDm();
    ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
    const QSqlRecord& rec = dm->QSetting().record();

    QSqlQuery q(dm->DbReadTrans());
    QSqlError err;
    ASSERT_TRUE(exec(q, QStringLiteral("SELECT * FROM SETTING"), {}, &err)) << errorText(err).toStdString();
    ASSERT_TRUE(q.next());
    const QSqlRecord table = q.record();
    // Equal counts plus the index-by-index loop prove the same columns in the same order.
    ASSERT_EQ(rec.count(), table.count());
    for (int i = 0; i < table.count(); ++i) {
        SCOPED_TRACE(table.fieldName(i).toStdString());
        EXPECT_EQ(rec.fieldName(i), table.fieldName(i));
        const QVariant mine = rec.value(i);
        const QVariant stored = q.value(i);
        EXPECT_EQ(mine.isNull(), stored.isNull());
        // Doubles are compared approximately. Every other type must match exactly, including
        // NULLs.
        if (stored.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(mine.toDouble(), stored.toDouble());
        else
            EXPECT_EQ(mine, stored);
    }
    EXPECT_DOUBLE_EQ(dm->QSetting().number(Setting::SUM_LIMIT), 12345.67);
    EXPECT_DOUBLE_EQ(rec.value(QStringLiteral("REST_CHECKBOX")).toDouble(), -3.25);
    EXPECT_EQ(rec.value(QStringLiteral("TERMINAL")).toString(), QStringLiteral("Касса 1"));
    // Every setting the program names must be a column of the record.
    for (const SettingKey& k : Setting::Stored())
        EXPECT_GE(rec.indexOf(k.name()), 0) << k.name().toStdString();
}

TEST_F(StartupTest, BadStationIniStopsWithTheRightMessages)
{
    const QString ready = TDmSt::MsgReady();
    struct Case {
        const char* name;
        QStringList lines;
        TDmSt::Startup result;
        QStringList messages;
        int checkout;
    };
    const QString p = db.path();
    const std::vector<Case> cases = {
        {"blank line 2", {p, ""}, TDmSt::Startup::Failed, {TDmSt::MsgBadNumber(2, "")}, 0},
        {"letters in line 2", {p, "abc"}, TDmSt::Startup::Failed, {TDmSt::MsgBadNumber(2, "abc")}, 0},
        {"blanks around line 2", {p, "  7 "}, TDmSt::Startup::Ready, {ready}, 7},
        {"missing lines", {p}, TDmSt::Startup::Failed, {TDmSt::MsgBadNumber(2, "")}, 0},
        {"blank line 3", {p, "3", "   "}, TDmSt::Startup::Ready, {ready}, 3},
        {"letters in line 3", {p, "3", "x1"}, TDmSt::Startup::Failed, {TDmSt::MsgBadNumber(3, "x1")}, 3},
    };
    for (const Case& c : cases) {
        // Each case rewrites the file and builds a fresh module, so no state carries over.
        db.writeStationIni(c.lines);
        messages.clear();
        auto dm = makeDm();
        EXPECT_EQ(dm->DataModuleCreate(db.dir()), c.result) << c.name;
        EXPECT_EQ(messages.shown, c.messages) << c.name;
        EXPECT_EQ(dm->CheckoutNo, c.checkout) << c.name;
    }
}

TEST_F(StartupTest, MissingIniOrDatabaseIsReportedAndNeverReady)
{
    {   // No station.ini: the fallback path is used, then line 2 is empty.
        auto dm = makeDm(db.path());
        EXPECT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Failed);
        EXPECT_EQ(messages.shown, (QStringList{TDmSt::MsgNoConfig(), TDmSt::MsgBadNumber(2, "")}));
    }
    {   // No station.ini and nothing at the fallback path.
        messages.clear();
        auto dm = makeDm();
        EXPECT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Failed);
        // The second message is the database client's error. Only its presence is checked, not its
        // wording.
        ASSERT_EQ(messages.shown.size(), 2);
        EXPECT_EQ(messages.shown[0], TDmSt::MsgNoConfig());
        EXPECT_FALSE(messages.shown[1].trimmed().isEmpty());
        EXPECT_FALSE(dm->DbStation().isOpen());
    }
    // Both a path that does not exist and an empty path must fail with the same leading text.
    for (const QString& path : {QStringLiteral("/nonexistent/x.fdb"), QString()}) {
        messages.clear();
        db.writeStationIni({path, "0"});
        auto dm = makeDm();
        EXPECT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Failed) << path.toStdString();
        ASSERT_EQ(messages.shown.size(), 1);
        // Russian first: what could not be opened and what to check; the client's text after it.
        EXPECT_TRUE(messages.shown[0].startsWith(
            QStringLiteral(" Не удалось открыть базу данных станции '%1'. Проверьте путь в строке 1 файла station.ini")
                .arg(path)))
            << messages.shown[0].toStdString();
        // The client's text follows on a new line after the Russian part.
        EXPECT_GT(messages.shown[0].indexOf(QLatin1Char('\n')), 0);
    }
}

// A station.ini that is no plain file (a pipe would make start-up wait for
// ever) counts as missing; a huge bad value is quoted by its first characters.
TEST_F(StartupTest, StationIniThatIsNoPlainFileOrHugeIsNotReadWhole)
{
    const QString ini = QDir(db.dir()).filePath(QStringLiteral("station.ini"));
    struct Case {
        const char* name;
        std::function<void()> make;
        QStringList messages;
    };
    // One megabyte of 'x'. The cases use 40 KiB of it as a line, or all of it as extra file
    // content.
    const QByteArray huge(1024 * 1024, 'x');
    const Case cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0); },
         {TDmSt::MsgNoConfig(), TDmSt::MsgBadNumber(2, QString())}},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(ini)); }, {TDmSt::MsgNoConfig(), TDmSt::MsgBadNumber(2, QString())}},
        {"a megabyte line 2", [&] {
             QFile f(ini);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(db.path().toUtf8() + "\n" + huge.left(40 * 1024) + "\n");
         },
         {TDmSt::MsgBadNumber(2, QString(40, QLatin1Char('x')) + QStringLiteral("…"))}},
        {"a file over the limit", [&] {
             QFile f(ini);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(db.path().toUtf8() + "\n0\n" + huge);
         },
         {TDmSt::MsgNoConfig(), TDmSt::MsgBadNumber(2, QString())}},
    };
    for (const Case& c : cases) {
        QFile::remove(ini);
        // QFile::remove clears a file or pipe and rmdir a folder, so every case starts without
        // station.ini.
        QDir().rmdir(ini);
        c.make();
        messages.clear();
        // A real fallback database, so any failure comes from station.ini and not from opening.
        auto dm = makeDm(db.path());
        EXPECT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Failed) << c.name;
        EXPECT_EQ(messages.shown, c.messages) << c.name;
    }
    // Leaves no pipe or folder behind in the test database's folder.
    QFile::remove(ini);
    QDir().rmdir(ini);
}

TEST_F(StartupTest, FiscalModeNeedsTheCashDeskOfLineTwo)
{
    // Fiscal mode (CHECK_INF 'T') with only cash desk 5 on record.
    seed("INSERT INTO SETTING (KOL_CHAR, CHECK_INF, VAL_KOD) VALUES (6, 'T', 1);\n"
         "INSERT INTO CHECKOUT (CHECKOUT, NAME) VALUES (5, 'Касса 5');\nCOMMIT;\n");
    struct Case { const char* line2; TDmSt::Startup result; QStringList messages; };
    // Only the existing desk 5 is Ready. Desk 0 and the unknown desk 6 end start-up as Terminated.
    for (const Case& c : {Case{"5", TDmSt::Startup::Ready, {TDmSt::MsgReady()}},
                          Case{"0", TDmSt::Startup::Terminated, {TDmSt::MsgNoCheckout()}},
                          Case{"6", TDmSt::Startup::Terminated, {TDmSt::MsgNoCheckout()}}}) {
        db.writeStationIni({db.path(), c.line2});
        messages.clear();
        auto dm = makeDm();
        EXPECT_EQ(dm->DataModuleCreate(db.dir()), c.result) << c.line2;
        EXPECT_EQ(messages.shown, c.messages) << c.line2;
    }
    // A cash desk numbered 0 lets "0" through.
    seed("INSERT INTO CHECKOUT (CHECKOUT, NAME) VALUES (0, 'Без кассы');\nCOMMIT;\n");
    db.writeStationIni({db.path(), "0"});
    messages.clear();
    auto dm = makeDm();
    EXPECT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
}

TEST_F(StartupTest, OnlyTripsWithoutCreationDateAreStamped)
{
    // Trip 1 has no creation date and trip 2 has one. Only trip 1 may be stamped.
    seed("INSERT INTO CRUISE (CRUISE, NOMER) VALUES (1, '101');\n"
         "INSERT INTO CRUISE (CRUISE, NOMER) VALUES (2, '102');\n"
         "UPDATE CRUISE SET CUR_DAT = NULL WHERE CRUISE = 1;\n"
         "UPDATE CRUISE SET CUR_DAT = '03.02.2020' WHERE CRUISE = 2;\nCOMMIT;\n");
    db.writeStationIni({db.path(), "0"});
    auto dm = makeDm();
    ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
    // The empty date gets the fixed date the test expects, while trip 2 keeps its own.
    EXPECT_EQ(scalar(dm->DbReadTrans(), "SELECT CUR_DAT FROM CRUISE WHERE CRUISE = 1").toDate(), QDate(2015, 5, 1));
    EXPECT_EQ(scalar(dm->DbReadTrans(), "SELECT CUR_DAT FROM CRUISE WHERE CRUISE = 2").toDate(), QDate(2020, 2, 3));
}

// The program shows its login form between the two halves: the first is
// silent and writes nothing but what the settings need, the second says the
// system is ready and stamps the trips.
TEST_F(StartupTest, OpeningLeavesTheReadinessMessageAndTheStampingToTheSecondHalf)
{
    seed("INSERT INTO CRUISE (CRUISE, NOMER) VALUES (1, '101');\n"
         "UPDATE CRUISE SET CUR_DAT = NULL WHERE CRUISE = 1;\nCOMMIT;\n");
    db.writeStationIni({db.path(), "0"});
    auto dm = makeDm();
    // The first half returns Ready with no message shown and the trip still unstamped.
    ASSERT_EQ(dm->DataModuleOpen(db.dir()), TDmSt::Startup::Ready);
    EXPECT_EQ(messages.shown, QStringList{});
    EXPECT_TRUE(scalar(dm->DbReadTrans(), "SELECT CUR_DAT FROM CRUISE WHERE CRUISE = 1").isNull());

    // The second half shows the ready message and stamps the trip.
    dm->DataModuleReady();
    EXPECT_EQ(messages.shown, QStringList{TDmSt::MsgReady()});
    EXPECT_EQ(scalar(dm->DbReadTrans(), "SELECT CUR_DAT FROM CRUISE WHERE CRUISE = 1").toDate(), QDate(2015, 5, 1));
}

TEST_F(StartupTest, ReportsDatabaseComesFromLineFiveElseTheSetting)
{
    TestDb reports(TestDb::Kind::Reports);
    ASSERT_TRUE(reports.ok()) << reports.error().toStdString();
    // The setting's BASE_REPORT names the real reports database.
    seed(QStringLiteral("INSERT INTO SETTING (KOL_CHAR, CHECK_INF, VAL_KOD, BASE_REPORT) "
                        "VALUES (6, 'F', 1, '%1');\nCOMMIT;\n").arg(reports.path()));
    for (const QString& line5 : {QStringLiteral("   "), QStringLiteral("/nonexistent/reports.fdb")}) {
        db.writeStationIni({db.path(), "0", "", "", line5});
        auto dm = makeDm();
        ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
        EXPECT_EQ(dm->ReportBaseSetting, reports.path());
        const bool blank = line5.trimmed().isEmpty();
        EXPECT_EQ(dm->ConnectReportBase(), blank) << line5.toStdString();
        EXPECT_EQ(dm->DbReport().path(), blank ? reports.path() : line5);
        dm->DisconnectReportBase();
        EXPECT_FALSE(dm->DbReport().isOpen());
    }
}

TEST_F(StartupTest, SwitchingStationsReReadsSettingsAndSkipsTheOpenPath)
{
    TestDb other;
    ASSERT_TRUE(other.ok());
    ASSERT_EQ(other.runScript("INSERT INTO STATION (STATION, NAME) VALUES (9, 'Азов');\n"
                              "INSERT INTO SETTING (STATION, KOL_CHAR, CHECK_INF, VAL_KOD) VALUES (9, 3, 'F', 1);\n"
                              "COMMIT;\n"),
              QString());
    db.writeStationIni({db.path(), "0"});
    auto dm = makeDm();
    ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
    // The server's attachment id shows whether the switch reopened the connection.
    const auto attachment = [&] {
        return scalar(dm->DbReadTrans(), "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").toLongLong();
    };
    const qint64 before = attachment();
    ASSERT_TRUE(dm->SwitchStationBase(db.path()));
    // Switching to the path already open keeps the same attachment, so nothing is reopened.
    EXPECT_EQ(attachment(), before);

    ASSERT_TRUE(dm->SwitchStationBase(other.path()));
    // The other database's own settings are read: its station name, and KOL_CHAR 3, which pads
    // sheet 7 to "007".
    EXPECT_EQ(dm->QSetting().text(Setting::NStation), QStringLiteral("Азов"));
    EXPECT_EQ(dm->SheetNumber(7), "007");
    ASSERT_TRUE(dm->RestoreStationBase());
    EXPECT_EQ(dm->DbStation().path(), db.path());
    // Restoring reopens the first database and rereads its settings, so KOL_CHAR is 6 again.
    EXPECT_EQ(dm->QSetting().integer(Setting::KOL_CHAR), 6);
}

TEST_F(StartupTest, DispatchBufferIsEmptyAfterStartup)
{
    db.writeStationIni({db.path(), "0"});
    auto dm = makeDm();
    // The buffer is filled before start-up to show that start-up clears it.
    dm->BufCruiseWork = {3, 40, 2, 5, "А123ВС", "Петров", "77"};
    ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
    EXPECT_EQ(dm->BufCruiseWork.Seat, 0);
    EXPECT_EQ(dm->BufCruiseWork.MarkBus, 0);
    EXPECT_TRUE(dm->BufCruiseWork.NomerBus.isEmpty());
    EXPECT_TRUE(dm->BufCruiseWork.Bul.isEmpty());
}

TEST_F(StartupTest, OpensTheStationThroughTheServer)
{
    // Runs only when a server is configured for the tests.
    if (TestDb::server().isEmpty())
        GTEST_SKIP() << "DISPATCHER_TEST_SERVER is not set";
    db.writeStationIni({db.serverPath(), "0"});
    auto dm = makeDm();
    ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready) << messages.shown.join('|').toStdString();
    // The attachment must come through the network protocol, not a local file open.
    EXPECT_EQ(scalar(dm->DbReadTrans(),
                     "SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")
                  .toString()
                  .trimmed(),
              "TCPv4");
}

} // namespace
