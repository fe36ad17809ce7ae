#include "hash/ScanHashes.h"

#include "shell/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace telva {

namespace {

QByteArray WithSeparator(QByteArray folder)
{
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder;
}

// The same absolute form the walk gives the paths it lists.
QByteArray AbsoluteFolder(const QString& folder)
{
    return QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

} // namespace

void ScanHashes::Finish()
{
    for (HashedFile& file : hasher_.Finish())
        Record(file.Path, file.Digest);
}

void ScanHashes::Record(const QByteArray& path, const FileDigest& digest)
{
    if (digest.Succeeded())
        hashes_.insert(path, digest.Hex);
    else
        failures_.insert(path, digest.Error);
}

std::vector<ManifestEntry> ScanHashes::Manifest(const QByteArray& driveRoot, const QByteArray& excluded) const
{
    const QByteArray root = WithSeparator(driveRoot);
    const QByteArray skip = WithSeparator(excluded);
    std::vector<ManifestEntry> entries;
    for (auto file = hashes_.cbegin(); file != hashes_.cend(); ++file) {
        const QByteArray& path = file.key();
        if (!path.startsWith(root) || (!skip.isEmpty() && path.startsWith(skip)))
            continue;
        entries.push_back({path.mid(root.size()), file.value()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const ManifestEntry& a, const ManifestEntry& b) { return a.Path < b.Path; });
    return entries;
}

std::optional<ManifestError> WriteScanManifest(const QString& file, const ScanHashes& hashes, const QString& drive)
{
    return WriteManifest(file, hashes.Manifest(AbsoluteFolder(drive), AbsoluteFolder(ExtractFolder())));
}

} // namespace telva
