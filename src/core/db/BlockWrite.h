#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace telva::db {

// One column of the rows to insert: its value for every row, in row order.
struct ParameterColumn {
    enum class Kind { Text, Integer, Boolean };
    Kind Type = Kind::Text;
    std::vector<QStringView> Texts; // Text: each row's text (a null one for a null); valid until inserted
    std::vector<int> Numbers; // Integer, or Boolean as 0 and 1
};

struct BlockWriteFailure {
    bool Prepare = false; // the statement could not be prepared; else a run of it failed
    // As QSqlError::text() gives it for QODBC: the driver's diagnostics, then what failed.
    QString Text;
};

// Inserts every row on the open QODBC connection's own ODBC handle, inside whatever transaction
// the connection has. `insert` is the statement up to its VALUES; each statement carries as
// many rows as SQLite's oldest limit of 999 bound values allows, and every parameter is bound
// once to a buffer the rows are copied into: QSqlQuery binds and converts every value of every
// statement anew, which made a large audit's inserts cost more than the database's work.
// Texts are bound as wide texts (a null one as a null), integers as 32-bit integers and
// booleans as bits, as QSqlQuery binds a QString, an int and a bool.
[[nodiscard]] std::optional<BlockWriteFailure> InsertRows(const QSqlDatabase& connection, const QString& insert,
                                                          std::span<const ParameterColumn> columns);

// The most values bound in one statement: SQLite's oldest limit.
inline constexpr std::size_t kMostInsertParameters = 999;

} // namespace telva::db
