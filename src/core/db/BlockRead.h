#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

namespace telva::db {

// One value of a fetched row, as the driver converts it to wide text; valid only while the
// row is visited.
struct FetchedValue {
    QStringView Text; // empty for a null
    bool IsNull = false;
};
using FetchedRow = std::span<const FetchedValue>;

// Which call of a read failed; the callers word prepare failures apart from the others.
enum class ReadStep { Prepare, Execute, Fetch };

struct BlockReadFailure {
    ReadStep Step = ReadStep::Execute;
    // As QSqlError::text() gives it for QODBC: the driver's diagnostics, then what failed.
    QString Text;
};

// Runs a query on the open QODBC connection's own ODBC handle, inside whatever transaction
// the connection has, and hands every row to visit. Rows come a block at a time into bound
// buffers: QSqlQuery asks the driver for each value separately and clears a buffer as wide
// as the column's declared size for each (64 KiB per text with the SQLite driver), which
// made the large reads of the audit cost ten times the query. Values are never cut: when a
// block holds a value longer than its buffer, restart is called and the query runs again,
// reading each value in as many parts as it takes. The parameters are bound as texts.
[[nodiscard]] std::optional<BlockReadFailure> ReadRows(const QSqlDatabase& connection, const QString& statement,
                                                       const QStringList& parameters,
                                                       const std::function<void(FetchedRow)>& visit,
                                                       const std::function<void()>& restart);

// Rows per block, and the UTF-16 units a value may have for the block buffers to hold it whole.
inline constexpr std::size_t kBlockRows = 512;
inline constexpr int kBlockValueCharacters = 255;

} // namespace telva::db
