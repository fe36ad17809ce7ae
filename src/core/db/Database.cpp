#include "db/Database.h"

#include "shell/Services.h"

#include <QSqlError>

namespace telva::db {
namespace {

const QString kConnectionName = QStringLiteral("TELVA");

} // namespace

QString DataSourceName()
{
    const QString name = qEnvironmentVariable("TELVA_DSN");
    return name.isEmpty() ? QStringLiteral("TELVA") : name;
}

bool OpenDatabase()
{
    if (QSqlDatabase::contains(kConnectionName))
        QSqlDatabase::removeDatabase(kConnectionName);
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), kConnectionName);
    // The data source name alone: Qt then calls SQLConnect, which unixODBC handles well.
    connection.setDatabaseName(DataSourceName());
    connection.setUserName(QString());
    connection.setPassword(qEnvironmentVariable("TELVA_DB_PASSWORD"));
    if (connection.open())
        return true;
    ShowMessage(QStringLiteral("Could not connect to the TELVA Database.  Database may be deleted or moved, network "
                               "may be down or ODBC settings may be incorrect.  Can not continue."),
                MessageIcon::Error);
    Desktop().EndProcess(1);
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
    if (!QSqlDatabase::contains(kConnectionName))
        return true;
    {
        QSqlDatabase connection = QSqlDatabase::database(kConnectionName, false);
        connection.close();
        if (connection.isOpen()) {
            ShowMessage(QStringLiteral("Could not disconnect to the TELVA Database.  Database may be deleted or moved, "
                                       "network may be down or ODBC settings may be incorrect.  Can not continue."),
                        MessageIcon::Error);
            Desktop().EndProcess(1);
            return false;
        }
    }
    QSqlDatabase::removeDatabase(kConnectionName);
    return true;
}

} // namespace telva::db
