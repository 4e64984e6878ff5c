#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

class QWidget;

// The small modal dialogs that screens use to ask a question or one value.
// Each call builds its window, shows it modally, frees it and reports whether
// the user confirmed. Enter confirms, Esc cancels. `parent` only places the
// window; without one it is centred on the screen.

// "???": the question followed by " ?", buttons "Да" and "Нет"; the focus
// starts on "Да" when `yesFirst`, else on "Нет". True only for "Да"; Esc and
// the window's close box answer no. Screens ask through Messages::Ask, which
// comes here.
bool AskYesNo(const QString& question, bool yesFirst, QWidget* parent = nullptr);

// "Что будет": the first `count` lines (at most 100) in a green list, "Нет"
// focused. True only for "Да".
bool AskYesNoList(const QStringList& lines, int count, QWidget* parent = nullptr);

// "Укажите время": one "HH:mm" picker, preset with `time` when it is valid,
// else with the current time. True on Enter; `time` takes the picker's time
// whether confirmed or not.
bool AskTime(QTime& time, QWidget* parent = nullptr);

// "Укажите интервал дат": two date pickers, each preset with its argument when
// valid, else today. Enter in the first moves to the second, Enter in the
// second confirms. Both dates are returned whether confirmed or not.
bool AskDateRange(QDate& first, QDate& last, QWidget* parent = nullptr);

// "Укажите дату": a date picker and a month calendar that follows it, preset
// with `date` (today when it is invalid). True on Enter, and then `date` is
// the picker's date; a cancel leaves `date` as it was.
bool AskDate(QDate& date, QWidget* parent = nullptr);

// "Календарь": a date picker preset to today and the tool buttons
// "Подтвердить" (Enter) and "Отказаться" (Esc). True on confirmation, and then
// `date` is the picker's date; a cancel leaves `date` as it was.
bool AskCalendarDate(QDate& date, QWidget* parent = nullptr);

// What AskText lets the user type.
enum AskTextMode {
    AskTextFree = 0,     // anything (any mode other than 1 and 2)
    AskTextDecimal = 1,  // a signed number with at most two decimals
    AskTextWhole = 2,    // digits, no leading zero
};

// "Укажите необходимую информацию": two caption lines, an edit preset with
// `initial`, buttons "Подтвердить" and "Отказаться". F2 appends "." and puts
// the cursor at the end. Returns the edit's text (not trimmed) on
// confirmation, an empty string on cancel.
QString AskText(const QString& initial, const QString& line1, const QString& line2, int mode,
                QWidget* parent = nullptr);

// "Укажите информацию": two caption lines and an edit preset with `value`
// written with two decimals, typed by the signed-decimal rule. True on Enter.
// On return `value` takes the trimmed text's value whether confirmed or not,
// 0 for an empty text. A text that is no number ("-") leaves `value` as it
// was and gives false.
bool AskAmount(const QString& line1, const QString& line2, double& value, QWidget* parent = nullptr);
