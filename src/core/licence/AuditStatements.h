#pragma once

#include "db/BlockWrite.h"
#include "licence/ApplicationMatching.h"

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace telva {

// The reference data the matching reads: every component joined to its application, in a
// repeatable order (APP_ID, then EXE_ID), which decides the winning name when several
// applications share an executable name.
[[nodiscard]] QString ReadComponentCatalogue(const QSqlDatabase& connection, QList<CatalogueRow>& catalogue);
// The same catalogue as two halves that two connections can read at once: the applications of
// even and of odd APP_ID, each half in catalogue order. MergeCatalogueHalves makes the two the
// whole catalogue in its order again (an application's rows all lie in one half).
enum class CatalogueHalf { EvenApplicationIds, OddApplicationIds };
[[nodiscard]] QString ReadComponentCatalogue(const QSqlDatabase& connection, CatalogueHalf half,
                                             QList<CatalogueRow>& catalogue);
QList<CatalogueRow> MergeCatalogueHalves(QList<CatalogueRow> even, QList<CatalogueRow> odd);
// The LICENSE_APP of every licence of the client.
[[nodiscard]] QString ReadClientLicences(const QSqlDatabase& connection, const QString& clientCode,
                                         QSet<qint64>& licensedApps);

// The statements of the scratch table TELVA_APP_RESULTS for one audit run. Every row the
// run writes carries its run token (RESULT_RUN) and its insertion number (RESULT_SEQ), so
// the run reads back and deletes its own rows only, in a repeatable order, even when
// other workstations audit against the same database. Each call gives an empty text on
// success, else what failed with the database's description.
class AppResultsTable final {
public:
    AppResultsTable(const QSqlDatabase& connection, QString runToken);
    ~AppResultsTable();
    AppResultsTable(const AppResultsTable&) = delete;
    AppResultsTable& operator=(const AppResultsTable&) = delete;

    // One row per recognised executable (one with an application name), in the order given.
    [[nodiscard]] QString Insert(const QList<ExecutableMatch>& matches);
    // The same one match at a time, for matches still being made: the rows go to the database a
    // statement's worth at a time, and Flush writes the rest.
    [[nodiscard]] QString Add(const ExecutableMatch& match);
    [[nodiscard]] QString Flush();
    // The rows this run inserted, in the order of the database: by APP_NAME as it compares
    // names, then in insertion order. Only each row's insertion number is read: the rest is what
    // was sent, kept here, so that 10,000 paths do not come back over the connection.
    [[nodiscard]] QString ReadBack(QList<ResultRow>& rows);
    [[nodiscard]] QString DeleteRun();

private:
    QSqlDatabase connection_;
    QString runToken_;
    std::unique_ptr<db::RowInserter> inserter_;
    QList<ExecutableMatch> pending_;
    QList<ResultRow> inserted_; // by RESULT_SEQ
};

// A new run token, unique across workstations.
QString NewAuditRunToken();

} // namespace telva
