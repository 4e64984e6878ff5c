// A small station with staff and cash desks, and a data module on it with an
// administrator or a plain cashier logged in.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include <gtest/gtest.h>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"
#include "support/dialog_driver.h"
#include "support/testdb.h"
#include "ui/common/password.h"

namespace office {

// 1 Админова is an administrator; 2 Касса Простова a cashier without rights,
// at work on desk 1; 3 ИВАНОВ has left; 4 Сиваков, 5 Петров work.
inline const char* const kStation = R"(
INSERT INTO STATION (STATION, NAME, KOD) VALUES (1, 'Ростов', '0610001');
INSERT INTO SETTING (SETTING, STATION, KOL_CHAR, FFIRST) VALUES (1, 1, 6, 'T');
INSERT INTO CHECKOUT (CHECKOUT, NAME, INF) VALUES (0, 'Касса 0', 'у входа');
INSERT INTO CHECKOUT (CHECKOUT, NAME, INF) VALUES (1, 'Касса 1', NULL);
INSERT INTO CHECKOUT (CHECKOUT, NAME, INF) VALUES (2, 'Багажная', NULL);
INSERT INTO CASHIER (CASHIER, NOMER, NAME, ADM, DISP, KOD_ST) VALUES (1, '1', 'Админова', 'T', 'T', '0610001');
INSERT INTO CASHIER (CASHIER, NOMER, NAME, KASSA, IN_WORK, CHECKOUT) VALUES (2, '2', 'Простова', 'F', 'T', 1);
INSERT INTO CASHIER (CASHIER, NOMER, NAME, FIRED) VALUES (3, '3', 'ИВАНОВ', 'T');
INSERT INTO CASHIER (CASHIER, NOMER, NAME, FIRED) VALUES (4, '4', 'Сиваков', 'F');
INSERT INTO CASHIER (CASHIER, NOMER, NAME) VALUES (5, '5', 'Петров');
ALTER SEQUENCE GEN_CASHIER RESTART WITH 20;
ALTER SEQUENCE GEN_CHECKOUT RESTART WITH 2;
COMMIT;
)";

class OfficeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Password::SetCost(Password::Cost::Minimal);
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_EQ(db.runScript(QString::fromUtf8(kStation) + extraSeed()), QString());
        db.writeStationIni({db.path(), QStringLiteral("0")});
        dm = std::make_unique<TDmSt>(WorkstationConfig::load(db.dir()));
        ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
        loginAs(1);
        messages.clear();
    }

    void TearDown() override
    {
        dm.reset();
        Password::SetCost(Password::Cost::Interactive);
    }

    // Rows a test adds before the data module starts (with their COMMIT).
    virtual QString extraSeed() const { return QString(); }

    void loginAs(int staff)
    {
        dm->StaffId = staff;
        dm->StaffName = dm->StaffNumberName(staff).name;
    }

    QVariant value(const QString& sql) const { return scalar(dm->DbReadTrans(), sql); }

    void write(const QString& sql)
    {
        QSqlError err;
        Transaction tx(dm->DbFastTrans());
        ASSERT_TRUE(execOn(dm->DbFastTrans(), sql, {}, &err)) << err.text().toStdString();
        ASSERT_TRUE(tx.commit());
    }

    TestDb db;
    MessageCapture messages;
    std::unique_ptr<TDmSt> dm;
};

} // namespace office
