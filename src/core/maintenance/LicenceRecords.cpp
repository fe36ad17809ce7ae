/*
 * Lists, loads, deletes and saves the licences of a client. The screens name an application by its
 * text while TELVA_LICENSES stores its id, so both saves go through SaveLicence, which looks up
 * the id and hands it to the statement given by AddLicence or UpdateLicence. Reading goes the
 * other way, by a join that turns the id back into a name. A permanent licence is written by a
 * statement that leaves out both dates.
 */
#include "maintenance/LicenceRecords.h"

#include "db/Values.h"
#include "maintenance/Statements.h"
#include "shell/FileHelpers.h"

namespace telva::maintenance {
namespace {

// Finding nothing is not a failure: the function returns no DbFailure and leaves appId as it was,
// so the caller must pass an empty one and test it. Names can repeat, and the ordering makes the
// choice steady: with ids 4 and 9 under one name, 4 is taken.
std::optional<DbFailure> FindApplicationId(const QString& name, QString& appId)
{
    QSqlQuery query(db::DbConnection());
    query.setForwardOnly(true);
    if (auto failure =
            Prepare(query, QStringLiteral("SELECT APP_ID FROM TELVA_APPS WHERE APP_NAME = ? ORDER BY APP_ID")))
        return failure;
    if (auto failure = Execute(query, {name}))
        return failure;
    if (query.next())
        appId = query.value(0).toString();
    return std::nullopt;
}

// The frame shared by adding and updating. write runs only once the application is found, inside
// the same WithDatabase call as the look-up, and what it returns becomes the outcome's Failure.
LicenceSaveOutcome SaveLicence(const LicenceFields& fields,
                               const std::function<std::optional<DbFailure>(const QString& appId)>& write)
{
    LicenceSaveOutcome outcome;
    outcome.Failure = WithDatabase([&]() -> std::optional<DbFailure> {
        QString appId;
        if (auto failure = FindApplicationId(fields.AppName, appId))
            return failure;
        // The application may have been renamed or deleted since the screen listed it. write is
        // not called then, so no licence is stored or changed.
        if (appId.isEmpty()) {
            outcome.ApplicationMissing = true;
            return std::nullopt;
        }
        return write(appId);
    });
    return outcome;
}

} // namespace

// The inner join drops licences whose application no longer exists. Such rows do occur, since
// DeleteApplication leaves licences in place; they stay in the table but are not listed here.
LoadResult<NameRecord> ListClientLicences(const QString& clientCode)
{
    return SelectRows<NameRecord>(
        QStringLiteral("SELECT L.LICENSE_ID, A.APP_NAME FROM TELVA_LICENSES L INNER JOIN TELVA_APPS A ON "
                       "L.LICENSE_APP = A.APP_ID WHERE L.LICENSE_CLIENT = ? ORDER BY A.APP_NAME"),
        {clientCode},
        [](const QSqlQuery& query) { return NameRecord{query.value(0).toString(), NullToEmpty(query.value(1))}; });
}

std::optional<DbFailure> DeleteLicence(const QString& licenceId)
{
    return WithDatabase([&] {
        return RunStatement(QStringLiteral("DELETE FROM TELVA_LICENSES WHERE LICENSE_ID = ?"),
                            {IdParameter(licenceId)});
    });
}

// An unknown id and a licence whose application was deleted look the same: the join returns no
// row, Licence is not assigned and Failure stays empty.
LicenceLoad LoadLicence(const QString& licenceId)
{
    LicenceLoad load;
    load.Failure = WithDatabase([&]() -> std::optional<DbFailure> {
        QSqlQuery query(db::DbConnection());
        query.setForwardOnly(true);
        if (auto failure = Prepare(query, QStringLiteral("SELECT A.APP_NAME, L.LICENSE_VALID_FROM, "
                                                         "L.LICENSE_VALID_TO, L.LICENSE_PERMINANT FROM "
                                                         "TELVA_LICENSES L INNER JOIN TELVA_APPS A ON "
                                                         "L.LICENSE_APP = A.APP_ID WHERE L.LICENSE_ID = ?")))
            return failure;
        if (auto failure = Execute(query, {IdParameter(licenceId)}))
            return failure;
        if (query.next())
            load.Licence = LicenceRecord{NullToEmpty(query.value(0)), db::ToDate(query.value(1)),
                                         db::ToDate(query.value(2)), db::ToBool(query.value(3))};
        return std::nullopt;
    });
    return load;
}

// Applications licensed per media are left out along with those that need no licence. Only names
// are returned, which is what LicenceFields.AppName is matched against on saving.
LoadResult<QString> ListLicensableApplications()
{
    return SelectRows<QString>(QStringLiteral("SELECT APP_NAME FROM TELVA_APPS WHERE APP_REQUIRES_LICENSE = ? AND "
                                              "APP_LICENSE_PER_MEDIA = ? ORDER BY APP_NAME"),
                               {db::BoolParameter(true), db::BoolParameter(false)},
                               [](const QSqlQuery& query) { return NullToEmpty(query.value(0)); });
}

// LICENSE_PERMINANT is placed fourth in both statements so that the first four values serve
// either; the two dates are appended for a licence that is not permanent.
LicenceSaveOutcome AddLicence(const LicenceFields& fields)
{
    return SaveLicence(fields, [&](const QString& appId) {
        QVariantList values = {fields.ClientCode, IdParameter(appId), db::DateParameter(QDate::currentDate()),
                               db::BoolParameter(fields.Permanent)};
        if (fields.Permanent)
            return RunStatement(QStringLiteral("INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP, "
                                               "LICENSE_DATE_ADDED, LICENSE_PERMINANT) VALUES (?, ?, ?, ?)"),
                                values);
        // Valid from must go in before valid to, in the order of the column list; both are dates,
        // so a swap would go unnoticed.
        values << db::DateParameter(fields.ValidFrom) << db::DateParameter(fields.ValidTo);
        return RunStatement(QStringLiteral("INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP, "
                                           "LICENSE_DATE_ADDED, LICENSE_PERMINANT, LICENSE_VALID_FROM, "
                                           "LICENSE_VALID_TO) VALUES (?, ?, ?, ?, ?, ?)"),
                            values);
    });
}

LicenceSaveOutcome UpdateLicence(const QString& licenceId, const LicenceFields& fields)
{
    // Declared outside the lambda because RunStatement fills it there and it is read after
    // SaveLicence has returned.
    int updated = 0;
    LicenceSaveOutcome outcome = SaveLicence(fields, [&](const QString& appId) {
        // The date columns are not named, so a dated licence made permanent keeps its old dates in
        // the row and only the flag changes. LICENSE_DATE_ADDED is left alone in both cases.
        if (fields.Permanent)
            return RunStatement(QStringLiteral("UPDATE TELVA_LICENSES SET LICENSE_CLIENT = ?, LICENSE_APP = ?, "
                                               "LICENSE_PERMINANT = ? WHERE LICENSE_ID = ?"),
                                {fields.ClientCode, IdParameter(appId), db::BoolParameter(true),
                                 IdParameter(licenceId)},
                                updated);
        return RunStatement(QStringLiteral("UPDATE TELVA_LICENSES SET LICENSE_CLIENT = ?, LICENSE_APP = ?, "
                                           "LICENSE_PERMINANT = ?, LICENSE_VALID_FROM = ?, LICENSE_VALID_TO = ? "
                                           "WHERE LICENSE_ID = ?"),
                            {fields.ClientCode, IdParameter(appId), db::BoolParameter(false),
                             db::DateParameter(fields.ValidFrom), db::DateParameter(fields.ValidTo),
                             IdParameter(licenceId)},
                            updated);
    });
    // updated is also 0 when the statement failed or was never run, so those two outcomes are
    // ruled out first. What remains is an UPDATE that ran and matched no row: the licence was
    // deleted in the meantime.
    outcome.RecordMissing = !outcome.Failure && !outcome.ApplicationMissing && updated == 0;
    return outcome;
}

} // namespace telva::maintenance
