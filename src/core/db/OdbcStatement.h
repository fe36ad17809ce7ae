#pragma once

#include <QString>

#include <sql.h>

namespace telva::db {

// What the block reads and writes share on a connection's own ODBC handle.

// A statement handle of its own on the connection, freed (and its cursor closed) when done,
// so that the connection can be closed after the statement.
class OdbcStatement final {
public:
    explicit OdbcStatement(SQLHANDLE connection);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    [[nodiscard]] SQLHANDLE Handle() const { return handle_; }

private:
    SQLHANDLE handle_ = nullptr;
};

// ODBC passes integer attributes in the pointer argument.
SQLPOINTER IntegerAttribute(SQLULEN value);

// The text as the wide ODBC calls take it (input only).
SQLWCHAR* WideData(const QString& text);

// The statement's diagnostics joined as QODBC joins them, followed by what failed ("QODBC:
// Unable to execute statement"), so that the texts match those of QSqlError::text().
QString StatementFailureText(SQLHANDLE statement, const QString& what);

} // namespace telva::db
