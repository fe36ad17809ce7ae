#pragma once

#include "licence/VersionIdentification.h"
#include "scan/ScanObserver.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace telva {

// The version information of one program as read ahead, with the path its bytes were read by.
struct VersionReading {
    QByteArray DiskPath;
    VersionIdentity Identity; // Readable and the two names; not yet looked up in the catalogue
};
using VersionReadings = QHash<QString, VersionReading>; // by listed path

// Reads the version information of the programs a scan lists while the walk goes on, on a few
// threads of its own, so that the audit after the walk finds most of it read. It stands between
// the scan engine and the observer that shows the scan: every call is passed on unchanged. An
// .EXE listed is kept, and handed to the readers when the engine lets events run (after each
// folder); a reading is used only for the path it was read by, so a file the session reaches by
// other bytes (a name that is not valid text) is read again by the audit.
class VersionReadAhead final : public ScanObserver {
public:
    explicit VersionReadAhead(ScanObserver* shown);
    ~VersionReadAhead() override;
    VersionReadAhead(const VersionReadAhead&) = delete;
    VersionReadAhead& operator=(const VersionReadAhead&) = delete;

    void PassStarted(ScanPass pass, const QString& caption) override;
    void BusyChanged(bool busy) override;
    void MainProgress(int percent) override;
    void FileListed(const QString& listedPath, std::int32_t filesScanned) override;
    void FilesScannedShown(std::int32_t filesScanned) override;
    void ArchiveStarted(const QString& listedPath) override;
    void ArchiveProgress(int percent) override;
    void ArchiveFinished() override;
    void ProcessEvents() override;
    void Problem(const ScanMessage& message) override;

    // Waits until every program listed has been read, and gives the readings. Called once,
    // after the walk.
    [[nodiscard]] VersionReadings Finish();

private:
    void HandOver();
    void Read(std::size_t reader);
    void Stop();

    ScanObserver* shown_;
    QStringList listed_; // kept since the last hand-over, on the walk's thread
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<QString> queue_;
    bool closing_ = false;
    std::vector<VersionReadings> readings_; // one per reader
    std::vector<std::thread> readers_;
};

} // namespace telva
