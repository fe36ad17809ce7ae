#include "licence/ProgramFindings.h"

#include "licence/VersionIdentification.h"
#include "shell/FileHelpers.h"

#include <QStringList>

namespace telva {
namespace {

bool IsOfKind(const NotedProgram& program, NotedKind kind)
{
    switch (kind) {
    case NotedKind::FoundByContent:
        return program.FoundByContent;
    case NotedKind::IdentifiedByVersionInformation:
        return !program.FoundByContent && program.IdentifiedByVersionInformation;
    case NotedKind::VersionInformationDisagrees:
        return !program.FoundByContent && program.VersionInformationDisagrees;
    }
    return false;
}

} // namespace

QList<NotedProgram> NotedProgramsOf(const LicenceAuditResult& result, NotedKind kind)
{
    QList<NotedProgram> programs;
    for (const NotedProgram& program : result.NotedPrograms) {
        if (IsOfKind(program, kind))
            programs.append(program);
    }
    return programs;
}

QHash<QString, NotedProgram> NotedProgramsByPath(const LicenceAuditResult& result)
{
    QHash<QString, NotedProgram> byPath;
    byPath.reserve(result.NotedPrograms.size());
    for (const NotedProgram& program : result.NotedPrograms)
        byPath.insert(program.Path, program);
    return byPath;
}

NotedProgram NoteOf(const ProgramFinding& finding, bool foundByContent, const QString& sizeText)
{
    NotedProgram program;
    program.Path = finding.Match.Path;
    program.SizeText = sizeText;
    program.VersionName = finding.Identity.VersionName();
    program.Note = finding.Note();
    program.AppName = finding.Match.AppName;
    program.Licensed = finding.Match.Licensed;
    program.FoundByContent = foundByContent;
    program.IdentifiedByVersionInformation = finding.Basis == ProgramBasis::VersionInformation;
    program.VersionInformationDisagrees = finding.NamesDisagree;
    return program;
}

QString FindingText(const NotedProgram& program)
{
    QStringList parts;
    if (program.FoundByContent)
        parts << (program.VersionName.isEmpty() ? QStringLiteral("found by content")
                                                : QStringLiteral("found by content: ") + program.VersionName);
    if (!program.Note.isEmpty())
        parts << program.Note;
    return EscapeControlCharacters(parts.join(QStringLiteral("; ")));
}

QString NotedProgramLine(const NotedProgram& program)
{
    QString line = ChangePathIfCompressed(program.Path) + QStringLiteral(" (") + program.SizeText + QLatin1Char(')');
    if (!program.VersionName.isEmpty())
        line += QLatin1Char(' ') + program.VersionName;
    if (!program.Note.isEmpty())
        line += QStringLiteral(" - ") + program.Note;
    return EscapeControlCharacters(line);
}

ProgramFindingCounts CountProgramFindings(const LicenceAuditResult& result)
{
    ProgramFindingCounts counts;
    for (const NotedProgram& program : result.NotedPrograms) {
        if (IsOfKind(program, NotedKind::FoundByContent))
            ++counts.FoundByContent;
        if (IsOfKind(program, NotedKind::IdentifiedByVersionInformation))
            ++counts.IdentifiedByVersionInformation;
    }
    return counts;
}

QString ProgramFindingsSummaryText(const ProgramFindingCounts& counts)
{
    QStringList parts;
    if (counts.FoundByContent > 0)
        parts << QStringLiteral("found by content: ") + QString::number(counts.FoundByContent);
    if (counts.IdentifiedByVersionInformation > 0)
        parts << QStringLiteral("identified by version information: ")
                + QString::number(counts.IdentifiedByVersionInformation);
    return parts.isEmpty() ? QString() : QStringLiteral("Programs ") + parts.join(QStringLiteral(", "));
}

} // namespace telva
