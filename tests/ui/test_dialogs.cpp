/*
 * Drives the shared ask dialogs (yes/no, yes/no list, time, date, date range, calendar, free text,
 * amount, number) as a user would. Before each Ask call, WhenShown arms a callback that runs on
 * the dialog once it appears. The callback checks the title, labels, focus and status-bar hint,
 * then types and presses keys until the dialog closes. The test then checks the returned value and
 * the variable passed in. Parameterised suites keep their cases in named tables, and PrintTo and
 * the name generator use only that name.
 */
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <ostream>

#include "ui/common/dialogs.h"
#include "ui/common/dialogs_number.h"
#include "ui/common/entry_fields.h"
#include "app/messages.h"
#include "ui/common/message_boxes.h"
#include "support/dialog_driver.h"

namespace {

// Looks a child up by object name. A missing child is recorded as a test failure but does not stop
// the test, and null is returned to the caller.
template <class W>
W* part(QDialog* dlg, const char* name)
{
    W* w = dlg->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The hint each dialog shows in its status bar, which is named sbMain in all of them.
QString statusOf(QDialog* dlg) { return part<QStatusBar>(dlg, "sbMain")->currentMessage(); }

// ---- AskYesNo, AskYesNoList -----------------------------------------------

struct YesNoCase {
    // Used both as the test-name suffix and for printing the case.
    const char* name;
    // Whether the dialog opens with Yes focused and default, rather than No.
    bool yesFirst;
    // Pressed in order; a two-key list is an arrow followed by a confirming key.
    QList<int> keys;
    // The answer AskYesNo must return.
    bool expected;
};

class DialogsYesNo : public ::testing::TestWithParam<YesNoCase> {};

// The callback is armed before the call, because AskYesNo returns only after its dialog has
// closed.
TEST_P(DialogsYesNo, Answer)
{
    const YesNoCase& c = GetParam();
    WhenShown([&](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("???"));
        // The question is shown with " ?" appended: " Удалить рейс " becomes " Удалить рейс  ?",
        // with two spaces before the mark.
        EXPECT_EQ(part<QLabel>(dlg, "LQuestion")->text(), QStringLiteral(" Удалить рейс  ?"));
        EXPECT_EQ(Focused(dlg)->objectName(), c.yesFirst ? QStringLiteral("BtnYes") : QStringLiteral("BtnNo"));
        // Enter's button is shown before any key: the default look and the focus frame.
        auto* yes = part<QPushButton>(dlg, "BtnYes");
        auto* no = part<QPushButton>(dlg, "BtnNo");
        EXPECT_EQ(yes->isDefault(), c.yesFirst);
        EXPECT_EQ(no->isDefault(), !c.yesFirst);
        EXPECT_TRUE(dlg->testAttribute(Qt::WA_KeyboardFocusChange));
        for (int key : c.keys)
            Press(dlg, key);
        // In ArrowToYes the dialog starts on No; after Left and Return, Yes must now carry the
        // default look, matching expected true.
        if (c.keys.size() > 1)   // moved by an arrow: the look moved with the focus
            EXPECT_EQ(yes->isDefault(), c.expected);
    });
    EXPECT_EQ(AskYesNo(QStringLiteral(" Удалить рейс "), c.yesFirst), c.expected);
}

// Listed by name, not as bytes.
void PrintTo(const YesNoCase& c, std::ostream* os) { *os << c.name; }

// Space also answers for the focused button, Escape answers No even with Yes focused, and keypad
// Enter works like Return.
const YesNoCase kYesNoCases[] = {
    {"EnterOnYes", true, {Qt::Key_Return}, true},
    {"EnterOnNo", false, {Qt::Key_Return}, false},
    {"EscWithYesFocused", true, {Qt::Key_Escape}, false},
    {"ArrowToYes", false, {Qt::Key_Left, Qt::Key_Return}, true},
    {"ArrowToNo", true, {Qt::Key_Right, Qt::Key_Enter}, false},
    {"SpaceOnYes", true, {Qt::Key_Space}, true},
};

// Each case's name becomes the test name, so names must stay unique and be valid identifiers.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogsYesNo, ::testing::ValuesIn(kYesNoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing the window counts as No, even though Yes was offered first.
TEST(Dialogs, YesNoClosedByTheWindowAnswersNo)
{
    WhenShown([](QDialog* dlg) { dlg->close(); });
    EXPECT_FALSE(AskYesNo(QStringLiteral("Продолжить"), true));
}

TEST(Dialogs, QuestionsOfTheMessageServiceUseTheYesNoDialog)
{
    // Routes the message service's questions to the shared yes/no dialog; without this,
    // Messages::Ask would not open FmYesNo.
    InstallMessageBoxes();   // as the program does at start-up
    WhenShown([](QDialog* dlg) {
        EXPECT_EQ(dlg->objectName(), QStringLiteral("FmYesNo"));
        EXPECT_EQ(part<QLabel>(dlg, "LQuestion")->text(), QStringLiteral("Пароль будет изменен  ?"));
        Press(dlg, Qt::Key_Return);
    });
    EXPECT_TRUE(Messages::Ask(QStringLiteral("Пароль будет изменен "), true));
}

// 150 lines are prepared, but only the count passed in is offered. A count of 150 must show just
// the first 100, while a count of 3 shows all 3.
TEST(Dialogs, YesNoListShowsAtMostAHundredLinesWithNoFocused)
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Рейс %1").arg(i);
    struct Case {
        int count;
        int shown;
        bool moveToYes;
    };
    // Focus always starts on No. Only the second case moves back to Yes with Shift+Backtab, so
    // only it answers Yes.
    for (const Case c : {Case{150, 100, false}, Case{3, 3, true}}) {
        WhenShown([&](QDialog* dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Что будет"));
            auto* list = part<QListWidget>(dlg, "LbLines");
            EXPECT_EQ(list->count(), c.shown);
            EXPECT_EQ(list->item(0)->text(), QStringLiteral("Рейс 1"));
            EXPECT_EQ(Focused(dlg)->objectName(), QStringLiteral("BtnNo"));
            if (c.moveToYes)
                Press(dlg, Qt::Key_Backtab, Qt::ShiftModifier);
            Press(dlg, Qt::Key_Return);
        });
        EXPECT_EQ(AskYesNoList(lines, c.count), c.moveToYes) << c.count;
    }
}

// ---- AskTime, AskDateRange, AskDate, AskCalendarDate -----------------------

TEST(Dialogs, TimeIsReturnedConfirmedOrNot)
{
    // Both confirm and cancel are tried. In both, the time set in the picker is written back to t,
    // and only the return value differs.
    for (const bool confirm : {true, false}) {
        WhenShown([&](QDialog* dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Укажите время"));
            auto* picker = part<TTimeField>(dlg, "DtTime");
            EXPECT_EQ(Focused(dlg), picker);
            EXPECT_EQ(picker->time(), QTime(8, 5));
            EXPECT_EQ(statusOf(dlg), QStringLiteral("Укажите время и нажмите Enter Esc - отказаться"));
            picker->setTime(QTime(17, 40));
            Press(dlg, confirm ? Qt::Key_Return : Qt::Key_Escape);
        });
        QTime t(8, 5);
        EXPECT_EQ(AskTime(t), confirm);
        EXPECT_EQ(t, QTime(17, 40));
    }
}

// 20:10:37 is shown as "20:10" and comes back as 20:10:00, so seconds never survive the dialog.
TEST(Dialogs, TimeIsAskedAndReturnedInWholeMinutes)
{
    WhenShown([&](QDialog* dlg) {
        auto* picker = part<TTimeField>(dlg, "DtTime");
        EXPECT_EQ(picker->text(), QStringLiteral("20:10"));
        Press(dlg, Qt::Key_Return);
    });
    QTime t(20, 10, 37);
    ASSERT_TRUE(AskTime(t));
    EXPECT_EQ(t, QTime(20, 10)) << "no hidden seconds";
}

// Typed digits that make no time or date are refused with the wrong-entry
// message and stay in the field; nothing wraps into another value.
TEST(Dialogs, ImpossibleTimesAndDatesAreRefusedNotWrapped)
{
    // Each case types an impossible value, then a valid one that must be taken. For example, 2599
    // has hour 25, 2360 has minute 60, and 7 is too short. 31022025 is 31 February, and 00132025
    // has day 0 and month 13.
    const struct {
        const char* field;
        const char* typed;
        const char* fixed;
    } cases[] = {
        {"DtTime", "2599", "2010"},
        {"DtTime", "2360", "2359"},
        {"DtTime", "7", "0705"},
        {"DtDate", "31022025", "28022025"},
        {"DtDate", "00132025", "01122025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        MessageCapture messages;
        bool refused = false;
        QString kept;
        WhenShown([&](QDialog* dlg) {
            auto* field = dlg->findChild<TEntryField*>(QString::fromLatin1(c.field));
            ASSERT_TRUE(field);
            // Empties the field and puts the cursor at its start, so the typed digits fill it from
            // the beginning.
            field->selectAll();
            field->home(false);
            field->clear();
            Type(dlg, QString::fromLatin1(c.typed));
            Press(dlg, Qt::Key_Return);
            // Refused means that, after Enter, the dialog is still open and the focus is still in
            // the same field.
            refused = dlg->isVisible() && Focused(dlg) == field;
            kept = field->text();
            // The wrong entry is then replaced by the valid one and confirmed, so the dialog
            // closes and the Ask call returns.
            field->clear();
            Type(dlg, QString::fromLatin1(c.fixed));
            Press(dlg, Qt::Key_Return);
        });
        bool confirmed = false;
        // The field name picks the dialog. The result is formatted without separators so it can be
        // compared with the typed digits, as in 2010 for 20:10.
        if (QLatin1String(c.field) == QLatin1String("DtTime")) {
            QTime t(12, 0);
            confirmed = AskTime(t);
            EXPECT_EQ(t.toString("HHmm"), QString::fromLatin1(c.fixed));
        } else {
            QDate d(2025, 1, 1);
            confirmed = AskDate(d);
            EXPECT_EQ(d.toString("ddMMyyyy"), QString::fromLatin1(c.fixed));
        }
        EXPECT_TRUE(refused);
        EXPECT_TRUE(confirmed);
        // Exactly one wrong-entry message is expected, from the first Enter; the second value must
        // raise none.
        EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Не верно указана информация ")});
        EXPECT_NE(kept, QString()) << "the wrong entry stays to be mended";
    }
}

// The first Enter only moves focus to the second date, and the second Enter confirms. Escape
// cancels, but a and b still come back holding both picked dates.
TEST(Dialogs, DateRangeEnterMovesThenConfirmsBothDatesReturnedEitherWay)
{
    const QDate first(2024, 3, 1), last(2024, 3, 31);
    for (const bool confirm : {true, false}) {
        WhenShown([&](QDialog* dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Укажите интервал дат"));
            auto* from = part<TDateField>(dlg, "DtFirst");
            auto* to = part<TDateField>(dlg, "DtLast");
            EXPECT_EQ(Focused(dlg), from);
            EXPECT_EQ(statusOf(dlg), QStringLiteral("Укажите дату Esc- Отказаться"));
            from->setDate(first);
            Press(dlg, Qt::Key_Return);
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(Focused(dlg), to);
            EXPECT_EQ(statusOf(dlg), QStringLiteral("Укажите дату Esc- Отказаться"));
            to->setDate(last);
            Press(dlg, confirm ? Qt::Key_Return : Qt::Key_Escape);
        });
        QDate a, b;
        EXPECT_EQ(AskDateRange(a, b), confirm);
        EXPECT_EQ(a, first);
        EXPECT_EQ(b, last);
    }
}

// The month calendar McDate follows the date field. The date reaches the caller only when
// confirmed; on Escape, d stays 2025-01-15.
TEST(Dialogs, DateOnlyAConfirmedAnswerCarriesTheDate)
{
    const QDate given(2025, 1, 15), picked(2025, 2, 20);
    for (const bool confirm : {true, false}) {
        WhenShown([&](QDialog* dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Укажите дату"));
            auto* picker = part<TDateField>(dlg, "DtDate");
            auto* month = part<QCalendarWidget>(dlg, "McDate");
            EXPECT_EQ(picker->date(), given);
            EXPECT_EQ(month->selectedDate(), given);
            EXPECT_EQ(statusOf(dlg), QStringLiteral("Укажите дату и нажмите Enter Esc-Отказаться"));
            picker->setDate(picked);
            EXPECT_EQ(month->selectedDate(), picked);
            Press(dlg, confirm ? Qt::Key_Return : Qt::Key_Escape);
        });
        QDate d = given;
        EXPECT_EQ(AskDate(d), confirm);
        EXPECT_EQ(d, confirm ? picked : given);
    }
}

// The picker opens on today's date rather than on the value passed in, which is 2000-01-01 here.
// That value is kept unless the user confirms.
TEST(Dialogs, CalendarDateStartsTodayAndIsTakenOnlyOnConfirmation)
{
    const QDate before(2000, 1, 1), picked(2025, 6, 30);
    for (const bool confirm : {true, false}) {
        WhenShown([&](QDialog* dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Календарь"));
            auto* picker = part<TDateField>(dlg, "DtDate");
            EXPECT_EQ(picker->date(), QDate::currentDate());
            EXPECT_EQ(part<QWidget>(dlg, "tbOk")->toolTip(), QStringLiteral("Подтвердить"));
            EXPECT_EQ(part<QWidget>(dlg, "tbCancel")->toolTip(), QStringLiteral("Отказаться"));
            EXPECT_EQ(statusOf(dlg), QStringLiteral("Укажите дату и нажмите Enter Esc-Отказаться"));
            picker->setDate(picked);
            Press(dlg, confirm ? Qt::Key_Return : Qt::Key_Escape);
        });
        QDate d = before;
        EXPECT_EQ(AskCalendarDate(d), confirm);
        EXPECT_EQ(d, confirm ? picked : before);
    }
}

// ---- AskText ----------------------------------------------------------------

struct TextCase {
    // Used as the test name and for printing.
    const char* name;
    // AskTextFree, AskTextDecimal, AskTextWhole, or any other number, which behaves like free
    // text.
    int mode;
    // Text already in the field when the dialog opens.
    const char16_t* initial;
    // Typed at the end of the initial text.
    const char16_t* typed;
    QList<int> keys; // after typing
    // The string AskText must return; it is empty whenever the dialog is cancelled.
    const char16_t* expected;
};

class DialogsText : public ::testing::TestWithParam<TextCase> {};

// The cursor is moved to the end first, so typed text is appended to the initial text.
TEST_P(DialogsText, Result)
{
    const TextCase& c = GetParam();
    WhenShown([&](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Укажите необходимую информацию"));
        EXPECT_EQ(part<QLabel>(dlg, "LLine1")->text(), QStringLiteral("Укажите гос номер"));
        EXPECT_EQ(part<QLabel>(dlg, "LLine2")->text(), QStringLiteral("автобуса"));
        EXPECT_EQ(part<QPushButton>(dlg, "BtnOk")->text(), QStringLiteral("Подтвердить"));
        EXPECT_EQ(part<QPushButton>(dlg, "BtnCancel")->text(), QStringLiteral("Отказаться"));
        EXPECT_EQ(Focused(dlg)->objectName(), QStringLiteral("EdText"));
        EXPECT_EQ(statusOf(dlg), QStringLiteral("Укажите информацию Enter-подтвердить Esc - Отказаться"));
        part<QLineEdit>(dlg, "EdText")->end(false);
        Type(dlg, QString::fromUtf16(c.typed));
        for (int key : c.keys)
            Press(dlg, key);
    });
    EXPECT_EQ(AskText(QString::fromUtf16(c.initial), QStringLiteral("Укажите гос номер"), QStringLiteral("автобуса"),
                      c.mode),
              QString::fromUtf16(c.expected));
}

// Listed by name, not as bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Decimal mode turns "-12,345x" into "-12.34": the comma becomes a point, and the third decimal
// and the letter are dropped. Whole mode turns "0105." into "105". F2 appends a point at the end
// wherever the cursor is, even in whole mode, so "12" then 3 gives "12.3". One Tab reaches the
// confirm button and two reach cancel.
const TextCase kTextCases[] = {
    {"FreeCyrillic", AskTextFree, u"", u"АА 123 Б", {Qt::Key_Return}, u"АА 123 Б"},
    {"FreeNotTrimmed", AskTextFree, u" x", u"y ", {Qt::Key_Return}, u" xy "},
    {"OtherModeIsFree", 7, u"", u"-0,ж", {Qt::Key_Return}, u"-0,ж"},
    {"CancelGivesEmpty", AskTextFree, u"ВС 777", u"1", {Qt::Key_Escape}, u""},
    {"DecimalFiltered", AskTextDecimal, u"", u"-12,345x", {Qt::Key_Return}, u"-12.34"},
    {"WholeFiltered", AskTextWhole, u"", u"0105.", {Qt::Key_Return}, u"105"},
    {"F2AppendsPointEvenInWholeMode", AskTextWhole, u"12", u"", {Qt::Key_Home, Qt::Key_F2, Qt::Key_3, Qt::Key_Return},
     u"12.3"},
    {"F2ThenDecimals", AskTextDecimal, u"7", u"", {Qt::Key_Home, Qt::Key_F2, Qt::Key_5, Qt::Key_Return}, u"7.5"},
    {"ConfirmButton", AskTextFree, u"A", u"", {Qt::Key_Tab, Qt::Key_Return}, u"A"},
    {"CancelButton", AskTextFree, u"A", u"", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, u""},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogsText, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- AskAmount --------------------------------------------------------------

struct AmountCase {
    // Used as the test name and for printing.
    const char* name;
    // Value passed to AskAmount; it is also shown in the field at opening.
    double start;
    // Whether the preset text is erased before typing.
    bool clear;
    // Typed after the optional erase.
    const char16_t* typed;
    // Return, keypad Enter or Escape, pressed once.
    int key;
    // The value AskAmount must return.
    bool expected;
    // What the variable holds afterwards.
    double value;
};

class DialogsAmount : public ::testing::TestWithParam<AmountCase> {};

TEST_P(DialogsAmount, Result)
{
    const AmountCase& c = GetParam();
    WhenShown([&](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Укажите информацию"));
        EXPECT_EQ(part<QLabel>(dlg, "LLine1")->text(), QStringLiteral("Сумма"));
        auto* edit = part<QLineEdit>(dlg, "EdAmount");
        EXPECT_EQ(Focused(dlg), edit);
        // The preset is shown with two decimals, so 12.5 appears as "12.50".
        EXPECT_EQ(edit->text(), QString::number(c.start, 'f', 2));
        EXPECT_EQ(statusOf(dlg), QStringLiteral("Укажите информацию и нажмите Enter. Escape-Отказаться"));
        if (c.clear)
            edit->clear();
        Type(dlg, QString::fromUtf16(c.typed));
        Press(dlg, c.key);
    });
    double v = c.start;
    EXPECT_EQ(AskAmount(QStringLiteral("Сумма"), QStringLiteral("к выдаче"), v), c.expected);
    EXPECT_DOUBLE_EQ(v, c.value);
}

// Listed by name, not as bytes.
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

// "3,456" gives 3.45, cut rather than rounded. An empty field gives 0 whether confirmed or
// cancelled. Escape still takes typed text (9) but returns false. A lone "-" is no number, so 7 is
// kept and false is returned.
const AmountCase kAmountCases[] = {
    {"EnterKeepsPreset", 12.5, false, u"", Qt::Key_Return, true, 12.5},
    {"TypedWithComma", 12.5, true, u"3,456", Qt::Key_Return, true, 3.45},
    {"Negative", 0, true, u"-40", Qt::Key_Enter, true, -40},
    {"EmptyConfirmedIsZero", 7, true, u"", Qt::Key_Return, true, 0},
    {"EmptyCancelledIsZeroToo", 7, true, u"", Qt::Key_Escape, false, 0},
    {"CancelStillTakesTheText", 7, true, u"9", Qt::Key_Escape, false, 9},
    {"NoNumberLeavesValue", 7, true, u"-", Qt::Key_Return, false, 7},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogsAmount, ::testing::ValuesIn(kAmountCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- AskNumber, AskInteger --------------------------------------------------

TEST(Dialogs, NumberEntryWorksOutTheCalculatorLine)
{
    // F2 copies the number line into the calculator line, and Escape there only empties it. Return
    // evaluates with precedence, so 2+3*4 gives 14, padded to 15 characters like the preset. F2
    // then sends sqrt(16)/8 = 0.5 back to the number line unpadded, and AskNumber returns it.
    WhenShown([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Укажите информацию"));
        EXPECT_EQ(part<QLabel>(dlg, "LPrompt")->text(), QStringLiteral("% Станционного сбора "));
        auto* number = part<QLineEdit>(dlg, "EdNumber");
        auto* calc = part<QLineEdit>(dlg, "EdCalc");
        EXPECT_EQ(number->text(), QStringLiteral("          12.50"));
        EXPECT_EQ(statusOf(dlg), QStringLiteral("Укажите информацию и нажмите Enter Esc - Выход F2-Калькулятор"));
        Press(dlg, Qt::Key_F2);
        EXPECT_EQ(Focused(dlg), calc);
        EXPECT_EQ(calc->text(), number->text());
        EXPECT_EQ(statusOf(dlg), QStringLiteral("Калькулятор F2-Подтвердить"));
        Press(dlg, Qt::Key_Escape); // empties the line, the dialog stays
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(calc->text(), QString());
        Type(dlg, QStringLiteral("2+3*4"));
        Press(dlg, Qt::Key_Return);
        EXPECT_EQ(calc->text(), QStringLiteral("          14.00"));
        calc->setText(QStringLiteral("sqrt (16)/8"));
        Press(dlg, Qt::Key_F2);
        EXPECT_EQ(number->text(), QStringLiteral("0.50"));
    });
    double v = 12.5;
    EXPECT_TRUE(AskNumber(v, QStringLiteral("% Станционного сбора ")));
    EXPECT_DOUBLE_EQ(v, 0.5);
}

struct NumberCase {
    const char* name;
    // Selects AskInteger, starting at 5, instead of AskNumber, starting at 2.25.
    bool whole;
    // Whether the preset is erased before typing.
    bool clear;
    const char16_t* typed;
    // Pressed in order after typing.
    QList<int> keys;
    // The value the Ask call must return.
    bool expected;
    double value;     // AskNumber starts at 2.25, AskInteger at 5
    bool complaint;   // "Не верно указана информация "
};

class DialogsNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DialogsNumber, Result)
{
    const NumberCase& c = GetParam();
    MessageCapture messages;
    WhenShown([&](QDialog* dlg) {
        auto* number = part<QLineEdit>(dlg, "EdNumber");
        EXPECT_EQ(Focused(dlg), number);
        if (c.clear)
            number->clear();
        // The cursor goes to the end, so typing without clearing appends to the preset: 5 followed
        // by 0 gives 50.
        number->end(false);
        Type(dlg, QString::fromUtf16(c.typed));
        for (int key : c.keys)
            Press(dlg, key);
    });
    bool ok = false;
    double got = 0;
    if (c.whole) {
        int v = 5;
        ok = AskInteger(v, QStringLiteral("Количество дней"));
        got = v;
    } else {
        double v = 2.25;
        ok = AskNumber(v, QStringLiteral("% Багаж "));
        got = v;
    }
    EXPECT_EQ(ok, c.expected);
    EXPECT_DOUBLE_EQ(got, c.value);
    EXPECT_EQ(messages.shown, c.complaint ? QStringList{QStringLiteral("Не верно указана информация ")}
                                          : QStringList{});
}

// Listed by name, not as bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

// A third decimal is refused, so "1.239" gives 1.23. An empty field ignores Enter, and Escape then
// keeps 2.25. A lone "-" shows the wrong-entry message and keeps the value. In whole mode a
// leading zero is refused, so "07" gives 7. The calculator path is F2, Escape to empty the line,
// 2, and F2 to bring 2 back.
const NumberCase kNumberCases[] = {
    {"DecimalPresetConfirmed", false, false, u"", {Qt::Key_Return}, true, 2.25},
    {"DecimalTyped", false, true, u"-0,5", {Qt::Key_Return}, true, -0.5},
    {"DecimalThirdDecimalRefused", false, true, u"1.239", {Qt::Key_Return}, true, 1.23},
    {"DecimalEmptyEnterDoesNothing", false, true, u"", {Qt::Key_Return, Qt::Key_Escape}, false, 2.25},
    {"DecimalCancelKeepsValue", false, true, u"9", {Qt::Key_Escape}, false, 2.25},
    {"DecimalNoNumber", false, true, u"-", {Qt::Key_Return}, false, 2.25, true},
    {"WholeTypedAfterPreset", true, false, u"0", {Qt::Key_Return}, true, 50},
    {"WholeLeadingZeroRefused", true, true, u"07", {Qt::Key_Return}, true, 7},
    {"WholeNegative", true, true, u"-3", {Qt::Key_Return}, true, -3},
    {"WholeNoNumber", true, true, u"-", {Qt::Key_Return}, false, 5, true},
    {"WholeViaCalculator", true, false, u"", {Qt::Key_F2, Qt::Key_Escape, Qt::Key_2, Qt::Key_F2}, true, 2},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogsNumber, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
