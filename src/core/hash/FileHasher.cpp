#include "hash/FileHasher.h"

#include "shell/FileTable.h"

#include <QStorageInfo>

#include <algorithm>
#include <iterator>

namespace telva {

namespace {

// A batch a few dozen files long makes the lock and the wake-up cheap per file. A batch the walk
// leaves unfilled for a while (it expands an archive, or it has ended) an idle reader takes.
constexpr std::size_t BatchFiles = 64;
constexpr std::chrono::milliseconds BatchAge(2);
// A worker takes its share of what is queued, never so much that the others would wait at the
// end for a worker still holding a long list.
constexpr std::size_t MostTaken = 16;

} // namespace

FileHasher::FileHasher(int workers) : workerCount_(static_cast<std::size_t>(std::max(1, workers)))
{
    batch_.reserve(BatchFiles);
    workers_.reserve(workerCount_);
    for (std::size_t i = 0; i < workerCount_; ++i)
        workers_.emplace_back(&FileHasher::Work, this);
}

FileHasher::~FileHasher()
{
    Stop();
}

void FileHasher::Stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    jobReady_.notify_all();
    for (std::thread& worker : workers_) {
        if (worker.joinable())
            worker.join();
    }
}

void FileHasher::Submit(std::uint64_t id, QByteArray path)
{
    submitted_.fetch_add(1, std::memory_order_relaxed);
    std::size_t batched = 0;
    {
        const std::lock_guard lock(batchMutex_);
        batch_.push_back({id, std::move(path)});
        batched = batch_.size();
        batched_.store(batched, std::memory_order_relaxed);
    }
    if (batched >= BatchFiles) {
        HandOver();
    } else if (batched == 1) {
        // A sleeping reader is told of a new batch, so that one looks after it if the walk does
        // not fill it; taking the lock first means it cannot miss being told.
        {
            const std::lock_guard lock(mutex_);
        }
        jobReady_.notify_one();
    }
}

std::vector<FileHasher::Job> FileHasher::TakeBatch()
{
    std::vector<Job> taken;
    taken.reserve(BatchFiles);
    const std::lock_guard lock(batchMutex_);
    taken.swap(batch_);
    batched_.store(0, std::memory_order_relaxed);
    return taken;
}

void FileHasher::HandOver()
{
    std::vector<Job> batch = TakeBatch();
    if (batch.empty())
        return;
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        std::move(batch.begin(), batch.end(), std::back_inserter(jobs_));
        wake = idle_ > 0;
    }
    // One is woken; it wakes the next if it leaves jobs behind, so that no more readers run than
    // the jobs need and they do not all queue on the lock at once.
    if (wake)
        jobReady_.notify_one();
}

std::vector<HashedFile> FileHasher::TakeFinished()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
}

std::vector<HashedFile> FileHasher::WaitFor(const std::chrono::milliseconds* timeout)
{
    HandOver();
    std::unique_lock lock(mutex_);
    const auto allDone = [this] { return done_ == submitted_.load(std::memory_order_relaxed); };
    waiting_ = true;
    if (timeout == nullptr)
        jobDone_.wait(lock, allDone);
    else
        jobDone_.wait_for(lock, *timeout, allDone);
    waiting_ = false;
    return std::exchange(finished_, {});
}

std::vector<HashedFile> FileHasher::Finish()
{
    return WaitFor(nullptr);
}

std::vector<HashedFile> FileHasher::FinishWithin(std::chrono::milliseconds timeout)
{
    return WaitFor(&timeout);
}

std::uint64_t FileHasher::FilesSubmitted() const
{
    return submitted_.load(std::memory_order_relaxed);
}

std::uint64_t FileHasher::FilesFinished() const
{
    const std::lock_guard lock(mutex_);
    return done_;
}

void FileHasher::Work()
{
    UseOwnFileTable();
    std::vector<Job> taken;
    std::vector<HashedFile> hashed;
    taken.reserve(MostTaken);
    hashed.reserve(MostTaken);
    for (;;) {
        bool wakeNext = false;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            const auto ready = [this] { return stopping_ || !jobs_.empty(); };
            const auto batched = [this] { return batched_.load(std::memory_order_relaxed) > 0; };
            // A batch left unfilled for a while is taken; with none, the reader sleeps until told.
            while (!ready()) {
                if (!batched()) {
                    jobReady_.wait(lock, [&] { return ready() || batched(); });
                } else if (!jobReady_.wait_for(lock, BatchAge, ready)) {
                    lock.unlock();
                    taken = TakeBatch();
                    lock.lock();
                    std::move(taken.begin(), taken.end(), std::back_inserter(jobs_));
                    taken.clear();
                }
            }
            --idle_;
            if (stopping_)
                return;
            const std::size_t share = std::clamp(jobs_.size() / workerCount_, std::size_t(1), MostTaken);
            const auto end = jobs_.begin() + static_cast<std::ptrdiff_t>(share);
            std::move(jobs_.begin(), end, std::back_inserter(taken));
            jobs_.erase(jobs_.begin(), end);
            wakeNext = !jobs_.empty() && idle_ > 0;
        }
        if (wakeNext)
            jobReady_.notify_one();
        for (Job& job : taken) {
            if (stopping_)
                return;
            FileDigest digest = HashFile(job.Path, &stopping_);
            bytesHashed_.fetch_add(digest.Bytes, std::memory_order_relaxed);
            hashed.push_back({job.Id, std::move(job.Path), std::move(digest)});
        }
        taken.clear();
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            std::move(hashed.begin(), hashed.end(), std::back_inserter(finished_));
            done_ += hashed.size();
            wake = waiting_;
        }
        hashed.clear();
        if (wake)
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
