#pragma once

#include "hash/FileHasher.h"
#include "hash/Manifest.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace telva {

// The hashes of one scan: the walk submits every file it lists by its exact path bytes while
// it goes on, and the manifest and the inventory read the results once the scan has ended.
class ScanHashes final {
public:
    explicit ScanHashes(int workers = FileHasher::DefaultWorkers) : hasher_(workers) {}

    // A file hashed ahead of the walk is not hashed again when the walk lists it.
    void Submit(const QByteArray& realPath)
    {
        if (const auto ahead = early_.find(realPath); ahead != early_.end())
            ahead->Listed = true;
        else
            hasher_.Submit(next_++, realPath);
    }
    // A file hashed before the walk reaches it: an archive member, as soon as it is written. Its
    // hash counts only once the walk lists it, and only that of its last copy where a name was
    // written more than once.
    void SubmitAhead(const QByteArray& realPath);
    // A file hashed by its reader (a disc image's file, read as the image is read through).
    void Record(const QByteArray& path, const FileDigest& digest);
    [[nodiscard]] const FileHasher& Hasher() const { return hasher_; }

    // Waits for the files still being hashed; afterwards the lookups below hold every file.
    void Finish();

    // Lower-case hexadecimal SHA-256 of a file by its exact path bytes; empty when it was not
    // hashed or could not be read.
    [[nodiscard]] QByteArray Sha256(const QByteArray& realPath) const { return hashes_.value(realPath); }
    // Files that could not be read, with the system's error number.
    [[nodiscard]] const QHash<QByteArray, int>& Failures() const { return failures_; }

    // One line per file below the drive root, relative to it, sorted by path; files below
    // excluded (the extract folder, when it lies on the drive) are left out, as are archive
    // members, since a replica is verified by its own files.
    [[nodiscard]] std::vector<ManifestEntry> Manifest(const QByteArray& driveRoot,
                                                      const QByteArray& excluded = QByteArray()) const;

private:
    // Writes the lines straight from the table, without a copy of each path and hash.
    friend std::optional<ManifestError> WriteScanManifest(const QString& file, const ScanHashes& hashes,
                                                          const QString& drive);

    FileHasher hasher_;
    std::uint64_t next_ = 0;
    QHash<QByteArray, QByteArray> hashes_;
    QHash<QByteArray, int> failures_;
    struct Ahead {
        std::uint64_t Job = 0; // that of the last copy
        bool Listed = false;
    };
    QHash<QByteArray, Ahead> early_;
};

// Writes the manifest of the disc files of a scan of drive (as given to the scan); the extract
// folder is left out when it lies on the drive.
std::optional<ManifestError> WriteScanManifest(const QString& file, const ScanHashes& hashes, const QString& drive);

} // namespace telva
