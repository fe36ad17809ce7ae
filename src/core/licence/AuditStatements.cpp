/*
 * Holds the SQL of a licence audit: it reads the catalogue and the client's licences, and writes,
 * reads back and deletes the run's rows in TELVA_APP_RESULTS. AppResultsTable buffers matches in
 * pending_, and Flush sends them and records them in inserted_, where a row's position is its
 * RESULT_SEQ. ReadBack fetches only those numbers, in the database's order, and takes the rows
 * from inserted_. Rows still pending are unknown to it, so Flush has to come before ReadBack.
 */
#include "licence/AuditStatements.h"

#include "db/BlockRead.h"
#include "db/BlockWrite.h"
#include "db/Values.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace telva {
namespace {

// Has to agree with the column list and the kinds given to the inserter in Add, and with the
// columns filled in Flush, all in the same order.
constexpr int kColumnsPerRow = 6;

QString Failure(const QString& what, const QSqlQuery& query)
{
    return what + QStringLiteral(": ") + query.lastError().text();
}

QString Failure(const QString& what, const db::BlockReadFailure& failure)
{
    return what + QStringLiteral(": ") + failure.Text;
}

QString Failure(const QString& what, const QString& failure)
{
    return what + QStringLiteral(": ") + failure;
}

// Null as the driver's conversion gives it: false, as db::ToBool reads a null.
bool BoolValue(const db::FetchedValue& value)
{
    return !value.IsNull && db::ToBool(value.Text);
}

// The condition goes straight between the join and ORDER BY, so it must be empty or end with a
// space. ReadCatalogueRows takes the four columns by position, so a change of their order must be
// made there too.
QString CatalogueStatement(QStringView condition)
{
    return QStringLiteral("SELECT TELVA_APPS.APP_ID, TELVA_APP_COMPONENTS.EXE_NAME, TELVA_APPS.APP_NAME, "
                          "TELVA_APPS.APP_REQUIRES_LICENSE FROM TELVA_APP_COMPONENTS INNER JOIN TELVA_APPS "
                          "ON TELVA_APP_COMPONENTS.EXE_APP = TELVA_APPS.APP_ID ")
           + condition + QStringLiteral("ORDER BY TELVA_APPS.APP_ID, TELVA_APP_COMPONENTS.EXE_ID");
}

QString ReadCatalogueRows(const QSqlDatabase& connection, const QString& statement, QList<CatalogueRow>& catalogue)
{
    // The size on entry marks where this read's rows begin: cutting back to it drops them and
    // keeps what the caller already had in the list.
    const qsizetype firstRow = catalogue.size();
    const auto failure = db::ReadRows(
        connection, statement, {},
        [&catalogue](db::FetchedRow row) {
            catalogue.append(
                {row[0].Text.toLongLong(), row[1].Text.toString(), row[2].Text.toString(), BoolValue(row[3])});
        },
        [&catalogue, firstRow] { catalogue.resize(firstRow); });
    if (failure)
        return Failure(failure->Step == db::ReadStep::Prepare
                           ? QStringLiteral("Could not prepare the read of the component catalogue")
                           : QStringLiteral("Could not read the component catalogue"),
                       *failure);
    return {};
}

} // namespace

QString ReadComponentCatalogue(const QSqlDatabase& connection, QList<CatalogueRow>& catalogue)
{
    return ReadCatalogueRows(connection, CatalogueStatement(u""), catalogue);
}

// The odd half tests for <> 0 and not for = 1 because PostgreSQL gives a negative odd number the
// remainder -1: with = 1, an APP_ID of -3 would fall into neither half.
QString ReadComponentCatalogue(const QSqlDatabase& connection, CatalogueHalf half, QList<CatalogueRow>& catalogue)
{
    return ReadCatalogueRows(connection,
                             CatalogueStatement(half == CatalogueHalf::EvenApplicationIds
                                                    ? u"WHERE MOD(TELVA_APPS.APP_ID, 2) = 0 "
                                                    : u"WHERE MOD(TELVA_APPS.APP_ID, 2) <> 0 "),
                             catalogue);
}

// Both halves must already ascend by AppId, as the ORDER BY leaves them. Even 2, 2, 4 and odd 1, 3
// give 1, 2, 2, 3, 4; the two rows of application 2 keep their order.
QList<CatalogueRow> MergeCatalogueHalves(QList<CatalogueRow> even, QList<CatalogueRow> odd)
{
    QList<CatalogueRow> catalogue;
    catalogue.reserve(even.size() + odd.size());
    auto fromEven = even.begin();
    auto fromOdd = odd.begin();
    while (fromEven != even.end() || fromOdd != odd.end()) {
        // The end checks come before the comparison, so neither iterator is read once its half is
        // used up; the rest of the other half then follows as it stands.
        const bool takeEven = fromOdd == odd.end() || (fromEven != even.end() && fromEven->AppId < fromOdd->AppId);
        catalogue.append(std::move(*(takeEven ? fromEven++ : fromOdd++)));
    }
    return catalogue;
}

QString ReadClientLicences(const QSqlDatabase& connection, const QString& clientCode, QSet<qint64>& licensedApps)
{
    // Collected apart from licensedApps, so that a failed read adds nothing to the caller's set
    // and clearing a partial read cannot remove what it held before.
    QSet<qint64> read;
    const auto failure = db::ReadRows(
        connection, QStringLiteral("SELECT LICENSE_APP FROM TELVA_LICENSES WHERE LICENSE_CLIENT = ?"), {clientCode},
        [&read](db::FetchedRow row) {
            // LICENSE_APP may come back as text ("12"); compared as a whole number all the same.
            bool isNumber = false;
            const qint64 app = row[0].Text.trimmed().toLongLong(&isNumber);
            // A text that is no number converts to 0; without this check it would count as a
            // licence for application 0.
            if (isNumber)
                read.insert(app);
        },
        [&read] { read.clear(); });
    if (failure)
        return Failure(failure->Step == db::ReadStep::Prepare
                           ? QStringLiteral("Could not prepare the read of the client's licences")
                           : QStringLiteral("Could not read the client's licences"),
                       *failure);
    licensedApps.unite(read);
    return {};
}

AppResultsTable::AppResultsTable(const QSqlDatabase& connection, QString runToken)
    : connection_(connection)
    , runToken_(std::move(runToken))
{
}

// Calls neither Flush nor DeleteRun: pending rows are dropped with the object, and rows already
// sent stay in the table until they are deleted or their transaction is rolled back.
AppResultsTable::~AppResultsTable() = default;

// Stops at the first error, when earlier statements may already have written rows; undoing those
// is left to the caller.
QString AppResultsTable::Insert(const QList<ExecutableMatch>& matches)
{
    for (const ExecutableMatch& match : matches) {
        if (QString error = Add(match); !error.isEmpty())
            return error;
    }
    return Flush();
}

QString AppResultsTable::Add(const ExecutableMatch& match)
{
    // Skipped before anything is buffered, so an unrecognised program uses up no RESULT_SEQ.
    if (match.AppName.isEmpty())
        return {};
    if (!inserter_) {
        using Kind = db::ParameterColumn::Kind;
        inserter_ = std::make_unique<db::RowInserter>(
            connection_,
            QStringLiteral("INSERT INTO TELVA_APP_RESULTS (APP_NAME, EXE_PATH, EXE_NAME, APP_LICENSED, RESULT_RUN, "
                           "RESULT_SEQ) VALUES"),
            std::vector<Kind> {Kind::Text, Kind::Text, Kind::Text, Kind::Boolean, Kind::Text, Kind::Integer});
    }
    pending_.append(match);
    // If a statement takes 100 rows, the first 99 calls only buffer and the 100th sends them all.
    // An empty text can therefore mean "not sent yet", and an error may concern rows of earlier
    // calls.
    return std::size_t(pending_.size()) < inserter_->RowsPerStatement() ? QString() : Flush();
}

QString AppResultsTable::Flush()
{
    // Guards inserter_ as well: it is null until Add has met its first recognised match, and until
    // then pending_ is empty.
    if (pending_.isEmpty())
        return {};
    using Kind = db::ParameterColumn::Kind;
    std::array<db::ParameterColumn, kColumnsPerRow> columns {
        db::ParameterColumn {Kind::Text, {}, {}}, db::ParameterColumn {Kind::Text, {}, {}},
        db::ParameterColumn {Kind::Text, {}, {}}, db::ParameterColumn {Kind::Boolean, {}, {}},
        db::ParameterColumn {Kind::Text, {}, {}}, db::ParameterColumn {Kind::Integer, {}, {}}};
    for (const ExecutableMatch& match : std::as_const(pending_)) {
        columns[0].Texts.emplace_back(match.AppName);
        columns[1].Texts.emplace_back(match.Path);
        columns[2].Texts.emplace_back(match.FileName);
        columns[3].Numbers.push_back(match.Licensed ? 1 : 0);
        columns[4].Texts.emplace_back(runToken_);
        // The number is taken before the append below, so it equals the index the row is about to
        // get in inserted_. It runs on across flushes: after 100 rows the next statement starts at
        // 100.
        columns[5].Numbers.push_back(static_cast<int>(inserted_.size()));
        inserted_.append({match.AppName, match.FileName, match.Path, match.Licensed});
    }
    const auto failure = inserter_->Insert(columns, 0, std::size_t(pending_.size()));
    // Emptied after a failure too, so a later Flush does not send the same rows again. They stay
    // in inserted_, which keeps their numbers from being given out twice.
    pending_.clear();
    if (failure)
        return Failure(failure->Prepare ? QStringLiteral("Could not prepare the insert into TELVA_APP_RESULTS")
                                        : QStringLiteral("Could not insert into TELVA_APP_RESULTS"),
                       failure->Text);
    return {};
}

// If Zeta, Alpha and Alpha were inserted as 0, 1 and 2, the database returns 1, 2, 0 and rows
// receives both Alphas, then Zeta. This order puts equal names side by side, as
// AddApplicationGroups needs them.
QString AppResultsTable::ReadBack(QList<ResultRow>& rows)
{
    const qsizetype firstRow = rows.size();
    bool known = true;
    const auto failure = db::ReadRows(
        connection_,
        QStringLiteral("SELECT RESULT_SEQ FROM TELVA_APP_RESULTS WHERE RESULT_RUN = ? ORDER BY APP_NAME, RESULT_SEQ"),
        {runToken_},
        [this, &rows, &known](db::FetchedRow row) {
            bool isNumber = false;
            const qint64 sequence = row[0].Text.trimmed().toLongLong(&isNumber);
            // Checked before it is used as an index into inserted_. The callback has no result to
            // return, so a bad number is only noted in known, and becomes an error after the read.
            if (!isNumber || sequence < 0 || sequence >= inserted_.size()) {
                known = false;
                return;
            }
            rows.append(inserted_.at(sequence));
        },
        [&rows, firstRow] { rows.resize(firstRow); });
    if (failure)
        return Failure(failure->Step == db::ReadStep::Prepare
                           ? QStringLiteral("Could not prepare the read of TELVA_APP_RESULTS")
                           : QStringLiteral("Could not read TELVA_APP_RESULTS"),
                       *failure);
    // The run's token is its own: a row it did not insert means the table is not what it wrote.
    if (!known) {
        rows.resize(firstRow);
        return QStringLiteral("Could not read TELVA_APP_RESULTS: a row read back was not inserted by this run");
    }
    return {};
}

// Succeeds as well when the run has no rows in the table. inserted_ is left alone, so rows added
// afterwards carry on the numbering.
QString AppResultsTable::DeleteRun()
{
    QSqlQuery query(connection_);
    if (!query.prepare(QStringLiteral("DELETE FROM TELVA_APP_RESULTS WHERE RESULT_RUN = ?")))
        return Failure(QStringLiteral("Could not prepare the delete from TELVA_APP_RESULTS"), query);
    query.bindValue(0, runToken_);
    if (!query.exec())
        return Failure(QStringLiteral("Could not delete from TELVA_APP_RESULTS"), query);
    return {};
}

QString NewAuditRunToken()
{
    // Gives 36 characters, 32 hexadecimal digits and 4 hyphens, which RESULT_RUN has to hold in
    // full for the run to find its rows again.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace telva
