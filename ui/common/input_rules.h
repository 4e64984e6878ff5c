#pragma once

#include <QChar>
#include <QString>

#include <optional>

class QLineEdit;
class QObject;

// What a typed character may do in a number field. The rules judge single
// typed characters against the text and cursor at the moment of typing; keys
// that type nothing (arrows, Delete, Enter, function keys) are not their
// business and pass untouched.
namespace InputRules {

// Backspace as a typed character.
inline constexpr QChar kBackspace = QChar(u'\b');

enum class Rule {
    Whole,        // digits and Backspace; no 0 as the first character
    SignedWhole,  // as Whole, and "-" at the start
    Money,        // digits, one point ("," or "." stored as "."), not first, at most two decimals
    SignedMoney,  // as Money, and "-" at the start
};

// The character to insert for `typed` at `cursor` in `text`, or nothing when the
// rule refuses it. A comma comes back as a point. Backspace is always accepted.
std::optional<QChar> Judge(Rule rule, const QString& text, int cursor, QChar typed);

// Makes `edit` obey `rule` for typed characters. The filter is a child of the
// edit and lives as long as it; the return value is only for removing it early.
QObject* Attach(QLineEdit* edit, Rule rule);

} // namespace InputRules
