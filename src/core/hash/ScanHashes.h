#pragma once

#include "hash/FileHasher.h"
#include "hash/Manifest.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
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
        if (Listed(realPath))
            Hash(realPath);
    }
    // The walk lists a file: false when it was hashed ahead of the walk, which now counts; true
    // when its hash is still to be made, by Hash or by whoever reads the file whole (Hashed).
    bool Listed(const QByteArray& realPath) { return early_.isEmpty() || ListedAfterAll(realPath); }
    // The same for the path in two parts, made whole only when members were hashed ahead.
    bool Listed(QByteArrayView folder, QByteArrayView name)
    {
        return early_.isEmpty() || ListedAfterAll(folder.toByteArray() + name);
    }
    // Hashed on the hasher's readers, a file Listed gave true for.
    void Hash(const QByteArray& realPath) { hasher_.Submit(next_++, realPath); }
    // A listed file whose bytes were hashed as they were read for something else (the probe reads
    // a small file whole); it counts as a file the hasher finished.
    void Hashed(QByteArray realPath, FileDigest digest);
    // A file hashed before the walk reaches it: an archive member, as soon as it is written. Its
    // hash counts only once the walk lists it, and only that of its last copy where a name was
    // written more than once.
    void SubmitAhead(const QByteArray& realPath);
    // A file hashed by its reader (a disc image's file, read as the image is read through).
    void Record(const QByteArray& path, const FileDigest& digest);
    [[nodiscard]] const FileHasher& Hasher() const { return hasher_; }
    // For a progress line: the files to hash and those hashed so far, and their bytes, whoever
    // hashed them.
    [[nodiscard]] qint64 FilesToHash() const;
    [[nodiscard]] qint64 FilesHashed() const;
    [[nodiscard]] qint64 BytesHashed() const;

    // Waits for the files still being hashed; afterwards the lookups below hold every file.
    void Finish();
    // The same in two steps: waiting for the readers, then putting what they gave into the table,
    // which a caller may leave to another thread while it goes on.
    void FinishHashing();
    void RecordHashed();

    // The hasher's readers end (files still to hash are dropped, as when this is destroyed); the
    // table stays for look-ups.
    void StopHashing() { hasher_.Stop(); }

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

    // The same lines as views into the table, valid while it is unchanged: a manifest of many
    // files is written without a copy of each path and hash. Each folder with its separator.
    [[nodiscard]] ManifestLineViews ManifestLines(const QByteArray& driveRootFolder,
                                                  const QByteArray& excludedFolder) const;

private:
    FileHasher hasher_;
    std::uint64_t next_ = 0;
    QHash<QByteArray, QByteArray> hashes_;
    QHash<QByteArray, int> failures_;
    struct Ahead {
        std::uint64_t Job = 0; // that of the last copy
        bool Listed = false;
    };
    QHash<QByteArray, Ahead> early_;
    std::vector<HashedFile> unrecorded_; // hashed (by the hasher or elsewhere), not yet in the table
    qint64 filesHashedElsewhere_ = 0;
    qint64 bytesHashedElsewhere_ = 0;
    void RecordFinished(std::vector<HashedFile>& files);
    bool ListedAfterAll(const QByteArray& realPath);
};

// "N of M files hashed, B bytes" for the hashes of a scan.
QString HashingProgressText(const ScanHashes& hashes);

// Writes the manifest of the disc files of a scan of drive (as given to the scan); the extract
// folder is left out when it lies on the drive.
std::optional<ManifestError> WriteScanManifest(const QString& file, const ScanHashes& hashes, const QString& drive);

// Writes the manifest of a scan on a thread of its own while the caller goes on (the audit, the
// report): the last hashes are waited for, all are recorded and the lines put in order at once,
// and each file is written as soon as it is given. None takes the place of what was there until
// the caller keeps them.
class ScanManifestWriter final {
public:
    // Once the walk has ended: the hashing is finished and the hashes are recorded here, and are
    // the writer's until WaitForHashes or Finish: nothing else looks them up or changes them
    // meanwhile. Drive as given to the scan.
    ScanManifestWriter(ScanHashes& hashes, const QString& drive);
    // What was not kept is dropped.
    ~ScanManifestWriter();
    ScanManifestWriter(const ScanManifestWriter&) = delete;
    ScanManifestWriter& operator=(const ScanManifestWriter&) = delete;

    // The same bytes as WriteScanManifest writes, into file too.
    void WriteTo(const QString& file);
    // Waits until the hashes are recorded: they may be looked up from then on.
    void WaitForHashes();
    // Waits until every file given is written. With keep each takes its place, otherwise none is
    // touched. Each file given, in that order, with why it could not be written.
    using Results = std::vector<std::pair<QString, std::optional<ManifestError>>>;
    Results Finish(bool keep);

private:
    void Work();

    ScanHashes& hashes_;
    const QByteArray root_;
    const QByteArray excluded_;
    std::mutex mutex_;
    std::condition_variable changed_;
    QStringList files_;
    bool recorded_ = false;
    bool finishing_ = false;
    bool keep_ = false;
    Results results_;
    std::thread worker_;
};

} // namespace telva
