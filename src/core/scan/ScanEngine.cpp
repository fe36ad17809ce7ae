#include "scan/ScanEngine.h"

#include "hash/ScanHashes.h"
#include "scan/ArchiveExpansion.h"
#include "scan/ContainerFormats.h"
#include "scan/FileClass.h"
#include "scan/FolderListing.h"
#include "scan/ImageDrive.h"
#include "shell/AppPaths.h"
#include "shell/ScanSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace telva {

namespace {

bool IsAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Decodes a file name; lossy is set when the bytes are not valid in the locale's encoding.
QString DecodeName(const QByteArray& name, bool& lossy)
{
    QString decoded = QFile::decodeName(name);
    lossy = !IsAscii(name) && QFile::encodeName(decoded) != name;
    return decoded;
}

QByteArray AbsoluteFolder(const QString& folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return QFile::encodeName(path);
}

QByteArray WithSeparator(QByteArray folder)
{
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

QString NativeFolderText(const QByteArray& folder)
{
    return QDir::toNativeSeparators(QFile::decodeName(folder));
}

// The cause of a folder the walk could not read, in the operator's words; the causes a folder
// shares with a file are worded where the archives' are.
QString FolderFailureReason(int failure)
{
    switch (failure) {
    case ENOTDIR:
        return QStringLiteral("no longer a folder");
    case ENAMETOOLONG:
        return QStringLiteral("path too long");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("too many open folders");
    case EIO:
        return QStringLiteral("read error");
    case ELOOP:
        return QStringLiteral("link instead of a folder");
    default:
        return FailureReason(failure);
    }
}

// A deep tree holds one folder handle for each level being walked: the limit is raised from
// the usual 1,024 to what the system allows, once.
void AllowOneHandlePerLevel()
{
#ifdef Q_OS_UNIX
    struct rlimit limit { };
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
}

const QChar Separator = QDir::separator();

// Which list a file handed to the probe is in, beside its index there.
constexpr qint64 FoundTag = 0;
constexpr qint64 ExternalTag = qint64(1) << 48;

} // namespace

ScanEngine::ScanEngine(ScanSession& session, ScanObserver* observer)
    : session_(session), observer_(observer != nullptr ? observer : &silent_)
{
}

ScanEngine::~ScanEngine() = default;

void ScanEngine::HashFilesInto(ScanHashes* hashes)
{
    hashes_ = hashes;
    // The probe reads the small files whole for their hashes.
    if (hashes_ != nullptr)
        probes_.UseThreads(ContentProbePool::HashingThreads());
}

void ScanEngine::ProcessEvents()
{
    observer_->ProcessEvents();
}

void ScanEngine::Report(const QString& text, const QString& path, MessageIcon icon)
{
    Report(text, path, QString(), icon);
}

void ScanEngine::Report(const QString& text, const QString& path, const QString& reason, MessageIcon icon)
{
    warnings_.append(text);
    session_.ScanWarnings.push_back({path, reason, text});
    observer_->Problem({text, icon, path});
}

ScanOutcome ScanEngine::ScanFiles(const QString& drive)
{
    ScanSession& session = session_;
    cancelRequested_ = walkStopped_.load();
    ProcessEvents();
    probes_.Finish(); // what a scan that ended early had left
    probeFindings_.clear();
    probes_.StatusesRead();
    probes_.VersionNamesRead();
    programsListed_.clear();
    // What the operator ticked stays theirs until the main menu starts afresh.
    CheckedFilesList ticked = std::move(session.CheckedFilesLog);
    session.ClearScan();
    session.CheckedFilesLog = std::move(ticked);
    warnings_.clear();
    AllowOneHandlePerLevel();
    archiveFolders_.clear();
    archivesToWalk_.clear();
    ResetArchiveLimits();
    driveLost_ = false;

    const QByteArray driveFolder = AbsoluteFolder(drive);
    driveRoot_ = WithSeparator(driveFolder);
    extractFolder_ = AbsoluteFolder(ExtractFolder());
    session.ScanDrive = NativeFolderText(driveFolder);
    extractOnDrive_
        = WithSeparator(extractFolder_).startsWith(driveRoot_) ? WithSeparator(extractFolder_) : QByteArray();
    imageCopies_.clear();
    imageFindings_.clear();
    // A disc image given as the drive is walked through its own file system.
    if (struct stat imageStatus {}; ::stat(driveFolder.constData(), &imageStatus) == 0 && S_ISREG(imageStatus.st_mode))
        return ScanDiscImage(driveFolder);

    // Pre-scan: the root must be readable, or the drive is not ready.
    pass_ = ScanPass::PreScan;
    observer_->PassStarted(pass_, QStringLiteral("Pre-scanning media..."));
    struct stat rootStatus { };
    if (::stat(driveRoot_.constData(), &rootStatus) != 0 || !S_ISDIR(rootStatus.st_mode))
        return ScanOutcome::DriveNotAvailable;
    driveDevice_ = rootStatus.st_dev;
    FolderListing rootListing = ListFolder(driveRoot_);
    if (rootListing.Failure != 0)
        return ScanOutcome::DriveNotAvailable;
    bool lossy = false;
    const QString rootText = QDir::toNativeSeparators(DecodeName(driveRoot_, lossy));
    const Folder root {driveRoot_, rootText, 0, lossy};
    CollectTopFolders(root, rootListing);

    pass_ = ScanPass::Disc;
    observer_->PassStarted(pass_, QStringLiteral("Scanning media..."));
    foldersDone_ = 0;
    ScanFolder(root, rootListing);
    // Containers other than ZIP are known once their probes are in; those on the disc are
    // expanded before the extract folder is walked, like the ZIP archives met on the way.
    if (!cancelRequested_)
        ExpandFoundContainers();
    return ScanArchivesAndFinish();
}

ScanOutcome ScanEngine::ScanArchivesAndFinish()
{
    ScanSession& session = session_;
    bool lossy = false;
    pass_ = ScanPass::Archives;
    observer_->PassStarted(pass_, QStringLiteral("Processing archive files..."));
    const QByteArray extractRoot = WithSeparator(extractFolder_);
    FolderListing extractListing = ListFolder(extractRoot);
    if (extractListing.Failure != 0)
        return ScanOutcome::DriveNotAvailable;
    const QString extractText = QDir::toNativeSeparators(DecodeName(extractRoot, lossy));
    const Folder extract {extractRoot, extractText, 0, lossy};
    CollectTopFolders(extract, extractListing);
    foldersDone_ = 0;
    ScanFolder(extract, extractListing);

    // Archives expanded during this pass may lie in folders the walk had already listed; their
    // contents are walked now, so that nothing expanded is left out of the lists. Containers
    // found among them are expanded, and walked in turn, until none is left.
    while (!cancelRequested_ && (!archivesToWalk_.empty() || ExpandFoundContainers())) {
        if (archivesToWalk_.empty())
            continue;
        const QByteArray real = archivesToWalk_.front();
        archivesToWalk_.pop_front();
        ArchiveFolderState& state = archiveFolders_[real];
        if (state.Visited)
            continue;
        state.Visited = true;
        const Folder folder {real, QDir::toNativeSeparators(DecodeName(real, lossy)), state.Depth, lossy};
        FolderListing listing = ListFolder(real);
        if (listing.Failure != 0) {
            FolderFailed(folder, listing.Failure);
            continue;
        }
        ScanFolder(folder, listing);
    }
    for (ContentProbePool::Finding& found : probes_.Finish())
        KeepForTheEnd(found);
    KeepStatusesRead();
    // An image's own files were probed as it was read through, ahead of everything expanded.
    std::vector<ContentProbePool::Finding> findings = std::move(imageFindings_);
    imageFindings_.clear();
    for (ContentProbePool::Finding& found : probeFindings_)
        findings.push_back(std::move(found));
    probeFindings_.clear();
    for (const ContentProbePool::Finding& found : findings) {
        if (IsProgramByContent(found.Result))
            session.ProgramsByContent.Append(found.Listed);
        else
            Report(UnreadableContainerText(found.Listed, found.Result.Kind), found.Listed,
                   QStringLiteral("installer format that cannot be opened"));
    }
    observer_->FilesScannedShown(session.FilesScanned);
    return cancelRequested_ ? ScanOutcome::Cancelled : ScanOutcome::Completed;
}

void ScanEngine::KeepForTheEnd(ContentProbePool::Finding& found)
{
    if (!found.ContainersOnly && IsNotedAtScanEnd(found.Result))
        probeFindings_.push_back(std::move(found));
}

void ScanEngine::CollectTopFolders(const Folder& root, const FolderListing& listing)
{
    topFolders_.clear();
    for (const QByteArray& name : listing.Folders) {
        const Folder child = ChildFolder(root, name);
        if (child.Real != extractOnDrive_ || pass_ != ScanPass::PreScan)
            topFolders_.append(child.Listed.chopped(1));
    }
}

ScanEngine::Folder ScanEngine::ChildFolder(const Folder& parent, const QByteArray& name)
{
    bool lossy = false;
    const QString decoded = DecodeName(name, lossy);
    return {parent.Real + name + '/', parent.Listed + decoded + Separator, parent.Depth, parent.Lossy || lossy};
}

int ScanEngine::ClassifyFiles(const std::vector<ListedFile>& files, const Folder& folder, FolderListing& listing)
{
    for (const ListedFile& file : files)
        ClassifyFile(file, folder, listing.FolderFd());
    KeepStatusesRead();
    // The listing's buffer goes before the walk goes deeper; only the folder's handle stays.
    return listing.KeepFolderFd();
}

void ScanEngine::ScanFolder(const Folder& root, FolderListing& listing)
{
    observer_->BusyChanged(true);
    const FolderHandle handle(ClassifyFiles(AllFiles(root, listing), root, listing));
    observer_->FilesScannedShown(session_.FilesScanned);
    ScanSubfolders(root, handle.Fd(), listing.Folders,
                   pass_ != ScanPass::Archives || root.Real == WithSeparator(extractFolder_));
    observer_->BusyChanged(false);
}

void ScanEngine::ScanSubfolders(const Folder& current, int currentFd, const std::vector<QByteArray>& names,
                                bool passRoot)
{
    std::vector<Folder> subfolders;
    subfolders.reserve(names.size());
    for (const QByteArray& name : names)
        subfolders.push_back(ChildFolder(current, name));
    ProcessEvents();

    for (std::size_t at = 0; at < subfolders.size(); ++at) {
        Folder& folder = subfolders[at];
        if (cancelRequested_ || driveLost_)
            return;
        // The extract folder on the scanned drive is the archive pass's, not the disc's.
        if (pass_ == ScanPass::Disc && folder.Real == extractOnDrive_)
            continue;
        if (pass_ == ScanPass::Archives) {
            const auto archive = archiveFolders_.find(folder.Real);
            if (archive != archiveFolders_.end()) {
                folder.Depth = archive->Depth;
                archive->Visited = true;
            }
        }
        // Below its parent's handle, a folder is reached whatever the length of its path.
        FolderListing listing = currentFd >= 0 ? ListFolderAt(currentFd, names[at]) : ListFolder(folder.Real);
        // An unreadable folder is passed over; its siblings are still walked.
        if (listing.Failure != 0) {
            if (!FolderFailed(folder, listing.Failure))
                return;
            continue;
        }
        const FolderHandle handle(ClassifyFiles(AllFiles(folder, listing), folder, listing));
        if (passRoot) {
            const qsizetype count = topFolders_.size();
            if (count > 0)
                observer_->MainProgress(static_cast<int>(qMin<qint64>(100, qint64(foldersDone_) * 100 / count)));
            ++foldersDone_;
        }
        ScanSubfolders(folder, handle.Fd(), listing.Folders, false);
        observer_->FilesScannedShown(session_.FilesScanned);
    }
}

// Gives false when the drive itself has gone, so that the walk ends with one warning instead
// of one message for every folder still to visit.
bool ScanEngine::FolderFailed(const Folder& folder, int failure)
{
    if (pass_ == ScanPass::Disc && DriveGone()) {
        if (!driveLost_) {
            driveLost_ = true;
            Report(QStringLiteral("Drive %1 is no longer available; the files found until then are listed.")
                       .arg(session_.ScanDrive),
                   session_.ScanDrive, QStringLiteral("drive no longer available"));
        }
        return false;
    }
    // The seed's own text, then the folder it concerns.
    const QString path = folder.Listed.chopped(1);
    Report(QStringLiteral("Error ") + QString::number(failure) + QLatin1Char(' ') + path, path, FolderFailureReason(failure));
    return true;
}

bool ScanEngine::DriveGone() const
{
    struct stat status { };
    return ::stat(driveRoot_.constData(), &status) != 0 || status.st_dev != driveDevice_;
}

namespace {

// The listed path in one step, without a decoded temporary: names on discs are nearly always
// plain ASCII.
QString JoinAscii(const QString& folder, QByteArrayView name)
{
    QString listed;
    listed.reserve(folder.size() + name.size());
    listed.append(folder);
    listed.append(QLatin1StringView(name));
    return listed;
}

bool IsAsciiName(QByteArrayView name)
{
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The status of a name inside its open folder, whatever the length of its path.
ListedStatus StatusOf(int folderFd, QByteArrayView name, bool regular)
{
    std::array<char, 256> shortName {};
    if (name.size() < qsizetype(shortName.size())) {
        std::copy(name.begin(), name.end(), shortName.begin());
        return ListedStatusAt(folderFd, shortName.data(), regular);
    }
    return ListedStatusAt(folderFd, name.toByteArray().constData(), regular);
}

} // namespace

std::vector<ScanEngine::ListedFile> ScanEngine::AllFiles(const Folder& folder, const FolderListing& listing)
{
    ScanSession& session = session_;
    std::vector<ListedFile> files;
    files.reserve(listing.Files.size());
    const int folderFd = listing.FolderFd();
    for (const ListedEntry& entry : listing.Files) {
        const QByteArrayView name = listing.Name(entry);
        bool lossy = false;
        QString listed;
        FileClass fileClass = FileClass::External;
        if (IsAsciiName(name)) {
            listed = JoinAscii(folder.Listed, name);
            fileClass = ClassifyName(name);
        } else {
            // Upper-casing text can turn a letter outside ASCII into one inside it.
            const QString decoded = DecodeName(name.toByteArray(), lossy);
            fileClass = ClassifyPath(decoded.toUpper());
            listed = folder.Listed + decoded;
        }
        ++session.FilesScanned;
        observer_->FileListed(listed, session.FilesScanned);

        // The exact bytes are kept where they are needed: to open an archive, or because the
        // decoded text cannot reach the file.
        QByteArray realBytes;
        if (lossy || folder.Lossy || (entry.Regular && fileClass == FileClass::ArchiveCandidate))
            realBytes = folder.Real + name;
        if (lossy || folder.Lossy) {
            // Names that differ only in bytes that are not valid text are shown alike; the text
            // names one file, so the second cannot be listed.
            if (session.FileBytes.contains(listed)) {
                Report(QStringLiteral("%1 has the same name as another file apart from encoding and is not listed "
                                      "again.")
                           .arg(listed),
                       listed, QStringLiteral("name not valid text"));
                continue;
            }
            session.FileBytes.insert(listed, realBytes);
        }
        const bool hash = hashes_ != nullptr && hashes_->Listed(folder.Real, name);
        // A plain file the probe opens gets its status from the probe's own look at it; only
        // the others are looked at here.
        const bool statusRead = !entry.Regular || fileClass == FileClass::ArchiveCandidate;
        files.push_back({std::move(listed), fileClass, std::move(realBytes), name, entry.Regular,
                         statusRead ? StatusOf(folderFd, name, entry.Regular) : ListedStatus {}, statusRead, hash});
    }
    ProcessEvents();
    return files;
}

void ScanEngine::ClassifyFile(const ListedFile& file, const Folder& folder, int folderFd)
{
    ScanSession& session = session_;
    // A program whatever its name (SETUP.DAT, no extension at all) is audited too; an installer
    // format that cannot be opened is named, as the programs inside it are not audited.
    // The probe reads the status of the files it opens: the entry gets it when the probe is done.
    // The probe hashes what it reads whole; every other file is left to the hasher's readers.
    const bool probed = !file.StatusRead && !cancelRequested_;
    if (file.Hash && !probed)
        hashes_->Hash(folder.Real + file.Name);
    const auto ListAndProbe = [&](SessionList& list, qint64 listTag) {
        if (file.StatusRead) {
            list.Append(folder.Real, file.Name, file.Status);
        } else {
            list.Append(folder.Real, file.Name);
            if (probed)
                probes_.Submit(folderFd, folder.Real, file.Name, listTag | (list.EntryCount() - 1), folder.Depth, false,
                               file.Hash);
            else
                list.SetStatus(list.EntryCount() - 1, StatusOf(folderFd, file.Name, file.Regular));
        }
    };
    switch (file.Class) {
    case FileClass::Found:
        ListAndProbe(session.FoundFiles, FoundTag);
        break;
    case FileClass::ArchiveCandidate: {
        // Links are listed as files and never followed, so never opened as archives either.
        ArchiveTest test;
        bool submitted = false;
        if (file.Regular && !cancelRequested_) {
            if (FileIsCompressed(file, folderFd, test)) {
                ExpandIfAllowed(file, test, folder.Depth, {ContentKind::Zip, 0, false});
            } else if (test.FailureNumber == 0) { // another container, or a self-extractor of one
                probes_.Submit(file.Real, file.Listed, folder.Depth, true);
                submitted = true;
            }
        }
        session.FoundFiles.Append(folder.Real, file.Name, file.Status);
        if (programsSink_ != nullptr)
            programsListed_.push_back(
                {file.Listed, file.Real.isEmpty() ? folder.Real + file.Name : file.Real, submitted});
        break;
    }
    case FileClass::External:
        ListAndProbe(session.ExternalFiles, ExternalTag);
        break;
    }
}

void ScanEngine::ExpandIfAllowed(const ListedFile& file, const ArchiveTest& test, int depth,
                                 const ContainerChoice& container)
{
    if (depth >= MaxArchiveDepth)
        Report(QStringLiteral("Archive %1 lies more than %2 archives deep and was not expanded.")
                   .arg(file.Listed)
                   .arg(MaxArchiveDepth),
               file.Listed, QStringLiteral("archives nested too deep"));
    else if (!scanLimitReached_)
        ExpandArchive(file, test, depth + 1, container);
}

bool ScanEngine::ExpandFoundContainers()
{
    bool found = false;
    for (ContentProbePool::Finding& finding : probes_.Finish()) {
        if (finding.Container.Readable() && !cancelRequested_) {
            found = true;
            ArchiveTest test;
            test.Compressed = true;
            test.ArchiveBytes = finding.Result.Size;
            ListedFile file;
            file.Listed = finding.Listed;
            file.Real = finding.Path;
            file.Regular = true;
            ExpandIfAllowed(file, test, finding.Depth, finding.Container);
        }
        KeepForTheEnd(finding);
    }
    KeepStatusesRead();
    return found;
}

void ScanEngine::KeepStatusesRead()
{
    std::vector<ProgramVersionNamesRead> answers = probes_.VersionNamesRead();
    // A sink that takes the programs takes their names too: the session keeps them otherwise.
    if (programsSink_ == nullptr) {
        for (const ProgramVersionNamesRead& read : answers) {
            if (read.Names)
                session_.VersionNamesRead.emplace(read.Path, *read.Names);
        }
    } else if (!programsListed_.empty() || !answers.empty()) {
        programsSink_->ProgramsFound(std::exchange(programsListed_, {}), std::move(answers));
    }
    for (ContentProbePool::StatusRead& read : probes_.StatusesRead()) {
        SessionList& list = (read.Tag & ExternalTag) != 0 ? session_.ExternalFiles : session_.FoundFiles;
        const qsizetype index = read.Tag & ~ExternalTag;
        list.SetStatus(index, read.Status);
        if (!read.HashAsked || hashes_ == nullptr)
            continue;
        if (read.Digest)
            hashes_->Hashed(std::move(read.Path), std::move(*read.Digest));
        else
            hashes_->Hash(read.Path);
    }
}

bool ScanEngine::FileIsCompressed(const ListedFile& file, int folderFd, ArchiveTest& test)
{
    test = TestArchive(file.Real, folderFd, file.Name);
    if (test.FailureNumber != 0)
        Report(QStringLiteral("Error ") + QString::number(test.FailureNumber)
                   + QStringLiteral(" while reading Zip file.  Zip file will be ignored: ") + file.Listed,
               file.Listed, FailureReason(test.FailureNumber));
    return test.Compressed;
}

// The archive's path relative to its drive root, below the extract folder. Archives found in
// the extract folder are relative to the root of the file system, as the extract folder's own
// drive, so that their folder never collides with the archive file itself.
QByteArray ScanEngine::ArchiveFolder(const QByteArray& archivePath) const
{
    // A copy out of a disc image expands where the archive would from the disc itself.
    if (pass_ == ScanPass::Disc && !imageCopies_.isEmpty() && archivePath.startsWith(imageCopies_))
        return extractFolder_ + '/' + archivePath.mid(imageCopies_.size());
    const qsizetype rootLength = pass_ == ScanPass::Archives ? 1 : driveRoot_.size();
    return extractFolder_ + '/' + archivePath.mid(rootLength);
}

void ScanEngine::ResetArchiveLimits()
{
    limits_ = ScanLimits::FromSettings();
    archiveRoots_.clear();
    rootOfFolder_.clear();
    expandedBytes_ = 0;
    expandedFiles_ = 0;
    scanLimitReached_ = false;
}

// An archive expanded from another shares its root: the nearest folder above it that an archive
// was expanded into. An archive on the disc is a root of its own.
std::size_t ScanEngine::ArchiveRootOf(const ListedFile& file, qint64 archiveBytes)
{
    const QByteArray& archivePath = file.Real;
    if (pass_ == ScanPass::Archives) {
        for (qsizetype end = archivePath.lastIndexOf('/'); end > 0; end = archivePath.lastIndexOf('/', end - 1)) {
            const auto found = rootOfFolder_.constFind(archivePath.left(end + 1));
            if (found != rootOfFolder_.cend())
                return *found;
        }
    }
    archiveRoots_.push_back({file.Listed, archiveBytes, 0, false});
    return archiveRoots_.size() - 1;
}

namespace {

qint64 Saturated(qint64 a, qint64 b)
{
    qint64 product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<qint64>::max() : product;
}

} // namespace

void ScanEngine::ExpandArchive(const ListedFile& file, const ArchiveTest& test, int depth,
                               const ContainerChoice& container)
{
    observer_->ArchiveStarted(file.Listed);
    ProcessEvents();
    if (cancelRequested_) {
        observer_->ArchiveFinished();
        return;
    }
    const QByteArray target = ArchiveFolder(file.Real);
    QDir().mkpath(QFile::decodeName(extractFolder_));
    const QStorageInfo volume(QFile::decodeName(extractFolder_));

    const std::size_t root = ArchiveRootOf(file, test.ArchiveBytes);
    if (archiveRoots_[root].LimitReached) {
        observer_->ArchiveFinished();
        return;
    }
    // The smaller of what the root's ratio and the scan's total still allow.
    qint64 ratioAllowance = -1;
    if (limits_.ExpansionRatio > 0)
        ratioAllowance = qMax<qint64>(
            0,
            qMax(ScanLimits::RatioFloorBytes, Saturated(limits_.ExpansionRatio, archiveRoots_[root].ArchiveBytes))
                - archiveRoots_[root].ExpandedBytes);
    const qint64 totalAllowance
        = limits_.ExpandedBytes > 0 ? qMax<qint64>(0, limits_.ExpandedBytes - expandedBytes_) : -1;
    const bool ratioLimit = ratioAllowance >= 0 && (totalAllowance < 0 || ratioAllowance <= totalAllowance);

    ExpansionRequest request;
    request.ArchivePath = file.Real;
    request.TargetFolder = target;
    request.ByteBudget = qMax<qint64>(0, volume.bytesAvailable() - ExtractReserve(volume));
    request.BlockSize = qMax(1, volume.blockSize());
    request.ByteLimit = ratioLimit ? ratioAllowance : totalAllowance;
    request.FileLimit = limits_.ExpandedFiles > 0 ? qMax<qint64>(0, limits_.ExpandedFiles - expandedFiles_) : -1;
    request.DeclaredBytes = test.UnpackedBytes;
    request.DeclaredEntries = test.Entries;
    request.DeclaredFiles = test.Files;
    request.Kind = container.Kind;
    request.ContainerOffset = container.Offset;
    request.Progress = [this](int percent) {
        observer_->ArchiveProgress(percent);
        ProcessEvents();
        return !cancelRequested_;
    };
    // Members are hashed while the rest of the archive is expanded, not once it is walked. Only
    // names in the form the walk gives them: any other would be hashed twice.
    if (hashes_ != nullptr) {
        request.FileWritten = [this, folder = WithSeparator(target)](const QByteArray& name) {
            if (!name.contains("//") && !name.startsWith("./") && !name.contains("/./"))
                hashes_->SubmitAhead(folder + name);
        };
    }
    const ExpansionResult result = ExpandArchiveInto(request);
    archiveRoots_[root].ExpandedBytes += result.BytesWritten;
    expandedBytes_ += result.BytesWritten;
    expandedFiles_ += result.FilesWritten;

    // A folder never created holds nothing to walk.
    if (result.TargetCreated) {
        archiveFolders_.insert(target + '/', {depth, false});
        rootOfFolder_.insert(target + '/', root);
        if (pass_ == ScanPass::Archives)
            archivesToWalk_.push_back(target + '/');
    }
    observer_->ArchiveFinished();
    ReportExpansion(file.Listed, result, root, ratioLimit);
}

void ScanEngine::ReportExpansion(const QString& name, const ExpansionResult& result, std::size_t root,
                                 bool ratioLimit)
{
    const auto warn
        = [&](const QString& text, const QString& reason) { Report(text, name, reason); };
    if (result.OpenFailure != 0)
        warn(QStringLiteral("Error ") + QString::number(result.OpenFailure)
                 + QStringLiteral(" while reading Zip file.  Zip file will be ignored: ") + name,
             FailureReason(result.OpenFailure));
    if (result.UnsafeEntries > 0)
        warn(QStringLiteral("Archive %1: %2 entries were not expanded because they are links or devices or would "
                            "be written outside the archive's folder.")
                 .arg(name)
                 .arg(result.UnsafeEntries),
             QStringLiteral("links, devices or names outside the archive's folder"));
    if (result.LongNameEntries > 0)
        warn(QStringLiteral("Archive %1: %2 entries were not expanded because their names are too long for the file "
                            "system.")
                 .arg(name)
                 .arg(result.LongNameEntries),
             QStringLiteral("name too long"));
    if (result.UndecodableNames > 0)
        warn(QStringLiteral("Archive %1: %2 entries were not expanded because their names are marked as UTF-8 but "
                            "are not.")
                 .arg(name)
                 .arg(result.UndecodableNames),
             QStringLiteral("undecodable name"));
    if (result.EncryptedEntries > 0)
        warn(QStringLiteral("Archive %1: %2 encrypted entries were not expanded.")
                 .arg(name)
                 .arg(result.EncryptedEntries),
             QStringLiteral("encrypted entries"));
    if (result.DamagedEntries > 0)
        warn(QStringLiteral("Archive %1: %2 damaged entries were not expanded.").arg(name).arg(result.DamagedEntries),
             QStringLiteral("damaged entries"));
    if (result.DamagedArchive)
        warn(QStringLiteral("Archive %1 is damaged; only the entries before the damage were expanded.").arg(name),
             QStringLiteral("damaged archive"));
    if (result.WriteFailure != 0) {
        const QString reason = FailureReason(result.WriteFailure);
        warn(QStringLiteral("Archive %1 was not expanded further: %2 while writing %3.")
                 .arg(name, reason, QString::fromUtf8(result.FailedEntry)),
             reason);
    }
    if (result.OutOfSpace)
        warn(QStringLiteral("Archive %1 was not expanded further: too little disk space would be left for the "
                            "extract folder.")
                 .arg(name),
             QStringLiteral("disk full"));
    if (result.ByteLimitHit && ratioLimit) {
        ArchiveRoot& outer = archiveRoots_[root];
        outer.LimitReached = true;
        if (outer.Name == name)
            warn(QStringLiteral("Archive %1 was not expanded further: it would expand to more than %2 times its own "
                                "size (MaxExpansionRatio in telva.ini).")
                     .arg(name)
                     .arg(limits_.ExpansionRatio),
                 QStringLiteral("expansion ratio limit"));
        else
            warn(QStringLiteral("Archive %1 was not expanded further: with the archives inside it, %2 would expand to "
                                "more than %3 times its own size (MaxExpansionRatio in telva.ini); no further archives "
                                "inside it are expanded.")
                     .arg(name, outer.Name)
                     .arg(limits_.ExpansionRatio),
                 QStringLiteral("expansion ratio limit"));
    }
    if (result.ByteLimitHit && !ratioLimit) {
        scanLimitReached_ = true;
        warn(QStringLiteral("Archive %1 was not expanded further: the scan would expand more than %2 MB from "
                            "archives (MaxExpandedMegabytes in telva.ini); no further archives are expanded.")
                 .arg(name)
                 .arg(limits_.ExpandedBytes >> 20),
             QStringLiteral("expanded size limit"));
    }
    if (result.FileLimitHit) {
        scanLimitReached_ = true;
        warn(QStringLiteral("Archive %1 was not expanded further: the scan would expand more than %2 files from "
                            "archives (MaxExpandedFiles in telva.ini); no further archives are expanded.")
                 .arg(name)
                 .arg(limits_.ExpandedFiles),
             QStringLiteral("expanded file limit"));
    }
}

} // namespace telva
