#include "db/Database.h"

#include "db/Engine.h"
#include "db/OdbcHandle.h"
#include "shell/Services.h"
#include "shell/Settings.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

namespace telva::db {
namespace {

const QString kConnectionName = QStringLiteral("TELVA");
constexpr int kDefaultBusyTimeoutMs = 5000;

QString& LastOpenErrorText()
{
    static QString text;
    return text;
}

void EndWith(const QString& message)
{
    ShowMessage(message, MessageIcon::Error);
    Desktop().EndProcess(1);
}

// QODBC turns autocommit off for a transaction and back on when it ends.
bool HasOpenTransaction(const QSqlDatabase& connection)
{
    SQLHANDLE dbc = ConnectionHandleOf(connection);
    if (dbc == nullptr)
        return false;
    SQLULEN autocommit = SQL_AUTOCOMMIT_ON;
    const SQLRETURN result = SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr);
    return SQL_SUCCEEDED(result) && autocommit == SQL_AUTOCOMMIT_OFF;
}

// Past the busy timeout a statement fails with the database's reason instead of waiting,
// so that the operator learns that another workstation holds the database. The SQLite
// driver takes it as its Timeout option; PostgreSQL as the session's lock_timeout.
void SetBusyTimeout(QSqlDatabase& connection, int busyTimeoutMs)
{
    connection.setDatabaseName(connection.databaseName() + QStringLiteral(";Timeout=%1").arg(busyTimeoutMs));
}

void ApplyBusyTimeout(const QSqlDatabase& connection, int busyTimeoutMs)
{
    if (EngineOf(connection) != Engine::PostgreSQL)
        return;
    QSqlQuery query(connection);
    query.prepare(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"));
    query.addBindValue(QStringLiteral("%1ms").arg(busyTimeoutMs));
    query.exec();
}

} // namespace

QString LastOpenError()
{
    return LastOpenErrorText();
}

int BusyTimeoutMs()
{
    bool ok = false;
    const int value = ReadSetting(QStringLiteral("Database"), QStringLiteral("BusyTimeout "), QString()).toInt(&ok);
    return ok && value > 0 ? value : kDefaultBusyTimeoutMs;
}

QString DataSourceName()
{
    const QString name = qEnvironmentVariable("TELVA_DSN");
    return name.isEmpty() ? QStringLiteral("TELVA") : name;
}

void SetDataSource(QSqlDatabase& connection, const QString& dataSourceName, const QString& password)
{
    // The data source name alone: unixODBC then finds the driver and its settings itself.
    connection.setDatabaseName(dataSourceName);
    connection.setUserName(QString());
    if (password.isEmpty()) {
        connection.setPassword(QString());
        return;
    }
    // QODBC appends ";PWD=" + password to the connection string; braces keep it one value.
    QString quoted = password;
    quoted.replace(QLatin1Char('}'), QStringLiteral("}}"));
    connection.setPassword(QLatin1Char('{') + quoted + QLatin1Char('}'));
}

ConnectionSettings CurrentConnectionSettings()
{
    return {DataSourceName(), qEnvironmentVariable("TELVA_DB_PASSWORD"), BusyTimeoutMs()};
}

QString OpenConnection(const QString& name, const ConnectionSettings& settings)
{
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QString error;
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        SetDataSource(connection, settings.DataSource, settings.Password);
        SetBusyTimeout(connection, settings.BusyTimeoutMs);
        // psqlODBC's "level of rollback on errors" rides on its protocol option: 1 is the transaction.
        if (settings.RollsBackWholeTransactions)
            connection.setDatabaseName(connection.databaseName() + QStringLiteral(";Protocol=7.4-1"));
        if (connection.open()) {
            ApplyBusyTimeout(connection, settings.BusyTimeoutMs);
            return {};
        }
        error = connection.lastError().text().trimmed();
    }
    QSqlDatabase::removeDatabase(name);
    if (error.isEmpty())
        error = QStringLiteral("the data source %1 could not be opened").arg(settings.DataSource);
    return error;
}

bool CloseConnection(const QString& name)
{
    if (!QSqlDatabase::contains(name))
        return true;
    bool closed = true;
    {
        QSqlDatabase connection = QSqlDatabase::database(name, false);
        if (connection.isOpen() && HasOpenTransaction(connection)) {
            // The driver would refuse to disconnect and Qt would drop the handle anyway,
            // leaving the connection and its locks behind.
            connection.rollback();
            closed = false;
        }
        connection.close();
    }
    QSqlDatabase::removeDatabase(name);
    return closed;
}

bool OpenDatabase()
{
    LastOpenErrorText() = OpenConnection(kConnectionName, CurrentConnectionSettings());
    if (LastOpenErrorText().isEmpty())
        return true;
    EndWith(QStringLiteral("Could not connect to the TELVA Database.  Database may be deleted or moved, network "
                           "may be down or ODBC settings may be incorrect.  Can not continue."));
    return false;
}

QSqlDatabase DbConnection()
{
    if (!QSqlDatabase::contains(kConnectionName))
        return {};
    return QSqlDatabase::database(kConnectionName, false);
}

bool CloseDatabase()
{
    if (CloseConnection(kConnectionName))
        return true;
    EndWith(QStringLiteral("Could not disconnect to the TELVA Database.  Database may be deleted or moved, "
                           "network may be down or ODBC settings may be incorrect.  Can not continue."));
    return false;
}

} // namespace telva::db
