#include "hash/ScanHashes.h"

#include "shell/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <utility>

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

using ManifestLines = std::vector<std::pair<QByteArrayView, QByteArrayView>>;

// Path and hash of each disc file below root and not below skip, by path: views into the
// hashes, which outlive them.
ManifestLines DiscFileLines(const QHash<QByteArray, QByteArray>& hashes, const QByteArray& root, const QByteArray& skip)
{
    ManifestLines lines;
    lines.reserve(static_cast<std::size_t>(hashes.size()));
    for (auto file = hashes.cbegin(); file != hashes.cend(); ++file) {
        const QByteArray& path = file.key();
        if (!path.startsWith(root) || (!skip.isEmpty() && path.startsWith(skip)))
            continue;
        lines.emplace_back(QByteArrayView(path).sliced(root.size()), QByteArrayView(file.value()));
    }
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return lines;
}

} // namespace

void ScanHashes::Finish()
{
    hashes_.reserve(static_cast<qsizetype>(hasher_.FilesSubmitted()) + hashes_.size());
    // Recorded while the last files are hashed, not all at once after them.
    constexpr std::chrono::milliseconds lookIn(5);
    for (;;) {
        const bool done = hasher_.FilesFinished() == hasher_.FilesSubmitted();
        for (HashedFile& file : hasher_.FinishWithin(lookIn)) {
            const auto ahead = early_.constFind(file.Path);
            if (ahead == early_.cend() || (ahead->Job == file.Id && ahead->Listed))
                Record(file.Path, file.Digest);
        }
        if (done)
            return;
    }
}

void ScanHashes::SubmitAhead(const QByteArray& realPath)
{
    early_[realPath] = {next_, false};
    hasher_.Submit(next_++, realPath);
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
    std::vector<ManifestEntry> entries;
    const ManifestLines lines = DiscFileLines(hashes_, WithSeparator(driveRoot), WithSeparator(excluded));
    entries.reserve(lines.size());
    for (const auto& [path, sha256] : lines)
        entries.push_back({path.toByteArray(), sha256.toByteArray()});
    return entries;
}

std::optional<ManifestError> WriteScanManifest(const QString& file, const ScanHashes& hashes, const QString& drive)
{
    return WriteManifestLines(file,
                              DiscFileLines(hashes.hashes_, WithSeparator(AbsoluteFolder(drive)),
                                            WithSeparator(AbsoluteFolder(ExtractFolder()))));
}

} // namespace telva
