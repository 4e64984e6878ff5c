// The login and the main menu, driven by keys against a station database.
#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include "app/dmst.h"
#include "db/sql.h"
#include "support/testdb.h"
#include "ui/common/fm_disp_place.h"
#include "ui/common/menu.h"
#include "ui/common/messages.h"
#include "ui/common/password.h"
#include "ui/dialog_driver.h"

namespace {

// Staff: 1 first login, 2 with a password, 3 and 4 no dispatcher rights,
// 5 left working, 6 a password kept as typed by an older program.
const char* const kStaff =
    "INSERT INTO CASHIER (CASHIER, NOMER, NAME, PSW, DISP, IN_WORK, CHECKOUT) VALUES (1, '101', 'Иванов Иван  ', NULL, 'T', NULL, 5);\n"
    "INSERT INTO CASHIER (CASHIER, NOMER, NAME, PSW, DISP, IN_WORK, CHECKOUT) VALUES (2, '102', 'Петров', NULL, 'T', 'F', 5);\n"
    "INSERT INTO CASHIER (CASHIER, NOMER, NAME, PSW, DISP, IN_WORK, CHECKOUT) VALUES (3, '103', 'Сидоров', NULL, 'F', NULL, 0);\n"
    "INSERT INTO CASHIER (CASHIER, NOMER, NAME, PSW, DISP, IN_WORK, CHECKOUT) VALUES (4, '104', 'Кузнецов', NULL, NULL, NULL, 0);\n"
    "INSERT INTO CASHIER (CASHIER, NOMER, NAME, PSW, DISP, IN_WORK, CHECKOUT) VALUES (5, '105', 'Орлов', NULL, 'T', 'T', 3);\n"
    "INSERT INTO CASHIER (CASHIER, NOMER, NAME, PSW, DISP, IN_WORK, CHECKOUT) VALUES (6, '106', 'Белов', 'qwerty', 'T', NULL, 0);\n"
    "COMMIT;\n";

const QString kSecret = QStringLiteral("пароль7");

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        Password::SetCost(Password::Cost::Minimal);
        ASSERT_EQ(db.runScript(QString::fromUtf8(kStaff)), QString());
        db.writeStationIni({db.path(), "0"});
        dm = std::make_unique<TDmSt>(WorkstationConfig::load(db.dir()));
        ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
        setPsw(2, Password::Hash(kSecret));
        openForm();
    }

    void TearDown() override
    {
        form.reset();
        dm.reset();
        Password::SetCost(Password::Cost::Interactive);
        QApplication::setApplicationDisplayName(title_);
    }

    void openForm()
    {
        form = std::make_unique<TFmDisp_Place>();
        form->Attach(*dm);
        ASSERT_TRUE(ShowActive(form.get()));
        messages.clear();
    }

    QLineEdit* ed(const char* name) const { return form->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    QVariant column(int id, const char* col) const
    {
        return scalar(dm->DbReadTrans(), QStringLiteral("SELECT %1 FROM CASHIER WHERE CASHIER = ?").arg(col), {id});
    }

    void setPsw(int id, const QVariant& psw)
    {
        Transaction tx(dm->DbFastTrans());
        ASSERT_TRUE(execOn(dm->DbFastTrans(), "UPDATE CASHIER SET PSW = ? WHERE CASHIER = ?", {psw, id}));
        ASSERT_TRUE(tx.commit());
    }

    // Types into the focused field and presses Enter there.
    void enter(const QString& text)
    {
        Type(form.get(), text);
        Press(form.get(), Qt::Key_Return);
    }

    void number(const QString& text)
    {
        ed("EdNomer")->setFocus();
        ed("EdNomer")->clear();
        enter(text);
    }

    void login(const QString& nomer, const QString& password)
    {
        number(nomer);
        ASSERT_EQ(Focused(form.get()), ed("EdPassword")) << messages.shown.join('|').toStdString();
        enter(password);
        ASSERT_TRUE(form->LoggedIn()) << messages.shown.join('|').toStdString();
        messages.clear();
    }

    TestDb db;
    MessageCapture messages;
    std::unique_ptr<TDmSt> dm;
    std::unique_ptr<TFmDisp_Place> form;

private:
    QString title_ = QApplication::applicationDisplayName();
};

TEST_F(LoginTest, LoginFirstPasswordIsHashedAndTheRepetitionMustMatch)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Рабочее место диспечера"));
    EXPECT_EQ(Focused(form.get()), ed("EdNomer"));
    EXPECT_EQ(form->findChild<QStatusBar*>("sbMain")->currentMessage(),
              QStringLiteral("Укажите табельный номер и нажмите Enter F10-ВЫХОД"));

    number("101");
    ASSERT_EQ(Focused(form.get()), ed("EdPassword"));
    EXPECT_EQ(column(1, "IN_WORK").toString(), "T");
    EXPECT_EQ(dm->StaffId, 1);
    EXPECT_EQ(dm->StaffName, QStringLiteral("Иванов Иван  "));
    EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("Диспетчер Иванов Иван"));

    enter(QStringLiteral("абв1"));
    ASSERT_EQ(Focused(form.get()), ed("EdPassword1"));
    enter(QStringLiteral("абв2"));
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Ошибка при назначении пароля ")});
    EXPECT_EQ(Focused(form.get()), ed("EdPassword"));
    EXPECT_TRUE(ed("EdPassword")->text().isEmpty());
    EXPECT_TRUE(ed("EdPassword1")->text().isEmpty());
    EXPECT_TRUE(column(1, "PSW").isNull());

    enter(QStringLiteral(" абв1 "));
    enter(QStringLiteral("абв1"));
    ASSERT_TRUE(form->LoggedIn());
    EXPECT_EQ(Focused(form.get()), ed("EdChoice"));
    const QString stored = column(1, "PSW").toString();
    EXPECT_NE(stored, QStringLiteral("абв1"));
    EXPECT_EQ(Password::Check(stored, QStringLiteral("абв1")), Password::Match::Yes);
    // Storing the first password also clears the working mark and the desk.
    EXPECT_EQ(column(1, "IN_WORK").toString(), "F");
    EXPECT_EQ(column(1, "CHECKOUT").toInt(), 0);
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(LoginTest, LoginNumberIsLookedUpAsTypedAndRefusedWithItsMessage)
{
    const QString missing = QStringLiteral(" Отсутствует табельный номер ");
    const QString noRights = QStringLiteral(" Нет доступа для работы диспетчером ");
    struct Case { const char* typed; QString message; };
    const Case cases[] = {
        {" 101 ", missing}, {"999", missing}, {"", missing}, {"10100000000000", missing}, {"101 ", missing}, {"   101", missing},
        {"103", noRights},  // DISP 'F'
        {"104", noRights},  // DISP null
        {"105", QStringLiteral(" Диспетчер уже работает ")},
    };
    for (const Case& c : cases) {
        messages.clear();
        number(QString::fromUtf8(c.typed));
        EXPECT_EQ(messages.shown, QStringList{c.message}) << c.typed;
        EXPECT_EQ(Focused(form.get()), ed("EdNomer")) << c.typed;
        EXPECT_EQ(dm->StaffId, 0) << c.typed;
        EXPECT_FALSE(ed("EdChoice")->isEnabled()) << c.typed;
    }
    EXPECT_TRUE(column(1, "IN_WORK").isNull());
}

} // namespace
