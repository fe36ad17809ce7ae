#include "licence/MatchExecutables.h"

#include "db/Database.h"
#include "licence/ApplicationMatching.h"
#include "licence/AuditStatements.h"
#include "licence/VersionIdentification.h"
#include "report/SummaryCounts.h"
#include "shell/ScanSession.h"

#include <QSqlError>

namespace telva {
namespace {

// Inserts, read-back and delete in one transaction: other sessions never see this run's
// rows, and a failure rolls back everything the run wrote.
QString RecordAndGroup(const QSqlDatabase& connection, const QList<ExecutableMatch>& matches,
                       LicenceAuditResult& result)
{
    QSqlDatabase database = connection;
    if (!database.transaction())
        return QStringLiteral("Could not begin the audit transaction: ") + database.lastError().text();
    const QString runToken = NewAuditRunToken();
    AppResultsTable table(connection, runToken);
    QString error = table.Insert(matches);
    if (error.isEmpty())
        error = FillApplicationTrees(connection, runToken, result);
    if (error.isEmpty())
        error = table.DeleteRun();
    if (error.isEmpty() && !database.commit())
        error = QStringLiteral("Could not commit the audit transaction: ") + database.lastError().text();
    if (!error.isEmpty())
        database.rollback();
    return error;
}

QString Audit(const QSqlDatabase& connection, LicenceAuditResult& result)
{
    QList<CatalogueRow> catalogue;
    QString error = ReadComponentCatalogue(connection, catalogue);
    QSet<qint64> licensedApps;
    if (error.isEmpty())
        error = ReadClientLicences(connection, Session().CurrentClientCode, licensedApps);
    if (!error.isEmpty())
        return error;

    const ComponentIndex index(catalogue);
    catalogue.clear();
    QList<ExecutableMatch> matches = MatchAgainstCatalogue(ExecutablesIn(Session().FoundFiles), index, licensedApps);
    // Programs found by their content are matched by their name, else by their version information.
    if (!Session().ProgramsByContent.IsEmpty()) {
        for (const QString& path : Session().ProgramsByContent.Entries())
            matches.append(ClassifyProgram(path, Session().DiskPathBytes(path), index, licensedApps).Match);
    }
    // With no catalogue every executable is unknown and the group lists keep their first captions.
    if (!index.IsEmpty())
        error = RecordAndGroup(connection, matches, result);
    if (error.isEmpty())
        SetUnknownPrograms(matches, result);
    return error;
}

} // namespace

QString FillApplicationTrees(const QSqlDatabase& connection, const QString& runToken, LicenceAuditResult& result)
{
    QList<ResultRow> rows;
    AppResultsTable table(connection, runToken);
    const QString error = table.ReadBack(rows);
    if (error.isEmpty())
        AddApplicationGroups(rows, result);
    return error;
}

LicenceAuditOutcome MatchExecutables()
{
    LicenceAuditOutcome outcome;
    if (!db::OpenDatabase()) {
        outcome.Error = QStringLiteral("Could not connect to the TELVA database");
        return outcome;
    }
    outcome.Error = Audit(db::DbConnection(), outcome.Result);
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
