#include "hash/FileHasher.h"

#include <QStorageInfo>

#include <algorithm>

namespace telva {

FileHasher::FileHasher(int workers)
{
    const int count = std::max(1, workers);
    workers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        workers_.emplace_back(&FileHasher::Work, this);
}

FileHasher::~FileHasher()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    jobReady_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void FileHasher::Submit(std::uint64_t id, QByteArray path)
{
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back({id, std::move(path)});
        ++submitted_;
    }
    jobReady_.notify_one();
}

std::vector<HashedFile> FileHasher::TakeFinished()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
}

std::vector<HashedFile> FileHasher::Finish()
{
    std::unique_lock lock(mutex_);
    jobDone_.wait(lock, [this] { return done_ == submitted_; });
    return std::exchange(finished_, {});
}

std::vector<HashedFile> FileHasher::FinishWithin(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    jobDone_.wait_for(lock, timeout, [this] { return done_ == submitted_; });
    return std::exchange(finished_, {});
}

std::uint64_t FileHasher::FilesSubmitted() const
{
    const std::lock_guard lock(mutex_);
    return submitted_;
}

std::uint64_t FileHasher::FilesFinished() const
{
    const std::lock_guard lock(mutex_);
    return done_;
}

void FileHasher::Work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            jobReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        HashedFile result {job.Id, std::move(job.Path), {}};
        result.Digest = HashFile(result.Path, &stopping_);
        bytesHashed_.fetch_add(result.Digest.Bytes, std::memory_order_relaxed);
        {
            const std::lock_guard lock(mutex_);
            finished_.push_back(std::move(result));
            ++done_;
        }
        jobDone_.notify_all();
    }
}

int HashWorkersFor(const QString& folder)
{
    const QByteArray type = QStorageInfo(folder).fileSystemType();
    return type == "iso9660" || type == "udf" ? FileHasher::OpticalDriveWorkers : FileHasher::DefaultWorkers;
}

QString HashingProgressText(qint64 filesHashed, qint64 filesToHash, qint64 bytesHashed)
{
    return QStringLiteral("%1 of %2 files hashed, %3 bytes").arg(filesHashed).arg(filesToHash).arg(bytesHashed);
}

QString HashingProgressText(const FileHasher& hasher)
{
    // Finished first: a file submitted in between must not show more finished than submitted.
    const auto finished = static_cast<qint64>(hasher.FilesFinished());
    return HashingProgressText(finished, static_cast<qint64>(hasher.FilesSubmitted()), hasher.BytesHashed());
}

} // namespace telva
