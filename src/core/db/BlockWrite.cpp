#include "db/BlockWrite.h"

#include "db/OdbcHandle.h"
#include "db/OdbcStatement.h"

#include <algorithm>
#include <cstring>
#include <sqlext.h>
#include <utility>

namespace telva::db {
namespace {

// Rows per execution, and the bytes of text buffers one block may take: a block of long paths
// gets fewer rows.
constexpr std::size_t kMostRowsPerBlock = 1024;
constexpr std::size_t kTextBytesPerBlock = std::size_t(4) << 20;
// QSqlQuery declares texts longer than this many bytes as long texts.
constexpr std::size_t kLongestShortTextBytes = 254;

BlockWriteFailure ExecuteFailure(SQLHANDLE statement)
{
    return {false, StatementFailureText(statement, QStringLiteral("QODBC: Unable to execute statement"))};
}

std::size_t RowCountOf(std::span<const ParameterColumn> columns)
{
    if (columns.empty())
        return 0;
    const ParameterColumn& first = columns.front();
    return first.Type == ParameterColumn::Kind::Text ? first.Texts.size() : first.Numbers.size();
}

// The bound buffers of one block: each parameter's values for the block's rows, side by side.
class ParameterBlock final {
public:
    explicit ParameterBlock(std::span<const ParameterColumn> columns) : columns_(columns), buffers_(columns.size()) { }

    // How many rows from `first` on fit one block: each text buffer is as wide as its longest text.
    [[nodiscard]] std::size_t RowsFrom(std::size_t first, std::size_t rowCount) const
    {
        std::vector<std::size_t> widest(columns_.size(), 1);
        std::size_t rows = 0;
        while (first + rows < rowCount && rows < kMostRowsPerBlock) {
            std::vector<std::size_t> wider = widest;
            std::size_t rowBytes = 0;
            for (std::size_t column = 0; column < columns_.size(); ++column) {
                if (columns_[column].Type != ParameterColumn::Kind::Text)
                    continue;
                wider[column] = std::max(wider[column], std::size_t(columns_[column].Texts[first + rows].size()));
                rowBytes += wider[column] * sizeof(SQLWCHAR);
            }
            if (rows > 0 && (rows + 1) * rowBytes > kTextBytesPerBlock)
                break;
            widest = std::move(wider);
            ++rows;
        }
        return rows;
    }

    // Fills and binds the buffers for rows [first, first + rows); false when the driver refuses.
    [[nodiscard]] bool Bind(SQLHANDLE statement, std::size_t first, std::size_t rows)
    {
        for (std::size_t column = 0; column < columns_.size(); ++column) {
            const ParameterColumn& values = columns_[column];
            Buffer& buffer = buffers_[column];
            buffer.Lengths.assign(rows, 0);
            SQLRETURN bound = SQL_ERROR;
            const auto number = SQLUSMALLINT(column + 1);
            switch (values.Type) {
            case ParameterColumn::Kind::Text: {
                std::size_t width = 1;
                for (std::size_t row = 0; row < rows; ++row)
                    width = std::max(width, std::size_t(values.Texts[first + row].size()));
                buffer.Texts.resize(rows * width);
                for (std::size_t row = 0; row < rows; ++row) {
                    const QStringView text = values.Texts[first + row];
                    if (!text.isEmpty())
                        std::memcpy(buffer.Texts.data() + row * width, text.utf16(), std::size_t(text.size()) * 2);
                    // A null text is a null, as QSqlQuery binds a null QString.
                    buffer.Lengths[row]
                        = text.isNull() ? SQL_NULL_DATA : SQLLEN(text.size()) * SQLLEN(sizeof(SQLWCHAR));
                }
                const std::size_t bytes = width * sizeof(SQLWCHAR);
                bound = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                         bytes > kLongestShortTextBytes ? SQL_WLONGVARCHAR : SQL_WVARCHAR, width, 0,
                                         buffer.Texts.data(), SQLLEN(bytes), buffer.Lengths.data());
                break;
            }
            case ParameterColumn::Kind::Integer:
                buffer.Numbers.assign(values.Numbers.begin() + std::ptrdiff_t(first),
                                      values.Numbers.begin() + std::ptrdiff_t(first + rows));
                bound = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                         buffer.Numbers.data(), 0, buffer.Lengths.data());
                break;
            case ParameterColumn::Kind::Boolean:
                buffer.Bits.resize(rows);
                for (std::size_t row = 0; row < rows; ++row)
                    buffer.Bits[row] = values.Numbers[first + row] != 0 ? 1 : 0;
                bound = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 0, 0,
                                         buffer.Bits.data(), 0, buffer.Lengths.data());
                break;
            }
            if (!SQL_SUCCEEDED(bound))
                return false;
        }
        return true;
    }

private:
    struct Buffer {
        std::vector<SQLWCHAR> Texts;
        std::vector<SQLINTEGER> Numbers;
        std::vector<unsigned char> Bits;
        std::vector<SQLLEN> Lengths;
    };
    std::span<const ParameterColumn> columns_;
    std::vector<Buffer> buffers_;
};

} // namespace

std::optional<BlockWriteFailure> WriteRows(const QSqlDatabase& connection, const QString& statementText,
                                           std::span<const ParameterColumn> columns)
{
    SQLHANDLE connectionHandle = ConnectionHandleOf(connection);
    if (connectionHandle == nullptr)
        return BlockWriteFailure {true, QStringLiteral("Driver not loaded")};
    const OdbcStatement statement(connectionHandle);
    if (statement.Handle() == nullptr)
        return BlockWriteFailure {true, QStringLiteral("Unable to allocate statement")};
    SQLHANDLE handle = statement.Handle();
    if (!SQL_SUCCEEDED(SQLPrepareW(handle, WideData(statementText), SQLINTEGER(statementText.size()))))
        return BlockWriteFailure {true,
                                  StatementFailureText(handle, QStringLiteral("QODBC: Unable to prepare statement"))};

    const std::size_t rowCount = RowCountOf(columns);
    ParameterBlock block(columns);
    std::vector<SQLUSMALLINT> statuses(std::min(rowCount, kMostRowsPerBlock));
    SQLULEN processed = 0;
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(handle, SQL_ATTR_PARAM_BIND_TYPE, IntegerAttribute(SQL_PARAM_BIND_BY_COLUMN), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(handle, SQL_ATTR_PARAM_STATUS_PTR, statuses.data(), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(handle, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0)))
        return ExecuteFailure(handle);
    for (std::size_t first = 0; first < rowCount;) {
        const std::size_t rows = block.RowsFrom(first, rowCount);
        // A driver that cannot take this many rows an execution lowers the size it keeps.
        SQLULEN taken = 0;
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(handle, SQL_ATTR_PARAMSET_SIZE, IntegerAttribute(rows), 0))
            || !SQL_SUCCEEDED(SQLGetStmtAttr(handle, SQL_ATTR_PARAMSET_SIZE, &taken, 0, nullptr)) || taken == 0)
            return ExecuteFailure(handle);
        const std::size_t bound = std::min<std::size_t>(rows, taken);
        processed = 0;
        if (!block.Bind(handle, first, bound))
            return BlockWriteFailure {false,
                                      StatementFailureText(handle, QStringLiteral("QODBC: Unable to bind variable"))};
        const SQLRETURN executed = SQLExecute(handle);
        if (!SQL_SUCCEEDED(executed))
            return ExecuteFailure(handle);
        if (processed != bound
            || std::any_of(statuses.begin(), statuses.begin() + std::ptrdiff_t(bound),
                           [](SQLUSMALLINT status) { return status == SQL_PARAM_ERROR; }))
            return ExecuteFailure(handle);
        first += bound;
    }
    return std::nullopt;
}

} // namespace telva::db
