// What a newcomer does first on the demo station: log in with number 1, set
// a password, type 0 and see today's trips.
#include "app/dmst.h"
#include "app/program/screens.h"
#include "db/sql.h"
#include "reports/report_functions.h"
#include "util/amount_words.h"
#include "dispatch/cruise_day_models.h"
#include "dispatch/fm_cruise_day.h"
#include "support/testdb.h"
#include "ui/common/fm_disp_place.h"
#include "app/messages.h"
#include "ui/common/password.h"
#include "support/dialog_driver.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(DemoFlow, FirstLoginThenTheCurrentScheduleListsTodaysTrips)
{
    TestDb db(TestDb::Kind::Station, true);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    db.writeStationIni({db.path(), "0"});
    Password::SetCost(Password::Cost::Minimal);
    RegisterScreens();   // as the program does at start-up
    MessageCapture messages;
    const QString title = QApplication::applicationDisplayName();

    TFmDisp_Place form;   // before the data module, as the program does
    TDmSt dm(WorkstationConfig::load(db.dir()));
    ASSERT_EQ(dm.DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
    EXPECT_EQ(messages.shown, QStringList{TDmSt::MsgReady()});
    // The demo station is in Russia: its documents speak of roubles.
    EXPECT_EQ(rpt::StationAmountInWords(55.3, kAmountRussian, dm.QSetting().integer(Setting::VAL_KOD)),
              QStringLiteral("пятьдесят пять рублей 30 коп"));
    form.Attach(dm);
    ASSERT_TRUE(ShowActive(&form));
    messages.clear();

    const auto enter = [&](const QString& text) {
        Type(&form, text);
        Press(&form, Qt::Key_Return);
    };
    enter(QStringLiteral("1"));
    enter(QStringLiteral("демо"));   // first login: the password is asked twice
    enter(QStringLiteral("демо"));
    EXPECT_EQ(messages.shown, QStringList{});
    EXPECT_GT(dm.StaffId, 0);
    ASSERT_EQ(Focused(&form), form.findChild<QLineEdit*>(QStringLiteral("EdChoice")));

    int listed = -1;
    WhenShown([&](QDialog* screen) {
        auto* day = qobject_cast<TFmCruise_Day*>(screen);
        ASSERT_NE(day, nullptr);
        listed = day->DayList()->rowCount();
        Press(screen, Qt::Key_F10);
    });
    QTest::keyClick(form.findChild<QLineEdit*>(QStringLiteral("EdChoice")), Qt::Key_0);
    EXPECT_GT(listed, 20) << "the demo runs trips every day";

    form.close();
    EXPECT_EQ(dm.StaffId, 0);
    EXPECT_EQ(scalar(dm.DbReadTrans(), "SELECT IN_WORK FROM CASHIER WHERE NOMER = '1'").toString(), "F");
    Password::SetCost(Password::Cost::Interactive);
    QApplication::setApplicationDisplayName(title);
}

} // namespace
