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

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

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

// Every program's version information is read: on a disc of thousands of programs the reads go
// side by side, and the findings keep the programs' order.
std::vector<ProgramFinding> ClassifyPrograms(const QStringList& paths, const ScanSession& found,
                                             const ComponentIndex& index, const QSet<qint64>& licensedApps)
{
    std::vector<QByteArray> diskPaths;
    diskPaths.reserve(std::size_t(paths.size()));
    for (const QString& path : paths)
        diskPaths.push_back(found.FileBytesPath(path));
    std::vector<ProgramFinding> findings(diskPaths.size());
    std::atomic<std::size_t> next {0};
    const auto work = [&] {
        for (std::size_t at = next++; at < findings.size(); at = next++)
            findings[at] = ClassifyProgram(paths.at(qsizetype(at)), diskPaths[at], index, licensedApps);
    };
    constexpr std::size_t kFilesPerThread = 64;
    const auto threads = std::min<std::size_t>(
        {std::max(1U, std::thread::hardware_concurrency()), findings.size() / kFilesPerThread + 1});
    std::vector<std::thread> workers;
    for (std::size_t worker = 1; worker < threads; ++worker)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    return findings;
}

} // namespace

QString ReadAuditReferences(const QSqlDatabase& connection, const QString& clientCode, AuditReferences& references)
{
    QList<CatalogueRow> catalogue;
    QString error = ReadComponentCatalogue(connection, catalogue);
    if (error.isEmpty())
        error = ReadClientLicences(connection, clientCode, references.LicensedApps);
    if (!error.isEmpty())
        return error;
    references.Index = ComponentIndex(catalogue);
    return {};
}

QString AuditFoundFiles(const QSqlDatabase& connection, const ScanSession& found, const AuditReferences& references,
                        LicenceAuditResult& result)
{
    const ComponentIndex& index = references.Index;
    const QSet<qint64>& licensedApps = references.LicensedApps;
    QList<ExecutableMatch> matches;
    // Every program is matched by its name, else by its version information; an empty catalogue
    // knows no name, so the .EXEs are not read for one.
    const QStringList executables = ExecutablesIn(found.FoundFiles);
    if (index.IsEmpty()) {
        for (const QString& path : executables)
            matches.append(MatchExecutable(path, index, licensedApps));
    } else {
        const std::vector<ProgramFinding> findings = ClassifyPrograms(executables, found, index, licensedApps);
        for (qsizetype at = 0; at < executables.size(); ++at) {
            const ProgramFinding& finding = findings[std::size_t(at)];
            matches.append(finding.Match);
            if (!finding.Note().isEmpty())
                result.NotedPrograms.append(NoteOf(finding, false, ListedFileSizeText(found, executables.at(at))));
        }
    }
    if (!found.ProgramsByContent.IsEmpty()) {
        for (const QString& path : found.ProgramsByContent) {
            const ProgramFinding finding = ClassifyProgram(path, found.FileBytesPath(path), index, licensedApps);
            matches.append(finding.Match);
            result.NotedPrograms.append(NoteOf(finding, true, ListedFileSizeText(found, path)));
        }
    }
    // With no catalogue every executable is unknown and the group lists keep their first captions.
    QString error;
    if (!index.IsEmpty())
        error = RecordAndGroup(connection, matches, found, result);
    if (error.isEmpty())
        SetUnknownPrograms(matches, found, result);
    return error;
}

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
    AuditReferences references;
    outcome.Error = ReadAuditReferences(db::DbConnection(), clientCode, references);
    if (outcome.Succeeded())
        outcome.Error = AuditFoundFiles(db::DbConnection(), found, references, outcome.Result);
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
