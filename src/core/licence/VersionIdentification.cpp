#include "licence/VersionIdentification.h"

#include "licence/PeVersionResource.h"
#include "licence/VersionInfo.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telva {

namespace {

constexpr qint64 HeadSize = 4096;

// The bounded reader's ranges, read from an open file by offset.
class PeFdSource final : public PeByteSource {
public:
    explicit PeFdSource(const QByteArray& path)
    {
        struct stat before { };
        if (::lstat(path.constData(), &before) != 0 || !S_ISREG(before.st_mode))
            return;
        fd_ = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat status { };
        if (fd_ < 0 || ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))
            return;
        size_ = status.st_size;
        head_.resize(std::size_t(std::min(size_, HeadSize)));
        open_ = ReadInto(head_.data(), qint64(head_.size()), 0);
    }
    ~PeFdSource() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PeFdSource(const PeFdSource&) = delete;
    PeFdSource& operator=(const PeFdSource&) = delete;

    [[nodiscard]] bool IsOpen() const { return open_; }
    qint64 Size() const override { return size_; }
    std::optional<PeBytes> Read(qint64 offset, qint64 length) const override
    {
        if (!open_ || offset < 0 || length < 0 || offset > size_ || length > size_ - offset)
            return std::nullopt;
        if (offset + length <= qint64(head_.size()))
            return PeBytes(head_.begin() + offset, head_.begin() + offset + length);
        PeBytes bytes(static_cast<std::size_t>(length));
        if (!ReadInto(bytes.data(), length, offset))
            return std::nullopt;
        return bytes;
    }

private:
    bool ReadInto(char* buffer, qint64 length, qint64 offset) const
    {
        qint64 done = 0;
        while (done < length) {
            const ssize_t got = ::pread(fd_, buffer + done, std::size_t(length - done), offset + done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += got;
        }
        return true;
    }

    int fd_ = -1;
    qint64 size_ = 0;
    PeBytes head_;
    bool open_ = false;
};

// The file name part of a name some programs give with a folder.
QString BareName(const QString& name)
{
    const QString trimmed = name.trimmed();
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
    const PeFdSource source(path);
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
    const QString candidates[] = {original, internal, internal.contains(u'.') ? QString() : internal + u".EXE"};
    for (std::size_t i = 0; i < std::size(candidates); ++i) {
        if (candidates[i].isEmpty() || candidates[i] == u".EXE" || !InCatalogue(index, candidates[i]))
            continue;
        identity.CatalogueName = candidates[i];
        identity.Source = i == 0 ? VersionNameSource::OriginalFileName : VersionNameSource::InternalName;
        break;
    }
    return identity;
}

QString VersionNameOf(const QByteArray& path)
{
    const PeFdSource source(path);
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
    ExecutableMatch byVersion;
    if (finding.Identity.Identified()) {
        byVersion = MatchExecutable(finding.Identity.CatalogueName, index, licensedApps);
        finding.VersionAppName = byVersion.AppName;
    }
    if (finding.Match.Known) {
        finding.Basis = ProgramBasis::FileName;
        finding.NamesDisagree = finding.Identity.Identified() && byVersion.AppName != finding.Match.AppName;
        return finding;
    }
    if (!finding.Identity.Identified())
        return finding;
    finding.Basis = ProgramBasis::VersionInformation;
    finding.Match.Known = byVersion.Known;
    finding.Match.Licensed = byVersion.Licensed;
    finding.Match.AppName = byVersion.AppName;
    return finding;
}

} // namespace telva
