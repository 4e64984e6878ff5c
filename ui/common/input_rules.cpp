/*
 * Restricts what can be typed into a line edit as whole numbers or money, optionally signed. Judge
 * decides, per typed character, whether to accept, refuse or replace it. RuleFilter applies that
 * verdict to key presses before the edit sees them.
 */
#include "ui/common/input_rules.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace InputRules {

namespace {

bool isSigned(Rule r) { return r == Rule::SignedWhole || r == Rule::SignedMoney; }
bool isMoney(Rule r) { return r == Rule::Money || r == Rule::SignedMoney; }

// A minus goes only in front, and only once.
bool minusFits(const QString& text, int cursor)
{
    // For example, "-" is accepted at cursor 0 of "12" but refused at cursor 1, or when "-12"
    // already holds one.
    return cursor == 0 && !text.startsWith(u'-');
}

std::optional<QChar> judgeWhole(const QString&, int cursor, QChar c)
{
    // A zero cannot lead the number; at any later position it is accepted.
    if (c == u'0')
        return cursor == 0 ? std::nullopt : std::optional<QChar>(c);
    if (c >= u'1' && c <= u'9')
        return c;
    return std::nullopt;
}

std::optional<QChar> judgeMoney(const QString& text, int cursor, QChar c)
{
    const qsizetype point = text.indexOf(u'.');
    if (c == u'.' || c == u',') {
        // A comma is turned into a point. For example, "12" with the cursor at 2 accepts "," as
        // ".", while an empty text, a cursor at 0 or an existing point refuses it.
        if (point < 0 && !text.isEmpty() && cursor > 0)
            return QChar(u'.');
        return std::nullopt;
    }
    if (c.isDigit() && c.unicode() < 128) {
        // For example, "12.5" (point 2, size 4) has one decimal and accepts another; "12.50" has
        // two, so digits after the point are refused but digits before it are still accepted.
        const bool twoDecimals = point >= 0 && text.size() - point - 1 > 1;
        if (twoDecimals && cursor > point)
            return std::nullopt;
        return c;
    }
    return std::nullopt;
}

class RuleFilter : public QObject {
public:
    RuleFilter(QLineEdit* edit, Rule rule) : QObject(edit), edit_(edit), rule_(rule) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != edit_ || e->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        const QString typed = key->text();
        if (typed.size() != 1)
            return false;
        const QChar c = typed.front();
        // Non-printing keys other than backspace, such as arrows or Enter, pass untouched, and so
        // do shortcuts with Ctrl, Alt or Meta.
        if (c != kBackspace && !c.isPrint())
            return false;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // With a selection, the typed character is judged at the selection's start.
        const int cursor = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
        const std::optional<QChar> verdict = Judge(rule_, edit_->text(), cursor, c);
        if (!verdict)
            return true;
        // A replaced character, such as a comma becoming a point, is inserted here and the
        // original key is swallowed.
        if (*verdict == c)
            return false;
        edit_->insert(QString(*verdict));
        return true;
    }

private:
    QLineEdit* edit_;
    Rule rule_;
};

} // namespace

std::optional<QChar> Judge(Rule rule, const QString& text, int cursor, QChar typed)
{
    if (typed == kBackspace)
        return typed;
    if (typed == u'-')
        return isSigned(rule) && minusFits(text, cursor) ? std::optional<QChar>(typed) : std::nullopt;
    return isMoney(rule) ? judgeMoney(text, cursor, typed) : judgeWhole(text, cursor, typed);
}

// The filter is a child of the edit and goes with it; the returned pointer lets a caller remove
// the rule earlier.
QObject* Attach(QLineEdit* edit, Rule rule)
{
    auto* filter = new RuleFilter(edit, rule);
    edit->installEventFilter(filter);
    return filter;
}

} // namespace InputRules
