// The login and the main menu, driven by keys against a station database.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>

#include <deque>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "app/dmst.h"
#include "db/sql.h"
#include "support/testdb.h"
#include "ui/common/fm_disp_place.h"
#include "ui/common/menu.h"
#include "app/messages.h"
#include "ui/common/password.h"
#include "support/dialog_driver.h"

namespace {

// Staff: 1 first login, 2 with a password, 3 and 4 no dispatcher rights,
// 5 left working, 6 a password kept as typed by an older program.
const char* const kStaff[] = {
    "1, '101', 'Иванов Иван  ', NULL, 'T', NULL, 5",
    "2, '102', 'Петров', NULL, 'T', 'F', 5",
    "3, '103', 'Сидоров', NULL, 'F', NULL, 0",
    "4, '104', 'Кузнецов', NULL, NULL, NULL, 0",
    "5, '105', 'Орлов', NULL, 'T', 'T', 3",
    "6, '106', 'Белов', 'qwerty', 'T', NULL, 0",
};

// Builds one INSERT per row of kStaff into CASHIER and ends with COMMIT, so the rows are stored
// before the data module opens the database.
QString staffScript()
{
    QString sql;
    for (const char* row : kStaff)
        sql += QStringLiteral("INSERT INTO CASHIER (CASHIER, NOMER, NAME, PSW, DISP, IN_WORK, CHECKOUT) VALUES (%1);\n")
                   .arg(QString::fromUtf8(row));
    return sql + QStringLiteral("COMMIT;\n");
}

// Staff 2's password, hashed into PSW by SetUp; it has non-ASCII letters.
const QString kSecret = QStringLiteral("пароль7");

class LoginTest : public ::testing::Test {
protected:
    // Order matters: the staff rows and the station ini must exist before the data module is
    // created from them, and staff 2's password is stored through the module before the form
    // opens. SetCost lowers the hashing cost here, and TearDown puts Interactive back.
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        Password::SetCost(Password::Cost::Minimal);
        ASSERT_EQ(db.runScript(staffScript()), QString());
        db.writeStationIni({db.path(), "0"});
        dm = std::make_unique<TDmSt>(WorkstationConfig::load(db.dir()));
        ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
        setPsw(2, Password::Hash(kSecret));
        openForm();
    }

    // The form is destroyed before the data module it is attached to, and the display name that
    // logging in changes is put back.
    void TearDown() override
    {
        form.reset();
        dm.reset();
        Password::SetCost(Password::Cost::Interactive);
        QApplication::setApplicationDisplayName(title_);
    }

    // Each call makes a fresh form bound to the data module; messages from showing it are dropped,
    // so a test sees only its own.
    void openForm()
    {
        form = std::make_unique<TFmDisp_Place>();
        form->Attach(*dm);
        ASSERT_TRUE(ShowActive(form.get()));
        messages.clear();
    }

    // Finds an edit by object name; findChild gives null when the form has none.
    QLineEdit* ed(const char* name) const { return form->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    // Reads one column of one CASHIER row through the module's read transaction; the column name
    // is pasted into the SQL and the id is bound.
    QVariant column(int id, const char* col) const
    {
        return scalar(dm->DbReadTrans(), QStringLiteral("SELECT %1 FROM CASHIER WHERE CASHIER = ?").arg(col), {id});
    }

    // Writes PSW in a committed transaction, so the form's later reads see it.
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

    // Clears the number field first, so the text does not add to an earlier entry.
    void number(const QString& text)
    {
        ed("EdNomer")->setFocus();
        ed("EdNomer")->clear();
        enter(text);
    }

    // Stops the test if the number is not accepted, which shows as focus not moving to the
    // password, or if the password does not log in; the failure lists the shown messages.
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
    // Captured at construction, before SetUp, so TearDown can restore the name that logging in
    // changes.
    QString title_ = QApplication::applicationDisplayName();
};

// Staff 1 has no password, so the first Enter on a password asks for a repetition in EdPassword1;
// a mismatch clears both fields, leaves PSW null and returns to the password.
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
    // The display name carries the staff name without its trailing blanks.
    EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("Диспетчер Иванов Иван"));

    enter(QStringLiteral("абв1"));
    ASSERT_EQ(Focused(form.get()), ed("EdPassword1"));
    // The repetition field says what it asks for.
    auto* repeat = form->findChild<QLabel*>("LPassword1");
    ASSERT_TRUE(repeat);
    EXPECT_EQ(repeat->text(), QStringLiteral("ПОВТОР ПАРОЛЯ"));
    EXPECT_EQ(repeat->buddy(), ed("EdPassword1"));
    enter(QStringLiteral("абв2"));
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Ошибка при назначении пароля ")});
    EXPECT_EQ(Focused(form.get()), ed("EdPassword"));
    EXPECT_TRUE(ed("EdPassword")->text().isEmpty());
    EXPECT_TRUE(ed("EdPassword1")->text().isEmpty());
    EXPECT_TRUE(column(1, "PSW").isNull());

    // The entry with blanks around it matches the repetition typed without them, so the blanks are
    // not part of the password.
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

// Unlike the password, the number is not trimmed: any blank makes it a different number. Each
// refusal leaves StaffId at 0, focus on the number and the menu disabled.
TEST_F(LoginTest, LoginNumberIsLookedUpAsTypedAndRefusedWithItsMessage)
{
    const QString missing = QStringLiteral(" Отсутствует табельный номер ");
    const QString noRights = QStringLiteral(" Нет доступа для работы диспетчером ");
    struct Case { const char* typed; QString message; };
    const Case cases[] = {
        {" 101 ", missing}, {"101 ", missing}, {"   101", missing},   // blanks are part of the number
        {"999", missing}, {"", missing}, {"10100000000000", missing},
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
    // No refused lookup sets the working mark on staff 1.
    EXPECT_TRUE(column(1, "IN_WORK").isNull());
}

// A wrong or blank password keeps the IN_WORK and CHECKOUT that the number lookup left; only
// leaving with F10 clears them and the staff fields.
TEST_F(LoginTest, LoginWrongPasswordLeavesTheMarkAndF10ClearsIt)
{
    number("102");
    enter(QStringLiteral("неверно"));
    ed("EdPassword")->clear();
    // Blanks alone count as no password, which has its own message apart from a wrong one.
    enter(QStringLiteral("   "));
    EXPECT_EQ(messages.shown,
              (QStringList{QStringLiteral(" Не верно указан пароль "), QStringLiteral(" Не указан пароль ")}));
    EXPECT_FALSE(form->LoggedIn());
    EXPECT_EQ(Focused(form.get()), ed("EdPassword"));
    EXPECT_FALSE(ed("EdChoice")->isEnabled());
    EXPECT_EQ(column(2, "IN_WORK").toString(), "T");
    EXPECT_EQ(column(2, "CHECKOUT").toInt(), 5);

    Press(form.get(), Qt::Key_F10);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(column(2, "IN_WORK").toString(), "F");
    EXPECT_EQ(column(2, "CHECKOUT").toInt(), 0);
    EXPECT_EQ(dm->StaffId, 0);
    EXPECT_TRUE(dm->StaffName.isEmpty());
}

// F5 releases the number in the field after trimming it, while Enter looks it up untrimmed, so "
// 105 " is released but then not found.
TEST_F(LoginTest, LoginF5ReleasesTheTrimmedNumberWhichTheLookupDoesNot)
{
    ed("EdNomer")->setFocus();
    Type(form.get(), QStringLiteral(" 105 "));
    Press(form.get(), Qt::Key_F5);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Готово ")});
    EXPECT_EQ(Focused(form.get()), ed("EdNomer"));
    EXPECT_EQ(column(5, "IN_WORK").toString(), "F");
    EXPECT_EQ(column(5, "CHECKOUT").toInt(), 0);

    messages.clear();
    Press(form.get(), Qt::Key_Return);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Отсутствует табельный номер ")});

    messages.clear();
    // Blanks alone trim to nothing, so F5 does nothing and shows no message.
    ed("EdNomer")->setText(QStringLiteral("   "));
    Press(form.get(), Qt::Key_F5);
    EXPECT_TRUE(messages.shown.isEmpty());

    number("105");
    EXPECT_EQ(Focused(form.get()), ed("EdPassword"));
    EXPECT_EQ(dm->StaffId, 5);
}

// Looking up the same number again is not refused over its own mark. Moving to another number and
// coming back to the repetition field drops the unfinished first password and clears the earlier
// number's mark.
TEST_F(LoginTest, LoginComingBackToTheNumberLetsGoOfTheOneMarkedBefore)
{
    number("101");
    number("101");   // its own mark is no "already working"
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(column(1, "IN_WORK").toString(), "T");

    enter(QStringLiteral("начало"));   // a first password begun...
    ASSERT_EQ(Focused(form.get()), ed("EdPassword1"));
    ed("EdNomer")->setFocus();
    ed("EdNomer")->setText(QStringLiteral("102"));
    ed("EdPassword1")->setFocus();     // ...is not finished for another number
    EXPECT_FALSE(ed("EdPassword1")->isEnabled());
    EXPECT_EQ(Focused(form.get()), ed("EdPassword"));
    // With staff 2, who has a password, now current, this call leaves the stored hash as it was.
    form->ConfirmNewPassword();
    EXPECT_EQ(Password::Check(column(2, "PSW").toString(), kSecret), Password::Match::Yes);

    EXPECT_EQ(column(1, "IN_WORK").toString(), "F");
    EXPECT_EQ(column(2, "IN_WORK").toString(), "T");
    EXPECT_EQ(dm->StaffId, 2);
    enter(kSecret);
    EXPECT_TRUE(form->LoggedIn());
    EXPECT_FALSE(ed("EdNomer")->isEnabled());
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A stand-in for a screen of the menu, registered for one test.
class ScreenStub {
public:
    // Registers a factory for the digit that counts openings, records the data module and parent
    // it is given and returns a named dialog; the factory that was there before is kept for the
    // destructor.
    explicit ScreenStub(int digit) : digit_(digit)
    {
        previous_ = RegisterMenuScreen(digit, [this](TDmSt& dm, QWidget* parent) {
            ++opened;
            dmSeen = &dm;
            parentSeen = parent;
            auto screen = std::make_unique<QDialog>(parent);
            screen->setObjectName(QStringLiteral("Stub"));
            return screen;
        });
    }
    // Puts back the earlier factory, so the registration lasts only as long as this object.
    ~ScreenStub() { RegisterMenuScreen(digit_, previous_); }
    // Copying is deleted because the factory's lambda holds this and each copy would restore the
    // factory again.
    ScreenStub(const ScreenStub&) = delete;
    ScreenStub& operator=(const ScreenStub&) = delete;

    int opened = 0;
    TDmSt* dmSeen = nullptr;
    QWidget* parentSeen = nullptr;

private:
    int digit_;
    ScreenFactory previous_;
};

// Main-row and keypad digits both open screen 7 and leave the field empty. A digit with no screen
// stays in the field, replacing any digit already left there, and the next digit that has a screen
// clears it; keypad 2 leaves the field empty without opening screen 7.
TEST_F(LoginTest, LoginMenuDigitsOfBothKeyboardsOpenTheirScreenModally)
{
    login("102", kSecret);
    ScreenStub seven(7);
    // An empty factory takes away digit 8's screen for this test; the one returned is registered
    // again at the end.
    const ScreenFactory eight = RegisterMenuScreen(8, {});   // a digit without its screen
    struct Case { Qt::Key key; Qt::KeyboardModifiers mods; int opened; const char* left; };
    const Case cases[] = {
        {Qt::Key_7, Qt::NoModifier, 1, ""},
        {Qt::Key_7, Qt::KeypadModifier, 2, ""},
        {Qt::Key_2, Qt::KeypadModifier, 2, ""},
        {Qt::Key_8, Qt::NoModifier, 2, "8"},
        {Qt::Key_4, Qt::KeypadModifier, 2, "4"},
        {Qt::Key_8, Qt::NoModifier, 2, "8"},
        {Qt::Key_8, Qt::NoModifier, 2, "8"},
        {Qt::Key_7, Qt::KeypadModifier, 3, ""},
    };
    for (const Case& c : cases) {
        // A case opens a screen when its expected count rises; only then is a handler queued,
        // which checks that the dialog is the named, modal one and rejects it so that keyClick
        // returns.
        const bool opens = c.opened > seven.opened;
        bool modal = false;
        if (opens)
            WhenShown([&](QDialog* d) {
                modal = d->objectName() == QLatin1String("Stub") && d->isModal();
                d->reject();
            });
        QTest::keyClick(ed("EdChoice"), c.key, c.mods);
        EXPECT_EQ(seven.opened, c.opened) << c.key;
        EXPECT_EQ(modal, opens) << c.key;
        EXPECT_EQ(ed("EdChoice")->text(), QString::fromLatin1(c.left)) << c.key;
        EXPECT_EQ(Focused(form.get()), ed("EdChoice")) << c.key;
    }
    EXPECT_EQ(seven.dmSeen, dm.get());
    EXPECT_EQ(seven.parentSeen, form.get());
    RegisterMenuScreen(8, eight);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// F3 asks with Yes as the default, and the handler answers No and then Yes from the deque. Yes
// clears PSW, sends focus to the password with the menu and number disabled, and the new password
// is then set like a first one, with a repetition.
TEST_F(LoginTest, LoginF3AsksWithYesFirstThenTakesANewPassword)
{
    login("102", kSecret);
    struct Asked { QString question; bool yesFirst; };
    std::vector<Asked> asked;
    std::deque<bool> answers{false, true};
    const Messages::Handler capture = Messages::SetHandler({
        [this](const QString& t, QWidget*) { messages.shown << t; },
        [&](const QString& q, bool yesFirst, QWidget*) {
            asked.push_back({q, yesFirst});
            const bool a = answers.front();
            answers.pop_front();
            return a;
        },
    });
    const QString before = column(2, "PSW").toString();

    Press(form.get(), Qt::Key_F3);   // No: nothing changes
    EXPECT_EQ(column(2, "PSW").toString(), before);
    EXPECT_TRUE(form->LoggedIn());
    EXPECT_EQ(Focused(form.get()), ed("EdChoice"));

    Press(form.get(), Qt::Key_F3);   // Yes
    Messages::SetHandler(capture);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].question, QStringLiteral("Пароль будет изменен "));
    EXPECT_TRUE(asked[1].yesFirst);
    EXPECT_TRUE(column(2, "PSW").isNull());
    EXPECT_EQ(Focused(form.get()), ed("EdPassword"));
    EXPECT_FALSE(ed("EdChoice")->isEnabled());
    EXPECT_FALSE(ed("EdNomer")->isEnabled());

    enter(QStringLiteral("новый"));
    enter(QStringLiteral("новый"));
    ASSERT_TRUE(form->LoggedIn());
    EXPECT_EQ(Password::Check(column(2, "PSW").toString(), QStringLiteral("новый")), Password::Match::Yes);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Every way of closing clears staff 2's mark and StaffId and resets the display name, from the
// menu or from the password; F10 in the menu does not close.
TEST_F(LoginTest, LoginClosingTheFormByAnyMeansLogsOut)
{
    struct Case { const char* name; bool logIn; std::function<void(TFmDisp_Place*)> close; };
    const Case cases[] = {
        {"F9 in the menu", true, [](TFmDisp_Place* f) { Press(f, Qt::Key_F9); }},
        {"F10 at the password", false, [](TFmDisp_Place* f) { Press(f, Qt::Key_F10); }},
        {"F9 at the password", false, [](TFmDisp_Place* f) { Press(f, Qt::Key_F9); }},
        {"the window's close box", true, [](TFmDisp_Place* f) { f->close(); }},
    };
    for (const Case& c : cases) {
        openForm();
        if (c.logIn) {
            login("102", kSecret);
            Press(form.get(), Qt::Key_F10);   // not a close key of the menu
            ASSERT_TRUE(form->isVisible()) << c.name;
        } else {
            number("102");
        }
        ASSERT_EQ(column(2, "IN_WORK").toString(), "T") << c.name;
        c.close(form.get());
        EXPECT_FALSE(form->isVisible()) << c.name;
        EXPECT_EQ(column(2, "IN_WORK").toString(), "F") << c.name;
        EXPECT_EQ(dm->StaffId, 0) << c.name;
        EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("Диспетчер")) << c.name;
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A PSW that is not a hash is compared as plain text after the blanks around the typed password
// are dropped; on a match it is replaced by a hash, which the next login accepts and leaves
// unchanged.
TEST_F(LoginTest, LoginLegacyPlainTextPasswordIsAcceptedOnceAndReplacedByItsHash)
{
    number("106");
    enter(QStringLiteral("qwert"));
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Не верно указан пароль ")});
    EXPECT_EQ(column(6, "PSW").toString(), "qwerty");

    ed("EdPassword")->clear();
    enter(QStringLiteral(" qwerty "));
    ASSERT_TRUE(form->LoggedIn());
    const QString stored = column(6, "PSW").toString();
    EXPECT_TRUE(Password::IsHash(stored));
    EXPECT_EQ(Password::Check(stored, QStringLiteral("qwerty")), Password::Match::Yes);

    // The hash is what lets the next login in.
    form->close();
    openForm();
    login("106", QStringLiteral("qwerty"));
    EXPECT_EQ(column(6, "PSW").toString(), stored);
}

// Runs at the real cost. Hash is salted, so two hashes of one password differ, and each fits in
// 128 characters. Check gives YesLegacy for stored plain text and No for an empty stored value or
// a broken string in hash form.
TEST(LoginPassword, CheckTellsHashesLegacyTextAndMismatchesApart)
{
    // The cost the program runs with, once.
    ASSERT_EQ(Password::CurrentCost(), Password::Cost::Interactive);
    const QString hash = Password::Hash(QStringLiteral("пароль"));
    ASSERT_TRUE(Password::IsHash(hash));
    EXPECT_NE(hash, Password::Hash(QStringLiteral("пароль")));   // salted
    EXPECT_LE(hash.size(), 128);
    using M = Password::Match;
    struct Case { QString stored; const char* typed; M expected; };
    const Case cases[] = {
        {hash, "пароль", M::Yes},
        {hash, "Пароль", M::No},
        {hash, "", M::No},
        {"пароль", "пароль", M::YesLegacy},
        {"пароль", "пароль1", M::No},
        {"", "", M::No},
        {"$argon2id$v=19$broken", "x", M::No},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Password::Check(c.stored, QString::fromUtf8(c.typed)), c.expected) << c.typed;
}

} // namespace
