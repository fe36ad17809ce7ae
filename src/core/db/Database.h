#pragma once

#include <QSqlDatabase>
#include <QString>

namespace telva::db {

// Every database operation opens its own connection on the TELVA data source and closes
// it when done; none is held while the operator works. On failure both show their
// message and end the process; they give false then (a test's recording desktop returns).
bool OpenDatabase();
bool CloseDatabase();
// The connection opened by OpenDatabase; invalid while none is open.
QSqlDatabase DbConnection();

// The data source name; TELVA unless the environment says otherwise (TELVA_DSN, tests only).
QString DataSourceName();

} // namespace telva::db
