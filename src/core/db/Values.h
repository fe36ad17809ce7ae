#pragma once

#include <QDate>
#include <QStringView>
#include <QVariant>

namespace telva::db {

// The drivers disagree on how values come back: psqlODBC gives booleans as "1"/"0" texts,
// the SQLite driver as numbers; dates arrive as QDate, QDateTime or ISO texts. Every
// reader converts through these two.
bool ToBool(const QVariant& value);
// A value read as text ("1", "0", "true", " 1 "); an empty text is false.
bool ToBool(QStringView text);
// An invalid date for a database Null or a text that is no date.
QDate ToDate(const QVariant& value);

// What to bind for a boolean or date column. A QVariant(bool) travels as SQL_BIT, which
// PostgreSQL accepts for BOOLEAN and SQLite stores as 0/1; an invalid date binds a Null
// of date type, so "left out" and "empty" are the same thing on both engines.
QVariant BoolParameter(bool value);
QVariant DateParameter(const QDate& value);

} // namespace telva::db
