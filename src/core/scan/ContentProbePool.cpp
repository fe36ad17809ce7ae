#include "scan/ContentProbePool.h"

#include "licence/VersionIdentification.h"
#include "scan/ContainerFormats.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <unistd.h>
#include <utility>

namespace telva {

namespace {

constexpr std::size_t BatchSize = 256;
constexpr std::size_t MaxBatches = 16;
// Programs and the containers worth a warning are never this small: such files are not read.
constexpr qint64 SmallestRead = 64;

// The container to expand in a probed file, open as fd: one at its start, or the 7-Zip, RAR or
// Cabinet archive a program carries. A ZIP archive, or a program ending with a ZIP directory, is
// left to the test by name that has always opened those.
// names, when given, receives the version names of a program the search read whole.
ContainerChoice ContainerToExpand(int fd, const ContentProbeResult& result, std::optional<ProgramVersionNames>* names)
{
    if (result.Kind == ContentKind::Zip || (result.Kind == ContentKind::Executable && result.ZipInside))
        return {};
    if (result.Kind != ContentKind::Executable)
        return IsReadableContainer(result.Kind) ? ContainerChoice {result.Kind, 0, false} : ContainerChoice {};
    WholeProgramUse whole;
    if (names != nullptr)
        whole = [names](QByteArrayView bytes) { *names = VersionNamesFromBytes(bytes); };
    return FindEmbeddedArchive(fd, result.Size, whole);
}

// The SHA-256 of a probed file no larger than HashedWhole, from the probe's read of its start
// when that holds all of it, otherwise from one more read; none when it is larger or that read
// does not give it whole (it changed meanwhile): its own reader hashes it then.
std::optional<FileDigest> DigestOfProbed(int fd, const ContentProbeResult& result, QByteArrayView head)
{
    if (!result.Regular || result.FailureNumber != 0 || result.Size > ContentProbePool::HashedWhole)
        return std::nullopt;
    if (head.size() == result.Size)
        return DigestOf(head);
    // One byte more than the file has: a file grown since its status was read is not taken as whole.
    thread_local const std::unique_ptr<std::array<char, ContentProbePool::HashedWhole + 1>> block
        = std::make_unique<std::array<char, ContentProbePool::HashedWhole + 1>>();
    ssize_t got = 0;
    do
        got = ::pread(fd, block->data(), static_cast<std::size_t>(result.Size + 1), 0);
    while (got < 0 && errno == EINTR);
    if (got != result.Size)
        return std::nullopt;
    return DigestOf(QByteArrayView(block->data(), got));
}

} // namespace

// hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1, so a worker
// exists to drain the queue.
int ContentProbePool::DefaultThreads()
{
    // Probing is a few system calls per file on cached data: a handful of threads is enough.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
}

int ContentProbePool::HashingThreads()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 6U));
}

ContentProbePool::ContentProbePool(int threads)
{
    UseThreads(threads);
}

void ContentProbePool::UseThreads(int threads)
{
    workers_.reserve(static_cast<std::size_t>(std::max(threads, 0)));
    while (workers_.size() < static_cast<std::size_t>(std::max(threads, 0)))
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
    for (const Group& group : pending_.Groups) {
        if (group.FolderFd >= 0)
            ::close(group.FolderFd);
    }
    for (const int folder : foldersLeft_)
        ::close(folder);
}

void ContentProbePool::Submit(int folderFd, QByteArrayView folder, QByteArrayView name, qint64 tag, int depth,
                              bool containersOnly, bool hash)
{
    Add(folderFd, folder, name, tag, {depth, containersOnly, hash && tag >= 0});
    if (pendingFiles_ >= BatchSize)
        Flush();
}

void ContentProbePool::Submit(const QByteArray& path, const QString& listed, int depth, bool containersOnly)
{
    const qsizetype slash = path.lastIndexOf('/');
    pending_.Listed.emplace_back(submitted_, listed);
    Add(-1, QByteArrayView(path).first(slash + 1), QByteArrayView(path).sliced(slash + 1), -1,
        {depth, containersOnly, false});
    if (pendingFiles_ >= BatchSize)
        Flush();
}

void ContentProbePool::Add(int folderFd, QByteArrayView folder, QByteArrayView name, qint64 tag,
                           const Batch::Asked& asked)
{
    if (pendingFiles_ == 0) {
        pending_.FirstOrder = submitted_;
        pending_.VersionNames = readVersionNames_;
        pending_.Text.reserve(BatchSize * 64);
    }
    const Group* last = pending_.Groups.empty() ? nullptr : &pending_.Groups.back();
    if (last == nullptr
        || QByteArrayView(pending_.Text.data() + last->Folder, qsizetype(last->FolderLength)) != folder) {
        // A handle of the batch's own: the walk closes its folder before the batch is probed.
        const int fd = folderFd >= 0 ? ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0) : -1;
        pending_.Groups.push_back({fd, pending_.Text.size(), std::size_t(folder.size()), 0});
        pending_.Text.insert(pending_.Text.end(), folder.begin(), folder.end());
    }
    pending_.Text.insert(pending_.Text.end(), name.begin(), name.end());
    pending_.Text.push_back('\0');
    ++pending_.Groups.back().Files;
    pending_.Tags.push_back(tag);
    pending_.AskedFor.push_back(asked);
    ++submitted_;
    ++pendingFiles_;
}

void ContentProbePool::ProbeBatch(const Batch& batch, std::vector<Ordered>& kept, Statuses& statuses,
                                  std::vector<ProgramVersionNamesRead>& names, const ProcessFiles* files)
{
    qint64 order = batch.FirstOrder;
    auto listed = batch.Listed.cbegin();
    for (const Group& group : batch.Groups) {
        const QByteArrayView folder(batch.Text.data() + group.Folder, qsizetype(group.FolderLength));
        const char* name = folder.data() + folder.size();
        // A folder that cannot be fetched is reached by its path, as one handed over without a handle.
        const int folderFd = files != nullptr && group.FolderFd >= 0 ? files->Fetch(group.FolderFd) : group.FolderFd;
        for (std::size_t file = 0; file < group.Files; ++file, ++order, name += std::strlen(name) + 1) {
            // The walk listed each as a plain file; what is opened is still checked to be one.
            const QByteArray path = folderFd >= 0 ? QByteArray() : QByteArray(folder.toByteArray() + name);
            const int at = folderFd >= 0 ? folderFd : AT_FDCWD;
            const char* target = folderFd >= 0 ? name : path.constData();
            const Batch::Asked& asked = batch.AskedFor[std::size_t(order - batch.FirstOrder)];
            // Everything the pool reads of the file is read while the probe holds it open.
            struct Probed {
                const Batch::Asked& Asked;
                bool VersionNames = false;
                std::optional<FileDigest> Digest;
                ContainerChoice Container;
                std::optional<ProgramVersionNames> Names;
            } probed {asked, batch.VersionNames, {}, {}, {}};
            const ContentProbeResult result = ProbeListedFileAt(
                at, target, SmallestRead, [&probed](int fd, const ContentProbeResult& read, QByteArrayView head) {
                    if (probed.Asked.Hash)
                        probed.Digest = DigestOfProbed(fd, read, head);
                    if (!read.Regular || read.FailureNumber != 0)
                        return;
                    // Only what the audit classes: files named as programs, and programs by their content.
                    const bool audited
                        = probed.VersionNames && (probed.Asked.ContainersOnly || IsProgramByContent(read));
                    probed.Container = ContainerToExpand(fd, read, audited ? &probed.Names : nullptr);
                });
            if (const qint64 tag = batch.Tags[std::size_t(order - batch.FirstOrder)]; tag >= 0) {
                // What the probe opened and read the status of is a plain file; anything else (a
                // file it may not open, one swapped since the listing) is looked at as it now is.
                const bool opened = result.Regular && result.FailureNumber == 0;
                // The path whose hash is asked for is made here, not by the walk.
                QByteArray hashed;
                if (asked.Hash) {
                    const auto nameLength = qsizetype(std::strlen(name));
                    hashed.reserve(folder.size() + nameLength);
                    hashed.append(folder).append(name, nameLength);
                }
                statuses.push_back(
                    {tag,
                     opened ? ListedStatus {result.Size, true, true, false, true} : ListedStatusAt(at, target, true),
                     asked.Hash, std::move(probed.Digest), std::move(hashed)});
            }
            while (listed != batch.Listed.cend() && listed->first < order)
                ++listed;
            // A file named as a program is answered for whatever was read of it, so that whoever
            // waits for its names knows when they will not come.
            if (probed.Names || (batch.VersionNames && asked.ContainersOnly))
                names.push_back({QByteArray(folder.toByteArray() + name), std::move(probed.Names)});
            if (!result.Regular || result.FailureNumber != 0)
                continue;
            const ContainerChoice& container = probed.Container;
            if (container.Readable() || (!asked.ContainersOnly && IsNotedAtScanEnd(result)))
                kept.push_back({order, QByteArray(folder.toByteArray() + name),
                                listed != batch.Listed.cend() && listed->first == order ? listed->second : QString(),
                                result, container, asked.Depth, asked.ContainersOnly});
        }
        if (folderFd >= 0)
            ::close(folderFd);
    }
}

void ContentProbePool::ProbeOldest(std::unique_lock<std::mutex>& lock, const ProcessFiles* files)
{
    const Batch batch = std::move(batches_.front());
    batches_.pop_front();
    ++busy_;
    lock.unlock();
    spaceOrDone_.notify_all(); // room in the queue for the walk
    std::vector<Ordered> kept;
    Statuses statuses;
    std::vector<ProgramVersionNamesRead> names;
    ProbeBatch(batch, kept, statuses, names, files);
    lock.lock();
    if (files != nullptr) {
        for (const Group& group : batch.Groups) {
            if (group.FolderFd >= 0)
                foldersLeft_.push_back(group.FolderFd);
        }
    }
    Keep(kept, statuses);
    std::move(names.begin(), names.end(), std::back_inserter(versionNames_));
    --busy_;
}

void ContentProbePool::Flush()
{
    if (pendingFiles_ == 0)
        return;
    std::unique_lock lock(mutex_);
    // A full queue means the workers are behind (a busy machine): the walk probes the oldest
    // batch itself rather than wait, so that it never stands idle and the queue stays bounded.
    while (batches_.size() >= MaxBatches)
        ProbeOldest(lock, nullptr);
    batches_.push_back(std::move(pending_));
    pending_ = {};
    pendingFiles_ = 0;
    CloseFoldersLeft(lock);
    workReady_.notify_one();
}

void ContentProbePool::CloseFoldersLeft(std::unique_lock<std::mutex>& lock)
{
    std::vector<int> folders = std::exchange(foldersLeft_, {});
    lock.unlock();
    for (const int folder : folders)
        ::close(folder);
}

std::vector<ContentProbePool::Finding> ContentProbePool::Finish()
{
    Flush();
    std::unique_lock lock(mutex_);
    spaceOrDone_.wait(lock, [this] { return batches_.empty() && busy_ == 0; });
    std::vector<Ordered> ordered = std::move(findings_);
    findings_.clear();
    CloseFoldersLeft(lock);
    std::sort(ordered.begin(), ordered.end(), [](const Ordered& a, const Ordered& b) { return a.Order < b.Order; });
    std::vector<Finding> findings;
    findings.reserve(ordered.size());
    for (const Ordered& item : ordered)
        findings.push_back(
            {item.Listed.isEmpty() ? QDir::toNativeSeparators(QFile::decodeName(item.Path)) : item.Listed,
             item.Result, item.Path, item.Container, item.Depth, item.ContainersOnly});
    return findings;
}

void ContentProbePool::Keep(std::vector<Ordered>& kept, Statuses& statuses)
{
    std::move(kept.begin(), kept.end(), std::back_inserter(findings_));
    if (statuses_.empty())
        statuses_ = std::move(statuses);
    else
        statuses_.insert(statuses_.end(), statuses.begin(), statuses.end());
}

std::vector<ContentProbePool::StatusRead> ContentProbePool::StatusesRead()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(statuses_, {});
}

std::vector<ProgramVersionNamesRead> ContentProbePool::VersionNamesRead()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(versionNames_, {});
}

void ContentProbePool::Work()
{
    const ProcessFiles* files = files_.UseOwnTable() ? &files_ : nullptr;
    std::unique_lock lock(mutex_);
    for (;;) {
        workReady_.wait(lock, [this] { return stopping_ || !batches_.empty(); });
        if (batches_.empty())
            return; // stopping, and nothing left
        ProbeOldest(lock, files);
        if (batches_.empty() && busy_ == 0)
            spaceOrDone_.notify_all();
    }
}

} // namespace telva
