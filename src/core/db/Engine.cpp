/*
 * Tells which database engine is behind a Qt connection and what kind of error a statement failed
 * with, by asking ODBC directly through the handles that Qt's driver gives out. Both questions
 * pass the same driver check first, and whatever cannot be answered ends as an empty text, which
 * EngineOf turns into Other. The SQLSTATE lookup falls back on the engine's name to recognise
 * SQLite's constraint failures.
 */
#include "db/Engine.h"

#include "db/OdbcHandle.h"

#include <QSqlDriver>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

#include <array>

namespace telva::db {
namespace {

bool IsOdbcDriver(const QSqlDriver* driver)
{
    return driver != nullptr && qstrcmp(driver->metaObject()->className(), "QODBCDriver") == 0;
}

QString DbmsName(const QSqlDriver* driver)
{
    if (!IsOdbcDriver(driver) || !driver->isOpen())
        return {};
    SQLHANDLE connection = OdbcHandleOf(driver->handle());
    if (connection == nullptr)
        return {};
    // Zero-filled and passed with its full size, so the name read below ends at a terminator and
    // the returned length is not needed.
    std::array<SQLCHAR, 256> name{};
    SQLSMALLINT length = 0;
    const SQLRETURN result = SQLGetInfo(connection, SQL_DBMS_NAME, name.data(), SQLSMALLINT(name.size()), &length);
    if (!SQL_SUCCEEDED(result))
        return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(name.data()));
}

} // namespace

Engine EngineOf(const QSqlDatabase& connection)
{
    const QString name = DbmsName(connection.driver());
    if (name.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return Engine::SQLite;
    if (name.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return Engine::PostgreSQL;
    return Engine::Other;
}

QString EngineName(Engine engine)
{
    switch (engine) {
    case Engine::SQLite:
        return QStringLiteral("SQLite");
    case Engine::PostgreSQL:
        return QStringLiteral("PostgreSQL");
    case Engine::Other:
        break;
    }
    return QStringLiteral("Other");
}

QString SqlStateOf(const QSqlQuery& query)
{
    if (!IsOdbcDriver(query.driver()) || query.result() == nullptr)
        return {};
    SQLHANDLE statement = OdbcHandleOf(query.result()->handle());
    if (statement == nullptr)
        return {};
    std::array<SQLCHAR, 6> state{};
    SQLINTEGER nativeCode = 0;
    // Only the state and the native code matter here; a message cut to fit 16 characters still
    // counts as success with SQL_SUCCEEDED.
    std::array<SQLCHAR, 16> message{};
    SQLSMALLINT messageLength = 0;
    const SQLRETURN result = SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state.data(), &nativeCode, message.data(),
                                           SQLSMALLINT(message.size()), &messageLength);
    if (!SQL_SUCCEEDED(result))
        return {};
    QString sqlState = QString::fromLatin1(reinterpret_cast<const char*>(state.data()));
    constexpr SQLINTEGER kSqliteConstraint = 19;
    // The engine is asked last because 19 means a constraint only on SQLite: HY000 with 19 becomes
    // 23000 there, but stays HY000 on any other engine.
    if ((sqlState == QLatin1String("S1000") || sqlState == QLatin1String("HY000")) && nativeCode == kSqliteConstraint
        && DbmsName(query.driver()).contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return QStringLiteral("23000");
    return sqlState;
}

bool IsConstraintViolation(const QString& sqlState) { return sqlState.startsWith(QLatin1String("23")); }

} // namespace telva::db
