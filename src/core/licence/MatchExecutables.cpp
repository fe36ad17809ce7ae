#include "licence/MatchExecutables.h"

#include "db/Database.h"
#include "licence/ApplicationMatching.h"
#include "licence/AuditStatements.h"
#include "licence/ProgramFindings.h"
#include "licence/VersionIdentification.h"
#include "report/SummaryCounts.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"

#include <QSqlError>

namespace telva {
namespace {

// Inserts, read-back and delete in one transaction: other sessions never see this run's
// rows, and a failure rolls back everything the run wrote.
QString RecordAndGroup(const QSqlDatabase& connection, const QList<ExecutableMatch>& matches, const ScanSession& found,
                       LicenceAuditResult& result)
{
    QSqlDatabase database = connection;
    if (!database.transaction())
        return QStringLiteral("Could not begin the audit transaction: ") + database.lastError().text();
    const QString runToken = NewAuditRunToken();
    AppResultsTable table(connection, runToken);
    QString error = table.Insert(matches);
    if (error.isEmpty())
        error = FillApplicationTrees(connection, runToken, found, result);
    if (error.isEmpty())
        error = table.DeleteRun();
    if (error.isEmpty() && !database.commit())
        error = QStringLiteral("Could not commit the audit transaction: ") + database.lastError().text();
    if (!error.isEmpty())
        database.rollback();
    return error;
}

QString Audit(const QSqlDatabase& connection, const ScanSession& found, const QString& clientCode,
              LicenceAuditResult& result)
{
    QList<CatalogueRow> catalogue;
    QString error = ReadComponentCatalogue(connection, catalogue);
    QSet<qint64> licensedApps;
    if (error.isEmpty())
        error = ReadClientLicences(connection, clientCode, licensedApps);
    if (!error.isEmpty())
        return error;

    const ComponentIndex index(catalogue);
    catalogue.clear();
    QList<ExecutableMatch> matches;
    // Every program is matched by its name, else by its version information; an empty catalogue
    // knows no name, so the .EXEs are not read for one.
    for (const QString& path : ExecutablesIn(found.FoundFiles)) {
        if (index.IsEmpty()) {
            matches.append(MatchExecutable(path, index, licensedApps));
            continue;
        }
        const ProgramFinding finding = ClassifyProgram(path, found.FileBytesPath(path), index, licensedApps);
        matches.append(finding.Match);
        if (!finding.Note().isEmpty())
            result.NotedPrograms.append(NoteOf(finding, false, ListedFileSizeText(found, path)));
    }
    if (!found.ProgramsByContent.IsEmpty()) {
        for (const QString& path : found.ProgramsByContent) {
            const ProgramFinding finding = ClassifyProgram(path, found.FileBytesPath(path), index, licensedApps);
            matches.append(finding.Match);
            result.NotedPrograms.append(NoteOf(finding, true, ListedFileSizeText(found, path)));
        }
    }
    // With no catalogue every executable is unknown and the group lists keep their first captions.
    if (!index.IsEmpty())
        error = RecordAndGroup(connection, matches, found, result);
    if (error.isEmpty())
        SetUnknownPrograms(matches, found, result);
    return error;
}

} // namespace

QString FillApplicationTrees(const QSqlDatabase& connection, const QString& runToken, const ScanSession& found,
                             LicenceAuditResult& result)
{
    QList<ResultRow> rows;
    AppResultsTable table(connection, runToken);
    QString error = table.ReadBack(rows);
    if (error.isEmpty())
        AddApplicationGroups(rows, found, result);
    return error;
}

LicenceAuditOutcome MatchExecutables(const ScanSession& found, const QString& clientCode)
{
    LicenceAuditOutcome outcome;
    if (!db::OpenDatabase()) {
        outcome.Error = QStringLiteral("Could not connect to the TELVA database");
        return outcome;
    }
    outcome.Error = Audit(db::DbConnection(), found, clientCode, outcome.Result);
    if (!db::CloseDatabase() && outcome.Error.isEmpty())
        outcome.Error = QStringLiteral("Could not disconnect from the TELVA database");
    if (!outcome.Succeeded())
        outcome.Result = LicenceAuditResult();
    return outcome;
}

void WriteSummaryCounts(const LicenceAuditResult& result, SummaryCounts& counts)
{
    if (result.GroupCountsWritten) {
        counts.lblUnlicensedTotal = QString::number(result.UnlicensedCount);
        counts.lblLicensedTotal = QString::number(result.LicensedCount);
    }
    counts.lblUnknownTotal = QString::number(result.UnknownCount);
}

} // namespace telva
