/*
 * Turns a money amount into words. The amount is rounded to whole kopecks, and the integer part is
 * split into three-digit groups from billions down. Each group is spelled from the chosen
 * language's vocabulary and followed by its scale noun; the currency noun and the two-digit
 * kopecks close the text. formFor picks a noun form, appendGroup spells one group in the gender
 * its noun needs, and the public functions only choose vocabulary, currency and gender.
 */
#include "util/amount_words.h"

#include <QStringList>

#include <cmath>
#include <cstdint>

namespace {

// Forms of a noun after a number: 1 (21, 101 …), 2–4 (22, 103 …), the rest (0, 5–20, 111 …).
struct NounForms {
    const char* one;
    const char* few;
    const char* many;
};

// Every table is indexed by the digit itself, so entry 0 of units, tens and hundreds is empty;
// tens[1] is unused because 10–19 come from teens.
struct Vocabulary {
    const char* unitsMasculine[10];
    const char* unitsFeminine[10];
    const char* teens[10]; // 10–19
    const char* tens[10];
    const char* hundreds[10];
    NounForms thousand;
    NounForms million;
    NounForms billion;
};

const Vocabulary kRussian = {
    {"", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"},
    {"", "одна", "две", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"},
    {"десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать", "пятнадцать", "шестнадцать",
     "семнадцать", "восемнадцать", "девятнадцать"},
    {"", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят",
     "девяносто"},
    {"", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"},
    {"тысяча", "тысячи", "тысяч"},
    {"миллион", "миллиона", "миллионов"},
    {"миллиард", "миллиарда", "миллиардов"},
};

const Vocabulary kUkrainian = {
    {"", "один", "два", "три", "чотири", "п’ять", "шість", "сім", "вісім", "дев’ять"},
    {"", "одна", "дві", "три", "чотири", "п’ять", "шість", "сім", "вісім", "дев’ять"},
    {"десять", "одинадцять", "дванадцять", "тринадцять", "чотирнадцять", "п’ятнадцять", "шістнадцять",
     "сімнадцять", "вісімнадцять", "дев’ятнадцять"},
    {"", "", "двадцять", "тридцять", "сорок", "п’ятдесят", "шістдесят", "сімдесят", "вісімдесят", "дев’яносто"},
    {"", "сто", "двісті", "триста", "чотириста", "п’ятсот", "шістсот", "сімсот", "вісімсот", "дев’ятсот"},
    {"тисяча", "тисячі", "тисяч"},
    {"мільйон", "мільйони", "мільйонів"},
    {"мільярд", "мільярди", "мільярдів"},
};

constexpr NounForms kHryvniaRussian = {"гривна", "гривны", "гривен"};
constexpr NounForms kHryvniaUkrainian = {"гривня", "гривні", "гривень"};
constexpr NounForms kRouble = {"рубль", "рубля", "рублей"};

enum class Gender { Masculine, Feminine };

const char* formFor(std::int64_t n, const NounForms& forms)
{
    // Only the last two digits decide. 11–19 take the many form; otherwise the last digit does.
    // For example, 1234 gives 34, then 4, so few; 112 gives 12, so many.
    const int lastTwo = static_cast<int>(n % 100);
    if (lastTwo >= 11 && lastTwo <= 19)
        return forms.many;
    switch (lastTwo % 10) {
    case 1: return forms.one;
    case 2: case 3: case 4: return forms.few;
    default: return forms.many;
    }
}

// Words of one group of three digits; nothing for 0.
void appendGroup(QStringList& out, int group, Gender gender, const Vocabulary& v)
{
    const int hundreds = group / 100;
    const int tens = group / 10 % 10;
    const int units = group % 10;
    if (hundreds != 0)
        out << QString::fromUtf8(v.hundreds[hundreds]);
    // A tens digit of 1 means 10–19, which is a single word taken from teens by the units digit,
    // so no units word follows; for example, 215 gives двести пятнадцать.
    if (tens == 1) {
        out << QString::fromUtf8(v.teens[units]);
        return;
    }
    if (tens != 0)
        out << QString::fromUtf8(v.tens[tens]);
    if (units != 0)
        out << QString::fromUtf8(gender == Gender::Feminine ? v.unitsFeminine[units] : v.unitsMasculine[units]);
}

QString amountInWords(double amount, const Vocabulary& v, const NounForms& currency, Gender currencyGender)
{
    if (!std::isfinite(amount))
        return {};
    // A double times 100 is exact in the 64-bit mantissa of long double, so the
    // rounding below sees the amount's true value.
    const long double kopecksTotal = std::roundl(static_cast<long double>(amount) * 100.0L);
    // The limits are in kopecks: under 100 is less than one whole unit, and 99999999999999 is 999
    // 999 999 999,99.
    if (kopecksTotal < 100.0L || kopecksTotal > 99999999999999.0L)
        return {};
    const auto total = static_cast<std::int64_t>(kopecksTotal);
    const std::int64_t whole = total / 100;
    const int kopecks = static_cast<int>(total % 100);

    struct Scale {
        std::int64_t divisor;
        const NounForms* noun;
        Gender gender;
    };
    const Scale scales[] = {
        {1000000000, &v.billion, Gender::Masculine},
        {1000000, &v.million, Gender::Masculine},
        {1000, &v.thousand, Gender::Feminine},
    };

    QStringList words;
    for (const Scale& s : scales) {
        // For example, whole 1234567 gives group 0 for billions (skipped), 1 for millions and 234
        // for thousands; the last 567 is added after the loop.
        const int group = static_cast<int>(whole / s.divisor % 1000);
        if (group == 0)
            continue;
        appendGroup(words, group, s.gender, v);
        words << QString::fromUtf8(formFor(group, *s.noun));
    }
    // The last group takes the currency's gender and adds nothing when it is 0, but the currency
    // word is still written, in the form chosen from the whole integer part. For example, 5000.00
    // gives пять тысяч гривен 00 коп.
    appendGroup(words, static_cast<int>(whole % 1000), currencyGender, v);
    words << QString::fromUtf8(formFor(whole, currency));
    // Kopecks are padded to two digits, so 5 kopecks print as 05.
    words << QStringLiteral("%1").arg(kopecks, 2, 10, QLatin1Char('0'));
    words << QStringLiteral("коп");
    return words.join(QLatin1Char(' '));
}

} // namespace

QString AmountInWordsUah(double amount, int language)
{
    if (language == kAmountUkrainian)
        return amountInWords(amount, kUkrainian, kHryvniaUkrainian, Gender::Feminine);
    return amountInWords(amount, kRussian, kHryvniaRussian, Gender::Feminine);
}

QString AmountInWordsRub(double amount)
{
    return amountInWords(amount, kRussian, kRouble, Gender::Masculine);
}
