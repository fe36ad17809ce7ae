#pragma once

#include <QList>
#include <QString>

namespace telva {

struct AuditedExecutable {
    QString ExeName;
    QString ExePath; // as listed in FoundFiles
    QString SizeText;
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

// What the matching of one scan found; kept by the applications results screen and
// read by the report writer.
struct LicenceAuditResult {
    QList<ApplicationGroup> UnlicensedGroups;
    QList<ApplicationGroup> LicensedGroups;
    QList<UnknownProgram> UnknownPrograms;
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
