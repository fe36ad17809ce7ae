#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <vector>

namespace telva::db {

// One parameter of an array-bound statement: its value for every row, in row order.
struct ParameterColumn {
    enum class Kind { Text, Integer, Boolean };
    Kind Type = Kind::Text;
    std::vector<QStringView> Texts; // Text: each row's text (a null one for a null), valid until the statement has run
    std::vector<int> Numbers; // Integer, or Boolean as 0 and 1
};

struct BlockWriteFailure {
    bool Prepare = false; // the statement could not be prepared; else a run of it failed
    // As QSqlError::text() gives it for QODBC: the driver's diagnostics, then what failed.
    QString Text;
};

// Runs a statement of parameters once for every row, on the open QODBC connection's own ODBC
// handle and inside whatever transaction the connection has. The rows go to the driver in
// blocks of column-wise arrays of parameters, one execution a block: QSqlQuery binds and
// converts every value of every execution separately. Texts are bound as wide texts, integers
// as 32-bit integers and booleans as bits, as QSqlQuery binds a QString, an int and a bool.
[[nodiscard]] std::optional<BlockWriteFailure> WriteRows(const QSqlDatabase& connection, const QString& statement,
                                                         std::span<const ParameterColumn> columns);

} // namespace telva::db
