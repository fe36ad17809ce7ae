#pragma once

#include "hash/FileHasher.h"
#include "hash/Manifest.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <vector>

namespace telva {

// A file or folder that could not be read, with the system's error number.
struct UnreadablePath {
    QByteArray Path; // relative to the drive root
    int Error = 0;
};

// Every file below a drive root (links and other non-folders included, as the scan lists
// them), relative to the root, each folder sorted by name; folders that could not be listed.
struct DriveFiles {
    std::vector<QByteArray> Files;
    std::vector<UnreadablePath> Unreadable;
    bool RootReadable = false;
};
DriveFiles ListDriveFiles(const QByteArray& driveRoot);

// The manifest of a folder on its own: every file below it hashed, paths sorted.
struct FolderManifest {
    std::vector<ManifestEntry> Entries;
    std::vector<UnreadablePath> Unreadable;
    bool RootReadable = false;
};
FolderManifest HashFolder(const QByteArray& driveRoot, int workers = FileHasher::DefaultWorkers);

// A replica against the master's manifest. Each list is sorted by path.
struct ReplicaComparison {
    bool RootReadable = false;
    bool Cancelled = false; // stopped before every file was compared; the lists are then empty
    qsizetype Identical = 0;
    std::vector<QByteArray> Changed; // present, other bytes
    std::vector<QByteArray> Missing; // in the manifest, not on the replica
    std::vector<QByteArray> Extra; // on the replica, not in the manifest
    std::vector<UnreadablePath> Unreadable;

    [[nodiscard]] bool Same() const
    {
        return RootReadable && !Cancelled && Changed.empty() && Missing.empty() && Extra.empty() && Unreadable.empty();
    }
};

// Shared with whoever shows a verification going on, from another thread: how far it has come,
// and a request to stop it.
struct VerifyProgress {
    std::atomic<bool> Stop = false;
    std::atomic<qint64> FilesToHash = 0; // known once the replica is listed
    std::atomic<qint64> FilesHashed = 0;
    std::atomic<qint64> BytesHashed = 0;
};

ReplicaComparison VerifyReplica(const QByteArray& replicaRoot, const std::vector<ManifestEntry>& manifest,
                                int workers = FileHasher::DefaultWorkers, VerifyProgress* progress = nullptr);

// "N identical, N changed, N missing, N extra, N unreadable: " and whether the replica is
// identical to the master.
QString ReplicaSummaryLine(const ReplicaComparison& result);

} // namespace telva
