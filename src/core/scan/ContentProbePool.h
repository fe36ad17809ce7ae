#pragma once

#include "hash/Sha256.h"
#include "scan/ContainerFormats.h"
#include "scan/ContentProbe.h"
#include "scan/ProgramVersionNames.h"
#include "shell/FileTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace telva {

// Probes files on worker threads while the walk goes on: opening every file of a disc one after
// the other would make the walk several times slower than the listing alone. Only what the scan
// acts on is kept: programs, and installer formats that cannot be opened.
class ContentProbePool final {
public:
    explicit ContentProbePool(int threads = DefaultThreads());
    ~ContentProbePool();
    ContentProbePool(const ContentProbePool&) = delete;
    ContentProbePool& operator=(const ContentProbePool&) = delete;

    struct Finding {
        QString Listed; // the path as the walk lists it
        ContentProbeResult Result;
        QByteArray Path; // as submitted
        // A container other than ZIP to expand, found at the file's start or inside a program;
        // Kind Unknown when there is none. ZIP archives are opened by their names, as before.
        ContainerChoice Container;
        int Depth = 0; // as submitted
        bool ContainersOnly = false; // as submitted
    };

    // Queues the file at folder + name (exact bytes, the folder with its trailing separator) for
    // probing; waits while the queue is full, so that a fast walk never piles up work without bound.
    // The file is opened by name inside folderFd, the folder open as the walk lists it (-1: by
    // its path), so that no path is looked up again part by part.
    // A tag of 0 or more asks for the file's status too, read by the probe's own look at the file
    // so that the walk need not look again: StatusesRead() gives it under that tag.
    // The archive nesting of the file's folder is kept for the finding. A file queued only for
    // its container (a program already audited by its name) gives a finding only when it holds one.
    // With hash (and a tag), a small file's SHA-256 comes with its status, from the same read.
    void Submit(int folderFd, QByteArrayView folder, QByteArrayView name, qint64 tag = -1, int depth = 0,
                bool containersOnly = false, bool hash = false);
    // The same for a file at `path`, kept under its own listed text.
    void Submit(const QByteArray& path, const QString& listed, int depth = 0, bool containersOnly = false);
    // Waits until every queued file is probed and gives the findings in the order the files were
    // queued; the pool is empty again afterwards.
    std::vector<Finding> Finish();
    struct StatusRead {
        qint64 Tag = 0;
        ListedStatus Status;
        bool HashAsked = false;
        // The file's SHA-256 when its hash was asked for and the probe read it whole; none when
        // it is larger than HashedWhole or could not be read so: the caller hashes it then.
        std::optional<FileDigest> Digest;
        QByteArray Path; // folder and name, when the hash was asked for
    };
    // The statuses read since the last call, of the files queued with a tag, in no set order.
    std::vector<StatusRead> StatusesRead();
    // With version names read, the probe keeps the version names of each program it reads
    // whole anyway (one shorter than the embedded-archive search's chunk, not a ZIP self-extractor)
    // for an audit; it parses nothing more for the others. For the files queued from now on.
    void ReadVersionNames(bool read) { readVersionNames_ = read; }
    // The names read since the last call, in no set order.
    std::vector<ProgramVersionNamesRead> VersionNamesRead();

    // The largest file whose hash the probe makes: it is read in one call, and the larger files
    // are left to readers of their own, so that hashing them never holds the walk up.
    static constexpr qint64 HashedWhole = qint64(64) << 10;

    static int DefaultThreads();
    // A probe that also hashes the small files it reads whole does more for each file: it takes
    // this many threads, so that it keeps up with the walk as it does without.
    static int HashingThreads();
    // Starts more threads up to `threads`; never fewer than run already.
    void UseThreads(int threads);

private:
    // Files handed over together, their folders' paths and their names (each ended by a null byte)
    // in one buffer, so that the walk allocates nothing per file and no thread frees what another
    // allocated per file. Each folder holds a handle of its own, closed once its files are probed.
    struct Group {
        int FolderFd = -1;
        std::size_t Folder = 0; // into Text
        std::size_t FolderLength = 0;
        std::size_t Files = 0; // names, one after the other after the folder
    };
    struct Batch {
        std::vector<char> Text;
        std::vector<Group> Groups;
        std::vector<std::pair<qint64, QString>> Listed; // texts given with the path, by order
        std::vector<qint64> Tags; // one a file
        struct Asked {
            int Depth = 0;
            bool ContainersOnly = false; // only a container counts
            bool Hash = false;
        };
        std::vector<Asked> AskedFor; // one a file
        qint64 FirstOrder = 0;
        bool VersionNames = false; // the programs' version names are kept
    };
    struct Ordered {
        qint64 Order = 0;
        QByteArray Path;
        QString Listed; // empty: made from Path
        ContentProbeResult Result;
        ContainerChoice Container;
        int Depth = 0;
        bool ContainersOnly = false;
    };
    void Add(int folderFd, QByteArrayView folder, QByteArrayView name, qint64 tag, const Batch::Asked& asked);
    using Statuses = std::vector<StatusRead>;
    // files: the calling thread's means to fetch the batch's folders into a table of its own;
    // none on a thread of the process's table, which uses and closes them as they are.
    static void ProbeBatch(const Batch& batch, std::vector<Ordered>& kept, Statuses& statuses,
                           std::vector<ProgramVersionNamesRead>& names, const ProcessFiles* files);
    void Keep(std::vector<Ordered>& kept, Statuses& statuses); // under the lock
    // Takes the oldest queued batch and probes it with the lock let go meanwhile.
    void ProbeOldest(std::unique_lock<std::mutex>& lock, const ProcessFiles* files);
    // Closes the folder handles the workers are done with; on a thread of the process's table.
    void CloseFoldersLeft(std::unique_lock<std::mutex>& lock);
    void Work();
    void Flush();

    Batch pending_; // the walk's thread only: handed over in batches, not one lock per file
    std::size_t pendingFiles_ = 0;
    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable spaceOrDone_;
    std::deque<Batch> batches_;
    std::vector<Ordered> findings_;
    Statuses statuses_;
    std::vector<ProgramVersionNamesRead> versionNames_;
    bool readVersionNames_ = false; // the walk's thread only, like pending_
    qint64 submitted_ = 0;
    qint64 busy_ = 0;
    bool stopping_ = false;
    // The folder handles of probed batches, to be closed in the process's table, where a worker
    // with a table of its own cannot.
    std::vector<int> foldersLeft_;
    ProcessFiles files_; // before the workers, which use it from the start
    std::vector<std::thread> workers_;
};

} // namespace telva
