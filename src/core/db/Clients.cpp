/*
 * Reads the client list in name order, either on a connection it opens and closes itself or on one
 * the caller has open, and finds a client in such a list.
 */
#include "db/Clients.h"

#include "db/BlockRead.h"
#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace telva::db {

QList<ClientRow> ListClientsByName()
{
    return ReadClientsByName().Rows;
}

namespace {

QString ClientsByName()
{
    // Both readers take the columns by position, id first.
    return QStringLiteral("SELECT CLIENT_ID, CLIENT_NAME FROM TELVA_CLIENTS ORDER BY CLIENT_NAME");
}

// Through QSqlQuery, whose failures read as every other statement's of the screens.
ClientsReading ReadThroughQuery(const QSqlDatabase& connection)
{
    ClientsReading reading;
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    if (query.exec(ClientsByName())) {
        while (query.next())
            reading.Rows.append({query.value(0).toString(), query.value(1).toString()});
    } else {
        reading.Error = query.lastError().text();
    }
    return reading;
}

} // namespace

ClientsReading ReadClientsByName()
{
    ClientsReading reading;
    if (!OpenDatabase()) {
        reading.Error = LastOpenError();
        return reading;
    }
    // The query is destroyed before this returns, so it no longer uses the connection when that
    // closes.
    reading = ReadThroughQuery(DbConnection());
    CloseDatabase();
    return reading;
}

const ClientRow* ClientWithId(const QList<ClientRow>& rows, const QString& id)
{
    const auto found = std::find_if(rows.cbegin(), rows.cend(), [&id](const ClientRow& row) { return row.Id == id; });
    // Points into rows, so it lasts only while that list lives unchanged.
    return found != rows.cend() ? &*found : nullptr;
}

ClientsReading ReadClientsByName(const QSqlDatabase& connection)
{
    ClientsReading reading;
    // The views end with each visit, hence the copies. After a failure Rows can hold part of the
    // list.
    const auto failure = ReadRows(
        connection, ClientsByName(), {},
        [&reading](FetchedRow row) { reading.Rows.append({row[0].Text.toString(), row[1].Text.toString()}); },
        [&reading] { reading.Rows.clear(); });
    if (failure)
        reading.Error = failure->Text;
    return reading;
}

} // namespace telva::db
