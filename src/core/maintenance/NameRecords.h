#pragma once

#include "maintenance/DbFailure.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace telva::maintenance {

// One row of a table that is an id and a name: clients and owners.
struct NameRecord {
    QString Id;
    QString Name;
};

// A grid row as the save walks it.
struct NameRow {
    QString Id;
    QString Name;
    QString Marker;
};

// Why a row could not be written.
struct RowFailure {
    bool QuoteRefused = false; // a new client's name holds an apostrophe
    DbFailure Database;
};

// The insert and update of one table, prepared once on the open connection for a whole save.
class NameWriter {
public:
    virtual ~NameWriter() = default;
    virtual std::optional<RowFailure> Insert(const QString& name) = 0;
    virtual std::optional<RowFailure> Update(const QString& id, const QString& name) = 0;
};

// What the save loop hands back to the screen between rows.
struct SaveHooks {
    // The progress window is due: after row 11 and every 10 rows after, with the share done.
    std::function<void(int percent)> ShowProgress;
    // After every row: the screen lets pending interface events run.
    std::function<void()> AfterRow;
};

struct NameSaveOutcome {
    // The row the save stopped at; empty when every row was handled.
    std::optional<int> FailedRow;
    std::optional<RowFailure> Failure;
    bool ProgressShown = false;
};

// The share of rows done that the progress window shows, rounded to a whole number.
int ProgressPercent(int rowsHandled, int rowCount);

// A failure of the database while writing a row.
std::optional<RowFailure> AsRowFailure(const std::optional<DbFailure>& failure);

// Walks the rows in order on the connection the caller opened: "Insert" rows are inserted,
// "Update" rows written back by id, others left alone. Stops at the first failing row; the
// rows before it stay stored (one statement per row, no transaction).
NameSaveOutcome SaveNameRows(NameWriter& writer, const QList<NameRow>& rows, const SaveHooks& hooks);
// The whole save as one database operation: opens the connection, writes the rows with the
// table's writer (ClientWriter, OwnerWriter) and closes it again.
NameSaveOutcome SaveNameGrid(std::unique_ptr<NameWriter> (*makeWriter)(), const QList<NameRow>& rows,
                             const SaveHooks& hooks);

} // namespace telva::maintenance
