#pragma once

#include "scan/ScanLimits.h"
#include "scan/ContentProbePool.h"
#include "scan/FileClass.h"
#include "scan/FoundPrograms.h"
#include "scan/ScanObserver.h"
#include "shell/SessionList.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

namespace telva {

struct FolderListing;
struct ArchiveTest;
struct ExpansionResult;
struct ScanSession;
class ImageDrive;
class ScanHashes;

enum class ScanOutcome {
    Completed,
    Cancelled,
    // The drive could not be read at its root, or the extract folder is missing: the set-up
    // screen shows "Device is not available or media is not loaded."
    DriveNotAvailable,
};

// Walks a drive into FoundFiles and ExternalFiles of the session it is given, expanding the ZIP
// archives it meets into ExtractFolder() and walking that folder after the drive. Folders are
// listed through open folder handles, so a tree of any depth is walked. One engine per scan.
class ScanEngine final {
public:
    static constexpr int PathDisplayWidth = 40;
    static constexpr int MaxArchiveDepth = 8;

    explicit ScanEngine(ScanSession& session, ScanObserver* observer = nullptr);
    ~ScanEngine();
    ScanEngine(const ScanEngine&) = delete;
    ScanEngine& operator=(const ScanEngine&) = delete;

    // The whole scan of a drive: a mount point, any folder, or an ISO 9660 disc image file (then
    // also the session's Image). Clears the session's last scan, then sets ScanDrive, FilesScanned,
    // FoundFiles, ExternalFiles, FileBytes and ScanWarnings.
    ScanOutcome ScanFiles(const QString& drive);

    // The Cancel button's Yes: the walk stops before the next subfolder at every level and an
    // expansion in progress is aborted. Takes effect at the next ProcessEvents point. Any thread.
    void RequestCancel() { cancelRequested_ = true; }
    // Stops this engine's walks for good, from any thread, even one not yet begun.
    void StopWalk()
    {
        walkStopped_ = true;
        cancelRequested_ = true;
    }
    [[nodiscard]] bool CancelRequested() const { return cancelRequested_; }
    // Every file listed from now on is handed to hashes, which hashes it while the walk goes on.
    void HashFilesInto(ScanHashes* hashes);
    // For a scan that will be audited: the version names of the programs the probe reads whole
    // are kept in the session (or handed to the programs' sink), so that the audit need not open
    // them again.
    void KeepVersionNames(bool keep) { probes_.ReadVersionNames(keep); }
    // The program candidates of a walked folder (not a disc image) are handed to sink as the walk
    // goes, with their version names when the names are kept, which the session then does not
    // keep; null hands nothing.
    void HandProgramsTo(FoundProgramsSink* sink) { programsSink_ = sink; }

    // Texts of every message and warning of the last scan, in the order they arose.
    [[nodiscard]] const QStringList& Warnings() const { return warnings_; }
    // Paths of the current pass root's immediate subfolders, and how many were entered.
    [[nodiscard]] const QStringList& TopFolders() const { return topFolders_; }
    [[nodiscard]] std::int32_t FoldersDone() const { return foldersDone_; }

private:
    struct Folder {
        QByteArray Real; // exact bytes on disk, with a trailing separator
        QString Listed; // its text as listed (replacement characters for bytes not valid UTF-8), trailing separator
        int Depth = 0; // archive nesting of the files below it: 0 on the drive
        bool Lossy = false; // some name on the way is not valid text
    };
    struct ListedFile {
        QString Listed; // the real path as listed
        FileClass Class = FileClass::External; // by the ending of its name
        QByteArray Real; // kept where needed: archives to open, names the decoded text cannot reach
        QByteArrayView Name; // into the folder's listing, alive while the folder's files are classified
        bool Regular = false;
        ListedStatus Status; // what the walk read of it, kept with the listed entry
        bool StatusRead = false; // false: the probe reads it
        bool Hash = false; // its hash is still to be made: by the probe when it reads it whole
    };
    struct ArchiveFolderState {
        int Depth = 0;
        bool Visited = false;
    };

    ScanOutcome ScanArchivesAndFinish();
    void ScanFolder(const Folder& root, FolderListing& listing);
    void ScanSubfolders(const Folder& current, int currentFd, const std::vector<QByteArray>& names, bool passRoot);
    std::vector<ListedFile> AllFiles(const Folder& folder, const FolderListing& listing);
    // Gives the folder's handle, kept open for its subfolders (-1 when none could be kept).
    int ClassifyFiles(const std::vector<ListedFile>& files, const Folder& folder, FolderListing& listing);
    void ClassifyFile(const ListedFile& file, const Folder& folder, int folderFd);
    // Gives the entries the probe has looked at the statuses it read.
    void KeepStatusesRead();
    bool FileIsCompressed(const ListedFile& file, int folderFd, ArchiveTest& test);
    // `depth`: the archive nesting of the file's folder. A container other than ZIP is named by `container`.
    void ExpandIfAllowed(const ListedFile& file, const ArchiveTest& test, int depth, const ContainerChoice& container);
    void ExpandArchive(const ListedFile& file, const ArchiveTest& test, int depth, const ContainerChoice& container);
    // Expands the containers the probes found since the last call; false when there were none.
    bool ExpandFoundContainers();
    // Keeps a probe's finding for the scan's end: programs and installer formats that cannot be opened.
    void KeepForTheEnd(ContentProbePool::Finding& found);
    void CollectTopFolders(const Folder& root, const FolderListing& listing);
    Folder ChildFolder(const Folder& parent, const QByteArray& name);
    QByteArray ArchiveFolder(const QByteArray& archivePath) const;
    bool FolderFailed(const Folder& folder, int failure);
    bool DriveGone() const;
    void Report(const QString& text, const QString& path, MessageIcon icon = MessageIcon::Warning);
    void Report(const QString& text, const QString& path, const QString& reason,
                MessageIcon icon = MessageIcon::Warning);
    void ProcessEvents();

    ScanSession& session_;
    ScanObserver* observer_;
    ScanObserver silent_;
    ScanHashes* hashes_ = nullptr;
    std::atomic<bool> cancelRequested_ {false};
    std::atomic<bool> walkStopped_ {false};
    QStringList warnings_;
    QStringList topFolders_;
    std::int32_t foldersDone_ = 0;
    ScanPass pass_ = ScanPass::PreScan;

    QByteArray driveRoot_; // absolute, trailing separator
    QByteArray extractFolder_; // absolute, no trailing separator
    QByteArray extractOnDrive_; // the extract folder when it lies on the scanned drive, trailing separator
    unsigned long long driveDevice_ = 0;
    bool driveLost_ = false;
    QHash<QByteArray, ArchiveFolderState> archiveFolders_;

    // The program candidates listed since the last hand-over.
    FoundProgramsSink* programsSink_ = nullptr;
    std::vector<FoundProgram> programsListed_;
    std::deque<QByteArray> archivesToWalk_;

    // What the scan has expanded, against its limits. An archive from the disc and the archives
    // inside it share one root, whose size their expansion is held against.
    struct ArchiveRoot {
        QString Name;
        qint64 ArchiveBytes = 0;
        qint64 ExpandedBytes = 0;
        bool LimitReached = false; // no further archive inside it is expanded
    };
    void ResetArchiveLimits();
    std::size_t ArchiveRootOf(const ListedFile& file, qint64 archiveBytes);
    void ReportExpansion(const QString& name, const ExpansionResult& result, std::size_t root, bool ratioLimit);
    ScanLimits limits_;
    std::vector<ArchiveRoot> archiveRoots_;
    QHash<QByteArray, std::size_t> rootOfFolder_; // target folder with a trailing separator
    qint64 expandedBytes_ = 0;
    qint64 expandedFiles_ = 0;
    bool scanLimitReached_ = false; // no further archive is expanded in this scan
    ContentProbePool probes_; // programs and installer formats found by content, probed beside the walk
    std::vector<ContentProbePool::Finding> probeFindings_; // programs and installer formats, for the scan's end

    // A disc image as the drive: its file system is read through once (each file copied out,
    // hashed, probed and removed again unless it is read later), then walked in the order of a
    // folder's walk. See ScanDiscImage.cpp.
    struct ImageFile {
        ContentProbeResult Probe;
        bool Read = false;
    };
    ScanOutcome ScanDiscImage(const QByteArray& imagePath);
    void ReadImageThrough(ImageDrive& drive, QHash<QByteArray, ImageFile>& files);
    void ClassifyImageFile(const ListedFile& file, const ImageFile& read);
    QByteArray imageCopies_; // the folder copies out of the image are written to, trailing separator
    std::vector<ContentProbePool::Finding> imageFindings_; // in the walk's order
};

} // namespace telva
