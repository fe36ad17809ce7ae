/*
 * Fills an empty database with linked example rows in one transaction. AddExampleData first counts
 * the existing rows, then WriteExamples inserts clients and owners before the applications,
 * because an application stores its owner's id and a licence its client's. Each new id is read
 * back by name before the rows that refer to it are written. Every step goes through one Writer,
 * which keeps the error text; the first failure stops the work and rolls everything back.
 */
#include "db/ExampleData.h"

#include "db/Values.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <optional>

namespace telva::db {
namespace {

// Owner must equal one of the owner names inserted by WriteExamples, since it is looked up there
// to get the id. The pointers refer to string literals and need no owner.
struct ExampleApplication {
    const char* Name;
    const char* Owner;
    const char* WebLicense;
    bool RequiresLicense;
    QList<QPair<const char*, const char*>> Components; // executable, description
};

// Runs the statements and remembers why the last failing one failed. A success does not clear
// error_, so Error() means something only right after a method reported failure. The connection is
// a copy that shares the underlying one, so these statements take part in the transaction
// AddExampleData opens.
class Writer {
public:
    explicit Writer(const QSqlDatabase& connection) : connection_(connection) {}

    // Values are bound by position: the list must hold one value for each question mark, in the
    // order of the column list.
    bool Exec(const QString& statement, const QVariantList& values)
    {
        QSqlQuery query(connection_);
        if (!query.prepare(statement)) {
            error_ = query.lastError().text();
            return false;
        }
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            error_ = query.lastError().text();
            return false;
        }
        return true;
    }

    // QODBC has no last-insert id; the example names are unique, so the new id is found by name.
    std::optional<int> IdByName(const QString& query, const QString& name)
    {
        QSqlQuery select(connection_);
        select.setForwardOnly(true);
        if (!select.prepare(query)) {
            error_ = select.lastError().text();
            return std::nullopt;
        }
        select.addBindValue(name);
        // A select that finds nothing is no driver error: exec succeeds, next gives false and
        // lastError is not valid. That case gets its own text below, so that a failure is not
        // reported without a reason.
        if (!select.exec() || !select.next()) {
            error_ = select.lastError().isValid() ? select.lastError().text() : QStringLiteral("no row for ") + name;
            return std::nullopt;
        }
        return select.value(0).toInt();
    }

    // Three answers: true at the first table with a row, false after all the listed tables counted
    // zero, and nullopt when a count could not run, for example because the table does not exist.
    std::optional<bool> HoldsData()
    {
        // A table name cannot be bound as a parameter, so it is put into the statement text; the
        // names come from this fixed list only.
        for (const char* table : {"TELVA_CLIENTS", "TELVA_OWNERS", "TELVA_APPS", "TELVA_APP_COMPONENTS", "TELVA_LICENSES"}) {
            QSqlQuery query(connection_);
            query.setForwardOnly(true);
            if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)) || !query.next()) {
                error_ = query.lastError().text();
                return std::nullopt;
            }
            if (query.value(0).toLongLong() > 0)
                return true;
        }
        return false;
    }

    [[nodiscard]] const QString& Error() const { return error_; }

private:
    QSqlDatabase connection_;
    QString error_;
};

// Must be one of the client names inserted by WriteExamples, otherwise the lookup of its id finds
// no row and the whole set is rolled back.
const char* const kLicensedClient = "Example Client A";

const QList<ExampleApplication>& Applications()
{
    // Static, so every call gives the same elements at the same addresses; WriteExamples compares
    // addresses to recognise the first entry. The order matters too: whichever application stands
    // first receives the licence.
    static const QList<ExampleApplication> applications = {
        {"Example Application A (licence held by Example Client A)",
         "Example Owner A",
         "https://www.example.com/licences/application-a",
         true,
         {{"EXAMPLEA_SETUP.EXE", "Example setup program of Application A"},
          {"EXAMPLEA.EXE", "Example program of Application A"}}},
        {"Example Application B (licence needed, held by nobody)",
         "Example Owner B",
         "https://www.example.com/licences/application-b",
         true,
         {{"EXAMPLEB_SETUP.EXE", "Example setup program of Application B"}}},
        {"Example Application C (no licence needed)",
         "Example Owner A",
         "",
         false,
         {{"EXAMPLEC_SETUP.EXE", "Example setup program of Application C"},
          {"EXAMPLEC_VIEWER.EXE", "Example viewer of Application C"}}},
    };
    return applications;
}

bool WriteExamples(Writer& writer)
{
    // Read once, so that all rows carry the same date even when the run passes midnight.
    const QDate today = QDate::currentDate();
    for (const char* client : {"Example Client A", "Example Client B"}) {
        if (!writer.Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"), {QLatin1String(client)}))
            return false;
    }
    for (const char* owner : {"Example Owner A", "Example Owner B"}) {
        if (!writer.Exec(QStringLiteral("INSERT INTO TELVA_OWNERS (OWNER_NAME) VALUES (?)"), {QLatin1String(owner)}))
            return false;
    }
    const std::optional<int> licensedClient = writer.IdByName(
        QStringLiteral("SELECT CLIENT_ID FROM TELVA_CLIENTS WHERE CLIENT_NAME = ?"), QLatin1String(kLicensedClient));
    if (!licensedClient)
        return false;
    for (const ExampleApplication& application : Applications()) {
        const std::optional<int> owner = writer.IdByName(
            QStringLiteral("SELECT OWNER_ID FROM TELVA_OWNERS WHERE OWNER_NAME = ?"), QLatin1String(application.Owner));
        if (!owner)
            return false;
        // APP_OWNER takes the id found above, not the owner's name.
        if (!writer.Exec(QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_OWNER, APP_WEB_LICENSE, APP_DATE_EDITED, "
                                        "APP_LICENSE_PER_MEDIA, APP_REQUIRES_LICENSE) VALUES (?, ?, ?, ?, ?, ?)"),
                         {QLatin1String(application.Name), *owner, QLatin1String(application.WebLicense),
                          DateParameter(today), BoolParameter(false), BoolParameter(application.RequiresLicense)}))
            return false;
        const std::optional<int> appId = writer.IdByName(
            QStringLiteral("SELECT APP_ID FROM TELVA_APPS WHERE APP_NAME = ?"), QLatin1String(application.Name));
        if (!appId)
            return false;
        // The schema has no foreign keys, so the database would not refuse a wrong application id
        // here; the link rests on the id just read back.
        for (const auto& [exeName, description] : application.Components) {
            if (!writer.Exec(
                    QStringLiteral("INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME, EXE_DESCRIPTION) VALUES (?, ?, ?)"),
                    {*appId, QLatin1String(exeName), QLatin1String(description)}))
                return false;
        }
        // The first application is the licensed one; the second needs a licence nobody holds.
        if (&application == &Applications().front()) {
            // The client id is bound as text, 7 as "7", while the application id is bound as a
            // number.
            if (!writer.Exec(QStringLiteral("INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP, LICENSE_DATE_ADDED, "
                                            "LICENSE_PERMINANT) VALUES (?, ?, ?, ?)"),
                             {QString::number(*licensedClient), *appId, DateParameter(today), BoolParameter(true)}))
                return false;
        }
    }
    return true;
}

} // namespace

ExampleResult AddExampleData(QSqlDatabase connection)
{
    Writer writer(connection);
    const std::optional<bool> holdsData = writer.HoldsData();
    if (!holdsData)
        return {ExampleOutcome::Failed, writer.Error()};
    if (*holdsData)
        return {ExampleOutcome::AlreadyHoldsData, {}};
    if (!connection.transaction())
        return {ExampleOutcome::Failed, connection.lastError().text()};
    // The reason comes from the writer, because the error belongs to the failed query and not to
    // the connection.
    if (!WriteExamples(writer)) {
        connection.rollback();
        return {ExampleOutcome::Failed, writer.Error()};
    }
    if (!connection.commit()) {
        // Taken before the rollback, which runs on the same connection and could replace its last
        // error.
        const QString error = connection.lastError().text();
        connection.rollback();
        return {ExampleOutcome::Failed, error};
    }
    return {ExampleOutcome::Added, {}};
}

} // namespace telva::db
