/*
 * Turns the applications list and entry screen into SQL with bound parameters, run through
 * WithDatabase or SelectRows. A save writes the application's row first and its components
 * afterwards, because a component row carries the application's id in EXE_APP. When adding,
 * InsertApplicationRow has to discover that id; when editing, the count of updated rows shows
 * whether the application still exists. Inside a lambda the first failing step returns its
 * DbFailure, which ends the work and lands in the outcome's Failure beside whatever was filled in
 * before it.
 */
#include "maintenance/ApplicationRecords.h"

#include "db/Engine.h"
#include "db/Values.h"
#include "maintenance/SaveMarker.h"
#include "maintenance/Statements.h"
#include "shell/FileHelpers.h"

namespace telva::maintenance {
namespace {

// The markers are filled by position: ApplicationValues gives the first three,
// InsertApplicationRow the date, then per media, then requires licence. UpdateApplication names
// the two flags in the opposite order, and as both are booleans a swap would compile and store the
// wrong answers.
const QString kInsertApplication =
    QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_OWNER, APP_WEB_LICENSE, APP_DATE_EDITED, "
                   "APP_LICENSE_PER_MEDIA, APP_REQUIRES_LICENSE) VALUES (?, ?, ?, ?, ?, ?)");
const QString kInsertComponent =
    QStringLiteral("INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME, EXE_DESCRIPTION) VALUES (?, ?, ?)");

// The leading parameters shared by the INSERT and the UPDATE, both of which must therefore begin
// with name, owner and web licence. Callers append the rest in the order of their own statement.
QVariantList ApplicationValues(const ApplicationFields& fields)
{
    return {StripQuotes(fields.Name), IdParameter(fields.OwnerId), StripQuotes(fields.WebLicense)};
}

// The id the database gave the row just inserted on this connection. Names need not be
// unique, so a look-up by name is only the last resort, and then takes the newest such row.
std::optional<DbFailure> InsertApplicationRow(const ApplicationFields& fields, QString& newId)
{
    QVariantList values = ApplicationValues(fields);
    values << db::DateParameter(QDate::currentDate()) << db::BoolParameter(fields.PerMedia)
           << db::BoolParameter(fields.RequiresLicense);
    const db::Engine engine = db::EngineOf(db::DbConnection());
    QSqlQuery insert(db::DbConnection());
    // PostgreSQL hands back the id as a result row of the INSERT itself, so no second query is
    // needed. Without such a row newId stays empty, which AddApplication reports as HeaderMissing.
    if (engine == db::Engine::PostgreSQL) {
        if (auto failure = Prepare(insert, kInsertApplication + QStringLiteral(" RETURNING APP_ID")))
            return failure;
        if (auto failure = Execute(insert, values))
            return failure;
        if (insert.next())
            newId = insert.value(0).toString();
        return std::nullopt;
    }
    if (auto failure = Prepare(insert, kInsertApplication))
        return failure;
    if (auto failure = Execute(insert, values))
        return failure;
    // Ends the INSERT before another query is run on the same connection.
    insert.finish();
    QSqlQuery lookUp(db::DbConnection());
    // last_insert_rowid() belongs to the connection, so it must be asked on the one that ran the
    // INSERT and before any further insert there.
    if (engine == db::Engine::SQLite) {
        if (auto failure = Prepare(lookUp, QStringLiteral("SELECT last_insert_rowid()")))
            return failure;
        if (auto failure = Execute(lookUp, {}))
            return failure;
    } else {
        // The name must be stripped here as it was for the INSERT: "Bob's Tool" is stored as "Bobs
        // Tool" and would not be found as typed.
        if (auto failure = Prepare(lookUp, QStringLiteral("SELECT MAX(APP_ID) FROM TELVA_APPS WHERE APP_NAME = ?")))
            return failure;
        if (auto failure = Execute(lookUp, {StripQuotes(fields.Name)}))
            return failure;
    }
    // A row alone proves nothing: MAX over no matching rows still returns one row holding NULL,
    // and last_insert_rowid() is 0 when nothing was inserted. In both cases newId is left empty.
    if (lookUp.next() && !lookUp.value(0).isNull() && lookUp.value(0).toLongLong() > 0)
        newId = lookUp.value(0).toString();
    return std::nullopt;
}

} // namespace

LoadResult<NameRecord> ListApplications()
{
    return SelectRows<NameRecord>(
        QStringLiteral("SELECT APP_ID, APP_NAME FROM TELVA_APPS ORDER BY APP_NAME"), {},
        [](const QSqlQuery& query) { return NameRecord{query.value(0).toString(), NullToEmpty(query.value(1))}; });
}

// The number of deleted rows is not asked for, so an id that is already gone is not told apart
// from one just deleted.
std::optional<DbFailure> DeleteApplication(const QString& id)
{
    return WithDatabase([&] {
        return RunStatement(QStringLiteral("DELETE FROM TELVA_APPS WHERE APP_ID = ?"), {IdParameter(id)});
    });
}

// Runs up to three queries in one WithDatabase call: the application, its owner, its components.
// An unknown id is no failure: Found stays false and Failure empty. After a failure the parts read
// earlier remain in the result, so check Failure before using them.
ApplicationLoad LoadApplication(const QString& id)
{
    ApplicationLoad load;
    LoadedApplication& application = load.Application;
    load.Failure = WithDatabase([&]() -> std::optional<DbFailure> {
        {
            QSqlQuery query(db::DbConnection());
            // Rows are read once from first to last, so the driver need not keep them for going
            // back. Qt wants this set before the statement is prepared.
            query.setForwardOnly(true);
            if (auto failure = Prepare(query, QStringLiteral("SELECT APP_NAME, APP_OWNER, APP_REQUIRES_LICENSE, "
                                                             "APP_LICENSE_PER_MEDIA, APP_WEB_LICENSE, APP_DATE_EDITED "
                                                             "FROM TELVA_APPS WHERE APP_ID = ?")))
                return failure;
            if (auto failure = Execute(query, {IdParameter(id)}))
                return failure;
            if (query.next()) {
                application.Found = true;
                application.Fields.Name = NullToEmpty(query.value(0));
                // A NULL owner becomes an empty id, which makes the owner query below be skipped.
                application.Fields.OwnerId = query.value(1).isNull() ? QString() : query.value(1).toString();
                application.Fields.RequiresLicense = db::ToBool(query.value(2));
                application.Fields.PerMedia = db::ToBool(query.value(3));
                application.Fields.WebLicense = NullToEmpty(query.value(4));
                application.DateEdited = db::ToDate(query.value(5));
            }
        }
        if (application.Found && !application.Fields.OwnerId.isEmpty()) {
            // An application whose owner was deleted still opens, with no owner chosen.
            QSqlQuery owner(db::DbConnection());
            owner.setForwardOnly(true);
            if (auto failure = Prepare(owner, QStringLiteral("SELECT OWNER_NAME FROM TELVA_OWNERS WHERE OWNER_ID = ?")))
                return failure;
            if (auto failure = Execute(owner, {IdParameter(application.Fields.OwnerId)}))
                return failure;
            // Without a row OwnerName stays unset, which differs from an owner whose name is NULL:
            // that one gives an empty text.
            if (owner.next())
                application.OwnerName = NullToEmpty(owner.value(0));
        }
        QSqlQuery components(db::DbConnection());
        components.setForwardOnly(true);
        if (auto failure = Prepare(components, QStringLiteral("SELECT EXE_ID, EXE_NAME, EXE_DESCRIPTION FROM "
                                                              "TELVA_APP_COMPONENTS WHERE EXE_APP = ?")))
            return failure;
        if (auto failure = Execute(components, {IdParameter(id)}))
            return failure;
        // The marker makes UpdateApplication write these rows back by EXE_ID rather than insert
        // them a second time.
        while (components.next())
            application.Components.append({components.value(0).toString(), NullToEmpty(components.value(1)),
                                           NullToEmpty(components.value(2)), MarkerUpdate()});
        return std::nullopt;
    });
    return load;
}

// Inserts the application, then its components under the new id. Markers are not looked at, since
// no component can be stored yet. If a component fails, AppId is already set, so the outcome
// carries both the new id and the Failure.
ApplicationSaveOutcome AddApplication(const ApplicationFields& fields, const QList<ComponentRow>& components)
{
    ApplicationSaveOutcome outcome;
    outcome.Failure = WithDatabase([&]() -> std::optional<DbFailure> {
        if (auto failure = InsertApplicationRow(fields, outcome.AppId))
            return failure;
        // The INSERT has succeeded by now, so the application's row exists; only its id is
        // unknown, and without it the components could not be tied to it.
        if (outcome.AppId.isEmpty()) {
            outcome.HeaderMissing = true;
            return std::nullopt;
        }
        RepeatedStatement insert(kInsertComponent);
        for (const ComponentRow& component : components) {
            if (auto failure = insert.Run({IdParameter(outcome.AppId), StripQuotes(component.Name),
                                           StripQuotes(component.Description)}))
                return failure;
        }
        return std::nullopt;
    });
    return outcome;
}

ApplicationSaveOutcome UpdateApplication(const QString& appId, const ApplicationFields& fields,
                                         const QList<ComponentRow>& components)
{
    ApplicationSaveOutcome outcome;
    outcome.AppId = appId;
    outcome.Failure = WithDatabase([&]() -> std::optional<DbFailure> {
        QVariantList values = ApplicationValues(fields);
        // Requires licence comes before per media here, and the id comes last for the WHERE
        // clause.
        values << db::BoolParameter(fields.RequiresLicense) << db::BoolParameter(fields.PerMedia) << IdParameter(appId);
        int updated = 0;
        if (auto failure = RunStatement(QStringLiteral("UPDATE TELVA_APPS SET APP_NAME = ?, APP_OWNER = ?, "
                                                       "APP_WEB_LICENSE = ?, APP_REQUIRES_LICENSE = ?, "
                                                       "APP_LICENSE_PER_MEDIA = ? WHERE APP_ID = ?"),
                                        values, updated))
            return failure;
        // Must be checked before the components are touched: inserting them now would leave rows
        // whose EXE_APP names no application.
        if (updated == 0) {
            outcome.RecordMissing = true;
            return std::nullopt;
        }
        RepeatedStatement insert(kInsertComponent);
        RepeatedStatement update(
            QStringLiteral("UPDATE TELVA_APP_COMPONENTS SET EXE_NAME = ?, EXE_DESCRIPTION = ? WHERE EXE_ID = ?"));
        for (const ComponentRow& component : components) {
            const QString name = StripQuotes(component.Name);
            const QString description = StripQuotes(component.Description);
            // The two statements take their parameters in different orders: the insert starts with
            // the application's id, the update ends with the component's own id. A row with an
            // empty or unknown marker counts as an update.
            std::optional<DbFailure> failure =
                component.Marker == MarkerInsert() ? insert.Run({IdParameter(appId), name, description})
                                                   : update.Run({name, description, IdParameter(component.Id)});
            if (failure)
                return failure;
        }
        return std::nullopt;
    });
    return outcome;
}

std::optional<DbFailure> DeleteComponent(const QString& exeId)
{
    return WithDatabase([&] {
        return RunStatement(QStringLiteral("DELETE FROM TELVA_APP_COMPONENTS WHERE EXE_ID = ?"),
                            {IdParameter(exeId)});
    });
}

} // namespace telva::maintenance
