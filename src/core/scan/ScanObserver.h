#pragma once

#include "shell/Services.h"

#include <QString>

#include <cstdint>

namespace telva {

enum class ScanPass { PreScan, Disc, Archives };

// Something the operator is told during a scan. The text is shown as it stands.
struct ScanMessage {
    QString Text;
    MessageIcon Icon = MessageIcon::Warning;
    QString Path; // the folder, file or archive concerned (native separators); may be empty
};

// What the scan progress screen hears from the scan. Every call comes on the thread that runs
// ScanEngine::ScanFiles; all of them have empty defaults.
class ScanObserver {
public:
    virtual ~ScanObserver() = default;

    // The frame caption: "Pre-scanning media...", "Scanning media...", "Processing archive files...".
    virtual void PassStarted(ScanPass /*pass*/, const QString& /*caption*/) {}
    // Busy mouse pointer while a pass walks, normal pointer after it.
    virtual void BusyChanged(bool /*busy*/) {}
    // ProgressBar: moves when the walk enters one of the pass root's top folders.
    virtual void MainProgress(int /*percent*/) {}
    // One file listed: the upper-case path (the screen shows ShortenPath of it, width 40) and the running count.
    virtual void FileListed(const QString& /*listedPath*/, std::int32_t /*filesScanned*/) {}
    // lblFilesScannedNumber.
    virtual void FilesScannedShown(std::int32_t /*filesScanned*/) {}
    // An archive is being expanded: lblCompressedFileProgress = "Decompressing " + FileNameFromPath,
    // lblCurrentAction = ShortenPath of the path.
    virtual void ArchiveStarted(const QString& /*listedPath*/) {}
    // ProgressBarZip, 0 to 100.
    virtual void ArchiveProgress(int /*percent*/) {}
    // ProgressBarZip back to 0, lblCompressedFileProgress empty.
    virtual void ArchiveFinished() {}
    // Let pending user-interface events run (the screen calls QCoreApplication::processEvents):
    // after each folder listing, after each subfolder list, and while an archive is expanded.
    // The Cancel button's handler runs here and calls ScanEngine::RequestCancel.
    virtual void ProcessEvents() {}
    // A message or warning a window shows; the engine also keeps its text in Warnings().
    virtual void Problem(const ScanMessage& /*message*/) {}
};

} // namespace telva
