#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace telva::db {

struct ClientRow {
    QString Id; // CLIENT_ID in text form
    QString Name;
};

// TELVA_CLIENTS ordered by CLIENT_NAME, read on a connection of its own. A failure to
// connect ends the process (see OpenDatabase); the list is then empty.
QList<ClientRow> ListClientsByName();

// The same rows, or why they could not be read: the database's description of a failing
// query, or the connect failure (the connect message has then been shown as well).
struct ClientsReading {
    QList<ClientRow> Rows;
    QString Error;
    [[nodiscard]] bool Succeeded() const { return Error.isEmpty(); }
};
ClientsReading ReadClientsByName();
// The same on an open connection, which it leaves open, a block of rows at a time (the driver
// is asked nothing about the columns); the error is the query's.
ClientsReading ReadClientsByName(const QSqlDatabase& connection);
// The row of the client whose CLIENT_ID reads as id; null when there is none.
const ClientRow* ClientWithId(const QList<ClientRow>& rows, const QString& id);

} // namespace telva::db
