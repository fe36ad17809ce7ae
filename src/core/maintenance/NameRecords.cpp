/*
 * Saves the edited rows of a name grid one at a time and stops at the first failure. SaveNameGrid
 * opens the connection, has the table's writer built on it and hands that to SaveNameRows, which
 * picks insert or update by the row's marker. The outcome leaves the database callback by
 * reference, so a failed row and a failed connection reach the caller in the same form.
 */
#include "maintenance/NameRecords.h"

#include "maintenance/SaveMarker.h"
#include "maintenance/Statements.h"

#include <cmath>

namespace telva::maintenance {

std::optional<RowFailure> AsRowFailure(const std::optional<DbFailure>& failure)
{
    if (!failure)
        return std::nullopt;
    return RowFailure{false, *failure};
}

int ProgressPercent(int rowsHandled, int rowCount)
{
    if (rowCount <= 0)
        return 0;
    return int(std::lround(double(rowsHandled) / double(rowCount) * 100.0));
}

NameSaveOutcome SaveNameRows(NameWriter& writer, const QList<NameRow>& rows, const SaveHooks& hooks)
{
    NameSaveOutcome outcome;
    constexpr int kRowsPerReport = 10;
    int rowsHandled = 0;
    int sinceReport = 0;
    for (int index = 0; index < rows.size(); ++index) {
        const NameRow& row = rows.at(index);
        std::optional<RowFailure> failure;
        if (row.Marker == MarkerInsert())
            failure = writer.Insert(row.Name);
        else if (row.Marker == MarkerUpdate())
            failure = writer.Update(row.Id, row.Name);
        if (failure) {
            outcome.FailedRow = index;
            outcome.Failure = failure;
            return outcome;
        }
        ++rowsHandled;
        // Tested before the counter is raised below, so row 11 is the first to report: with 20
        // rows it shows 55 percent, and row 21 of a longer list is next.
        if (sinceReport == kRowsPerReport) {
            if (hooks.ShowProgress)
                hooks.ShowProgress(ProgressPercent(rowsHandled, int(rows.size())));
            outcome.ProgressShown = true;
            sinceReport = 0;
        }
        if (hooks.AfterRow)
            hooks.AfterRow();
        ++sinceReport;
    }
    return outcome;
}

} // namespace telva::maintenance

namespace telva::maintenance {

NameSaveOutcome SaveNameGrid(std::unique_ptr<NameWriter> (*makeWriter)(), const QList<NameRow>& rows,
                             const SaveHooks& hooks)
{
    NameSaveOutcome outcome;
    const std::optional<DbFailure> connection = WithDatabase([&]() -> std::optional<DbFailure> {
        // The writer lives inside the callback so that its prepared statements are gone before the
        // connection closes.
        std::unique_ptr<NameWriter> writer = makeWriter();
        outcome = SaveNameRows(*writer, rows, hooks);
        return std::nullopt;
    });
    // A row's own failure takes precedence; a connection failure belongs to no row and is put on
    // row 0.
    if (connection && !outcome.Failure) {
        outcome.FailedRow = 0;
        outcome.Failure = RowFailure{false, *connection};
    }
    return outcome;
}

} // namespace telva::maintenance
