#include "db/BlockWrite.h"

#include "db/OdbcHandle.h"
#include "db/OdbcStatement.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sqlext.h>

namespace telva::db {
namespace {

// QSqlQuery declares texts longer than this many bytes as long texts.
constexpr std::size_t kLongestShortTextBytes = 254;

std::size_t RowCountOf(std::span<const ParameterColumn> columns)
{
    if (columns.empty())
        return 0;
    const ParameterColumn& first = columns.front();
    return first.Type == ParameterColumn::Kind::Text ? first.Texts.size() : first.Numbers.size();
}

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

// The values of one statement's rows, each parameter bound once to its slot: every statement
// copies its rows into the slots and runs, without binding anything again.
class RowBuffers final {
public:
    RowBuffers(std::span<const ParameterColumn> columns, std::size_t rows)
        : columns_(columns), rows_(rows), buffers_(columns.size())
    {
        for (std::size_t column = 0; column < columns_.size(); ++column) {
            const ParameterColumn& values = columns_[column];
            Buffer& buffer = buffers_[column];
            buffer.Lengths.assign(rows_, 0);
            if (values.Type == ParameterColumn::Kind::Text) {
                // As wide as the longest text of the column, so one binding serves every statement.
                for (const QStringView text : values.Texts)
                    buffer.Width = std::max(buffer.Width, std::size_t(text.size()));
                buffer.Texts.resize(rows_ * buffer.Width);
            } else {
                buffer.Numbers.resize(rows_);
                buffer.Bits.resize(rows_);
            }
        }
    }

    // Binds the parameters of the first `rows` rows of a statement; false when the driver refuses.
    [[nodiscard]] bool Bind(SQLHANDLE statement, std::size_t rows)
    {
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t column = 0; column < columns_.size(); ++column) {
                Buffer& buffer = buffers_[column];
                const auto number = SQLUSMALLINT(row * columns_.size() + column + 1);
                SQLRETURN bound = SQL_ERROR;
                switch (columns_[column].Type) {
                case ParameterColumn::Kind::Text: {
                    const std::size_t bytes = buffer.Width * sizeof(SQLWCHAR);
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

    // Copies rows [first, first + rows) into the slots.
    void Fill(std::size_t first, std::size_t rows)
    {
        for (std::size_t column = 0; column < columns_.size(); ++column) {
            const ParameterColumn& values = columns_[column];
            Buffer& buffer = buffers_[column];
            for (std::size_t row = 0; row < rows; ++row) {
                switch (values.Type) {
                case ParameterColumn::Kind::Text: {
                    const QStringView text = values.Texts[first + row];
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
    struct Buffer {
        std::size_t Width = 1; // UTF-16 units per text slot
        std::vector<SQLWCHAR> Texts;
        std::vector<SQLINTEGER> Numbers;
        std::vector<unsigned char> Bits;
        std::vector<SQLLEN> Lengths;
    };
    std::span<const ParameterColumn> columns_;
    std::size_t rows_;
    std::vector<Buffer> buffers_;
};

// One prepared statement of `rows` rows, bound to the first rows of the buffers.
std::optional<BlockWriteFailure> Prepare(SQLHANDLE statement, const QString& sql, RowBuffers& buffers, std::size_t rows)
{
    if (statement == nullptr)
        return BlockWriteFailure {true, QStringLiteral("Unable to allocate statement")};
    if (!SQL_SUCCEEDED(SQLPrepareW(statement, WideData(sql), SQLINTEGER(sql.size()))))
        return BlockWriteFailure {
            true, StatementFailureText(statement, QStringLiteral("QODBC: Unable to prepare statement"))};
    if (!buffers.Bind(statement, rows))
        return BlockWriteFailure {false,
                                  StatementFailureText(statement, QStringLiteral("QODBC: Unable to bind variable"))};
    return std::nullopt;
}

} // namespace

std::optional<BlockWriteFailure> InsertRows(const QSqlDatabase& connection, const QString& insert,
                                            std::span<const ParameterColumn> columns)
{
    const std::size_t rowCount = RowCountOf(columns);
    if (rowCount == 0 || columns.empty())
        return std::nullopt;
    SQLHANDLE connectionHandle = ConnectionHandleOf(connection);
    if (connectionHandle == nullptr)
        return BlockWriteFailure {true, QStringLiteral("Driver not loaded")};
    const std::size_t rowsPerStatement
        = std::min(rowCount, std::max<std::size_t>(1, kMostInsertParameters / columns.size()));
    RowBuffers buffers(columns, rowsPerStatement);
    // The full statement, prepared once, and the shorter one of the last rows when they are fewer.
    std::unique_ptr<OdbcStatement> full;
    for (std::size_t first = 0; first < rowCount; first += rowsPerStatement) {
        const std::size_t rows = std::min(rowsPerStatement, rowCount - first);
        std::unique_ptr<OdbcStatement> tail;
        OdbcStatement* statement = nullptr;
        if (rows == rowsPerStatement && full) {
            statement = full.get();
        } else {
            auto& prepared = rows == rowsPerStatement ? full : tail;
            prepared = std::make_unique<OdbcStatement>(connectionHandle);
            if (auto failure = Prepare(prepared->Handle(), RowsStatement(insert, columns.size(), rows), buffers, rows))
                return failure;
            statement = prepared.get();
        }
        buffers.Fill(first, rows);
        if (!SQL_SUCCEEDED(SQLExecute(statement->Handle())))
            return BlockWriteFailure {
                false, StatementFailureText(statement->Handle(), QStringLiteral("QODBC: Unable to execute statement"))};
    }
    return std::nullopt;
}

} // namespace telva::db
