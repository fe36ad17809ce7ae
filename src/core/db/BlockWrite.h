#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <sql.h>
#include <vector>

namespace telva::db {

class OdbcStatement;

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

// The same a statement at a time, for rows that come while others are being inserted: the
// statement of a full set of rows is prepared and bound once, the buffers widened (and bound
// again) only when a text is longer than any before.
class RowInserter final {
public:
    RowInserter(const QSqlDatabase& connection, QString insert, std::vector<ParameterColumn::Kind> kinds);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    [[nodiscard]] std::size_t RowsPerStatement() const { return rowsPerStatement_; }
    // Inserts rows [first, first + rows) of columns, at most RowsPerStatement(), with one statement.
    [[nodiscard]] std::optional<BlockWriteFailure> Insert(std::span<const ParameterColumn> columns, std::size_t first,
                                                          std::size_t rows);

private:
    class Buffers;
    struct Prepared {
        std::unique_ptr<OdbcStatement> Statement;
        std::size_t Rows = 0;
        bool Bound = false;
    };

    SQLHANDLE connection_;
    QString insert_;
    std::size_t columns_;
    std::size_t rowsPerStatement_;
    std::unique_ptr<Buffers> buffers_;
    Prepared full_;
    Prepared tail_;
};

// The most values bound in one statement: SQLite's oldest limit.
inline constexpr std::size_t kMostInsertParameters = 999;

} // namespace telva::db
