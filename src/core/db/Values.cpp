/*
 * Converts between database values and the bool and QDate used by the program, whatever type the
 * driver delivered. Reading goes by the variant's type first and by its text or number after that;
 * nulls and unreadable texts become false or an invalid date instead of an error.
 */
#include "db/Values.h"

#include <QDateTime>

namespace telva::db {

bool ToBool(const QVariant& value)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        // The temporary string lives until the call returns, so the view into it stays valid.
        return ToBool(QStringView(value.toString()));
    default:
        break;
    }
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    // Any number but zero is true, so -1 counts as true; what is no number is left to QVariant's
    // own rule.
    return isNumber ? number != 0.0 : value.toBool();
}

bool ToBool(QStringView text)
{
    // The drivers' own "1" and "0" first: the large reads meet nothing else.
    if (text == u"1")
        return true;
    if (text == u"0")
        return false;
    text = text.trimmed();
    if (text.compare(u"true", Qt::CaseInsensitive) == 0 || text.compare(u"t", Qt::CaseInsensitive) == 0
        || text.compare(u"yes", Qt::CaseInsensitive) == 0 || text.compare(u"y", Qt::CaseInsensitive) == 0)
        return true;
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    // Reached by texts such as " 1 " or "0.0", which give true and false; "no" and "abc" are no
    // numbers and give false.
    return isNumber && number != 0.0;
}

QDate ToDate(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        break;
    }
    // ISO texts, with or without a time part ("2024-02-29", "2024-02-29 00:00:00").
    const QString text = value.toString().trimmed();
    // Ten characters are exactly yyyy-MM-dd, so a time part is cut off before parsing.
    return QDate::fromString(text.left(10), Qt::ISODate);
}

QVariant BoolParameter(bool value) { return QVariant(value); }

QVariant DateParameter(const QDate& value)
{
    return value.isValid() ? QVariant(value) : QVariant(QMetaType::fromType<QDate>());
}

} // namespace telva::db
