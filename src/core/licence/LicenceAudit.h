#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace telva {

struct AuditedExecutable {
    QString ExeName;
    QString ExePath; // as listed in FoundFiles
    QString SizeText;
    // Its length in bytes (-1: not there) when the audit read it with the size text; whoever
    // needs it otherwise looks it up.
    std::optional<qint64> Length;
};

struct ApplicationGroup {
    QString AppName;
    bool Licensed = false;
    QList<AuditedExecutable> Executables;
};

struct UnknownProgram {
    QString Path; // as listed in FoundFiles
    QString FileName;
    QString SizeText;
};

// A program whose finding says more than its file name: found by its content (not named
// ".EXE"), identified by its version information, or known by its name while its version
// information names another application's executable.
struct NotedProgram {
    QString Path; // as listed
    QString SizeText;
    QString VersionName; // what its version information calls it; empty when it says nothing
    QString Note; // "identified by version information as ..." or the disagreement; else empty
    QString AppName; // the application it is classed as; empty when unknown
    bool Licensed = false;
    bool FoundByContent = false;
    bool IdentifiedByVersionInformation = false;
    bool VersionInformationDisagrees = false;
};

// What the matching of one scan found; kept by the applications results screen and
// read by the report writer.
struct LicenceAuditResult {
    QList<ApplicationGroup> UnlicensedGroups;
    QList<ApplicationGroup> LicensedGroups;
    QList<UnknownProgram> UnknownPrograms;
    // Every program found by content, and the .EXEs identified by or disagreeing with their
    // version information, in the order they were matched.
    QList<NotedProgram> NotedPrograms;
    int UnlicensedCount = 0;
    int LicensedCount = 0;
    int UnknownCount = 0;
    // The captions of the three lists; the group captions keep their first texts when
    // the catalogue is empty, and the group counts are then not handed to the summary.
    QString UnlicensedCaption = QStringLiteral("Un-licensed Programs");
    QString LicensedCaption = QStringLiteral("Licensed Programs / No License Required");
    QString UnknownCaption = QStringLiteral("Unknown Programs");
    bool GroupCountsWritten = false;
};

} // namespace telva
