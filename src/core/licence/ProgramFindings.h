#pragma once

#include "licence/LicenceAudit.h"

#include <QHash>
#include <QList>
#include <QString>

namespace telva {

struct ProgramFinding;

// The noted programs of one kind, in matching order: each program is in one of them.
enum class NotedKind {
    FoundByContent, // not named ".EXE", found by its content
    IdentifiedByVersionInformation, // an ".EXE" known by its version information alone
    VersionInformationDisagrees, // an ".EXE" known by its name, its version information naming another application
};
QList<NotedProgram> NotedProgramsOf(const LicenceAuditResult& result, NotedKind kind);

// The noted programs by listed path, for the screens and the JSON that look them up per executable.
QHash<QString, NotedProgram> NotedProgramsByPath(const LicenceAuditResult& result);

// What the matching records of one classed program; sizes are of the files of found.
NotedProgram NoteOf(const ProgramFinding& finding, bool foundByContent, const QString& sizeText);

// "found by content: MASTER.EXE", the finding's note, or both; for the applications screen's tooltips.
QString FindingText(const NotedProgram& program);

// One line of the report's sections: the path (an archive's file by its place in the archive), its
// size, what its version information calls it and the finding's note. Control characters are escaped.
QString NotedProgramLine(const NotedProgram& program);

// How many programs the scan found by content and how many .EXEs their version information
// identified, for the summary and the JSON.
struct ProgramFindingCounts {
    qsizetype FoundByContent = 0;
    qsizetype IdentifiedByVersionInformation = 0;
    [[nodiscard]] bool Any() const { return FoundByContent > 0 || IdentifiedByVersionInformation > 0; }
};
ProgramFindingCounts CountProgramFindings(const LicenceAuditResult& result);

// The summary's line for them: "Programs found by content: 3, identified by version information: 1",
// each part only when its count is above 0; empty when both are 0, so the summary stays as it was.
QString ProgramFindingsSummaryText(const ProgramFindingCounts& counts);

} // namespace telva
