// What the schema scripts promise: keys, bookkeeping dates, the trip-sheet
// deletion guard, and demo databases that build.
#include "db/sql.h"
#include "support/testdb.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Each test builds its own TestDb and opens it as "schema-test". SetUp stops the test if the
// database failed to build, before any connection is made.
class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        conn = QSqlDatabase::addDatabase("QIBASE", "schema-test");
        conn.setDatabaseName(db.path());
        ASSERT_TRUE(conn.open()) << conn.lastError().text().toStdString();
    }
    void TearDown() override
    {
        conn.close();
        conn = QSqlDatabase();
        QSqlDatabase::removeDatabase("schema-test");
    }
    // Returns the first value of the query on `conn`, via scalar().
    QVariant one(const QString& sql) { return scalar(conn, sql); }

    TestDb db;
    QSqlDatabase conn;
};

TEST_F(SchemaTest, KeysAreGeneratedOnlyWhenLeftEmptyAndDatesAreFilled)
{
    // A key given as 0 is kept as 0, as the COUNT below shows. A NULL key receives a generated
    // positive value, as the MAX check shows.
    ASSERT_TRUE(execOn(conn, "INSERT INTO CHECKOUT (CHECKOUT, NAME) VALUES (0, 'Касса 0')"));
    ASSERT_TRUE(execOn(conn, "INSERT INTO CHECKOUT (CHECKOUT, NAME) VALUES (NULL, 'Касса 1')"));
    // The trip is inserted with neither key nor dates. The checks expect a positive CRUISE and
    // today's CUR_DAT and CNG_DAT.
    ASSERT_TRUE(execOn(conn, "INSERT INTO CRUISE (NOMER) VALUES ('105')"));
    EXPECT_EQ(one("SELECT COUNT(*) FROM CHECKOUT WHERE CHECKOUT = 0").toInt(), 1);
    EXPECT_GT(one("SELECT MAX(CHECKOUT) FROM CHECKOUT").toInt(), 0);
    EXPECT_GT(one("SELECT CRUISE FROM CRUISE WHERE NOMER = '105'").toInt(), 0);
    EXPECT_EQ(one("SELECT CUR_DAT FROM CRUISE WHERE NOMER = '105'").toDate(), QDate::currentDate());
    EXPECT_EQ(one("SELECT CNG_DAT FROM CRUISE WHERE NOMER = '105'").toDate(), QDate::currentDate());

    // CNG_DAT is first forced to a past date. The later update touches only NOMER, yet CNG_DAT
    // reads today again afterwards.
    ASSERT_TRUE(execOn(conn, "UPDATE CRUISE SET CNG_DAT = '01.01.2020' WHERE NOMER = '105'"));
    ASSERT_TRUE(execOn(conn, "UPDATE CRUISE SET NOMER = '105А' WHERE NOMER = '105'"));
    EXPECT_EQ(one("SELECT CNG_DAT FROM CRUISE WHERE NOMER = '105А'").toDate(), QDate::currentDate());
}

TEST_F(SchemaTest, SheetWithLiveTicketsCannotBeDeletedOthersTakeTheirRowsAlong)
{
    // Sheet 10 holds ticket 100 on seat 5, which is live, and ticket 101 on seat -507, which is
    // below -499 and so released.
    ASSERT_TRUE(execOn(conn, "INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (10, 1, '01.03.2026', 40)"));
    ASSERT_TRUE(execOn(conn, "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT) VALUES (100, 10, 5)"));
    ASSERT_TRUE(execOn(conn, "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT) VALUES (101, 10, -507)"));
    QSqlError err;
    // The delete is refused because ticket 100 is live. The error text carries the message, and
    // the sheet row remains.
    EXPECT_FALSE(execOn(conn, "DELETE FROM CRUISE_WORK WHERE CRUISE_WORK = 10", {}, &err));
    EXPECT_TRUE(errorText(err).contains(QStringLiteral("Удаление невозможно"))) << errorText(err).toStdString();
    EXPECT_EQ(one("SELECT COUNT(*) FROM CRUISE_WORK").toInt(), 1);

    // Released (seat below -499) and returned rows do not hold the sheet.
    ASSERT_TRUE(execOn(conn, "UPDATE TICKET SET RET_TICKET = 1 WHERE TICKET = 100"));
    // With ticket 100 returned and 101 released, the delete goes through and removes both tickets
    // with the sheet.
    ASSERT_TRUE(execOn(conn, "DELETE FROM CRUISE_WORK WHERE CRUISE_WORK = 10", {}, &err)) << errorText(err).toStdString();
    EXPECT_EQ(one("SELECT COUNT(*) FROM TICKET").toInt(), 0);
}

TEST_F(SchemaTest, OneSheetPerTripAndDate)
{
    // CRUISE_WORK's key is left out, so each insert gets its own. Only the pair CRUISE and DAT
    // decides the refusal: a repeat of it fails, and the next day is accepted.
    ASSERT_TRUE(execOn(conn, "INSERT INTO CRUISE_WORK (CRUISE, DAT) VALUES (1, '01.03.2026')"));
    EXPECT_FALSE(execOn(conn, "INSERT INTO CRUISE_WORK (CRUISE, DAT) VALUES (1, '01.03.2026')"));
    EXPECT_TRUE(execOn(conn, "INSERT INTO CRUISE_WORK (CRUISE, DAT) VALUES (1, '02.03.2026')"));
}

// Builds both demo database kinds, but inspects only the station one.
TEST(SchemaDemo, DemoDatabasesBuildWithAStationAndADispatcher)
{
    TestDb station(TestDb::Kind::Station, true);
    ASSERT_TRUE(station.ok()) << station.error().toStdString();
    TestDb reports(TestDb::Kind::Reports, true);
    ASSERT_TRUE(reports.ok()) << reports.error().toStdString();

    QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", "schema-demo");
    c.setDatabaseName(station.path());
    ASSERT_TRUE(c.open());
    // Exactly one SETTING row, whose STATION joins a station with a non-empty name. Cashier '1'
    // has DISP 'T' and no password. There are at least 50 trips.
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM SETTING").toInt(), 1);
    EXPECT_FALSE(scalar(c, "SELECT S.NAME FROM SETTING T JOIN STATION S ON S.STATION = T.STATION").toString().isEmpty());
    EXPECT_EQ(scalar(c, "SELECT DISP FROM CASHIER WHERE NOMER = '1'").toString(), "T");
    EXPECT_TRUE(scalar(c, "SELECT PSW FROM CASHIER WHERE NOMER = '1'").isNull());
    EXPECT_GE(scalar(c, "SELECT COUNT(*) FROM CRUISE").toInt(), 50);
    // Released in the same order as in SchemaTest::TearDown.
    c.close();
    c = QSqlDatabase();
    QSqlDatabase::removeDatabase("schema-demo");
}

} // namespace
