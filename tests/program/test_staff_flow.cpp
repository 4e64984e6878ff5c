// The staff and cash-desk pickers as the program installs them, driven
// through their windows on the demo station: an administrator adds a cashier
// and gives cash-desk access, a dispatcher without the right is refused, a
// cashier gets a new key with their tickets, and the print-error log picks a
// desk through the real cash-desk list.
#include "app/dmst.h"
#include "app/messages.h"
#include "app/program/screens.h"
#include "db/sql.h"
#include "office/fm_cashier.h"
#include "support/dialog_driver.h"
#include "support/testdb.h"
#include "tickets/fm_report_er.h"
#include "ui/common/pickers.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class StaffFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        db.writeStationIni({db.path(), "0"});
        RegisterScreens();
        dm = std::make_unique<TDmSt>(WorkstationConfig::load(db.dir()));
        ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
        dm->StaffId = 3;   // Сидоренко, the demo's administrator
        messages.clear();
    }

    QVariant value(const QString& sql) const { return scalar(dm->DbReadTrans(), sql); }

    TestDb db{TestDb::Kind::Station, true};
    MessageCapture messages;
    std::unique_ptr<TDmSt> dm;
};

TEST_F(StaffFlow, AnAdministratorAddsACashierWithCashDeskAccessAndPicksThem)
{
    WhenShown([](QDialog* d) {
        auto* fm = qobject_cast<TFmCashier*>(d);
        ASSERT_TRUE(fm);
        Press(fm, Qt::Key_F9);
        Type(fm, "Новикова Анна");
        Press(fm, Qt::Key_Return);
        ASSERT_EQ(fm->CurrentRow()->Name, "Новикова Анна");
        fm->ChKassa->setChecked(true);
        fm->NavPost->click();
        Press(fm, Qt::Key_Return);   // the list has the focus: choose
    });
    const TPick picked = Pick(TBook::Staff, *dm);
    ASSERT_GT(picked.key, 17);
    EXPECT_EQ(picked.text, "Новикова Анна");
    EXPECT_EQ(value(QStringLiteral("SELECT KASSA FROM CASHIER WHERE CASHIER = %1").arg(picked.key)).toString(), "T");
    EXPECT_EQ(messages.shown, QStringList());

    // A dispatcher who is no administrator cannot make her one.
    dm->StaffId = 1;
    WhenShown([&](QDialog* d) {
        auto* fm = qobject_cast<TFmCashier*>(d);
        Type(fm, "новикова");
        Press(fm, Qt::Key_Return);
        fm->ChAdm->setChecked(true);
        fm->NavPost->click();
        Press(fm, Qt::Key_Escape);
    });
    EXPECT_EQ(Pick(TBook::Staff, *dm).key, 0);
    EXPECT_EQ(messages.shown, QStringList{" Права сотрудников может изменять только администратор "});
    EXPECT_TRUE(value(QStringLiteral("SELECT ADM FROM CASHIER WHERE CASHIER = %1").arg(picked.key)).isNull());
}

TEST_F(StaffFlow, ACashierGetsANewKeyWithTheirTickets)
{
    const int sold = value("SELECT COUNT(*) FROM TICKET WHERE CASHIER = 2").toInt();
    ASSERT_GT(sold, 0);
    messages.answers = {true};
    WhenShown([](QDialog* d) {
        Type(d, "алексей");
        Press(d, Qt::Key_Return);
        Press(d, Qt::Key_F5);
        Press(d, Qt::Key_Return);
    });
    const TPick picked = Pick(TBook::Staff, *dm);
    EXPECT_EQ(messages.asked, QStringList{"Изменить номер "});
    EXPECT_EQ(messages.shown, QStringList{"Готово"});
    EXPECT_EQ(picked.text, "Петров Алексей Николаевич");
    EXPECT_GT(picked.key, 17);
    EXPECT_EQ(value("SELECT COUNT(*) FROM TICKET WHERE CASHIER = 2").toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TICKET WHERE CASHIER = %1").arg(picked.key)).toInt(), sold);
}

TEST_F(StaffFlow, ThePrintErrorLogPicksDeskZeroThroughTheCashDeskList)
{
    TFmReport_Er fm(*dm);
    ASSERT_TRUE(ShowActive(&fm));
    fm.EdCheckOut->setFocus();
    WhenShown([](QDialog* d) {
        ASSERT_EQ(d->windowTitle(), "Кассы");
        Press(d, Qt::Key_Return);   // the first desk: 0, "Диспетчерская"
    });
    Press(&fm, Qt::Key_F2);
    EXPECT_EQ(fm.EdCheckOut->text(), "Диспетчерская");
    Press(&fm, Qt::Key_Return);
    ASSERT_EQ(fm.List()->rowCount(), 1);
    EXPECT_EQ(fm.List()->rows()[0].Inf, "Место 8");
}

} // namespace
