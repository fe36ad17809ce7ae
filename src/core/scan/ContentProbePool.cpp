#include "scan/ContentProbePool.h"

#include "scan/ContainerFormats.h"

#include <algorithm>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace telva {

namespace {

constexpr std::size_t BatchSize = 256;
constexpr std::size_t MaxBatches = 16;

bool WorthKeeping(const ContentProbeResult& result)
{
    return IsProgramByContent(result) || result.Kind == ContentKind::WindowsInstaller
        || result.Kind == ContentKind::InstallShieldCabinet;
}

// The container to expand in a probed file: one at its start, or the 7-Zip, RAR or Cabinet
// archive a program carries. A ZIP archive, or a program ending with a ZIP directory, is left to
// the test by name that has always opened those.
ContainerChoice ContainerToExpand(const QByteArray& path, const ContentProbeResult& result)
{
    if (result.Kind == ContentKind::Zip || (result.Kind == ContentKind::Executable && result.ZipInside))
        return {};
    if (result.Kind != ContentKind::Executable)
        return IsReadableContainer(result.Kind) ? ContainerChoice {result.Kind, 0, false} : ContainerChoice {};
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ContainerChoice embedded = FindEmbeddedArchive(fd, result.Size);
    ::close(fd);
    return embedded;
}

} // namespace

int ContentProbePool::DefaultThreads()
{
    // Probing is a few system calls per file on cached data: a handful of threads is enough.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
}

ContentProbePool::ContentProbePool(int threads)
{
    workers_.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i)
        workers_.emplace_back([this] { Work(); });
}

ContentProbePool::~ContentProbePool()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void ContentProbePool::Submit(QByteArray path, QString listed)
{
    Submit(std::move(path), std::move(listed), 0, false);
}

void ContentProbePool::Submit(QByteArray path, QString listed, int depth, bool containersOnly)
{
    pending_.push_back({std::move(path), std::move(listed), submitted_++, depth, containersOnly});
    if (pending_.size() >= BatchSize)
        Flush();
}

void ContentProbePool::Flush()
{
    if (pending_.empty())
        return;
    std::unique_lock lock(mutex_);
    spaceOrDone_.wait(lock, [this] { return batches_.size() < MaxBatches; });
    batches_.push_back(std::move(pending_));
    pending_ = {};
    pending_.reserve(BatchSize);
    lock.unlock();
    workReady_.notify_one();
}

std::vector<ContentProbePool::Finding> ContentProbePool::Finish()
{
    Flush();
    std::unique_lock lock(mutex_);
    spaceOrDone_.wait(lock, [this] { return batches_.empty() && busy_ == 0; });
    std::vector<Ordered> ordered = std::move(findings_);
    findings_.clear();
    lock.unlock();
    std::sort(ordered.begin(), ordered.end(), [](const Ordered& a, const Ordered& b) { return a.Order < b.Order; });
    std::vector<Finding> findings;
    findings.reserve(ordered.size());
    for (Ordered& item : ordered)
        findings.push_back(std::move(item.Found));
    return findings;
}

void ContentProbePool::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        workReady_.wait(lock, [this] { return stopping_ || !batches_.empty(); });
        if (batches_.empty())
            return; // stopping, and nothing left
        std::vector<Job> batch = std::move(batches_.front());
        batches_.pop_front();
        ++busy_;
        lock.unlock();
        spaceOrDone_.notify_all();
        std::vector<Ordered> kept;
        for (Job& job : batch) {
            // The walk listed each as a plain file; what is opened is still checked to be one.
            const ContentProbeResult result = ProbeListedFileAt(AT_FDCWD, job.Path.constData());
            if (!result.Regular || result.FailureNumber != 0)
                continue;
            const ContainerChoice container = ContainerToExpand(job.Path, result);
            if (container.Readable() || (!job.ContainersOnly && WorthKeeping(result)))
                kept.push_back(
                    {job.Order,
                     {std::move(job.Listed), result, std::move(job.Path), container, job.Depth, job.ContainersOnly}});
        }
        lock.lock();
        std::move(kept.begin(), kept.end(), std::back_inserter(findings_));
        --busy_;
        if (batches_.empty() && busy_ == 0)
            spaceOrDone_.notify_all();
    }
}

} // namespace telva
