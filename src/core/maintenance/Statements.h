#pragma once

#include "db/Database.h"
#include "maintenance/DbFailure.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>
#include <utility>

namespace telva::maintenance {

// The shared steps of the maintenance statements. Every value is bound, in order, to the
// statement's '?' placeholders.

// A statement on the open connection, prepared; a failed prepare is given as the failure.
std::optional<DbFailure> Prepare(QSqlQuery& query, const QString& statement);
std::optional<DbFailure> Execute(QSqlQuery& query, const QVariantList& values);
// Prepare and execute once on the open connection.
std::optional<DbFailure> RunStatement(const QString& statement, const QVariantList& values);
// The same, giving the number of rows the statement changed.
std::optional<DbFailure> RunStatement(const QString& statement, const QVariantList& values, int& rowsAffected);

// One database operation: opens the connection, runs work, finishes and closes it. Gives
// NotConnected when the connection could not be opened (the process is then ending).
std::optional<DbFailure> WithDatabase(const std::function<std::optional<DbFailure>()>& work);

// A query's rows, read from first to last on a connection of its own.
template <typename Row>
LoadResult<Row> SelectRows(const QString& statement, const QVariantList& values,
                           const std::function<Row(const QSqlQuery&)>& readRow)
{
    LoadResult<Row> result;
    result.Failure = WithDatabase([&]() -> std::optional<DbFailure> {
        QSqlQuery query(db::DbConnection());
        query.setForwardOnly(true);
        if (auto failure = Prepare(query, statement))
            return failure;
        if (auto failure = Execute(query, values))
            return failure;
        while (query.next())
            result.Rows.append(readRow(query));
        return std::nullopt;
    });
    return result;
}

// A statement prepared on first use on the open connection and run again with new values,
// for the loops that write one row per statement.
class RepeatedStatement final {
public:
    explicit RepeatedStatement(QString statement) : statement_(std::move(statement)) {}
    std::optional<DbFailure> Run(const QVariantList& values);

private:
    QString statement_;
    std::optional<QSqlQuery> query_;
};

// Ids live as text in the grids; the id columns are numbers.
QVariant IdParameter(const QString& id);

} // namespace telva::maintenance
