#include "shell/GenericOrder.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace telva {
namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

qsizetype SkipDigits(QStringView text, qsizetype at)
{
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at;
}

// Case folding, with a fast path for plain ASCII texts, which nearly all file names are.
QString Folded(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return text.toCaseFolded();
    }
    return text.toLower();
}

// The power of ten of a number's first significant digit, plus one; the digits are ASCII
// as checked by IsGenericNumber.
long DecimalMagnitude(const std::string& number)
{
    long significantIntegerDigits = 0;
    long fractionLeadingZeros = 0;
    std::size_t at = number.find_first_not_of("+-");
    bool leading = true;
    for (; at < number.size() && number[at] >= '0' && number[at] <= '9'; ++at) {
        leading = leading && number[at] == '0';
        if (!leading)
            ++significantIntegerDigits;
    }
    if (at < number.size() && number[at] == '.') {
        for (++at; at < number.size() && number[at] == '0'; ++at)
            ++fractionLeadingZeros;
        while (at < number.size() && number[at] >= '0' && number[at] <= '9')
            ++at;
    }
    long exponent = 0;
    if (at < number.size() && (number[at] == 'e' || number[at] == 'E')) {
        const bool negative = at + 1 < number.size() && number[at + 1] == '-';
        for (at = number.find_first_of("0123456789", at); at < number.size(); ++at)
            exponent = std::min(exponent * 10 + (number[at] - '0'), 1000000L);
        if (negative)
            exponent = -exponent;
    }
    return (significantIntegerDigits > 0 ? significantIntegerDigits : -fractionLeadingZeros) + exponent;
}

} // namespace

bool IsGenericNumber(QStringView text, double* value)
{
    qsizetype at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    const qsizetype start = at;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    const qsizetype integerStart = at;
    at = SkipDigits(text, at);
    bool anyDigit = at > integerStart;
    if (at < text.size() && text[at] == u'.') {
        const qsizetype fractionStart = ++at;
        at = SkipDigits(text, at);
        anyDigit = anyDigit || at > fractionStart;
    }
    if (!anyDigit)
        return false;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == u'+' || text[exponent] == u'-'))
            ++exponent;
        // An "E" without digits is not part of the number (and then the text is no number).
        if (exponent < text.size() && IsDigit(text[exponent]))
            at = SkipDigits(text, exponent);
    }
    const qsizetype end = at;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    if (at != text.size())
        return false;
    if (value == nullptr)
        return true;

    std::string digits;
    digits.reserve(static_cast<std::size_t>(end - start));
    for (qsizetype k = text[start] == u'+' ? start + 1 : start; k < end; ++k)
        digits.push_back(static_cast<char>(text[k].unicode()));
    double parsed = 0;
    const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    (void)rest;
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: the decimal magnitude tells which.
        parsed = DecimalMagnitude(digits) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        if (text[start] == u'-')
            parsed = -parsed;
    }
    *value = parsed;
    return true;
}

int GenericCompare(const QString& a, const QString& b)
{
    double numberA = 0;
    double numberB = 0;
    const bool aIsNumber = IsGenericNumber(a, &numberA);
    const bool bIsNumber = IsGenericNumber(b, &numberB);
    if (aIsNumber != bIsNumber)
        return aIsNumber ? -1 : 1;
    if (aIsNumber)
        return numberA < numberB ? -1 : (numberB < numberA ? 1 : 0);
    const int order = Folded(a).compare(Folded(b), Qt::CaseSensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace telva
