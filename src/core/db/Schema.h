#pragma once

#include "db/Engine.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace telva::db {

struct TableDefinition {
    QString Name;
    QStringList Columns;
};

// The six tables with their columns, in the order they are created.
const QList<TableDefinition>& SchemaTables();

// The CREATE TABLE statement of one table for an engine: identifiers assigned by the
// database, booleans as BOOLEAN (INTEGER 0/1 on SQLite), dates as DATE, and the name
// columns refusing Null and the empty text so that a save of an unfilled row fails with a
// constraint violation (SQLSTATE class 23). No foreign keys: deleting an application
// leaves its components and licences in place.
QString CreateTableStatement(const TableDefinition& table, Engine engine);

// Creates the tables the database lacks, and the index of the audit's runs; tables that exist
// are left as they are.
// Empty on success, otherwise what failed.
QString CreateMissingTables(const QSqlDatabase& connection);

struct SchemaStatus {
    QStringList MissingTables;
    QStringList MissingColumns; // TABLE.COLUMN
    QString Error;              // a query that could not run; empty otherwise
    [[nodiscard]] bool IsComplete() const
    {
        return MissingTables.isEmpty() && MissingColumns.isEmpty() && Error.isEmpty();
    }
};

// Which tables and columns are missing. Names are compared without regard to case:
// PostgreSQL folds the unquoted upper-case names of the statements to lower case.
SchemaStatus CheckSchema(const QSqlDatabase& connection);

} // namespace telva::db
