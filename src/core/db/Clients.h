#pragma once

#include <QList>
#include <QString>

namespace telva::db {

struct ClientRow {
    QString Id; // CLIENT_ID in text form
    QString Name;
};

// TELVA_CLIENTS ordered by CLIENT_NAME, read on a connection of its own. A failure to
// connect ends the process (see OpenDatabase); the list is then empty.
QList<ClientRow> ListClientsByName();

} // namespace telva::db
