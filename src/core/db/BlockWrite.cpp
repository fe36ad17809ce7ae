/*
 * Inserts rows with multi-row statements over raw ODBC. InsertRows makes a RowInserter and passes
 * it the rows in slices; each Insert widens the text slots if it must, prepares a statement for
 * that number of rows unless one is ready, binds it if its bindings are missing or stale, copies
 * the rows into the slots and executes. The two kept statements, full_ for full slices and tail_
 * for shorter ones, share one Buffers object, so moving its slots makes the bindings of both
 * stale. Widening has to come before binding and filling, because it discards what the slots held.
 */
#include "db/BlockWrite.h"

#include "db/OdbcHandle.h"
#include "db/OdbcStatement.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sqlext.h>
#include <utility>

namespace telva::db {
namespace {

// QSqlQuery declares texts longer than this many bytes as long texts.
constexpr std::size_t kLongestShortTextBytes = 254;

// The first column speaks for all: the others must hold at least as many values, as nothing
// compares them.
std::size_t RowCountOf(std::span<const ParameterColumn> columns)
{
    if (columns.empty())
        return 0;
    const ParameterColumn& first = columns.front();
    return first.Type == ParameterColumn::Kind::Text ? first.Texts.size() : first.Numbers.size();
}

// With 3 columns and 2 rows this appends " (?, ?, ?), (?, ?, ?)" to insert.
QString RowsStatement(const QString& insert, std::size_t columns, std::size_t rows)
{
    QString row = QStringLiteral("(?");
    for (std::size_t column = 1; column < columns; ++column)
        row += QStringLiteral(", ?");
    row += QLatin1Char(')');
    QString sql = insert;
    for (std::size_t at = 0; at < rows; ++at) {
        sql += at == 0 ? QStringLiteral(" ") : QStringLiteral(", ");
        sql += row;
    }
    return sql;
}

} // namespace

// The values of one statement's rows, each parameter bound to its slot once: every statement
// copies its rows into the slots and runs. A text longer than its slots widens them, and the
// statements are bound again.
class RowInserter::Buffers final {
public:
    // Lengths start at 0 and only text columns change theirs, so an integer or boolean is never
    // sent as a null.
    Buffers(std::vector<ParameterColumn::Kind> kinds, std::size_t rows)
        : kinds_(std::move(kinds)), rows_(rows), buffers_(kinds_.size())
    {
        for (Buffer& buffer : buffers_) {
            buffer.Lengths.assign(rows_, 0);
            buffer.Texts.resize(rows_ * buffer.Width);
            buffer.Numbers.resize(rows_);
            buffer.Bits.resize(rows_);
        }
    }

    // Widens the text slots for rows [first, first + rows); true when they moved.
    bool Widen(std::span<const ParameterColumn> columns, std::size_t first, std::size_t rows)
    {
        bool moved = false;
        for (std::size_t column = 0; column < kinds_.size(); ++column) {
            if (kinds_[column] != ParameterColumn::Kind::Text)
                continue;
            Buffer& buffer = buffers_[column];
            std::size_t needed = 0;
            for (std::size_t row = first; row < first + rows; ++row)
                needed = std::max(needed, std::size_t(columns[column].Texts[row].size()));
            if (needed <= buffer.Width)
                continue;
            // At least doubling keeps slowly growing texts from forcing a new binding each time:
            // from width 5, a text of 6 units gives 10, and texts up to 10 then fit. Widths never
            // shrink.
            buffer.Width = std::max(needed, 2 * buffer.Width);
            // The new width moves the start of every row after the first, so old pointers are
            // wrong even if the vector keeps its memory. The old contents can go, since Fill
            // writes the rows afterwards.
            buffer.Texts.assign(rows_ * buffer.Width, 0);
            moved = true;
        }
        return moved;
    }

    // Binds the parameters of the first `rows` rows of a statement; false when the driver refuses.
    [[nodiscard]] bool Bind(SQLHANDLE statement, std::size_t rows)
    {
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t column = 0; column < kinds_.size(); ++column) {
                Buffer& buffer = buffers_[column];
                // Parameters count from 1 along the rows: with 3 columns, row 2 and column 1 give
                // 2 * 3 + 1 + 1 = 8.
                const auto number = SQLUSMALLINT(row * kinds_.size() + column + 1);
                SQLRETURN bound = SQL_ERROR;
                switch (kinds_[column]) {
                case ParameterColumn::Kind::Text: {
                    const std::size_t bytes = buffer.Width * sizeof(SQLWCHAR);
                    // The type and size declared follow the slot's width, not the text in it, so
                    // they hold for every run until the slots widen. A width of 127 units is 254
                    // bytes and still short; 128 units make 256 and a long text.
                    bound = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                             bytes > kLongestShortTextBytes ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                                             buffer.Width, 0, buffer.Texts.data() + row * buffer.Width, SQLLEN(bytes),
                                             &buffer.Lengths[row]);
                    break;
                }
                case ParameterColumn::Kind::Integer:
                    bound = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                             &buffer.Numbers[row], 0, &buffer.Lengths[row]);
                    break;
                case ParameterColumn::Kind::Boolean:
                    bound = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 0, 0,
                                             &buffer.Bits[row], 0, &buffer.Lengths[row]);
                    break;
                }
                if (!SQL_SUCCEEDED(bound))
                    return false;
            }
        }
        return true;
    }

    // Copies rows [first, first + rows) of columns into the slots of the statement's rows.
    void Fill(std::span<const ParameterColumn> columns, std::size_t first, std::size_t rows)
    {
        // Takes the kinds given to the constructor, not the Type of each column, so the columns
        // must come in that order with the matching vector filled.
        for (std::size_t column = 0; column < kinds_.size(); ++column) {
            const ParameterColumn& values = columns[column];
            Buffer& buffer = buffers_[column];
            for (std::size_t row = 0; row < rows; ++row) {
                switch (kinds_[column]) {
                case ParameterColumn::Kind::Text: {
                    const QStringView text = values.Texts[first + row];
                    // An empty view may have no data pointer, which memcpy must not get. No
                    // terminator is written, and units of an earlier, longer text may stay behind:
                    // the length alone marks the end.
                    if (!text.isEmpty())
                        std::memcpy(buffer.Texts.data() + row * buffer.Width, text.utf16(),
                                    std::size_t(text.size()) * sizeof(SQLWCHAR));
                    // A null text is a null, as QSqlQuery binds a null QString.
                    buffer.Lengths[row]
                        = text.isNull() ? SQL_NULL_DATA : SQLLEN(text.size()) * SQLLEN(sizeof(SQLWCHAR));
                    break;
                }
                case ParameterColumn::Kind::Integer:
                    buffer.Numbers[row] = values.Numbers[first + row];
                    break;
                case ParameterColumn::Kind::Boolean:
                    buffer.Bits[row] = values.Numbers[first + row] != 0 ? 1 : 0;
                    break;
                }
            }
        }
    }

private:
    // Each column has all the vectors, but just the one of its kind carries values, next to
    // Lengths.
    struct Buffer {
        std::size_t Width = 1; // UTF-16 units per text slot
        std::vector<SQLWCHAR> Texts;
        std::vector<SQLINTEGER> Numbers;
        std::vector<unsigned char> Bits;
        std::vector<SQLLEN> Lengths;
    };
    std::vector<ParameterColumn::Kind> kinds_;
    // Rows the slots have room for; Bind and Fill must not be asked for more.
    std::size_t rows_;
    std::vector<Buffer> buffers_;
};

// With 7 columns a statement takes 999 / 7 = 142 rows, or 994 values; beyond 999 columns it still
// takes one row. Both uses of kinds.size() rely on the members' order, as buffers_ comes later and
// takes the vector away.
RowInserter::RowInserter(const QSqlDatabase& connection, QString insert, std::vector<ParameterColumn::Kind> kinds)
    : connection_(ConnectionHandleOf(connection)), insert_(std::move(insert)), columns_(kinds.size()),
      rowsPerStatement_(std::max<std::size_t>(1, kMostInsertParameters / std::max<std::size_t>(1, kinds.size()))),
      buffers_(std::make_unique<Buffers>(std::move(kinds), rowsPerStatement_))
{
}

// Defined here, where Buffers and OdbcStatement are complete types, as unique_ptr needs to delete
// them. The statements are declared after buffers_ and so go before the memory they are bound to.
RowInserter::~RowInserter() = default;

std::optional<BlockWriteFailure> RowInserter::Insert(std::span<const ParameterColumn> columns, std::size_t first,
                                                     std::size_t rows)
{
    if (rows == 0)
        return std::nullopt;
    if (connection_ == nullptr)
        return BlockWriteFailure {true, QStringLiteral("Driver not loaded")};
    if (buffers_->Widen(columns, first, rows)) {
        full_.Bound = false;
        tail_.Bound = false;
    }
    // With 142 rows per statement, 300 rows run as 142 and 142 on full_ and 16 on tail_.
    Prepared& prepared = rows == rowsPerStatement_ ? full_ : tail_;
    // A statement's text fixes its number of rows, so a tail of another size needs a new
    // statement, which starts without bindings.
    if (!prepared.Statement || prepared.Rows != rows) {
        prepared = Prepared {std::make_unique<OdbcStatement>(connection_), rows, false};
        SQLHANDLE statement = prepared.Statement->Handle();
        if (statement == nullptr)
            return BlockWriteFailure {true, QStringLiteral("Unable to allocate statement")};
        const QString sql = RowsStatement(insert_, columns_, rows);
        if (!SQL_SUCCEEDED(SQLPrepareW(statement, WideData(sql), SQLINTEGER(sql.size()))))
            return BlockWriteFailure {
                true, StatementFailureText(statement, QStringLiteral("QODBC: Unable to prepare statement"))};
    }
    SQLHANDLE statement = prepared.Statement->Handle();
    if (!prepared.Bound) {
        if (!buffers_->Bind(statement, rows))
            return BlockWriteFailure {
                // A refused binding counts as a failed run, not as a failed prepare.
                false, StatementFailureText(statement, QStringLiteral("QODBC: Unable to bind variable"))};
        prepared.Bound = true;
    }
    // Binding passed on addresses only; the driver reads the slots during SQLExecute, so new
    // values need no new binding.
    buffers_->Fill(columns, first, rows);
    if (!SQL_SUCCEEDED(SQLExecute(statement)))
        return BlockWriteFailure {
            false, StatementFailureText(statement, QStringLiteral("QODBC: Unable to execute statement"))};
    return std::nullopt;
}

std::optional<BlockWriteFailure> InsertRows(const QSqlDatabase& connection, const QString& insert,
                                            std::span<const ParameterColumn> columns)
{
    std::vector<ParameterColumn::Kind> kinds;
    for (const ParameterColumn& column : columns)
        kinds.push_back(column.Type);
    RowInserter inserter(connection, insert, std::move(kinds));
    const std::size_t rowCount = RowCountOf(columns);
    for (std::size_t first = 0; first < rowCount; first += inserter.RowsPerStatement()) {
        // The last slice is cut to the rows left. A failure stops the loop, and the rows of
        // earlier statements are not taken back here.
        if (auto failure = inserter.Insert(columns, first, std::min(inserter.RowsPerStatement(), rowCount - first)))
            return failure;
    }
    return std::nullopt;
}

} // namespace telva::db
