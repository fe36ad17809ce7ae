#include "db/Clients.h"

#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace telva::db {

QList<ClientRow> ListClientsByName()
{
    return ReadClientsByName().Rows;
}

ClientsReading ReadClientsByName()
{
    ClientsReading reading;
    if (!OpenDatabase()) {
        reading.Error = LastOpenError();
        return reading;
    }
    reading = ReadClientsByName(DbConnection());
    CloseDatabase();
    return reading;
}

const ClientRow* ClientWithId(const QList<ClientRow>& rows, const QString& id)
{
    const auto found = std::find_if(rows.cbegin(), rows.cend(), [&id](const ClientRow& row) { return row.Id == id; });
    return found != rows.cend() ? &*found : nullptr;
}

ClientsReading ReadClientsByName(const QSqlDatabase& connection)
{
    ClientsReading reading;
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT CLIENT_ID, CLIENT_NAME FROM TELVA_CLIENTS ORDER BY CLIENT_NAME"))) {
        while (query.next())
            reading.Rows.append({query.value(0).toString(), query.value(1).toString()});
    } else {
        reading.Error = query.lastError().text();
    }
    return reading;
}

} // namespace telva::db
