#pragma once

#include "licence/ApplicationMatching.h"
#include "licence/AuditStatements.h"
#include "licence/LicenceAudit.h"
#include "licence/VersionIdentification.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace telva {

struct SummaryCounts;
struct ScanSession;

// What one audit run gives: the result, or what failed (with the database's description)
// when a statement failed or the database could not be reached. A failed run leaves
// nothing in TELVA_APP_RESULTS.
struct LicenceAuditOutcome {
    LicenceAuditResult Result;
    QString Error;

    [[nodiscard]] bool Succeeded() const { return Error.isEmpty(); }
};

// Classes the executables of found.FoundFiles as licensed, unlicensed or unknown for the
// client of clientCode, on a connection of its own (OpenDatabase / CloseDatabase,
// which show their own message when the database cannot be reached). The recognised
// executables pass through TELVA_APP_RESULTS inside one transaction, so concurrent runs on
// other workstations neither see nor delete this run's rows.
LicenceAuditOutcome MatchExecutables(const ScanSession& found, const QString& clientCode);

// The two steps of MatchExecutables on an open connection, for a caller that reads the
// reference data before the disc has been walked. Each gives empty text on success, else what
// failed with the database's description.
struct AuditReferences {
    ComponentIndex Index {QList<CatalogueRow>()};
    QSet<qint64> LicensedApps;
};
// The catalogue's applications of odd APP_ID, read on another connection while this one reads
// the rest; nothing when they could not be read there.
using OddCatalogueHalf = std::function<std::optional<QList<CatalogueRow>>()>;
// Reads the component catalogue, then the licences of the client of clientCode. Given oddHalf,
// the connection reads the even half and waits for the odd one, which it reads itself when the
// other connection gave nothing.
[[nodiscard]] QString ReadAuditReferences(const QSqlDatabase& connection, const QString& clientCode,
                                          AuditReferences& references, const OddCatalogueHalf& oddHalf = {});
// What was audited of a disc while it was still walked: the findings of the first executables of
// its FoundFiles, in their order, and the run their rows went into, its transaction begun on the
// connection (null when none is).
struct AuditBegun {
    std::vector<ProgramFinding> Findings;
    std::unique_ptr<AppResultsTable> Run;
};

// Called with the whole result while the run's rows are still to be deleted and its transaction
// committed: the result stands once those succeed too.
using AuditGrouped = std::function<void(const LicenceAuditResult&)>;

// Classes the executables of found.FoundFiles (and the programs found by content) into result;
// the recognised ones pass through TELVA_APP_RESULTS in one transaction. With begun, the audit
// goes on from there; what it holds that the session's executables do not begin with is rolled
// back and classed again. grouped, when given, is told the result before the rows are deleted
// (not when the catalogue is empty: nothing passes through the table then).
[[nodiscard]] QString AuditFoundFiles(const QSqlDatabase& connection, const ScanSession& found,
                                      const AuditReferences& references, LicenceAuditResult& result,
                                      AuditBegun* begun = nullptr, const AuditGrouped& grouped = {});

// Builds the two group lists, their counts and captions from the rows the run wrote to
// TELVA_APP_RESULTS, in the order the database reads them back. Empty text on success.
[[nodiscard]] QString FillApplicationTrees(AppResultsTable& run, const ScanSession& found, LicenceAuditResult& result);

// Hands the audit's counts to the summary: the unknown count always, the two group counts
// only when the run wrote them (not when the catalogue was empty).
void WriteSummaryCounts(const LicenceAuditResult& result, SummaryCounts& counts);

} // namespace telva
