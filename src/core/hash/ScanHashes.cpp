/*
 * Collects the hashes of a scan in a table keyed by exact path, and writes the manifest of the
 * disc files from it. Results wait in unrecorded_ until RecordHashed moves them into the table,
 * which must happen after the walk, when it is known which files hashed ahead were listed.
 * ManifestLines then gives sorted views into that table, so it must not change while they are in
 * use. ScanManifestWriter runs these steps on its own thread, takes file names through a queue
 * guarded by a mutex, and commits the files only when Finish is told to keep them.
 */
#include "hash/ScanHashes.h"

#include "shell/AppPaths.h"
#include "shell/SideBySide.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <utility>

namespace telva {

namespace {

// An empty folder stays empty, which means that nothing is excluded. The separator keeps
// "/mnt/disc" from matching "/mnt/disc2/x".
QByteArray WithSeparator(QByteArray folder)
{
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder;
}

// The same absolute form the walk gives the paths it lists.
QByteArray AbsoluteFolder(const QString& folder)
{
    return QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

// One thread sorts the 100,000 paths of a large disc in about the time the report takes to be
// written, and the manifest beside the report waits for it: parts are sorted side by side and
// merged. The paths are the keys of a table, all different, so the order is that of one sort.
void SortByPath(ManifestLineViews& lines)
{
    const auto byPath = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Below this many lines, or with one thread, a single sort does the work.
    constexpr std::size_t SortedAlone = 16384;
    const std::size_t parts = ProcessorThreads();
    if (lines.size() < SortedAlone || parts < 2) {
        std::sort(lines.begin(), lines.end(), byPath);
        return;
    }
    // parts + 1 borders, the last one being the end. 100,000 lines in 6 parts are cut at 0,
    // 16,666, 33,333, 50,000, 66,666, 83,333 and 100,000.
    std::vector<ManifestLineViews::iterator> bounds;
    for (std::size_t part = 0; part <= parts; ++part)
        bounds.push_back(lines.begin() + std::ptrdiff_t(lines.size() * part / parts));
    SideBySide(parts, [&](std::size_t part) { std::sort(bounds[part], bounds[part + 1], byPath); });
    // Neighbouring runs merged pairwise, twice as long each round.
    for (std::size_t width = 1; width < parts; width *= 2) {
        // Counts the runs that have a neighbour to merge with, so bounds[part + width] stays in
        // range; a run left over waits for a later round. With 6 parts: 3 merges at width 1, 1 at
        // width 2 (parts 4 and 5 wait), and 1 at width 4, where the end is capped at 6.
        const std::size_t merges = (parts - width + 2 * width - 1) / (2 * width);
        SideBySide(merges, [&](std::size_t merge) {
            const std::size_t part = merge * 2 * width;
            std::inplace_merge(bounds[part], bounds[part + width], bounds[std::min(part + 2 * width, parts)], byPath);
        });
    }
}

// Path and hash of each disc file below root and not below skip, by path: views into the
// hashes, which outlive them.
ManifestLineViews DiscFileLines(const QHash<QByteArray, QByteArray>& hashes, const QByteArray& root,
                                const QByteArray& skip)
{
    ManifestLineViews lines;
    lines.reserve(static_cast<std::size_t>(hashes.size()));
    for (auto file = hashes.cbegin(); file != hashes.cend(); ++file) {
        const QByteArray& path = file.key();
        if (!path.startsWith(root) || (!skip.isEmpty() && path.startsWith(skip)))
            continue;
        // The view points into the table's own key, past the root, so the line is valid only while
        // the table is unchanged.
        lines.emplace_back(QByteArrayView(path).sliced(root.size()), QByteArrayView(file.value()));
    }
    // A QHash has no useful order, so the same files would otherwise give differing manifests.
    SortByPath(lines);
    return lines;
}

} // namespace

void ScanHashes::Finish()
{
    FinishHashing();
    RecordHashed();
}

// Leaves the table alone and only gathers into unrecorded_, so the costlier recording can be done
// elsewhere.
void ScanHashes::FinishHashing()
{
    constexpr std::chrono::milliseconds lookIn(5);
    for (;;) {
        // Asked before collecting, so that a file finishing in between leads to one more round and
        // is not left behind.
        const bool done = hasher_.FilesFinished() == hasher_.FilesSubmitted();
        std::vector<HashedFile> finished = hasher_.FinishWithin(lookIn);
        // The first batch is taken over whole; later ones are appended.
        if (unrecorded_.empty())
            unrecorded_ = std::move(finished);
        else
            std::move(finished.begin(), finished.end(), std::back_inserter(unrecorded_));
        if (done)
            return;
    }
}

void ScanHashes::RecordHashed()
{
    hashes_.reserve(static_cast<qsizetype>(unrecorded_.size()) + hashes_.size());
    RecordFinished(unrecorded_);
    // Emptied so that a later call does not record the same files again.
    unrecorded_ = {};
}

void ScanHashes::RecordFinished(std::vector<HashedFile>& files)
{
    for (HashedFile& file : files) {
        // A file hashed ahead counts only if the walk listed it and this is its latest job. If a
        // member was written twice, as jobs 4 and 9, early_ holds 9 and the result of job 4 is
        // dropped. A path not in early_ is recorded as it is.
        const auto ahead = early_.constFind(file.Path);
        if (ahead == early_.cend() || (ahead->Job == file.Id && ahead->Listed))
            Record(file.Path, file.Digest);
    }
}

bool ScanHashes::ListedAfterAll(const QByteArray& realPath)
{
    const auto ahead = early_.find(realPath);
    if (ahead == early_.end())
        return true;
    // Only marks the entry; RecordFinished reads the mark later, whether or not the hash is
    // finished by now.
    ahead->Listed = true;
    return false;
}

void ScanHashes::Hashed(QByteArray realPath, FileDigest digest)
{
    ++filesHashedElsewhere_;
    bytesHashedElsewhere_ += digest.Bytes;
    // Takes its number from the same counter as the hasher's jobs, so no two files share an Id,
    // and waits for RecordHashed like the others.
    unrecorded_.push_back({next_++, std::move(realPath), std::move(digest)});
}

qint64 ScanHashes::FilesToHash() const
{
    // Files hashed elsewhere are added here and in FilesHashed alike, so they count as submitted
    // and finished at once.
    return static_cast<qint64>(hasher_.FilesSubmitted()) + filesHashedElsewhere_;
}

qint64 ScanHashes::FilesHashed() const
{
    return static_cast<qint64>(hasher_.FilesFinished()) + filesHashedElsewhere_;
}

qint64 ScanHashes::BytesHashed() const
{
    return hasher_.BytesHashed() + bytesHashedElsewhere_;
}

QString HashingProgressText(const ScanHashes& hashes)
{
    // Finished first: a file submitted in between must not show more finished than submitted.
    const qint64 finished = hashes.FilesHashed();
    return HashingProgressText(finished, hashes.FilesToHash(), hashes.BytesHashed());
}

void ScanHashes::SubmitAhead(const QByteArray& realPath)
{
    // Has to use the same number as the Submit below, which is why next_ is raised only there. A
    // path written again replaces its entry and has to be listed anew.
    early_[realPath] = {next_, false};
    hasher_.Submit(next_++, realPath);
}

void ScanHashes::Record(const QByteArray& path, const FileDigest& digest)
{
    // Goes straight into the table, past unrecorded_ and early_, and adds nothing to the progress
    // counts.
    if (digest.Succeeded())
        hashes_.insert(path, digest.Hex);
    else
        failures_.insert(path, digest.Error);
}

std::vector<ManifestEntry> ScanHashes::Manifest(const QByteArray& driveRoot, const QByteArray& excluded) const
{
    std::vector<ManifestEntry> entries;
    // The views are copied into entries below, so the result stays valid when the table changes.
    const ManifestLineViews lines = ManifestLines(WithSeparator(driveRoot), WithSeparator(excluded));
    entries.reserve(lines.size());
    for (const auto& [path, sha256] : lines)
        entries.push_back({path.toByteArray(), sha256.toByteArray()});
    return entries;
}

ManifestLineViews ScanHashes::ManifestLines(const QByteArray& driveRootFolder, const QByteArray& excludedFolder) const
{
    return DiscFileLines(hashes_, driveRootFolder, excludedFolder);
}

std::optional<ManifestError> WriteScanManifest(const QString& file, const ScanHashes& hashes, const QString& drive)
{
    // Both folders are brought to the same absolute form as the table's keys, since they are
    // compared as plain prefixes. An extract folder elsewhere matches no file of the drive and
    // leaves nothing out.
    return WriteManifestLines(
        file,
        hashes.ManifestLines(WithSeparator(AbsoluteFolder(drive)), WithSeparator(AbsoluteFolder(ExtractFolder()))));
}

ScanManifestWriter::ScanManifestWriter(ScanHashes& hashes, const QString& drive)
    : hashes_(hashes), root_(WithSeparator(AbsoluteFolder(drive))),
      excluded_(WithSeparator(AbsoluteFolder(ExtractFolder()))), worker_([this] { Work(); })
{
}

ScanManifestWriter::~ScanManifestWriter()
{
    // After Finish the thread is joined and nothing is left to do. Otherwise it must be joined
    // here, since destroying a running std::thread ends the program.
    if (worker_.joinable())
        Finish(false);
}

void ScanManifestWriter::WriteTo(const QString& file)
{
    {
        const std::lock_guard lock(mutex_);
        files_.append(file);
    }
    // Wakes all, because the worker and WaitForHashes wait on the same condition variable and a
    // single wake-up could reach the wrong one.
    changed_.notify_all();
}

ScanManifestWriter::Results ScanManifestWriter::Finish(bool keep)
{
    {
        const std::lock_guard lock(mutex_);
        // Set together with keep_ under one lock, so the worker cannot see the end without the
        // decision.
        finishing_ = true;
        keep_ = keep;
    }
    changed_.notify_all();
    // Once the thread has ended, results_ can be read without the lock. A thread can be joined
    // only once, so Finish may be called only once.
    worker_.join();
    return std::move(results_);
}

void ScanManifestWriter::WaitForHashes()
{
    std::unique_lock lock(mutex_);
    // Returns at once when the hashes are already recorded, as the predicate is tested before
    // waiting.
    changed_.wait(lock, [this] { return recorded_; });
}

void ScanManifestWriter::Work()
{
    hashes_.FinishHashing();
    hashes_.RecordHashed();
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex after the table is filled, so a thread that sees it also sees the
        // whole table. From here on the worker only reads the table.
        recorded_ = true;
    }
    changed_.notify_all();
    const ManifestLineViews lines = hashes_.ManifestLines(root_, excluded_);
    std::vector<std::unique_ptr<ManifestFile>> written;
    Results results;
    std::unique_lock lock(mutex_);
    for (;;) {
        // written.size() is both the number of files handled and the index of the next one in
        // files_.
        changed_.wait(lock, [this, &written] { return finishing_ || files_.size() > qsizetype(written.size()); });
        // Reached with equal counts only when finishing, so files queued before Finish are still
        // written first.
        if (files_.size() == qsizetype(written.size()))
            break;
        const QString file = files_.at(qsizetype(written.size()));
        // The name was copied under the lock; the slow writing goes on without it, so WriteTo does
        // not have to wait.
        lock.unlock();
        auto out = std::make_unique<ManifestFile>(file);
        std::optional<ManifestError> failed = out->Open();
        if (!failed) {
            out->Write(lines);
            out->Sync();
        }
        // Added even when opening failed, to keep the indexes of written, results and files_ in
        // step.
        written.push_back(std::move(out));
        results.emplace_back(file, std::move(failed));
        lock.lock();
    }
    const bool keep = keep_;
    lock.unlock();
    for (std::size_t i = 0; i < written.size(); ++i) {
        // A file that could not be opened keeps its first error and is not committed; the others
        // get the outcome of their commit.
        if (keep && !results[i].second)
            results[i].second = written[i]->Commit();
    }
    // Not kept: the files go unwritten, their temporary copies with them.
    written.clear();
    results_ = std::move(results);
}

} // namespace telva
