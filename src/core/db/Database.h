#pragma once

#include <QSqlDatabase>
#include <QString>

namespace telva::db {

// Every database operation opens its own connection on the TELVA data source and closes
// it when done; none is held while the operator works. On failure both show their
// message and end the process; they give false then (a test's recording desktop returns).
bool OpenDatabase();
// Why the last OpenDatabase failed, in the driver's words; empty after a success.
QString LastOpenError();
// Also fails when a transaction was left open on the connection: it is rolled back, so
// nothing half-written stays behind and the database file is not left locked.
bool CloseDatabase();
// The connection opened by OpenDatabase; invalid while none is open.
QSqlDatabase DbConnection();

// How long a statement waits for a database that another connection holds before it fails:
// telva.ini's Database/BusyTimeout in milliseconds, 5000 when missing or not a positive number.
int BusyTimeoutMs();

// The data source name; TELVA unless the environment says otherwise (TELVA_DSN, tests only).
QString DataSourceName();

// What a connection is opened with: read on the user-interface thread (the settings file and the
// environment), so that work on another thread opens its own connection with the same values.
struct ConnectionSettings {
    QString DataSource;
    QString Password;
    int BusyTimeoutMs = 0;
    // For work that rolls its whole transaction back whenever a statement fails: the PostgreSQL
    // driver then wraps no statement in a savepoint of its own (a round trip each) and rolls the
    // transaction back itself on a failure. Other drivers ignore it.
    bool RollsBackWholeTransactions = false;
};
ConnectionSettings CurrentConnectionSettings();

// A connection of its own under `name`, for work on a thread other than the user-interface
// thread: opened, used and closed on the thread that calls these, and never showing a message.
// OpenConnection gives empty text on success, else the driver's reason (the connection is then
// removed again). CloseConnection also removes it, and gives false when a transaction was left
// open on it (it is rolled back).
[[nodiscard]] QString OpenConnection(const QString& name, const ConnectionSettings& settings);
bool CloseConnection(const QString& name);

// Points a QODBC connection at a data source by name with an empty user name (Qt then
// connects by data source name) and the password, quoted so that a ';' or '}' in it stays
// part of the password instead of ending it.
void SetDataSource(QSqlDatabase& connection, const QString& dataSourceName, const QString& password);

} // namespace telva::db
