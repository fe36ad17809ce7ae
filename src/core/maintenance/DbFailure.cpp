#include "maintenance/DbFailure.h"

#include "db/Database.h"
#include "db/Engine.h"

#include <QSqlError>
#include <QSqlQuery>

namespace telva::maintenance {
namespace {

int NativeNumber(const QSqlError& error)
{
    // QODBC gives the native code as text, several records joined by ';' at times.
    const QString code = error.nativeErrorCode().section(QLatin1Char(';'), 0, 0).trimmed();
    bool ok = false;
    const int number = code.toInt(&ok);
    return ok ? number : 0;
}

// The SQLite driver reports every error as the general HY000 (S1000); its native code 1,
// SQLITE_ERROR, is what SQLite gives for a statement it cannot run (no such table or column,
// a syntax error), the meaning class 42 has on PostgreSQL.
bool IsSqliteSqlError(const DbFailure& failure)
{
    constexpr int kSqliteError = 1;
    return failure.Number == kSqliteError
           && (failure.SqlState == QLatin1String("HY000") || failure.SqlState == QLatin1String("S1000"))
           && db::EngineOf(db::DbConnection()) == db::Engine::SQLite;
}

} // namespace

DbFailure FailureOf(const QSqlQuery& query)
{
    DbFailure failure;
    failure.SqlState = db::SqlStateOf(query);
    const QSqlError error = query.lastError();
    failure.Number = NativeNumber(error);
    failure.Description = error.databaseText().trimmed();
    if (failure.Description.isEmpty())
        failure.Description = error.text().trimmed();
    if (db::IsConstraintViolation(failure.SqlState)) {
        failure.Kind = FailureKind::Constraint;
    } else if (failure.SqlState.startsWith(QLatin1String("42")) || IsSqliteSqlError(failure)) {
        failure.Kind = FailureKind::InvalidStatement;
    }
    return failure;
}

DbFailure NotConnectedFailure()
{
    DbFailure failure;
    failure.Kind = FailureKind::NotConnected;
    return failure;
}

std::optional<Message> SaveFailureMessage(const DbFailure& failure, const QString& constraintText)
{
    switch (failure.Kind) {
    case FailureKind::NotConnected:
        return std::nullopt;
    case FailureKind::Constraint:
        return Message{constraintText, QString(), MessageIcon::Warning, MessageButtons::Ok};
    case FailureKind::InvalidStatement:
        return Message{failure.Description, QString(), MessageIcon::Error, MessageButtons::Ok};
    case FailureKind::Other:
        break;
    }
    return Message{QStringLiteral("Error ") + QString::number(failure.Number)
                       + QStringLiteral(" occurred.  Can not save record."),
                   QString(), MessageIcon::Error, MessageButtons::Ok};
}

std::optional<Message> OperationFailureMessage(const DbFailure& failure)
{
    if (failure.Kind == FailureKind::NotConnected)
        return std::nullopt;
    QString text = QStringLiteral("Error ") + QString::number(failure.Number) + QStringLiteral(" occurred.");
    if (!failure.Description.isEmpty())
        text += QStringLiteral("  ") + failure.Description;
    return Message{text, QString(), MessageIcon::Error, MessageButtons::Ok};
}

std::optional<Message> ImportFailureMessage(const DbFailure& failure, int line)
{
    if (failure.Kind == FailureKind::NotConnected)
        return std::nullopt;
    QString text = QStringLiteral("Error ") + QString::number(failure.Number) + QStringLiteral(" occurred.  Line ")
                   + QString::number(line) + QStringLiteral(" of the file was not imported.");
    if (!failure.Description.isEmpty())
        text += QStringLiteral("  ") + failure.Description;
    return Message{text, QString(), MessageIcon::Error, MessageButtons::Ok};
}

std::optional<Message> LoadFailureMessage(const DbFailure& failure, const QString& module)
{
    if (failure.Kind == FailureKind::NotConnected)
        return std::nullopt;
    return Message{QStringLiteral("Error number ") + QString::number(failure.Number)
                       + QStringLiteral(" occurred in Module ") + module + QLatin1Char('.'),
                   QString(), MessageIcon::None, MessageButtons::Ok};
}

} // namespace telva::maintenance
