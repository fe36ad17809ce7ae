#pragma once

#include <QString>

namespace telva {

// The grids' generic order: a text that is wholly a decimal number (optional sign,
// digits, optional fraction; surrounding blanks allowed) compares as a number, and
// numbers come before all other texts. Other texts compare without regard to case,
// then with it, so the order is total and repeatable. Numbers of equal value ("1",
// "01") fall back to their texts. Negative: a before b, zero: equal, positive: after.
int GenericCompare(const QString& a, const QString& b);

// Whether a text is wholly a number in the sense of GenericCompare, and its value.
bool IsGenericNumber(const QString& text, double* value = nullptr);

} // namespace telva
