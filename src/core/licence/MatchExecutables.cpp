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
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace telva {
namespace {

// Inserts, read-back and delete in one transaction: other sessions never see this run's
// rows, and a failure rolls back everything the run wrote. record inserts the rows; a run given
// has its transaction begun already. grouped is called once the groups are read back, before
// the delete.
QString RecordAndGroup(const QSqlDatabase& connection, const ScanSession& found, LicenceAuditResult& result,
                       std::unique_ptr<AppResultsTable> run, const std::function<QString(AppResultsTable&)>& record,
                       const std::function<void()>& grouped)
{
    QSqlDatabase database = connection;
    if (!run) {
        if (!database.transaction())
            return QStringLiteral("Could not begin the audit transaction: ") + database.lastError().text();
        run = std::make_unique<AppResultsTable>(connection, NewAuditRunToken());
    }
    QString error = record(*run);
    if (error.isEmpty())
        error = FillApplicationTrees(*run, found, result);
    if (error.isEmpty()) {
        grouped();
        error = run->DeleteRun();
    }
    if (error.isEmpty() && !database.commit())
        error = QStringLiteral("Could not commit the audit transaction: ") + database.lastError().text();
    if (!error.isEmpty())
        database.rollback();
    return error;
}

// The programs found by content; none when the session's list is empty (its one empty entry).
QStringList ProgramsFoundByContent(const ScanSession& found)
{
    QStringList programs;
    if (!found.ProgramsByContent.IsEmpty()) {
        for (const QString& path : found.ProgramsByContent)
            programs.append(path);
    }
    return programs;
}

// The program at diskPath classed, by the version names the walk read when it has them.
ProgramFinding ClassifyFoundProgram(const QString& path, const QByteArray& diskPath, const ScanSession& found,
                                    const ComponentIndex& index, const QSet<qint64>& licensedApps)
{
    const auto read = found.VersionNamesRead.constFind(diskPath);
    return ClassifyProgram(path, diskPath, index, licensedApps,
                           read != found.VersionNamesRead.cend() ? &*read : nullptr);
}

// Every program's version information is read: on a disc of thousands of programs the reads go
// side by side on worker threads, while the caller takes the findings in the programs' order as
// they come (and inserts their rows meanwhile).
class ProgramClassifier final {
public:
    ProgramClassifier(const QStringList& paths, const ScanSession& found, const ComponentIndex& index,
                      const QSet<qint64>& licensedApps)
        : paths_(paths), found_(found), index_(index), licensedApps_(licensedApps),
          findings_(std::size_t(paths.size())), made_(std::make_unique<std::atomic<bool>[]>(findings_.size()))
    {
        // A disc image's files are copied out of it when first reached: one at a time, here.
        if (found.Image) {
            diskPaths_.reserve(findings_.size());
            for (const QString& path : paths)
                diskPaths_.push_back(found.FileBytesPath(path));
        }
        constexpr std::size_t kFilesPerThread = 64;
        const auto threads = std::min<std::size_t>(
            {std::max(1U, std::thread::hardware_concurrency()), findings_.size() / kFilesPerThread + 1});
        for (std::size_t worker = 0; worker < threads; ++worker)
            workers_.emplace_back(&ProgramClassifier::Work, this);
    }
    // A run that stopped early (its transaction could not begin, an insert failed) leaves the
    // programs not yet classed.
    ~ProgramClassifier()
    {
        next_ = findings_.size();
        for (std::thread& worker : workers_)
            worker.join();
    }
    ProgramClassifier(const ProgramClassifier&) = delete;
    ProgramClassifier& operator=(const ProgramClassifier&) = delete;

    // The finding of program `at`, once it is made.
    const ProgramFinding& Finding(std::size_t at)
    {
        made_[at].wait(false, std::memory_order_acquire);
        return findings_[at];
    }

private:
    void Work()
    {
        for (std::size_t at = next_++; at < findings_.size(); at = next_++) {
            const QString& path = paths_.at(qsizetype(at));
            findings_[at] = ClassifyFoundProgram(path, diskPaths_.empty() ? found_.FileBytesPath(path) : diskPaths_[at],
                                                 found_, index_, licensedApps_);
            made_[at].store(true, std::memory_order_release);
            made_[at].notify_one();
        }
    }

    const QStringList& paths_;
    const ScanSession& found_;
    const ComponentIndex& index_;
    const QSet<qint64>& licensedApps_;
    std::vector<QByteArray> diskPaths_;
    std::vector<ProgramFinding> findings_;
    std::unique_ptr<std::atomic<bool>[]> made_;
    std::atomic<std::size_t> next_ {0};
    std::vector<std::thread> workers_;
};

// Whether the executables begin with the programs the findings are of.
bool BeginsWith(const QStringList& executables, const std::vector<ProgramFinding>& findings)
{
    if (std::size_t(executables.size()) < findings.size())
        return false;
    for (std::size_t at = 0; at < findings.size(); ++at) {
        if (findings[at].Match.Path != executables.at(qsizetype(at)))
            return false;
    }
    return true;
}

} // namespace

QString ReadAuditReferences(const QSqlDatabase& connection, const QString& clientCode, AuditReferences& references,
                            const OddCatalogueHalf& oddHalf)
{
    QList<CatalogueRow> catalogue;
    QString error;
    if (oddHalf) {
        QList<CatalogueRow> even;
        error = ReadComponentCatalogue(connection, CatalogueHalf::EvenApplicationIds, even);
        std::optional<QList<CatalogueRow>> odd = oddHalf();
        if (error.isEmpty() && !odd)
            error = ReadComponentCatalogue(connection, CatalogueHalf::OddApplicationIds, odd.emplace());
        if (error.isEmpty())
            catalogue = MergeCatalogueHalves(std::move(even), std::move(*odd));
    } else {
        error = ReadComponentCatalogue(connection, catalogue);
    }
    if (error.isEmpty())
        error = ReadClientLicences(connection, clientCode, references.LicensedApps);
    if (!error.isEmpty())
        return error;
    references.Index = ComponentIndex(catalogue);
    return {};
}

QString AuditFoundFiles(const QSqlDatabase& connection, const ScanSession& found, const AuditReferences& references,
                        LicenceAuditResult& result, AuditBegun* begun, const AuditGrouped& grouped)
{
    const ComponentIndex& index = references.Index;
    const QSet<qint64>& licensedApps = references.LicensedApps;
    QList<ExecutableMatch> matches;
    const QStringList executables = ExecutablesIn(found.FoundFiles);
    AuditBegun nothingBegun;
    AuditBegun& early = begun != nullptr ? *begun : nothingBegun;
    // What was classed during the walk stands only where the session's executables begin with it.
    if (index.IsEmpty() || !BeginsWith(executables, early.Findings)) {
        if (early.Run)
            QSqlDatabase(connection).rollback();
        early = AuditBegun();
    }
    // With no catalogue every executable is unknown and the group lists keep their first captions;
    // an empty catalogue knows no name, so the .EXEs are not read for one.
    if (index.IsEmpty()) {
        for (const QString& path : executables)
            matches.append(MatchExecutable(path, index, licensedApps));
        for (const QString& path : ProgramsFoundByContent(found)) {
            const ProgramFinding finding
                = ClassifyFoundProgram(path, found.FileBytesPath(path), found, index, licensedApps);
            matches.append(finding.Match);
            result.NotedPrograms.append(NoteOf(finding, true, ListedFileSizeText(found, path)));
        }
        SetUnknownPrograms(matches, found, result);
        return {};
    }
    // Every program is matched by its name, else by its version information, each row inserted
    // as soon as its program and those before it are classed.
    const auto classedEarly = qsizetype(early.Findings.size());
    const bool earlyRowsIn = early.Run != nullptr;
    const QStringList rest = executables.mid(classedEarly);
    ProgramClassifier classifier(rest, found, index, licensedApps);
    const auto record = [&](AppResultsTable& table) {
        for (qsizetype at = 0; at < executables.size(); ++at) {
            const bool classed = at < classedEarly;
            const ProgramFinding& finding
                = classed ? early.Findings[std::size_t(at)] : classifier.Finding(std::size_t(at - classedEarly));
            matches.append(finding.Match);
            if (!finding.Note().isEmpty())
                result.NotedPrograms.append(NoteOf(finding, false, ListedFileSizeText(found, executables.at(at))));
            if (classed && earlyRowsIn)
                continue;
            if (QString error = table.Add(finding.Match); !error.isEmpty())
                return error;
        }
        for (const QString& path : ProgramsFoundByContent(found)) {
            const ProgramFinding finding
                = ClassifyFoundProgram(path, found.FileBytesPath(path), found, index, licensedApps);
            matches.append(finding.Match);
            result.NotedPrograms.append(NoteOf(finding, true, ListedFileSizeText(found, path)));
            if (QString error = table.Add(finding.Match); !error.isEmpty())
                return error;
        }
        return table.Flush();
    };
    // The unknown programs need no database: the result is whole before the run's rows are deleted.
    return RecordAndGroup(connection, found, result, std::move(early.Run), record, [&] {
        SetUnknownPrograms(matches, found, result);
        if (grouped)
            grouped(result);
    });
}

QString FillApplicationTrees(AppResultsTable& run, const ScanSession& found, LicenceAuditResult& result)
{
    QList<ResultRow> rows;
    QString error = run.ReadBack(rows);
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
    // Without written group counts both labels keep the text they had.
    if (result.GroupCountsWritten) {
        counts.lblUnlicensedTotal = QString::number(result.UnlicensedCount);
        counts.lblLicensedTotal = QString::number(result.LicensedCount);
    }
    counts.lblUnknownTotal = QString::number(result.UnknownCount);
}

} // namespace telva
