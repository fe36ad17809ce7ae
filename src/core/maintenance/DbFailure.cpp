/*
 * Sorts what the driver says about a failed statement into a FailureKind and words the operator's
 * message from it. FailureOf fills in the state, number and text first, because the tests that
 * choose the kind read them. SQLite needs tests on its native number, as its SQLSTATE is the same
 * for unlike errors. The message functions then work from the DbFailure alone, so they can be
 * called long after the query has gone.
 */
#include "maintenance/DbFailure.h"

#include "db/Database.h"
#include "db/Engine.h"

#include <QSqlError>
#include <QSqlQuery>

namespace telva::maintenance {
namespace {

// Takes the first record only: "208;8180" gives 208. A code that is not a plain number, such as
// PostgreSQL's "42P01", gives 0, so 0 does not mean that there was no error.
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
    // Number 1 with a general state could come from another driver with another meaning, hence the
    // engine test. It stands last, so the connection is looked up only when the rest matches.
    return failure.Number == kSqliteError
           && (failure.SqlState == QLatin1String("HY000") || failure.SqlState == QLatin1String("S1000"))
           && db::EngineOf(db::DbConnection()) == db::Engine::SQLite;
}

// Another connection holds the database: SQLite gives SQLITE_BUSY or SQLITE_LOCKED (the
// driver passes SQLite's code on as the native number, extended codes keep it in their low
// byte); PostgreSQL gives lock_not_available once lock_timeout has passed.
bool IsHeldByAnother(const DbFailure& failure)
{
    // This state is PostgreSQL's own, so it needs no engine test.
    if (failure.SqlState == QLatin1String("55P03"))
        return true;
    constexpr int kSqliteBusy = 5;
    constexpr int kSqliteLocked = 6;
    constexpr int kPrimaryCodeMask = 0xff;
    // SQLite's extended code 517 is 2 * 256 + 5, and the mask leaves 5, busy. On another engine a
    // number with the same low byte, such as 1029, is unrelated, which is why the engine is tested
    // too.
    const int primary = failure.Number & kPrimaryCodeMask;
    return (primary == kSqliteBusy || primary == kSqliteLocked)
           && db::EngineOf(db::DbConnection()) == db::Engine::SQLite;
}

// Leaves the text alone for other kinds than Busy, so callers can pass any failure through it.
QString WithReason(const QString& text, const DbFailure& failure)
{
    if (failure.Kind != FailureKind::Busy || failure.Description.isEmpty())
        return text;
    return text + QLatin1Char('\n') + failure.Description;
}

} // namespace

// The kind starts as Other and changes only when a test matches, so an unfamiliar error still gets
// a message with its number and text.
DbFailure FailureOf(const QSqlQuery& query)
{
    DbFailure failure;
    failure.SqlState = db::SqlStateOf(query);
    const QSqlError error = query.lastError();
    failure.Number = NativeNumber(error);
    // The database's own words come first; error.text() also holds the driver's and serves when
    // the database gave none.
    failure.Description = error.databaseText().trimmed();
    if (failure.Description.isEmpty())
        failure.Description = error.text().trimmed();
    if (db::IsConstraintViolation(failure.SqlState)) {
        failure.Kind = FailureKind::Constraint;
    } else if (IsHeldByAnother(failure)) {
        failure.Kind = FailureKind::Busy;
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

// A refused row shows the screen's text in place of the database's, and a refused statement shows
// the database's text alone. The other kinds show the number.
std::optional<Message> SaveFailureMessage(const DbFailure& failure, const QString& constraintText)
{
    switch (failure.Kind) {
    case FailureKind::NotConnected:
        return std::nullopt;
    case FailureKind::Constraint:
        return Message{constraintText, QString(), MessageIcon::Warning, MessageButtons::Ok};
    case FailureKind::InvalidStatement:
        return Message{failure.Description, QString(), MessageIcon::Error, MessageButtons::Ok};
    // Both use the message below, where WithReason tells them apart. Busy with number 5 and
    // "database is locked" reads "Error 5 occurred.  Can not save record." with the reason on the
    // next line; Other ends after the first.
    case FailureKind::Busy:
    case FailureKind::Other:
        break;
    }
    return Message{WithReason(QStringLiteral("Error ") + QString::number(failure.Number)
                                  + QStringLiteral(" occurred.  Can not save record."),
                              failure),
                   QString(), MessageIcon::Error, MessageButtons::Ok};
}

// Constraint and InvalidStatement get no wording of their own here: the number and description are
// shown for them as well.
std::optional<Message> OperationFailureMessage(const DbFailure& failure)
{
    if (failure.Kind == FailureKind::NotConnected)
        return std::nullopt;
    QString text = QStringLiteral("Error ") + QString::number(failure.Number) + QStringLiteral(" occurred.");
    if (!failure.Description.isEmpty())
        text += QStringLiteral("  ") + failure.Description;
    return Message{text, QString(), MessageIcon::Error, MessageButtons::Ok};
}

// Needs a known line. ImportClients leaves FailedLine unset when the failure belongs to no line,
// for instance a DELETE or commit that failed.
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

// The description is shown for Busy only; for other kinds the number and the module are what the
// operator can pass on.
std::optional<Message> LoadFailureMessage(const DbFailure& failure, const QString& module)
{
    if (failure.Kind == FailureKind::NotConnected)
        return std::nullopt;
    return Message{WithReason(QStringLiteral("Error number ") + QString::number(failure.Number)
                                  + QStringLiteral(" occurred in Module ") + module + QLatin1Char('.'),
                              failure),
                   QString(), MessageIcon::None, MessageButtons::Ok};
}

} // namespace telva::maintenance
