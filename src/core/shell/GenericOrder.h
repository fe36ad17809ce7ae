#pragma once

#include <QString>
#include <QStringView>

namespace telva {

// The lists' generic order, the same as the grid's generic sort: a text that is wholly a
// number (blanks, optional sign, digits with an optional decimal point and fraction, an
// optional exponent, blanks) compares as a number, and every number comes before every
// other text. Numbers compare by value, other texts by their case-folded characters.
// Texts equal in this order give 0, so a stable sort keeps them in their listed order.
// Negative: a before b; zero: equal; positive: a after b.
int GenericCompare(const QString& a, const QString& b);

// The number at the start of a text: blanks, optional sign, digits with an optional decimal
// point and fraction, an optional exponent. `whole` is true when only blanks follow it; a
// number too large for a double is an infinity, one too small 0.
struct LeadingNumber {
    bool found = false;
    bool whole = false;
    double value = 0.0;
};
LeadingNumber ParseLeadingNumber(QStringView text);

// Whether a text is wholly a number in the sense of GenericCompare, and its value (an
// infinity for a number too large for a double).
bool IsGenericNumber(QStringView text, double* value = nullptr);

} // namespace telva
