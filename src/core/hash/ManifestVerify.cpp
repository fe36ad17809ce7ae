/*
 * Lists the files below a drive root, hashes them, and either makes a manifest of them or sorts
 * them into identical, changed, missing, extra and unreadable against a given one. HashFolder and
 * VerifyReplica both start from ListDriveFiles and give the paths to a FileHasher, each with an
 * index as its Id that leads from the result back to its path. Results are sorted at the end,
 * since neither the hasher nor the hash table is relied on for an order. A VerifyProgress, when
 * given, carries counts out to another thread and a stop request in.
 */
#include "hash/ManifestVerify.h"

#include "scan/FolderListing.h"

#include <QHash>

#include <algorithm>

namespace telva {

namespace {

// An empty folder becomes "/", and "/" stays as it is, so relative paths can simply be appended.
QByteArray WithSeparator(QByteArray folder)
{
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

// relative is empty for the root and otherwise ends with '/', which both the appended names and
// the recursion rely on. A folder that cannot be listed is noted and the walk goes on with the
// others.
void ListBelow(const QByteArray& root, const QByteArray& relative, DriveFiles& out)
{
    FolderListing listing = ListFolder(root + relative);
    if (listing.Failure != 0) {
        // The trailing '/' is dropped, so "A/B/" is reported as "A/B"; the root itself has no name
        // and is reported as ".".
        out.Unreadable.push_back({relative.isEmpty() ? QByteArray(".") : relative.chopped(1), listing.Failure});
        return;
    }
    // Closed before the recursion, so that a deep tree does not hold a folder open at each level.
    // The names are still taken from the listing afterwards.
    listing.CloseFolder();
    std::vector<QByteArray> files;
    files.reserve(listing.Files.size());
    for (const ListedEntry& entry : listing.Files)
        files.push_back(relative + listing.Name(entry).toByteArray());
    std::sort(files.begin(), files.end());
    std::move(files.begin(), files.end(), std::back_inserter(out.Files));
    std::vector<QByteArray> folders = std::move(listing.Folders);
    // Sorted within each folder only, its files before its subfolders: a root with file b and
    // folder a holding c gives "b", "a/c". Callers that need the order of whole paths sort again.
    std::sort(folders.begin(), folders.end());
    for (const QByteArray& folder : folders)
        ListBelow(root, relative + folder + '/', out);
}

// A manifest's file below a folder that could not be listed is unreadable, not missing.
bool BelowUnreadable(const QByteArray& path, const std::vector<UnreadablePath>& unreadable)
{
    // The '/' is added so that an unreadable folder "A" covers "A/x" but not "AB/x".
    return std::any_of(unreadable.cbegin(), unreadable.cend(), [&path](const UnreadablePath& folder) {
        return path.startsWith(QByteArray(folder.Path + '/'));
    });
}

bool ByPath(const UnreadablePath& a, const UnreadablePath& b)
{
    return a.Path < b.Path;
}

} // namespace

DriveFiles ListDriveFiles(const QByteArray& driveRoot)
{
    DriveFiles out;
    const QByteArray root = WithSeparator(driveRoot);
    // The root is listed once just to learn whether it can be read. If not, both lists stay empty
    // and RootReadable alone tells of it.
    FolderListing probe = ListFolder(root);
    out.RootReadable = probe.Failure == 0;
    probe.CloseFolder();
    if (out.RootReadable)
        ListBelow(root, QByteArray(), out);
    return out;
}

FolderManifest HashFolder(const QByteArray& driveRoot, int workers)
{
    const QByteArray root = WithSeparator(driveRoot);
    DriveFiles files = ListDriveFiles(root);
    FolderManifest manifest;
    manifest.RootReadable = files.RootReadable;
    manifest.Unreadable = std::move(files.Unreadable);
    FileHasher hasher(workers);
    for (std::size_t i = 0; i < files.Files.size(); ++i)
        hasher.Submit(i, root + files.Files[i]);
    std::vector<HashedFile> hashed = hasher.Finish();
    // Back to the order of submission, since files may finish in any order. The Id is the index
    // into files.Files and is used once, so the path can be moved out below.
    std::sort(hashed.begin(), hashed.end(), [](const HashedFile& a, const HashedFile& b) { return a.Id < b.Id; });
    for (HashedFile& file : hashed) {
        QByteArray& relative = files.Files[file.Id];
        if (file.Digest.Succeeded())
            manifest.Entries.push_back({std::move(relative), std::move(file.Digest.Hex)});
        else
            manifest.Unreadable.push_back({std::move(relative), file.Digest.Error});
    }
    // The listing goes folder by folder, so "b" may stand before "a/c" until this sort.
    std::sort(manifest.Entries.begin(), manifest.Entries.end(),
              [](const ManifestEntry& a, const ManifestEntry& b) { return a.Path < b.Path; });
    // Folders that could not be listed and files that could not be hashed share this list, so they
    // are put in one order.
    std::sort(manifest.Unreadable.begin(), manifest.Unreadable.end(), ByPath);
    return manifest;
}

ReplicaComparison VerifyReplica(const QByteArray& replicaRoot, const std::vector<ManifestEntry>& manifest, int workers,
                                VerifyProgress* progress)
{
    const QByteArray root = WithSeparator(replicaRoot);
    DriveFiles files = ListDriveFiles(root);
    ReplicaComparison result;
    result.RootReadable = files.RootReadable;
    // Stops here so that a replica that cannot be read does not report every manifest line as
    // missing.
    if (!result.RootReadable)
        return result;
    result.Unreadable = std::move(files.Unreadable);

    QHash<QByteArray, std::size_t> expected; // path to its manifest line
    expected.reserve(static_cast<qsizetype>(manifest.size()));
    for (std::size_t i = 0; i < manifest.size(); ++i)
        expected.insert(manifest[i].Path, i); // a path given twice: the later line holds
    // By manifest index. Of a path given twice only the later index can be set; the earlier one is
    // never asked for, since the search for missing files goes through expected.
    std::vector<bool> present(manifest.size(), false);

    FileHasher hasher(workers);
    for (QByteArray& path : files.Files) {
        const auto line = expected.constFind(path);
        if (line == expected.cend()) {
            // Being extra is already a difference, so the file is not hashed.
            result.Extra.push_back(std::move(path));
            continue;
        }
        // Set before the hash is known: a file that then fails to read counts as unreadable and
        // not as missing too.
        present[*line] = true;
        hasher.Submit(*line, root + path);
    }
    const auto compare = [&](const std::vector<HashedFile>& hashed) {
        for (const HashedFile& file : hashed) {
            // The Id is the index of the manifest line, so the expected hash needs no second
            // lookup. Hashes are compared as text, so the manifest's have to be in lower case, as
            // ParseManifestLine leaves them.
            const ManifestEntry& entry = manifest[file.Id];
            if (!file.Digest.Succeeded())
                result.Unreadable.push_back({entry.Path, file.Digest.Error});
            else if (file.Digest.Hex == entry.Sha256)
                ++result.Identical;
            else
                result.Changed.push_back(entry.Path);
        }
    };
    if (progress == nullptr) {
        compare(hasher.Finish());
    } else {
        // Looked in on a few times a second: the progress for the screen, and whether to stop.
        constexpr std::chrono::milliseconds lookIn(100);
        progress->FilesToHash = static_cast<qint64>(hasher.FilesSubmitted());
        for (bool done = false; !done;) {
            if (progress->Stop.load()) {
                // A fresh result, so that no partial counts or lists get out.
                ReplicaComparison stopped;
                stopped.RootReadable = true;
                stopped.Cancelled = true;
                return stopped; // the hasher drops what is queued and stops what it reads
            }
            // Read before the results are fetched: files that finish during the call are then
            // picked up by another round. Read afterwards, it could end the loop with results
            // still uncollected. With nothing submitted, 0 equals 0 and one round is enough.
            done = hasher.FilesFinished() == hasher.FilesSubmitted();
            compare(hasher.FinishWithin(lookIn));
            progress->FilesHashed = static_cast<qint64>(hasher.FilesFinished());
            progress->BytesHashed = hasher.BytesHashed();
        }
    }
    // Runs after all hashing, and needs the folders the listing could not read to be in
    // result.Unreadable already.
    for (auto line = expected.cbegin(); line != expected.cend(); ++line) {
        if (!present[*line] && !BelowUnreadable(line.key(), result.Unreadable))
            result.Missing.push_back(line.key());
    }
    std::sort(result.Changed.begin(), result.Changed.end());
    std::sort(result.Missing.begin(), result.Missing.end());
    std::sort(result.Extra.begin(), result.Extra.end());
    std::sort(result.Unreadable.begin(), result.Unreadable.end(), ByPath);
    return result;
}

QString ReplicaSummaryLine(const ReplicaComparison& result)
{
    // The verdict comes from Same(), not from the counts: an unreadable root or a cancelled run
    // shows five zeros and still says that the replica differs.
    return QStringLiteral("%1 identical, %2 changed, %3 missing, %4 extra, %5 unreadable: %6")
        .arg(result.Identical)
        .arg(result.Changed.size())
        .arg(result.Missing.size())
        .arg(result.Extra.size())
        .arg(result.Unreadable.size())
        .arg(result.Same() ? QStringLiteral("the replica is identical to the master")
                           : QStringLiteral("the replica differs from the master"));
}

} // namespace telva
