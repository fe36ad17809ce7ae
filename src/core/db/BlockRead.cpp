/*
 * Reads a query's rows over raw ODBC, first in blocks and, where that cannot serve, value by
 * value. ReadRows prepares and executes the statement, lets a Block bind its column buffers, then
 * repeats fetch, check and visit until the driver has no more rows. If binding fails or a value
 * outgrows its slot, it calls restart, undoes the block settings, executes the same prepared
 * statement again and leaves the rest to ReadValueByValue. On both paths visit gets views into
 * storage that is reused for later rows. An error ends the read and names the step that failed.
 */
#include "db/BlockRead.h"

#include "db/OdbcHandle.h"
#include "db/OdbcStatement.h"

#include <QSqlDriver>
#include <QVariant>

#include <algorithm>
#include <array>
#include <sql.h>
#include <sqlext.h>
#include <vector>

namespace telva::db {
namespace {

constexpr SQLULEN kRowsPerBlock = kBlockRows;
constexpr SQLLEN kSlotCharacters = kBlockValueCharacters + 1; // with the driver's terminator
// 255 characters and the terminator make 256 units, or 512 bytes with a two-byte SQLWCHAR, so the
// texts of one column take 512 rows of 512 bytes, 256 KiB.
constexpr SQLLEN kSlotBytes = kSlotCharacters * SQLLEN(sizeof(SQLWCHAR));
// Each part of a long value read with SQLGetData; the driver terminates every part.
constexpr SQLLEN kPartCharacters = 4096;

// The view copies nothing and relies on SQLWCHAR being as wide as char16_t.
QStringView WideText(const SQLWCHAR* text, SQLLEN characters)
{
    return {reinterpret_cast<const char16_t*>(text), static_cast<qsizetype>(characters)};
}

// Belongs right after the failing call: the next ODBC call on the same handle replaces its
// diagnostics.
BlockReadFailure FailureOf(SQLHANDLE statement, ReadStep step)
{
    // Worded as every other statement's failure in the program.
    QString what;
    switch (step) {
    case ReadStep::Prepare:
        what = QStringLiteral("QODBC: Unable to prepare statement");
        break;
    case ReadStep::Execute:
        what = QStringLiteral("QODBC: Unable to execute statement");
        break;
    case ReadStep::Fetch:
        what = QStringLiteral("QODBC: Unable to fetch next");
        break;
    }
    return {step, StatementFailureText(statement, what)};
}

// Column-wise bound buffers for one block of rows.
class Block final {
public:
    // The vectors get their full size here because Bind gives the driver addresses inside them and
    // that of fetched_. From then on they must not grow, and the Block must not be copied or
    // moved.
    Block(SQLHANDLE statement, SQLSMALLINT columns)
        : statement_(statement), columns_(columns), texts_(std::size_t(columns) * kRowsPerBlock * kSlotCharacters),
          lengths_(std::size_t(columns) * kRowsPerBlock), statuses_(kRowsPerBlock), row_(std::size_t(columns))
    {
    }

    // False is no error for the caller of ReadRows: it sends the read down the value by value
    // path, which also resets whatever was set before the refusal.
    [[nodiscard]] bool Bind()
    {
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_BIND_TYPE, IntegerAttribute(SQL_BIND_BY_COLUMN), 0))
            || !SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, IntegerAttribute(kRowsPerBlock), 0))
            || !SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0))
            || !SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, statuses_.data(), 0)))
            return false;
        // A driver may lower the block size; the buffers hold the size asked for.
        SQLULEN rows = 0;
        // A larger block would make the driver write past the buffers. A smaller one only leaves
        // the end of each column's slots unused, as the offsets still count 512 rows per column.
        if (!SQL_SUCCEEDED(SQLGetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, &rows, 0, nullptr)) || rows == 0
            || rows > kRowsPerBlock)
            return false;
        for (SQLSMALLINT column = 0; column < columns_; ++column) {
            // ODBC numbers columns from 1. Only row 0 is bound: the driver reaches the others by
            // stepping kSlotBytes through the texts and one SQLLEN through the lengths, the same
            // layout Text and Length compute.
            if (!SQL_SUCCEEDED(SQLBindCol(statement_, SQLUSMALLINT(column + 1), SQL_C_WCHAR, Text(column, 0),
                                          kSlotBytes, Length(column, 0))))
                return false;
        }
        return true;
    }

    // False when the block holds a value longer than its buffer (or one of unknown length).
    [[nodiscard]] bool HoldsEveryValueWhole() const
    {
        for (SQLULEN row = 0; row < fetched_; ++row) {
            for (SQLSMALLINT column = 0; column < columns_; ++column) {
                const SQLLEN length = *Length(column, row);
                // The length is the value's full size in bytes, even when the driver cut the text
                // to fit: 255 characters give 510 and pass, 256 give 512 and fail. A null passes,
                // its indicator being negative.
                if (length == SQL_NO_TOTAL || length > kSlotBytes - SQLLEN(sizeof(SQLWCHAR)))
                    return false;
            }
        }
        return true;
    }

    // False when the driver could not give one of the rows.
    [[nodiscard]] bool Visit(const std::function<void(FetchedRow)>& visit)
    {
        // Counts on HoldsEveryValueWhole having returned true for this block: the lengths size the
        // views unchecked, and that of a cut value would reach beyond its slot.
        for (SQLULEN row = 0; row < fetched_; ++row) {
            // Rows ahead of the failed one have been visited by then.
            if (statuses_[row] == SQL_ROW_ERROR)
                return false;
            if (statuses_[row] == SQL_ROW_NOROW)
                continue;
            for (SQLSMALLINT column = 0; column < columns_; ++column) {
                const SQLLEN length = *Length(column, row);
                FetchedValue& value = row_[std::size_t(column)];
                value.IsNull = length == SQL_NULL_DATA;
                value.Text
                    = value.IsNull ? QStringView() : WideText(Text(column, row), length / SQLLEN(sizeof(SQLWCHAR)));
            }
            visit(FetchedRow(row_));
        }
        return true;
    }

private:
    SQLWCHAR* Text(SQLSMALLINT column, SQLULEN row)
    {
        // A column's rows lie together: column 1, row 2 starts at unit (1 * 512 + 2) * 256 =
        // 131584.
        return texts_.data() + (std::size_t(column) * kRowsPerBlock + row) * std::size_t(kSlotCharacters);
    }
    const SQLWCHAR* Text(SQLSMALLINT column, SQLULEN row) const
    {
        return texts_.data() + (std::size_t(column) * kRowsPerBlock + row) * std::size_t(kSlotCharacters);
    }
    SQLLEN* Length(SQLSMALLINT column, SQLULEN row)
    {
        return lengths_.data() + std::size_t(column) * kRowsPerBlock + row;
    }
    const SQLLEN* Length(SQLSMALLINT column, SQLULEN row) const
    {
        return lengths_.data() + std::size_t(column) * kRowsPerBlock + row;
    }

    SQLHANDLE statement_;
    SQLSMALLINT columns_;
    std::vector<SQLWCHAR> texts_;
    std::vector<SQLLEN> lengths_;
    std::vector<SQLUSMALLINT> statuses_;
    // Set by the driver at each SQLFetch; the last block can hold fewer rows than were asked for.
    SQLULEN fetched_ = 0;
    std::vector<FetchedValue> row_;
};

// One value in parts; false when the driver fails.
bool ReadWhole(SQLHANDLE statement, SQLUSMALLINT column, std::vector<SQLWCHAR>& part, QString& text, bool& isNull)
{
    text.clear();
    isNull = false;
    // Each SQLGetData call goes on where the last one stopped. With room for 4096 units, a value
    // of 5000 characters comes as 4095, with SQL_SUCCESS_WITH_INFO, and then as 905, with
    // SQL_SUCCESS.
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN result
            = SQLGetData(statement, column, SQL_C_WCHAR, part.data(), SQLLEN(part.size() * sizeof(SQLWCHAR)), &length);
        // Ends a value whose last part came with a result other than plain SQL_SUCCESS.
        if (result == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(result))
            return false;
        if (length == SQL_NULL_DATA) {
            isNull = true;
            return true;
        }
        const SQLLEN partCharacters = SQLLEN(part.size()) - 1;
        // The length covers all that was left before this call, not just this part, hence the
        // minimum: 10000 bytes are 5000 characters, of which 4095 are here. Without a total, the
        // part is taken as full.
        const SQLLEN characters
            = length == SQL_NO_TOTAL ? partCharacters : std::min(partCharacters, length / SQLLEN(sizeof(SQLWCHAR)));
        text += WideText(part.data(), characters);
        if (result == SQL_SUCCESS)
            return true;
    }
}

std::optional<BlockReadFailure> ReadValueByValue(SQLHANDLE statement, SQLSMALLINT columns,
                                                 const std::function<void(FetchedRow)>& visit)
{
    std::vector<SQLWCHAR> part(kPartCharacters);
    // One string per column, since the views in row point into them until visit returns; a shared
    // string would be overwritten by the next column.
    std::vector<QString> texts(static_cast<std::size_t>(columns));
    std::vector<FetchedValue> row(static_cast<std::size_t>(columns));
    for (;;) {
        const SQLRETURN fetched = SQLFetch(statement);
        if (fetched == SQL_NO_DATA)
            return std::nullopt;
        if (!SQL_SUCCEEDED(fetched))
            return FailureOf(statement, ReadStep::Fetch);
        // Columns go in rising order, as a driver need not support SQLGetData in another.
        for (SQLSMALLINT column = 0; column < columns; ++column) {
            FetchedValue& value = row[std::size_t(column)];
            QString& text = texts[std::size_t(column)];
            if (!ReadWhole(statement, SQLUSMALLINT(column + 1), part, text, value.IsNull))
                return FailureOf(statement, ReadStep::Fetch);
            value.Text = text;
        }
        visit(FetchedRow(row));
    }
}

std::optional<BlockReadFailure> Execute(SQLHANDLE statement, const QStringList& parameters)
{
    // SQLBindParameter keeps pointers: the lengths live until the execution is done.
    std::vector<SQLLEN> lengths(std::size_t(parameters.size()));
    for (qsizetype at = 0; at < parameters.size(); ++at) {
        const QString& parameter = parameters.at(at);
        lengths[std::size_t(at)] = SQLLEN(parameter.size() * qsizetype(sizeof(SQLWCHAR)));
        // An empty text still declares a size of 1, because drivers can refuse a character
        // parameter of size zero; its length stays 0.
        const auto characters = SQLULEN(std::max<qsizetype>(parameter.size(), 1));
        // The texts too are read only at SQLExecute, so they must stay unchanged until then. The
        // pointers into lengths are stale once this function returns, so another run has to come
        // through here and bind again.
        if (!SQL_SUCCEEDED(SQLBindParameter(statement, SQLUSMALLINT(at + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                            characters, 0, WideData(parameter), lengths[std::size_t(at)],
                                            &lengths[std::size_t(at)])))
            return FailureOf(statement, ReadStep::Execute);
    }
    if (!SQL_SUCCEEDED(SQLExecute(statement)))
        return FailureOf(statement, ReadStep::Execute);
    return std::nullopt;
}

} // namespace

std::optional<BlockReadFailure> ReadRows(const QSqlDatabase& connection, const QString& statementText,
                                         const QStringList& parameters, const std::function<void(FetchedRow)>& visit,
                                         const std::function<void()>& restart)
{
    SQLHANDLE connectionHandle = ConnectionHandleOf(connection);
    if (connectionHandle == nullptr)
        return BlockReadFailure {ReadStep::Prepare, QStringLiteral("Driver not loaded")};
    const OdbcStatement statement(connectionHandle);
    if (statement.Handle() == nullptr)
        return BlockReadFailure {ReadStep::Prepare, QStringLiteral("Unable to allocate statement")};
    SQLHANDLE handle = statement.Handle();
    if (!SQL_SUCCEEDED(SQLPrepareW(handle, WideData(statementText), SQLINTEGER(statementText.size()))))
        return FailureOf(handle, ReadStep::Prepare);
    if (auto failure = Execute(handle, parameters))
        return failure;
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(handle, &columns)))
        return FailureOf(handle, ReadStep::Execute);

    Block block(handle, columns);
    if (block.Bind()) {
        for (;;) {
            const SQLRETURN fetched = SQLFetch(handle);
            if (fetched == SQL_NO_DATA)
                return std::nullopt;
            // Earlier blocks may have been visited already; restart is not called for a failure,
            // so the caller is left with those rows.
            if (!SQL_SUCCEEDED(fetched))
                return FailureOf(handle, ReadStep::Fetch);
            if (!block.HoldsEveryValueWhole())
                break;
            // No ODBC call has been made since the fetch, so the handle's diagnostics are still
            // those of the fetch.
            if (!block.Visit(visit))
                return FailureOf(handle, ReadStep::Fetch);
        }
    }
    // A long value, or a driver without block fetch: the rows again, value by value.
    restart();
    // The statement cannot run again while its cursor is open. The new run begins at the first
    // row, which is why restart has to drop what visit took: 1024 rows if the long value is in the
    // third full block.
    SQLCloseCursor(handle);
    // Unbinding the columns and clearing both pointers keeps the driver from writing into the
    // block again, and a row array of 1 makes each fetch give the single row that SQLGetData then
    // reads.
    SQLFreeStmt(handle, SQL_UNBIND);
    SQLSetStmtAttr(handle, SQL_ATTR_ROW_ARRAY_SIZE, IntegerAttribute(1), 0);
    SQLSetStmtAttr(handle, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(handle, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    if (auto failure = Execute(handle, parameters))
        return failure;
    return ReadValueByValue(handle, columns, visit);
}

} // namespace telva::db
