/*
 * Reads version information on background threads while a scan is still listing files. Calls from
 * the scan are forwarded to the shown observer, if there is one, and listed .EXE paths collect in
 * a list without locking. ProcessEvents moves that list into a queue guarded by the mutex, from
 * which the readers take batches. Each reader fills a result table of its own, and Finish hands
 * over the rest, joins the threads and merges the tables.
 */
#include "licence/VersionReadAhead.h"

#include <QFile>

#include <algorithm>

namespace telva {
namespace {

// Beside the walk's own threads and its content probes.
constexpr unsigned kMostReaders = 3;
// Taking several paths per lock keeps the readers from contending for each one, while the limit
// leaves work for the others: 40 queued paths go out as 16, 16 and 8.
constexpr std::size_t kProgramsPerTake = 16;

bool EndsInExe(const QString& path)
{
    // last(4) requires at least four characters.
    if (path.size() < 4)
        return false;
    const QStringView end = QStringView(path).last(4);
    return end.compare(QLatin1String(".EXE"), Qt::CaseInsensitive) == 0;
}

} // namespace

VersionReadAhead::VersionReadAhead(ScanObserver* shown) : shown_(shown)
{
    // hardware_concurrency may return 0 when the count is unknown, and the lower bound still gives
    // one reader; 8 threads give 2 readers, 16 give 3.
    const unsigned readers = std::clamp(std::thread::hardware_concurrency() / 4, 1U, kMostReaders);
    // Sized before the first thread starts, because each reader holds a reference to its element
    // and a later resize could move it.
    readings_.resize(readers);
    for (std::size_t reader = 0; reader < readers; ++reader)
        readers_.emplace_back(&VersionReadAhead::Read, this, reader);
}

VersionReadAhead::~VersionReadAhead()
{
    // A walk that ended without an audit: what is still queued is not read.
    {
        // Paths a reader has already taken are still read to the end, so the join in Stop can wait
        // for up to one batch per reader.
        const std::lock_guard lock(mutex_);
        queue_.clear();
    }
    Stop();
}

void VersionReadAhead::PassStarted(ScanPass pass, const QString& caption)
{
    if (shown_ != nullptr)
        shown_->PassStarted(pass, caption);
}

void VersionReadAhead::BusyChanged(bool busy)
{
    if (shown_ != nullptr)
        shown_->BusyChanged(busy);
}

void VersionReadAhead::MainProgress(int percent)
{
    if (shown_ != nullptr)
        shown_->MainProgress(percent);
}

void VersionReadAhead::FileListed(const QString& listedPath, std::int32_t filesScanned)
{
    if (shown_ != nullptr)
        shown_->FileListed(listedPath, filesScanned);
    // Collected even when no observer is shown.
    if (EndsInExe(listedPath))
        listed_.append(listedPath);
}

void VersionReadAhead::FilesScannedShown(std::int32_t filesScanned)
{
    if (shown_ != nullptr)
        shown_->FilesScannedShown(filesScanned);
}

void VersionReadAhead::ArchiveStarted(const QString& listedPath)
{
    if (shown_ != nullptr)
        shown_->ArchiveStarted(listedPath);
}

void VersionReadAhead::ArchiveProgress(int percent)
{
    if (shown_ != nullptr)
        shown_->ArchiveProgress(percent);
}

void VersionReadAhead::ArchiveFinished()
{
    if (shown_ != nullptr)
        shown_->ArchiveFinished();
}

void VersionReadAhead::ProcessEvents()
{
    if (shown_ != nullptr)
        shown_->ProcessEvents();
    HandOver();
}

void VersionReadAhead::Problem(const ScanMessage& message)
{
    if (shown_ != nullptr)
        shown_->Problem(message);
}

void VersionReadAhead::HandOver()
{
    if (listed_.isEmpty())
        return;
    {
        // One lock covers the whole list, so the walk does not take the mutex for each file.
        const std::lock_guard lock(mutex_);
        for (QString& path : listed_)
            queue_.push_back(std::move(path));
    }
    listed_.clear();
    queued_.notify_all();
}

void VersionReadAhead::Read(std::size_t reader)
{
    VersionReadings& readings = readings_[reader];
    std::vector<QString> taken;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return !queue_.empty() || closing_; });
            // Tested instead of closing_, so that a reader leaves only once the queue is drained;
            // Finish relies on this to get every path read.
            if (queue_.empty())
                return;
            taken.clear();
            while (!queue_.empty() && taken.size() < kProgramsPerTake) {
                taken.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        // The files are read outside the lock, so slow disk access holds up neither the walk nor
        // the other readers.
        for (QString& listed : taken) {
            VersionReading reading;
            reading.DiskPath = QFile::encodeName(listed);
            reading.Identity = ReadVersionIdentity(reading.DiskPath);
            readings.insert(std::move(listed), std::move(reading));
        }
    }
}

void VersionReadAhead::Stop()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex, so that a reader between testing the condition and going to sleep
        // cannot miss the wake-up.
        closing_ = true;
    }
    queued_.notify_all();
    for (std::thread& reader : readers_) {
        // After Finish the destructor calls Stop again; threads already joined are skipped.
        if (reader.joinable())
            reader.join();
    }
}

VersionReadings VersionReadAhead::Finish()
{
    // Programs listed after the last ProcessEvents are still in the list and must be queued before
    // closing.
    HandOver();
    Stop();
    VersionReadings all;
    // Needs no lock, since the readers have ended. The first table with entries is moved, not
    // copied; for a path found in two tables the later reading stays.
    for (VersionReadings& readings : readings_) {
        if (all.isEmpty())
            all = std::move(readings);
        else
            all.insert(readings);
    }
    return all;
}

} // namespace telva
