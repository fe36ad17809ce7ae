#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace telva::db {

// The database behind the TELVA data source. The statements are the same on both; only the
// schema's column types differ. Any other engine gets the SQL-standard types of PostgreSQL.
enum class Engine { SQLite, PostgreSQL, Other };

// Asks the ODBC driver for its DBMS name (SQLGetInfo); Other for a closed or non-ODBC connection.
Engine EngineOf(const QSqlDatabase& connection);
QString EngineName(Engine engine);

// The five-character SQLSTATE of the statement that just failed on query, read from the
// driver's diagnostics, so call it before the query is used again. QSqlError cannot carry
// it: QODBC keeps only the native code, which is 1 for every psqlODBC error. The SQLite
// driver reports constraint failures as the general S1000 with native code 19
// (SQLITE_CONSTRAINT); that is given as 23000, so class 23 means the same on both engines.
// Empty when there is no diagnostic.
QString SqlStateOf(const QSqlQuery& query);
// Class 23: the row broke a NOT NULL, CHECK, UNIQUE or key constraint.
bool IsConstraintViolation(const QString& sqlState);

} // namespace telva::db
