/*
 * Runs SQL on the shared connection and turns each failed step into a DbFailure, with an empty
 * optional meaning success. WithDatabase brackets a piece of work with opening and closing; the
 * other functions expect to be called inside such a bracket.
 */
#include "maintenance/Statements.h"

#include "db/Database.h"

namespace telva::maintenance {

std::optional<DbFailure> Prepare(QSqlQuery& query, const QString& statement)
{
    if (!query.prepare(statement))
        return FailureOf(query);
    return std::nullopt;
}

std::optional<DbFailure> Execute(QSqlQuery& query, const QVariantList& values)
{
    // Binding by position replaces the values of an earlier run, which lets a prepared query be
    // executed again.
    for (qsizetype position = 0; position < values.size(); ++position)
        query.bindValue(int(position), values.at(position));
    if (!query.exec())
        return FailureOf(query);
    return std::nullopt;
}

std::optional<DbFailure> RunStatement(const QString& statement, const QVariantList& values)
{
    QSqlQuery query(db::DbConnection());
    if (auto failure = Prepare(query, statement))
        return failure;
    return Execute(query, values);
}

std::optional<DbFailure> RunStatement(const QString& statement, const QVariantList& values, int& rowsAffected)
{
    // Cleared first, so a failed prepare or execute leaves 0 and not the caller's old value.
    rowsAffected = 0;
    QSqlQuery query(db::DbConnection());
    if (auto failure = Prepare(query, statement))
        return failure;
    if (auto failure = Execute(query, values))
        return failure;
    rowsAffected = query.numRowsAffected();
    return std::nullopt;
}

std::optional<DbFailure> WithDatabase(const std::function<std::optional<DbFailure>()>& work)
{
    if (!db::OpenDatabase())
        return NotConnectedFailure();
    std::optional<DbFailure> failure = work();
    // The connection is closed even when the work failed, and the work's failure is then the one
    // returned.
    if (!db::CloseDatabase())
        return failure ? failure : NotConnectedFailure();
    return failure;
}

std::optional<DbFailure> RepeatedStatement::Run(const QVariantList& values)
{
    if (!query_) {
        query_.emplace(db::DbConnection());
        if (auto failure = Prepare(*query_, statement_)) {
            // Dropping the unprepared query makes the next Run prepare again instead of executing
            // it.
            query_.reset();
            return failure;
        }
    }
    return Execute(*query_, values);
}

QVariant IdParameter(const QString& id)
{
    bool ok = false;
    // " 42 " gives 42, while "42a" and an empty text give a Null of the same number type.
    const qlonglong number = id.trimmed().toLongLong(&ok);
    // A text that is no id matches no row, as a Null never equals anything.
    return ok ? QVariant(number) : QVariant(QMetaType::fromType<qlonglong>());
}

} // namespace telva::maintenance
