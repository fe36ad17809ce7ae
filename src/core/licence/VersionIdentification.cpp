/*
 * Decides which catalogue application an executable belongs to, by its file name first and by its
 * version information second. ClassifyProgram joins the two answers: names already read go to
 * IdentifyByVersionNames, otherwise IdentifyByVersionInfo opens the file and passes its names to
 * that same function. The catalogue name found there is matched like a file name, and it sets the
 * result only when the file's own name is unknown. Nothing is kept between calls.
 */
#include "licence/VersionIdentification.h"

#include "licence/PeVersionReader.h"
#include "licence/PeVersionResource.h"
#include "licence/VersionInfo.h"

#include <algorithm>

namespace telva {

namespace {

// The file name part of a name some programs give with a folder.
QString BareName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // With no separator both searches give -1, so mid(0) keeps the whole name;
    // "C:\Build/setup.exe" is cut after the later one and gives "SETUP.EXE".
    const qsizetype separator = std::max(trimmed.lastIndexOf(u'\\'), trimmed.lastIndexOf(u'/'));
    return trimmed.mid(separator + 1).toUpper();
}

bool InCatalogue(const ComponentIndex& index, const QString& upperName)
{
    bool found = false;
    if (!upperName.isEmpty())
        index.ForEachRowNamed(upperName, [&found](const CatalogueRow&) { found = true; });
    return found;
}

ProgramVersionNames VersionNamesFrom(const PeByteSource& source)
{
    const VersionInfoReading reading = ReadVersionInfoFromSource(source);
    return {reading.Fields.OriginalFileName.trimmed(), reading.Fields.InternalName.trimmed()};
}

} // namespace

ProgramVersionNames VersionNamesFromBytes(QByteArrayView bytes)
{
    return VersionNamesFrom(PeMemorySource(bytes));
}

VersionIdentity IdentifyByVersionInfo(const QByteArray& path, const ComponentIndex& index)
{
    // Links are not followed, so a link on disk is not classed by the program it points to.
    const PeFile source(path.constData(), PeFile::Links::NotFollowed);
    // The default identity has Readable false, which tells a file that could not be opened from
    // one that merely gives no names.
    if (!source.IsOpen())
        return {};
    return IdentifyByVersionNames(VersionNamesFrom(source), index);
}

VersionIdentity IdentifyByVersionNames(const ProgramVersionNames& names, const ComponentIndex& index)
{
    VersionIdentity identity;
    identity.Readable = true;
    identity.OriginalFileName = names.OriginalFileName;
    identity.InternalName = names.InternalName;

    const QString original = BareName(identity.OriginalFileName);
    const QString internal = BareName(identity.InternalName);
    // In order of trust: original "", internal "Setup" tries "", "SETUP" and "SETUP.EXE". An
    // internal name with a dot gets no third try, and an empty one would leave a bare ".EXE",
    // which the loop skips.
    const QString candidates[] = {original, internal, internal.contains(u'.') ? QString() : internal + u".EXE"};
    for (std::size_t i = 0; i < std::size(candidates); ++i) {
        if (candidates[i].isEmpty() || candidates[i] == u".EXE" || !InCatalogue(index, candidates[i]))
            continue;
        identity.CatalogueName = candidates[i];
        // Positions 1 and 2 both come from the internal name, so only position 0 counts as the
        // original file name.
        identity.Source = i == 0 ? VersionNameSource::OriginalFileName : VersionNameSource::InternalName;
        break;
    }
    return identity;
}

QString VersionNameOf(const QByteArray& path)
{
    const PeFile source(path.constData(), PeFile::Links::NotFollowed);
    if (!source.IsOpen())
        return {};
    const VersionInfoReading reading = ReadVersionInfoFromSource(source);
    const QString original = reading.Fields.OriginalFileName.trimmed();
    return original.isEmpty() ? reading.Fields.InternalName.trimmed() : original;
}

QString ProgramFinding::Note() const
{
    if (Basis == ProgramBasis::VersionInformation)
        return QStringLiteral("identified by version information as %1").arg(Identity.CatalogueName);
    if (NamesDisagree)
        return QStringLiteral("its version information names %1 of %2").arg(Identity.CatalogueName, VersionAppName);
    return {};
}

ProgramFinding ClassifyProgram(const QString& listedPath, const QByteArray& diskPath, const ComponentIndex& index,
                               const QSet<qint64>& licensedApps, const ProgramVersionNames* read)
{
    ProgramFinding finding;
    finding.Match = MatchExecutable(listedPath, index, licensedApps);
    finding.Identity = read != nullptr ? IdentifyByVersionNames(*read, index) : IdentifyByVersionInfo(diskPath, index);
    // Stays at its defaults unless the version information names a catalogue executable; the uses
    // below depend on Identified() for that reason.
    ExecutableMatch byVersion;
    if (finding.Identity.Identified()) {
        byVersion = MatchExecutable(finding.Identity.CatalogueName, index, licensedApps);
        finding.VersionAppName = byVersion.AppName;
    }
    if (finding.Match.Known) {
        finding.Basis = ProgramBasis::FileName;
        // Applications are compared, not executable names, so a renamed file that still belongs to
        // the same application is no disagreement.
        finding.NamesDisagree = finding.Identity.Identified() && byVersion.AppName != finding.Match.AppName;
        return finding;
    }
    if (!finding.Identity.Identified())
        return finding;
    finding.Basis = ProgramBasis::VersionInformation;
    // Only the verdict is copied. Assigning byVersion whole would replace the Path and FileName of
    // the listed file with those made from the catalogue name.
    finding.Match.Known = byVersion.Known;
    finding.Match.Licensed = byVersion.Licensed;
    finding.Match.AppName = byVersion.AppName;
    return finding;
}

} // namespace telva
