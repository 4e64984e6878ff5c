// Carriers in the reports database: the day's bookings and dues, and the
// pay-out lock that two workstations must not both take.
#include "test_ops_fixture.h"

namespace {

using ops::kDay;

const char* const kCarriers =
    "INSERT INTO CARRIER_ALL (CARRIER, NAME, LOCK, INTER) VALUES (501, 'Автоколонна 1', NULL, 1);\n"
    "INSERT INTO CARRIER_ALL (CARRIER, NAME, LOCK, INTER) VALUES (502, 'Автоколонна 2', 'T', 0);\n"
    "INSERT INTO CARRIER_ALL (CARRIER, NAME, LOCK, INTER) VALUES (503, 'Автоколонна 3', 'F', NULL);\n"
    "INSERT INTO DAY_LIMIT (CARRIER, SUMMA, DAT_ORDER) VALUES (501, 100, '10.03.2024');\n"
    "INSERT INTO DAY_LIMIT (CARRIER, SUMMA, DAT_ORDER) VALUES (501, 50.5, '10.03.2024');\n"
    "INSERT INTO DAY_LIMIT (CARRIER, SUMMA, DAT_ORDER) VALUES (501, NULL, '10.03.2024');\n"
    "INSERT INTO DAY_LIMIT (CARRIER, SUMMA, DAT_ORDER) VALUES (501, 70, '11.03.2024');\n"
    "INSERT INTO DAY_LIMIT (CARRIER, SUMMA, DAT_ORDER) VALUES (503, 30, '10.03.2024');\n"
    "INSERT INTO DAY_DUES (CARRIER, SUMMA, DAT_OPER) VALUES (501, 15, '10.03.2024');\n"
    "COMMIT;\n";

class OpsCarriers : public ops::OpsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(reports.ok()) << reports.error().toStdString();
        ASSERT_EQ(reports.runScript(QString::fromUtf8(kCarriers)), QString());
        OpsTest::SetUp();
        if (HasFatalFailure())
            return;
        dm->ReportBasePath = reports.path();
    }
    QString lock(int carrier) const
    {
        return scalar(dm->DbReportTr(), QStringLiteral("SELECT LOCK FROM CARRIER_ALL WHERE CARRIER = %1").arg(carrier))
            .toString();
    }
    TestDb reports{TestDb::Kind::Reports};
};

TEST_F(OpsCarriers, BookingsDuesAndMarksOfADay)
{
    struct Case {
        int carrier;
        bool open, inter;
        double limit, dues;
    };
    for (const Case c : {Case{501, true, true, 150.5, 15}, Case{502, false, false, 0, 0}, Case{503, true, false, 30, 0},
                         Case{999, false, false, 0, 0}}) {
        EXPECT_EQ(dm->IsCarrierOpen(c.carrier), c.open) << c.carrier;
        EXPECT_EQ(dm->IsCarrierInter(c.carrier), c.inter) << c.carrier;
        EXPECT_DOUBLE_EQ(dm->DayLimitSum(c.carrier, kDay), c.limit) << c.carrier;
        EXPECT_DOUBLE_EQ(dm->DayDuesSum(c.carrier, kDay), c.dues) << c.carrier;
    }
    EXPECT_DOUBLE_EQ(dm->DayLimitSum(501, kDay.addDays(1)), 70);
}

TEST_F(OpsCarriers, TheLockIsTakenOnceAndReleased)
{
    EXPECT_EQ(dm->TakeCarrierLock(501), TDmSt::CarrierLock::Taken);
    EXPECT_EQ(lock(501), "T");
    EXPECT_EQ(dm->TakeCarrierLock(501), TDmSt::CarrierLock::Busy);
    EXPECT_EQ(dm->TakeCarrierLock(502), TDmSt::CarrierLock::Busy);   // locked by someone else
    EXPECT_EQ(dm->TakeCarrierLock(503), TDmSt::CarrierLock::Taken);  // "F" is open
    EXPECT_EQ(dm->TakeCarrierLock(999), TDmSt::CarrierLock::Busy);   // no such carrier: nothing to take
    EXPECT_TRUE(dm->SetCarrierLock(501, "F"));
    EXPECT_EQ(lock(501), "F");
    EXPECT_EQ(dm->TakeCarrierLock(501), TDmSt::CarrierLock::Taken);
    EXPECT_TRUE(messages.shown.isEmpty());

    // Without the reports database the lock is reported as not set.
    dm->DisconnectReportBase();
    dm->ReportBasePath = QStringLiteral("/nonexistent/reports.fdb");
    EXPECT_FALSE(dm->SetCarrierLock(501, "F"));
    EXPECT_EQ(dm->TakeCarrierLock(501), TDmSt::CarrierLock::Failed);
    EXPECT_EQ(messages.shown, QStringList(2, " Ошибка при изменении статуса перевозчика "));
}

class OpsCarrierLockServer : public ops::OpsServerTest {
protected:
    OpsCarrierLockServer() { reportsScript = kCarriers; }
    QString lock() const
    {
        return scalar(one->DbReportTr(), "SELECT LOCK FROM CARRIER_ALL WHERE CARRIER = 501").toString();
    }
};

TEST_F(OpsCarrierLockServer, CheckThenSetLetsBothInTheAtomicLockOnlyOne)
{
    // Asking first and setting after: both workstations see the carrier open
    // and both "take" it.
    EXPECT_TRUE(one->IsCarrierOpen(501));
    EXPECT_TRUE(two->IsCarrierOpen(501));
    EXPECT_TRUE(one->SetCarrierLock(501, "T"));
    EXPECT_TRUE(two->SetCarrierLock(501, "T"));
    ASSERT_TRUE(one->SetCarrierLock(501, "F"));

    // Taken in one conditional update: the second is told it is busy until
    // the first lets go.
    EXPECT_EQ(one->TakeCarrierLock(501), TDmSt::CarrierLock::Taken);
    EXPECT_EQ(two->TakeCarrierLock(501), TDmSt::CarrierLock::Busy);
    EXPECT_TRUE(one->SetCarrierLock(501, "F"));
    EXPECT_EQ(two->TakeCarrierLock(501), TDmSt::CarrierLock::Taken);
    EXPECT_TRUE(two->SetCarrierLock(501, "F"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(OpsCarrierLockServer, TakingAtTheSameMomentAsAnotherWorkstationIsBusy)
{
    // Another workstation has set the lock and not yet committed. Ours waits
    // for it; when it commits, ours finds the row changed under it.
    TDmSt::CarrierLock result = TDmSt::CarrierLock::Failed;
    ASSERT_TRUE(whileAnotherHolds(reports.serverPath(), "UPDATE CARRIER_ALL SET LOCK = 'T' WHERE CARRIER = 501",
                                  "CARRIER_ALL", [&] { result = one->TakeCarrierLock(501); }));
    EXPECT_EQ(result, TDmSt::CarrierLock::Busy);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(lock(), "T");
}

} // namespace
