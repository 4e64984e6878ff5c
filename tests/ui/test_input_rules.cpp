/*
 * Checks InputRules, the keystroke filter for numeric line edits, in two ways: Judge is called
 * directly with the current text, cursor and typed character, and a real QLineEdit with a rule
 * attached is typed into. Judge returns the character to insert, possibly changed, as when a comma
 * becomes a point for money, or nothing to refuse the key. The cases are tables whose names become
 * the gtest test names.
 */
#include <QLineEdit>

#include <gtest/gtest.h>

#include <ostream>

#include "ui/common/input_rules.h"
#include "support/dialog_driver.h"

using InputRules::Rule;

namespace {

// One keystroke: the rule, the text before it, the cursor position in that text, the key typed and
// what Judge should return.
struct KeyCase {
    const char* name;
    Rule rule;
    const char16_t* text;
    int cursor;
    char16_t typed;
    char16_t expected; // 0: refused
};

// Listed by name, not as bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The table holds these rules: Whole takes no zero before a digit, a minus goes only at position 0
// and only once, and money takes one point that cannot come first and at most two decimals after
// it; a non-Latin digit is refused.
const KeyCase kKeyCases[] = {
    {"WholeDigit", Rule::Whole, u"", 0, u'7', u'7'},
    {"WholeZeroFirstRefused", Rule::Whole, u"", 0, u'0', 0},
    {"WholeZeroBeforeDigitRefused", Rule::Whole, u"5", 0, u'0', 0},
    {"WholeZeroAfterDigit", Rule::Whole, u"5", 1, u'0', u'0'},
    {"WholeBackspace", Rule::Whole, u"12", 2, u'\b', u'\b'},
    {"WholeLetterRefused", Rule::Whole, u"1", 1, u'a', 0},
    {"WholeCyrillicRefused", Rule::Whole, u"1", 1, u'ж', 0},
    {"WholePointRefused", Rule::Whole, u"1", 1, u'.', 0},
    {"WholeMinusRefused", Rule::Whole, u"", 0, u'-', 0},
    {"SignedWholeMinusFirst", Rule::SignedWhole, u"", 0, u'-', u'-'},
    {"SignedWholeMinusInsideRefused", Rule::SignedWhole, u"5", 1, u'-', 0},
    {"SignedWholeSecondMinusRefused", Rule::SignedWhole, u"-5", 0, u'-', 0},
    {"MoneyDigit", Rule::Money, u"", 0, u'3', u'3'},
    {"MoneyLeadingZero", Rule::Money, u"", 0, u'0', u'0'},
    {"MoneyCommaStoredAsPoint", Rule::Money, u"12", 2, u',', u'.'},
    {"MoneyPoint", Rule::Money, u"12", 1, u'.', u'.'},
    {"MoneyCommaOnEmptyRefused", Rule::Money, u"", 0, u',', 0},
    {"MoneyPointAtStartRefused", Rule::Money, u"12", 0, u'.', 0},
    {"MoneySecondPointRefused", Rule::Money, u"1.5", 3, u',', 0},
    {"MoneySecondDecimal", Rule::Money, u"12.3", 4, u'4', u'4'},
    {"MoneyThirdDecimalRefused", Rule::Money, u"12.34", 5, u'5', 0},
    {"MoneyDigitRightAfterFullPointRefused", Rule::Money, u"12.34", 3, u'9', 0},
    {"MoneyDigitBeforePoint", Rule::Money, u"12.34", 2, u'5', u'5'},
    {"MoneyMinusRefused", Rule::Money, u"", 0, u'-', 0},
    {"MoneyLetterRefused", Rule::Money, u"1", 1, u'e', 0},
    {"MoneyArabicIndicDigitRefused", Rule::Money, u"1", 1, u'\u0663', 0},
    {"SignedMoneyMinusFirst", Rule::SignedMoney, u"12", 0, u'-', u'-'},
    {"SignedMoneyMinusInsideRefused", Rule::SignedMoney, u"12", 1, u'-', 0},
    {"SignedMoneyPointAfterMinus", Rule::SignedMoney, u"-", 1, u',', u'.'},
};

class InputRulesKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(InputRulesKeys, Judge)
{
    const KeyCase& c = GetParam();
    // The cursor matters as well as the text: '0' typed at cursor 0 of "5" is refused but at
    // cursor 1 is kept.
    const std::optional<QChar> got = InputRules::Judge(c.rule, QString::fromUtf16(c.text), c.cursor, QChar(c.typed));
    // An expected value of 0 means refusal; the streamed value is built only when the check fails,
    // that is when a value came back.
    if (c.expected == 0)
        EXPECT_FALSE(got.has_value()) << "accepted as " << QString(*got).toStdString();
    else
        EXPECT_EQ(got, std::optional<QChar>(QChar(c.expected)));
}

INSTANTIATE_TEST_SUITE_P(InputRules, InputRulesKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same rules at work in a line edit: what typing a sequence leaves.
struct TypingCase {
    const char* name;
    Rule rule;
    const char16_t* typed;
    const char16_t* expected;
};

// Listed by name, not as bytes.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

// For Money, the leading comma is refused on empty text, 1 is taken, the next comma becomes a
// point, 2 and 3 fill the decimals and 4 is refused, leaving 1.23.
const TypingCase kTypingCases[] = {
    {"WholeDropsLeadingZeroAndLetters", Rule::Whole, u"0a1x0,5", u"105"},
    {"MoneyCommaBecomesPointTwoDecimals", Rule::Money, u",1,234", u"1.23"},
    {"SignedMoneyMinusOnlyFirst", Rule::SignedMoney, u"-7-.5", u"-7.5"},
};

class InputRulesTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(InputRulesTyping, Edit)
{
    const TypingCase& c = GetParam();
    QLineEdit edit;
    InputRules::Attach(&edit, c.rule);
    ASSERT_TRUE(ShowActive(&edit));
    Type(&edit, QString::fromUtf16(c.typed));
    EXPECT_EQ(edit.text(), QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(InputRules, InputRulesTyping, ::testing::ValuesIn(kTypingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Navigation and deletion keys pass unfiltered: from 123, Left puts the cursor before 3, Backspace
// removes 2, Home goes to the start and Delete removes 1, leaving 3.
TEST(InputRulesEdit, KeysThatTypeNothingPass)
{
    QLineEdit edit;
    InputRules::Attach(&edit, InputRules::Rule::Whole);
    ASSERT_TRUE(ShowActive(&edit));
    Type(&edit, QStringLiteral("123"));
    Press(&edit, Qt::Key_Left);
    Press(&edit, Qt::Key_Backspace);
    Press(&edit, Qt::Key_Home);
    Press(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), QStringLiteral("3"));
}

} // namespace
