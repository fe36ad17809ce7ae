#pragma once

#include "maintenance/NameRecords.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace telva::maintenance {

// The statements on TELVA_APPS and TELVA_APP_COMPONENTS: the applications list and entry.

// APP_ID and APP_NAME of every application, ordered by name.
LoadResult<NameRecord> ListApplications();
// Deletes the application's own row only: its components and the licences naming it stay.
std::optional<DbFailure> DeleteApplication(const QString& id);

struct ApplicationFields {
    QString Name;
    QString OwnerId;
    QString WebLicense;
    bool RequiresLicense = true;
    bool PerMedia = false;
};

// A row of the components grid; loaded rows are marked "Update".
struct ComponentRow {
    QString Id;
    QString Name;
    QString Description;
    QString Marker;
};

struct LoadedApplication {
    bool Found = false;
    ApplicationFields Fields;
    // Empty when the owner the application names no longer exists.
    std::optional<QString> OwnerName;
    QDate DateEdited;
    QList<ComponentRow> Components;
};

struct ApplicationLoad {
    LoadedApplication Application;
    std::optional<DbFailure> Failure;
};

// One application with its owner's name and its components in the database's order.
ApplicationLoad LoadApplication(const QString& id);

struct ApplicationSaveOutcome {
    // The application's id: the one edited, or the one the database gave the new row.
    QString AppId;
    // The new row's id could not be found; no components were stored.
    bool HeaderMissing = false;
    // The application being edited is gone from the database: nothing was stored.
    bool RecordMissing = false;
    std::optional<DbFailure> Failure;
};

// Names, web address, component names and descriptions lose their apostrophes. Adding stamps
// APP_DATE_EDITED with today and stores every component row; editing leaves the date as it
// was, inserts the rows marked "Insert" and writes back all others by id, unless the
// application's row has gone (RecordMissing), so that no component is left without one. One
// statement per row: what ran before a failure stays stored.
ApplicationSaveOutcome AddApplication(const ApplicationFields& fields, const QList<ComponentRow>& components);
ApplicationSaveOutcome UpdateApplication(const QString& appId, const ApplicationFields& fields,
                                         const QList<ComponentRow>& components);

// Deletes one component at once, whether or not the application is saved afterwards.
std::optional<DbFailure> DeleteComponent(const QString& exeId);

} // namespace telva::maintenance
