#pragma once

#include "maintenance/NameRecords.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace telva::maintenance {

// The statements on TELVA_LICENSES: a client's licences list and the licence entry.

// LICENSE_ID (as Id) and APP_NAME (as Name) of the client's licences, ordered by application
// name; a licence whose application is gone is not listed.
LoadResult<NameRecord> ListClientLicences(const QString& clientCode);
std::optional<DbFailure> DeleteLicence(const QString& licenceId);

struct LicenceRecord {
    QString AppName;
    QDate ValidFrom; // invalid for a database Null
    QDate ValidTo;
    bool Permanent = false;
};

struct LicenceLoad {
    std::optional<LicenceRecord> Licence; // empty when the licence no longer exists
    std::optional<DbFailure> Failure;
};
LicenceLoad LoadLicence(const QString& licenceId);

// Names of the applications that need a licence and are licensed per client, by name.
LoadResult<QString> ListLicensableApplications();

struct LicenceFields {
    QString ClientCode;
    QString AppName;
    bool Permanent = true;
    QDate ValidFrom;
    QDate ValidTo;
};

struct LicenceSaveOutcome {
    // No application of the chosen name exists (any more).
    bool ApplicationMissing = false;
    // The licence being edited is gone from the database: nothing was stored.
    bool RecordMissing = false;
    std::optional<DbFailure> Failure;
};

// The application is found by name (the lowest APP_ID where names repeat). The validity
// dates are written only for a licence that is not permanent; a permanent one keeps what it
// had. Adding stamps LICENSE_DATE_ADDED with today and never checks for an existing licence.
LicenceSaveOutcome AddLicence(const LicenceFields& fields);
LicenceSaveOutcome UpdateLicence(const QString& licenceId, const LicenceFields& fields);

} // namespace telva::maintenance
