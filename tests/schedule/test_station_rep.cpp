// The chooser of a station of the network from the reports database.
#include "schedule/fm_station_rep.h"
#include "test_station_fixture.h"

namespace {

using stations::StationTest;

class StationRepTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        if (HasFatalFailure())
            return;
        // The reports database lists two network stations, each with a database path and a report
        // code.
        ASSERT_TRUE(reports.ok()) << reports.error().toStdString();
        ASSERT_EQ(reports.runScript(QStringLiteral(
                      "INSERT INTO STATION (STATION, NAME, B_NAME, KOD_REPORT, IN_WORK) VALUES (1, 'Ростов', "
                      "'10.0.0.1:/srv/rostov.fdb', 61, 'T');\n"
                      "INSERT INTO STATION (STATION, NAME, B_NAME, KOD_REPORT, IN_WORK) VALUES (2, 'Шахты', "
                      "'10.0.0.2:/srv/shakhty.fdb', 62, 'T');\nCOMMIT;\n")),
                  QString());
        // The data module starts only after the reports database is seeded, and ReportBaseSetting
        // then points it at that database.
        startDm();
        if (HasFatalFailure())
            return;
        dm->ReportBaseSetting = reports.path();
    }

    TestDb reports{TestDb::Kind::Reports};
};

TEST_F(StationRepTest, ChoosesCodeNameAndPathAndDisconnectsWhatItConnected)
{
    // No report connection exists before the call. The chooser opens one itself, reports it
    // through ConnectedHere, and closes it on leaving.
    ASSERT_FALSE(dm->DbReport().isOpen());
    WhenShown([](QDialog* d) {
        auto* fm = static_cast<TFmStation_Rep*>(d);
        EXPECT_TRUE(fm->ConnectedHere());
        ASSERT_EQ(fm->Stations()->rowCount(), 2);
        fm->DBGStation->setFocus();
        // Row 1 is the second station, Шахты, whose code 62, name and path must come back.
        fm->DBGStation->setCurrentIndex(fm->Stations()->index(1, 0));
        Press(d, Qt::Key_Return);
    });
    const TFmStation_Rep::TPicked picked = TFmStation_Rep::PickReportStation(*dm);
    EXPECT_EQ(picked.code, 62);
    EXPECT_EQ(picked.name, "Шахты");
    EXPECT_EQ(picked.path, "10.0.0.2:/srv/shakhty.fdb");
    EXPECT_FALSE(dm->DbReport().isOpen());
}

TEST_F(StationRepTest, LeavesAConnectionItFoundOpenAndEscChoosesNothing)
{
    // The connection is opened before the chooser runs, so the chooser must leave it open. Esc
    // returns code 0.
    dm->ReportBasePath = reports.path();
    ASSERT_TRUE(dm->ConnectReportBase());
    WhenShown([](QDialog* d) {
        EXPECT_FALSE(static_cast<TFmStation_Rep*>(d)->ConnectedHere());
        Press(d, Qt::Key_Escape);
    });
    EXPECT_EQ(TFmStation_Rep::PickReportStation(*dm).code, 0);
    EXPECT_TRUE(dm->DbReport().isOpen());
}

} // namespace
