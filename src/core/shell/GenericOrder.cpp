#include "shell/GenericOrder.h"

#include <QLocale>

namespace telva {

bool IsGenericNumber(const QString& text, double* value)
{
    const QString trimmed = text.trimmed();
    qsizetype at = 0;
    if (at < trimmed.size() && (trimmed.at(at) == u'+' || trimmed.at(at) == u'-'))
        ++at;
    qsizetype digits = 0;
    bool point = false;
    for (; at < trimmed.size(); ++at) {
        const QChar c = trimmed.at(at);
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    if (digits == 0)
        return false;
    // Checked by hand above: QLocale would also take exponents, "inf" and group separators.
    bool ok = false;
    const double parsed = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        return false;
    if (value != nullptr)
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
    if (aIsNumber) {
        if (numberA < numberB)
            return -1;
        if (numberA > numberB)
            return 1;
    }
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0 ? -1 : 1;
    const int exact = a.compare(b, Qt::CaseSensitive);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

} // namespace telva
