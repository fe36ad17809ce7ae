#include "licence/ApplicationMatching.h"

#include "shell/FileHelpers.h"
#include "shell/GenericOrder.h"
#include "shell/ScanSession.h"

#include <algorithm>

namespace telva {

ComponentIndex::ComponentIndex(const QList<CatalogueRow>& catalogue)
    : catalogue_(catalogue)
{
    rowsByName_.reserve(catalogue_.size());
    for (qsizetype row = 0; row < catalogue_.size(); ++row)
        rowsByName_[catalogue_.at(row).ExeName.toUpper()].append(row);
}

QList<const CatalogueRow*> ComponentIndex::RowsNamed(const QString& fileName) const
{
    QList<const CatalogueRow*> rows;
    const auto found = rowsByName_.constFind(fileName.toUpper());
    if (found == rowsByName_.cend())
        return rows;
    rows.reserve(found->size());
    for (const qsizetype row : *found)
        rows.append(&catalogue_.at(row));
    return rows;
}

QStringList ExecutablesIn(const SessionList& foundFiles)
{
    QStringList executables;
    if (foundFiles.IsEmpty())
        return executables;
    for (const QString& entry : foundFiles.Entries()) {
        if (entry.endsWith(QLatin1String(".EXE"), Qt::CaseSensitive))
            executables.append(entry);
    }
    return executables;
}

ExecutableMatch MatchExecutable(const QString& path, const ComponentIndex& index, const QSet<qint64>& licensedApps)
{
    ExecutableMatch match;
    match.Path = path;
    match.FileName = FileNameFromPath(path).toUpper();
    for (const CatalogueRow* row : index.RowsNamed(match.FileName)) {
        match.AppName = row->AppName;
        match.Known = true;
        if (!row->RequiresLicence || licensedApps.contains(row->AppId))
            match.Licensed = true;
    }
    return match;
}

QList<ExecutableMatch> MatchAgainstCatalogue(const QStringList& executables, const ComponentIndex& index,
                                             const QSet<qint64>& licensedApps)
{
    QList<ExecutableMatch> matches;
    matches.reserve(executables.size());
    for (const QString& path : executables)
        matches.append(MatchExecutable(path, index, licensedApps));
    return matches;
}

QString ListedFileSizeText(const QString& listedPath)
{
    return FileSizeText(Session().DiskPath(listedPath));
}

void AddApplicationGroups(const QList<ResultRow>& rows, LicenceAuditResult& result)
{
    for (const ResultRow& row : rows) {
        QList<ApplicationGroup>& groups = row.Licensed ? result.LicensedGroups : result.UnlicensedGroups;
        if (groups.isEmpty() || groups.last().AppName != row.AppName) {
            groups.append({row.AppName, row.Licensed, {}});
            ++(row.Licensed ? result.LicensedCount : result.UnlicensedCount);
        }
        groups.last().Executables.append({row.ExeName, row.ExePath, ListedFileSizeText(row.ExePath)});
    }
    result.UnlicensedCaption = QStringLiteral("Unlicensed Applications - ") + QString::number(result.UnlicensedCount);
    result.LicensedCaption = QStringLiteral("Licensed Applications - ") + QString::number(result.LicensedCount);
    result.GroupCountsWritten = true;
}

void SetUnknownPrograms(const QList<ExecutableMatch>& matches, LicenceAuditResult& result)
{
    for (const ExecutableMatch& match : matches) {
        if (!match.Known)
            result.UnknownPrograms.append({match.Path, FileNameFromPath(match.Path), ListedFileSizeText(match.Path)});
    }
    std::stable_sort(result.UnknownPrograms.begin(), result.UnknownPrograms.end(),
                     [](const UnknownProgram& a, const UnknownProgram& b) {
                         return GenericCompare(a.FileName, b.FileName) < 0;
                     });
    result.UnknownCount = static_cast<int>(result.UnknownPrograms.size());
    result.UnknownCaption = QStringLiteral("Unknown Programs - ") + QString::number(result.UnknownCount);
}

} // namespace telva
