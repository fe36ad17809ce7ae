#pragma once

#include "hash/Sha256.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace telva {

// One file handed to the hasher and what came of it; Id is the caller's own number for it.
struct HashedFile {
    std::uint64_t Id = 0;
    QByteArray Path;
    FileDigest Digest;
};

// Hashes files on a few worker threads while the caller goes on (walking, expanding), so that
// the hashing overlaps the rest of the work. Submit, take and finish from one thread; results
// come back in the order the files were finished, not the order they were submitted. Files are
// handed over in small batches, so that a disc of many small files does not pay a wake-up per
// file.
class FileHasher final {
public:
    // A disk or the cache gives bytes faster than one core hashes them: eight readers hash a
    // master at about the speed of one plain read of its bytes.
    static constexpr int DefaultWorkers = 8;
    // An optical drive has one head; more than two readers would only make it seek.
    static constexpr int OpticalDriveWorkers = 2;

    explicit FileHasher(int workers = DefaultWorkers);
    // Files not yet started are dropped and those being read stop at their next block.
    ~FileHasher();
    // The same, the workers ending now; what was finished may still be taken. Nothing is
    // submitted afterwards.
    void Stop();
    FileHasher(const FileHasher&) = delete;
    FileHasher& operator=(const FileHasher&) = delete;

    void Submit(std::uint64_t id, QByteArray path);
    // The files finished since the last call, without waiting.
    std::vector<HashedFile> TakeFinished();
    // Waits until every file submitted so far is hashed and gives those not yet taken.
    std::vector<HashedFile> Finish();
    // The same, waiting at most `timeout`: a caller that may be told to stop looks up between.
    std::vector<HashedFile> FinishWithin(std::chrono::milliseconds timeout);

    // For a progress line: bytes read so far and files submitted and finished.
    [[nodiscard]] qint64 BytesHashed() const { return bytesHashed_.load(std::memory_order_relaxed); }
    [[nodiscard]] std::uint64_t FilesSubmitted() const;
    [[nodiscard]] std::uint64_t FilesFinished() const;

private:
    struct Job {
        std::uint64_t Id = 0;
        QByteArray Path;
    };
    std::vector<Job> TakeBatch();
    void HandOver();
    std::vector<HashedFile> WaitFor(const std::chrono::milliseconds* timeout);
    void Work();

    // Filled by the submitting thread and handed over when full, or taken by an idle reader when
    // it has waited a while; its own lock is almost never waited for.
    std::mutex batchMutex_;
    std::vector<Job> batch_;
    std::atomic<std::size_t> batched_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable jobDone_;
    std::deque<Job> jobs_;
    std::vector<HashedFile> finished_;
    std::atomic<std::uint64_t> submitted_ = 0; // counted as submitted, batched or not
    std::uint64_t done_ = 0;
    int idle_ = 0; // workers waiting for a job
    bool waiting_ = false; // the submitting thread waits for the workers
    std::atomic<bool> stopping_ = false; // also read by the workers between blocks
    std::atomic<qint64> bytesHashed_ = 0;
    std::vector<std::thread> workers_;
    std::size_t workerCount_ = 1;
};

// How many readers suit the files below a folder: fewer on an optical disc.
int HashWorkersFor(const QString& folder);

// "N of M files hashed, B bytes": how far the hashing has come, for a progress line.
QString HashingProgressText(qint64 filesHashed, qint64 filesToHash, qint64 bytesHashed);
QString HashingProgressText(const FileHasher& hasher);

} // namespace telva
