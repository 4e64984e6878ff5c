// The staff directory through its window: the filters, adding, the details
// panel with rights and password, the keys of the list, and the picker.
#include "office_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableView>
#include <QToolButton>

#include "office/fm_cashier.h"

namespace office {
namespace {

class StaffScreenTest : public OfficeTest {
protected:
    void TearDown() override
    {
        fm.reset();
        OfficeTest::TearDown();
    }

    void open()
    {
        fm = std::make_unique<TFmCashier>(*dm);
        ASSERT_TRUE(ShowActive(fm.get()));
        messages.clear();
    }

    QStringList names() const
    {
        QStringList out;
        for (const TStaffRow& r : fm->List()->rows())
            out << r.Name;
        return out;
    }

    void go(int cashier)
    {
        fm->SetCurrentStaff(cashier);
        ASSERT_TRUE(fm->CurrentRow());
        ASSERT_EQ(fm->CurrentRow()->Cashier, cashier);
        fm->DBGCashier->setFocus();
    }

    void press(int key) { Press(fm.get(), key); }
    void type(const QString& text) { Type(fm.get(), text); }
    QString cashierValue(int cashier, const char* column) const
    {
        return value(QStringLiteral("SELECT %1 FROM CASHIER WHERE CASHIER = %2").arg(QLatin1String(column)).arg(cashier))
            .toString();
    }

    std::unique_ptr<TFmCashier> fm;
};

TEST_F(StaffScreenTest, OpensOnWorkingStaffWithTheFocusInTheFilter)
{
    open();
    EXPECT_EQ(fm->windowTitle(), "Сотрудники");
    EXPECT_EQ(fm->CbStatus->currentText(), "Работают");
    EXPECT_EQ(Focused(fm.get()), fm->EdFName);
    EXPECT_EQ(names(), (QStringList{"Админова", "Простова", "Сиваков", "Петров"}));
}

// The filter narrows on every key by a fragment in any letter case; the
// status selector decides between working staff, those who left, and all.
TEST_F(StaffScreenTest, FilterByFragmentAndStatus)
{
    open();
    type("ива");
    EXPECT_EQ(names(), QStringList{"Сиваков"});
    fm->CbStatus->setCurrentIndex(1);   // "Уволены"
    EXPECT_EQ(names(), QStringList{"ИВАНОВ"});
    fm->CbStatus->setCurrentIndex(2);   // "Все"
    EXPECT_EQ(names(), (QStringList{"ИВАНОВ", "Сиваков"}));
    fm->EdFName->clear();
    type("о'");   // a quote is only a letter to look for
    EXPECT_EQ(names(), QStringList());
    EXPECT_EQ(messages.shown, QStringList());
}

TEST_F(StaffScreenTest, AddingAStaffMemberFromTheAddField)
{
    open();
    press(Qt::Key_F9);
    ASSERT_EQ(Focused(fm.get()), fm->EdName);
    press(Qt::Key_Return);
    EXPECT_EQ(messages.shown, QStringList{" Не указано имя сотрудника "});
    type("  Новикова ");
    press(Qt::Key_Return);
    EXPECT_EQ(fm->EdName->text(), "");
    ASSERT_TRUE(fm->CurrentRow());
    EXPECT_EQ(fm->CurrentRow()->Name, "Новикова");
    EXPECT_EQ(fm->CurrentRow()->Cashier, 21);
    EXPECT_EQ(Focused(fm.get()), fm->DBGCashier);
    EXPECT_EQ(cashierValue(21, "NAME"), "Новикова");
}

// An administrator gives the new cashier access to the cash desk; a cashier
// without the right who tries the same is told why and nothing is stored.
TEST_F(StaffScreenTest, RightsAreGivenByAnAdministratorOnly)
{
    open();
    go(5);
    fm->ChKassa->setChecked(true);
    EXPECT_TRUE(fm->PostDetails());
    EXPECT_EQ(cashierValue(5, "KASSA"), "T");
    EXPECT_TRUE(cashierValue(5, "DISP").isEmpty());   // rights not touched stay unset
    EXPECT_EQ(messages.shown, QStringList());

    loginAs(2);
    go(2);
    fm->ChAdm->setChecked(true);
    fm->DBEKod->setText("К-2");
    fm->NavPost->click();
    EXPECT_EQ(messages.shown, QStringList{" Права сотрудников может изменять только администратор "});
    EXPECT_TRUE(cashierValue(2, "ADM") == "F" || cashierValue(2, "ADM").isEmpty());
    EXPECT_FALSE(fm->ChAdm->isChecked());
    EXPECT_EQ(cashierValue(2, "KOD"), "К-2");   // what anyone may edit is kept
}

// The password field never carries the stored value: a new password is
// stored as the login's hash, an emptied field lets the staff member choose
// one at the next login, and only an administrator may do either.
TEST_F(StaffScreenTest, PasswordIsStoredAsAHashOnly)
{
    open();
    go(5);
    fm->DBEPsw->setFocus();
    type("секрет1");
    press(Qt::Key_Return);   // Enter in the last field posts
    const QString stored = cashierValue(5, "PSW");
    EXPECT_TRUE(Password::IsHash(stored)) << stored.toStdString();
    EXPECT_EQ(Password::Check(stored, "секрет1"), Password::Match::Yes);
    go(5);
    EXPECT_NE(fm->DBEPsw->text(), stored);
    EXPECT_FALSE(fm->DBEPsw->text().contains("argon"));

    // Another detail changed: the password stays as it is.
    fm->DBENomer->setText("55");
    ASSERT_TRUE(fm->PostDetails());
    EXPECT_EQ(cashierValue(5, "PSW"), stored);

    // Typed after the stars of the stored password: only the typed text counts.
    go(5);
    fm->DBEPsw->setFocus();
    fm->DBEPsw->end(false);
    type("новый2");
    EXPECT_EQ(fm->DBEPsw->text(), "новый2");
    ASSERT_TRUE(fm->PostDetails());
    EXPECT_EQ(Password::Check(cashierValue(5, "PSW"), "новый2"), Password::Match::Yes);

    // Erasing the stars clears the password: chosen again at the next login.
    go(5);
    fm->DBEPsw->setFocus();
    fm->DBEPsw->end(false);
    press(Qt::Key_Backspace);
    EXPECT_EQ(fm->DBEPsw->text(), "");
    ASSERT_TRUE(fm->PostDetails());
    EXPECT_TRUE(cashierValue(5, "PSW").isEmpty());

    loginAs(2);
    go(1);
    fm->DBEPsw->setFocus();
    type("взлом");
    EXPECT_FALSE(fm->PostDetails());
    EXPECT_EQ(messages.shown, QStringList{" Пароль сотрудника может изменять только администратор "});
    EXPECT_TRUE(cashierValue(1, "PSW").isEmpty());
}

TEST_F(StaffScreenTest, WorkInformationAndFreeingALoginLeftBehind)
{
    open();
    go(2);
    EXPECT_EQ(fm->InfWork->text(), "Работает на кассе Касса 1");
    messages.answers = {false};
    fm->BtDelWork->click();
    EXPECT_EQ(messages.asked, QStringList{"Информация о текщей работе будет удалена "});
    EXPECT_EQ(cashierValue(2, "IN_WORK"), "T");
    messages.answers = {true};
    fm->BtDelWork->click();
    EXPECT_EQ(cashierValue(2, "IN_WORK"), "F");
    EXPECT_TRUE(value("SELECT CHECKOUT FROM CASHIER WHERE CASHIER = 2").isNull());
    EXPECT_EQ(fm->InfWork->text(), "Не работает");
}

TEST_F(StaffScreenTest, DeletingWithF4)
{
    open();
    go(2);   // at work
    press(Qt::Key_F4);
    EXPECT_EQ(messages.shown, QStringList{"Сотрудник на рабочем месте "});
    EXPECT_EQ(messages.asked, QStringList());

    go(5);
    messages.clear();
    messages.answers = {false};
    press(Qt::Key_F4);
    EXPECT_EQ(messages.asked, QStringList{" Информация будет удалена "});
    EXPECT_EQ(cashierValue(5, "NAME"), "Петров");

    loginAs(4);
    messages.clear();
    press(Qt::Key_F4);
    EXPECT_EQ(messages.shown, QStringList{" Удалять сотрудников может только администратор "});
    EXPECT_EQ(messages.asked, QStringList());

    loginAs(1);
    messages.clear();
    messages.answers = {true};
    press(Qt::Key_F4);
    EXPECT_EQ(value("SELECT COUNT(*) FROM CASHIER WHERE CASHIER = 5").toInt(), 0);
    EXPECT_EQ(names(), (QStringList{"Админова", "Простова", "Сиваков"}));
}

TEST_F(StaffScreenTest, F6MarksAsLeftAndBack)
{
    open();
    go(4);
    press(Qt::Key_F6);
    EXPECT_EQ(cashierValue(4, "FIRED"), "T");
    EXPECT_FALSE(names().contains("Сиваков"));
    fm->CbStatus->setCurrentIndex(1);
    go(4);
    press(Qt::Key_F6);
    EXPECT_EQ(cashierValue(4, "FIRED"), "F");
    EXPECT_EQ(names(), QStringList{"ИВАНОВ"});
}

// F5: the new key is taken when the question is answered, so a staff member
// another workstation adds while the question is open keeps its own key
// and gets none of the tickets.
class StaffKeyScreenTest : public StaffScreenTest {
protected:
    QString extraSeed() const override
    {
        return QStringLiteral("INSERT INTO TICKET (TICKET, CASHIER) VALUES (1, 5);\n"
                              "INSERT INTO TICKET (TICKET, CASHIER) VALUES (2, 4);\n"
                              "INSERT INTO Z_OTCH (Z_OTCH, CASHIER) VALUES (1, 5);\n"
                              "INSERT INTO CASH_ORDER (CASH_ORDER, KOD_DESTINATION) VALUES (1, -5);\n"
                              "COMMIT;\n");
    }
};

TEST_F(StaffKeyScreenTest, F5GivesANewKeyAndTheTicketsFollow)
{
    open();
    go(5);
    QSqlDatabase other = QSqlDatabase::addDatabase("QIBASE", "staff-screen-other");
    other.setDatabaseName(db.path());
    ASSERT_TRUE(other.open());
    QStringList asked;
    QStringList shown;
    const Messages::Handler before = Messages::SetHandler(
        {[&](const QString& text, QWidget*) { shown << text; },
         [&](const QString& question, bool, QWidget*) {
             asked << question;
             QSqlQuery q(other);
             EXPECT_TRUE(q.exec("INSERT INTO CASHIER (NAME) VALUES ('Гостева')"));   // commits at once
             return true;
         }});
    press(Qt::Key_F5);
    Messages::SetHandler(before);
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("staff-screen-other");

    EXPECT_EQ(asked, QStringList{"Изменить номер "});
    EXPECT_EQ(shown, QStringList{"Готово"});
    EXPECT_EQ(value("SELECT NAME FROM CASHIER WHERE CASHIER = 21").toString(), "Гостева");
    EXPECT_EQ(value("SELECT NAME FROM CASHIER WHERE CASHIER = 22").toString(), "Петров");
    EXPECT_EQ(value("SELECT COUNT(*) FROM CASHIER WHERE CASHIER = 5").toInt(), 0);
    EXPECT_EQ(value("SELECT CASHIER FROM TICKET WHERE TICKET = 1").toInt(), 22);
    EXPECT_EQ(value("SELECT CASHIER FROM TICKET WHERE TICKET = 2").toInt(), 4);
    EXPECT_EQ(value("SELECT CASHIER FROM Z_OTCH WHERE Z_OTCH = 1").toInt(), 22);
    EXPECT_EQ(value("SELECT KOD_DESTINATION FROM CASH_ORDER WHERE CASH_ORDER = 1").toInt(), -22);
    EXPECT_EQ(value("SELECT COUNT(*) FROM TICKET WHERE CASHIER = 21").toInt(), 0);
    ASSERT_TRUE(fm->CurrentRow());
    EXPECT_EQ(fm->CurrentRow()->Cashier, 22);
    EXPECT_EQ(fm->DBTextCashier->text(), "22");
}

TEST_F(StaffKeyScreenTest, F5IsRefusedToANonAdministratorBeforeTheQuestion)
{
    loginAs(2);
    open();
    go(5);
    press(Qt::Key_F5);
    EXPECT_EQ(messages.shown, QStringList{" Код сотрудника может изменять только администратор "});
    EXPECT_EQ(messages.asked, QStringList());
    EXPECT_EQ(value("SELECT CASHIER FROM TICKET WHERE TICKET = 1").toInt(), 5);
}

TEST_F(StaffKeyScreenTest, F5IsRefusedForAStaffMemberAtWorkElsewhere)
{
    open();
    go(2);
    press(Qt::Key_F5);
    EXPECT_EQ(messages.shown, QStringList{"Сотрудник на рабочем месте "});
    EXPECT_EQ(messages.asked, QStringList());
    EXPECT_EQ(value("SELECT COUNT(*) FROM CASHIER WHERE CASHIER = 2").toInt(), 1);
}

// The picker, as the screens that choose a cashier open it.
TEST_F(StaffScreenTest, PickerHandsBackTheChosenStaffMemberOrNothing)
{
    WhenShown([](QDialog* d) {
        auto* fm = qobject_cast<TFmCashier*>(d);
        ASSERT_TRUE(fm);
        Type(fm, "пет");
        Press(fm, Qt::Key_Return);   // to the list
        Press(fm, Qt::Key_Return);   // choose
    });
    const TPick picked = TFmCashier::PickStaff(*dm, nullptr, true);
    EXPECT_EQ(picked.key, 5);
    EXPECT_EQ(picked.text, "Петров");

    WhenShown([](QDialog* d) { Press(d, Qt::Key_Escape); });
    EXPECT_EQ(TFmCashier::PickStaff(*dm).key, 0);
}

// The navigator walks the list; a change left in the panel is stored when
// another staff member becomes current, and cancel drops it.
TEST_F(StaffScreenTest, NavigatorWalksAndNothingTypedIsLost)
{
    open();
    fm->NavLast->click();
    EXPECT_EQ(fm->CurrentRow()->Cashier, 5);
    fm->NavPrior->click();
    EXPECT_EQ(fm->CurrentRow()->Cashier, 4);
    fm->NavFirst->click();
    EXPECT_EQ(fm->CurrentRow()->Cashier, 1);

    fm->DBEKod->setText("К-1");
    fm->NavNext->click();
    EXPECT_EQ(fm->CurrentRow()->Cashier, 2);
    EXPECT_EQ(cashierValue(1, "KOD"), "К-1");

    fm->DBEKod->setText("черновик");
    fm->NavCancel->click();
    EXPECT_EQ(fm->DBEKod->text(), "");
    fm->NavNext->click();
    EXPECT_TRUE(cashierValue(2, "KOD").isEmpty());
    EXPECT_EQ(messages.shown, QStringList());
}

// Names and station codes are edited in place in the list and stored at
// once; a name emptied is not stored.
TEST_F(StaffScreenTest, NamesAreEditedInTheList)
{
    open();
    go(5);
    const QModelIndex name = fm->List()->index(fm->List()->rowOf(5), TStaffModel::ColName);
    EXPECT_TRUE(fm->List()->setData(name, "Петров П.П.", Qt::EditRole));
    EXPECT_EQ(cashierValue(5, "NAME"), "Петров П.П.");
    EXPECT_FALSE(fm->List()->setData(name, "  ", Qt::EditRole));
    EXPECT_EQ(cashierValue(5, "NAME"), "Петров П.П.");
    EXPECT_EQ(messages.shown, QStringList());
}

} // namespace
} // namespace office
