#include "db/Clients.h"

#include "db/Database.h"

#include <QSqlQuery>

namespace telva::db {

QList<ClientRow> ListClientsByName()
{
    QList<ClientRow> clients;
    if (!OpenDatabase())
        return clients;
    {
        QSqlQuery query(DbConnection());
        query.setForwardOnly(true);
        if (query.exec(QStringLiteral("SELECT CLIENT_ID, CLIENT_NAME FROM TELVA_CLIENTS ORDER BY CLIENT_NAME"))) {
            while (query.next())
                clients.append({query.value(0).toString(), query.value(1).toString()});
        }
    }
    CloseDatabase();
    return clients;
}

} // namespace telva::db
