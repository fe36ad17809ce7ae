/*
 * Orders two texts for a list by trying each as a number first. GenericCompare puts both through
 * IsGenericNumber, which accepts a text only when ParseLeadingNumber has consumed it to the end;
 * if neither is a number, the case-folded texts are compared. Nothing is kept between calls.
 */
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

// Case folding, with a fast path for plain ASCII texts, which nearly all file names are.
QString Folded(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return text.toCaseFolded();
    }
    // Below 0x80 lower-casing gives the same result as case folding.
    return text.toLower();
}

} // namespace

LeadingNumber ParseLeadingNumber(QStringView text)
{
    LeadingNumber result;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && IsBlank(text[i]))
        ++i;
    const qsizetype numberStart = i;
    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype mantissaStart = i;
    // These two counts give the decimal magnitude should the conversion go out of range: 0012 has
    // two significant integer digits, 0.001 has two leading fraction zeros.
    qsizetype significantIntDigits = 0;
    qsizetype fractionLeadingZeros = 0;
    bool anyDigit = false;
    bool leadingZeros = true;
    while (i < size && IsDigit(text[i])) {
        if (text[i] != u'0')
            leadingZeros = false;
        if (!leadingZeros)
            ++significantIntDigits;
        anyDigit = true;
        ++i;
    }
    if (i < size && text[i] == u'.') {
        ++i;
        bool inLeadingZeros = significantIntDigits == 0;
        while (i < size && IsDigit(text[i])) {
            if (text[i] != u'0')
                inLeadingZeros = false;
            if (inLeadingZeros)
                ++fractionLeadingZeros;
            anyDigit = true;
            ++i;
        }
    }
    // A sign or a point alone is no number; 5. and .5 both are.
    if (!anyDigit)
        return result;
    long exponent = 0;
    if (i < size && (text[i] == u'e' || text[i] == u'E')) {
        // The exponent is read ahead with j and taken only if a digit follows, so 12e+ gives 12
        // with the rest left over and is not whole.
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < size && (text[j] == u'+' || text[j] == u'-')) {
            expNegative = text[j] == u'-';
            ++j;
        }
        if (j < size && IsDigit(text[j])) {
            while (j < size && IsDigit(text[j])) {
                // The cap keeps a long exponent from overflowing, yet is still far beyond the
                // range of a double.
                exponent = std::min(exponent * 10 + (text[j].unicode() - u'0'), 1000000L);
                ++j;
            }
            if (expNegative)
                exponent = -exponent;
            i = j;
        }
    }
    const qsizetype numberEnd = i;

    std::string digits;
    digits.reserve(static_cast<size_t>(numberEnd - numberStart));
    // from_chars takes a minus sign but refuses a plus, so a plus is dropped here.
    if (negative)
        digits.push_back('-');
    for (qsizetype k = mantissaStart; k < numberEnd; ++k)
        digits.push_back(static_cast<char>(text[k].unicode()));
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)ptr;
    // from_chars leaves value untouched in this case. 1e400 has magnitude 1 + 400 = 401 and
    // becomes infinity; 0.001e-400 has -2 - 400 = -402 and becomes 0.
    if (ec == std::errc::result_out_of_range) {
        // Decimal magnitude decides between overflow and underflow.
        const long magnitude = (significantIntDigits > 0 ? static_cast<long>(significantIntDigits)
                                                         : -static_cast<long>(fractionLeadingZeros))
                               + exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative)
            value = -value;
    }

    qsizetype rest = numberEnd;
    while (rest < size && IsBlank(text[rest]))
        ++rest;
    result.found = true;
    result.whole = rest == size;
    result.value = value;
    return result;
}

bool IsGenericNumber(QStringView text, double* value)
{
    const LeadingNumber number = ParseLeadingNumber(text);
    if (!number.found || !number.whole)
        return false;
    if (value != nullptr)
        *value = number.value;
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
    // Parsed values are never NaN, so this order is consistent; 007 and 7 give 0, as do 1e400 and
    // 1e500.
    if (aIsNumber)
        return numberA < numberB ? -1 : (numberB < numberA ? 1 : 0);
    const int order = Folded(a).compare(Folded(b), Qt::CaseSensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace telva
