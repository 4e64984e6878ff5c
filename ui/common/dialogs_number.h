#pragma once

#include <QString>

class QWidget;

// Number entry with a calculator line: the prompt in bold, the entry field
// `EdNumber`, the calculator field `EdCalc`, buttons "Подтвердить" and
// "Отказаться". In `EdNumber` Enter confirms a non-empty text, Esc cancels, F2
// takes the text into the calculator. In `EdCalc` Enter works the line out in
// place, Esc empties it, F2 works it out, takes the result and confirms.
// A confirmed text that is no number shows "Не верно указана информация " and
// gives false. On false `value` is left as it was.

// A decimal number, preset with `value` written with two decimals.
bool AskNumber(double& value, const QString& prompt, QWidget* parent = nullptr);
// A whole number, preset with `value`.
bool AskInteger(int& value, const QString& prompt, QWidget* parent = nullptr);

// How the number entry writes a value: two decimals, right-aligned in 15 characters.
QString NumberEntryText(double value);
