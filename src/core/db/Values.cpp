/*
 * Converts booleans and dates between QVariant and the forms the database drivers deliver; a
 * database Null reads as false or as an invalid date.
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
    case QMetaType::QByteArray: {
        // Words are tried first, then the text as a number: "1" gives true, "0" gives false, and a
        // text that is neither, such as "f", also gives false.
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("t") || text == QLatin1String("yes")
            || text == QLatin1String("y"))
            return true;
        bool isNumber = false;
        const double number = text.toDouble(&isNumber);
        return isNumber && number != 0.0;
    }
    default:
        break;
    }
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return isNumber ? number != 0.0 : value.toBool();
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
    // Ten characters are exactly YYYY-MM-DD, so a time part is cut off before parsing.
    return QDate::fromString(text.left(10), Qt::ISODate);
}

QVariant BoolParameter(bool value) { return QVariant(value); }

QVariant DateParameter(const QDate& value)
{
    // The Null keeps the date type, so the driver still learns what kind of parameter it binds.
    return value.isValid() ? QVariant(value) : QVariant(QMetaType::fromType<QDate>());
}

} // namespace telva::db
