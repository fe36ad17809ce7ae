#include "scan/ScanEngine.h"

#include "scan/ArchiveExpansion.h"
#include "scan/ContainerFormats.h"
#include "scan/FileClass.h"
#include "scan/FolderListing.h"
#include "shell/AppPaths.h"
#include "shell/ScanSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <sys/stat.h>

namespace telva {

namespace {

constexpr qint64 ExtractReserveCap = qint64(1) << 30; // 1 GiB

// Space to leave free on the extract folder's volume: 1 GiB or 5 % of the volume, whichever is
// smaller. Tests lower it through the environment to provoke the limit with small archives.
qint64 ExtractReserve(const QStorageInfo& volume)
{
    bool ok = false;
    const qint64 forced = qEnvironmentVariable("TELVA_TEST_EXTRACT_RESERVE_BYTES").toLongLong(&ok);
    if (ok && forced >= 0)
        return forced;
    return qMin(ExtractReserveCap, volume.bytesTotal() / 20);
}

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

const QChar Separator = QDir::separator();

} // namespace

ScanEngine::ScanEngine(ScanObserver* observer) : observer_(observer != nullptr ? observer : &silent_) {}

ScanEngine::~ScanEngine() = default;

void ScanEngine::ProcessEvents() { observer_->ProcessEvents(); }

void ScanEngine::Report(const QString& text, const QString& path, MessageIcon icon)
{
    warnings_.append(text);
    Session().ScanWarnings.push_back({path, QString(), text});
    observer_->Problem({text, icon, path});
}

ScanOutcome ScanEngine::ScanFiles(const QString& drive)
{
    ScanSession& session = Session();
    cancelRequested_ = false;
    ProcessEvents();
    session.FilesScanned = 0;
    session.FoundFiles.Clear();
    session.ExternalFiles.Clear();
    session.ProgramsByContent.Clear();
    probes_.Finish(); // what a scan that ended early had left
    session.DiskPaths.clear();
    session.RawDiskPaths.clear();
    warnings_.clear();
    session.ScanWarnings.clear();
    archiveFolders_.clear();
    archivesToWalk_.clear();
    driveLost_ = false;

    const QByteArray driveFolder = AbsoluteFolder(drive);
    driveRoot_ = WithSeparator(driveFolder);
    extractFolder_ = AbsoluteFolder(ExtractFolder());
    session.ScanDrive = NativeFolderText(driveFolder);
    extractOnDrive_ = WithSeparator(extractFolder_).startsWith(driveRoot_) ? WithSeparator(extractFolder_) : QByteArray();

    // Pre-scan: the root must be readable, or the drive is not ready.
    pass_ = ScanPass::PreScan;
    observer_->PassStarted(pass_, QStringLiteral("Pre-scanning media..."));
    struct stat rootStatus {};
    if (::stat(driveRoot_.constData(), &rootStatus) != 0 || !S_ISDIR(rootStatus.st_mode))
        return ScanOutcome::DriveNotAvailable;
    driveDevice_ = rootStatus.st_dev;
    FolderListing rootListing = ListFolder(driveRoot_);
    if (rootListing.Failure != 0)
        return ScanOutcome::DriveNotAvailable;
    bool lossy = false;
    const QString rootText = QDir::toNativeSeparators(DecodeName(driveRoot_, lossy));
    const Folder root{driveRoot_, rootText, rootText.toUpper(), 0, lossy};
    CollectTopFolders(root, rootListing);

    pass_ = ScanPass::Disc;
    observer_->PassStarted(pass_, QStringLiteral("Scanning media..."));
    foldersDone_ = 0;
    ScanFolder(root, rootListing);

    pass_ = ScanPass::Archives;
    observer_->PassStarted(pass_, QStringLiteral("Processing archive files..."));
    const QByteArray extractRoot = WithSeparator(extractFolder_);
    FolderListing extractListing = ListFolder(extractRoot);
    if (extractListing.Failure != 0)
        return ScanOutcome::DriveNotAvailable;
    const QString extractText = QDir::toNativeSeparators(DecodeName(extractRoot, lossy));
    const Folder extract{extractRoot, extractText, extractText.toUpper(), 0, lossy};
    CollectTopFolders(extract, extractListing);
    foldersDone_ = 0;
    ScanFolder(extract, extractListing);

    // Archives expanded during this pass may lie in folders the walk had already listed; their
    // contents are walked now, so that nothing expanded is left out of the lists.
    while (!cancelRequested_ && !archivesToWalk_.empty()) {
        const QByteArray real = archivesToWalk_.front();
        archivesToWalk_.pop_front();
        ArchiveFolderState& state = archiveFolders_[real];
        if (state.Visited)
            continue;
        state.Visited = true;
        Folder folder{real, QDir::toNativeSeparators(DecodeName(real, lossy)), {}, state.Depth, lossy};
        folder.Listed = folder.RealText.toUpper();
        FolderListing listing = ListFolder(real);
        if (listing.Failure != 0) {
            FolderFailed(folder, listing.Failure);
            continue;
        }
        ScanFolder(folder, listing);
    }
    for (const ContentProbePool::Finding& found : probes_.Finish()) {
        if (IsProgramByContent(found.Result))
            session.ProgramsByContent.Append(found.Listed);
        else
            Report(UnreadableContainerText(found.Listed, found.Result.Kind), found.Listed);
    }
    observer_->FilesScannedShown(session.FilesScanned);
    return cancelRequested_ ? ScanOutcome::Cancelled : ScanOutcome::Completed;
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
    Folder child{parent.Real + name + '/', parent.RealText + decoded + Separator, {}, parent.Depth,
                 parent.Lossy || lossy, lossy};
    child.Listed = parent.Listed + decoded.toUpper() + Separator;
    return child;
}

void ScanEngine::ClassifyFiles(const QList<ListedFile>& files, const Folder& folder, FolderListing& listing)
{
    for (const ListedFile& file : files)
        ClassifyFile(file, folder.Depth, listing.FolderFd());
    listing.CloseFolder();
}

void ScanEngine::ScanFolder(const Folder& root, FolderListing& listing)
{
    observer_->BusyChanged(true);
    ClassifyFiles(AllFiles(root, listing), root, listing);
    observer_->FilesScannedShown(Session().FilesScanned);
    ScanSubfolders(root, listing.Folders, pass_ != ScanPass::Archives || root.Real == WithSeparator(extractFolder_));
    observer_->BusyChanged(false);
}

void ScanEngine::ScanSubfolders(const Folder& current, const std::vector<QByteArray>& names, bool passRoot)
{
    std::vector<Folder> subfolders;
    subfolders.reserve(names.size());
    for (const QByteArray& name : names)
        subfolders.push_back(ChildFolder(current, name));
    ProcessEvents();

    for (Folder& folder : subfolders) {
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
        if (folder.NameLossy)
            ReportLossyName(folder.RealText);
        FolderListing listing = ListFolder(folder.Real);
        // An unreadable folder is passed over; its siblings are still walked.
        if (listing.Failure != 0) {
            if (!FolderFailed(folder, listing.Failure))
                return;
            continue;
        }
        ClassifyFiles(AllFiles(folder, listing), folder, listing);
        if (passRoot) {
            const qsizetype count = topFolders_.size();
            if (count > 0)
                observer_->MainProgress(static_cast<int>(qMin<qint64>(100, qint64(foldersDone_) * 100 / count)));
            ++foldersDone_;
        }
        ScanSubfolders(folder, listing.Folders, false);
        observer_->FilesScannedShown(Session().FilesScanned);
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
                       .arg(Session().ScanDrive),
                   Session().ScanDrive);
        }
        return false;
    }
    Report(QStringLiteral("Error ") + QString::number(failure), folder.RealText);
    return true;
}

void ScanEngine::ReportLossyName(const QString& path)
{
    Report(QStringLiteral("The name of %1 is not valid in the system's encoding; it is listed with replacement "
                          "characters.")
               .arg(path),
           path);
}

bool ScanEngine::DriveGone() const
{
    struct stat status {};
    return ::stat(driveRoot_.constData(), &status) != 0 || status.st_dev != driveDevice_;
}

namespace {

// The listed and the real text of a file in one step, without a decoded temporary: names on
// discs are nearly always plain ASCII.
void JoinAscii(const QString& listedFolder, const QString& realFolder, QByteArrayView name, QString& listed,
               QString& real)
{
    const qsizetype length = name.size();
    listed = QString(listedFolder.size() + length, Qt::Uninitialized);
    real = QString(realFolder.size() + length, Qt::Uninitialized);
    std::copy(listedFolder.cbegin(), listedFolder.cend(), listed.begin());
    std::copy(realFolder.cbegin(), realFolder.cend(), real.begin());
    QChar* listedName = listed.data() + listedFolder.size();
    QChar* realName = real.data() + realFolder.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char c = name[i];
        realName[i] = QLatin1Char(c);
        listedName[i] = QLatin1Char(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
    }
}

bool IsAsciiName(QByteArrayView name)
{
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool MayBeArchive(const QString& listed)
{
    return listed.endsWith(QLatin1String(".ZIP")) || listed.endsWith(QLatin1String(".EXE"));
}

} // namespace

QList<ScanEngine::ListedFile> ScanEngine::AllFiles(const Folder& folder, const FolderListing& listing)
{
    ScanSession& session = Session();
    QList<ListedFile> files;
    files.reserve(static_cast<qsizetype>(listing.Files.size()));
    for (const ListedEntry& entry : listing.Files) {
        const QByteArrayView name = listing.Name(entry);
        bool lossy = false;
        QString listed;
        QString real;
        if (IsAsciiName(name)) {
            JoinAscii(folder.Listed, folder.RealText, name, listed, real);
        } else {
            QString decoded = DecodeName(name.toByteArray(), lossy);
            real = folder.RealText + decoded;
            listed = folder.Listed + std::move(decoded).toUpper();
        }
        ++session.FilesScanned;
        observer_->FileListed(listed, session.FilesScanned);

        // Names that differ only in case, or only in bytes the encoding cannot show, give the
        // same listed path; each path is listed once.
        const qsizetype before = session.DiskPaths.size();
        QString& mapped = session.DiskPaths[listed];
        if (session.DiskPaths.size() == before) {
            Report(QStringLiteral("%1 has the same name as another file apart from case or encoding and is not "
                                  "listed again.")
                       .arg(real),
                   real);
            continue;
        }
        mapped = std::move(real);
        // The exact bytes are kept where they are needed: to open an archive, or because the
        // decoded text cannot reach the file.
        QByteArray realBytes;
        if (lossy || folder.Lossy || (entry.Regular && MayBeArchive(listed)))
            realBytes = folder.Real + name;
        if (lossy || folder.Lossy) {
            session.RawDiskPaths.insert(listed, realBytes);
            if (lossy)
                ReportLossyName(mapped);
        }
        files.append({std::move(listed), std::move(realBytes), name, entry.Regular});
    }
    ProcessEvents();
    return files;
}

void ScanEngine::ClassifyFile(const ListedFile& file, int depth, int folderFd)
{
    ScanSession& session = Session();
    // A program whatever its name (SETUP.DAT, no extension at all) is audited too; an installer
    // format that cannot be opened is named, as the programs inside it are not audited.
    const auto KeepProgramByContent = [&] {
        if (file.Regular && !cancelRequested_)
            probes_.Submit(session.DiskPathBytes(file.Listed), file.Listed);
    };
    switch (ClassifyPath(file.Listed)) {
    case FileClass::Found:
        KeepProgramByContent();
        session.FoundFiles.Append(file.Listed);
        break;
    case FileClass::ArchiveCandidate: {
        // Links are listed as files and never followed, so never opened as archives either.
        ArchiveTest test;
        if (file.Regular && !cancelRequested_ && FileIsCompressed(file, folderFd, test)) {
            if (depth >= MaxArchiveDepth)
                Report(QStringLiteral("Archive %1 lies more than %2 archives deep and was not expanded.")
                           .arg(file.Listed)
                           .arg(MaxArchiveDepth),
                       file.Listed);
            else
                ExpandArchive(file, test, depth + 1);
        }
        session.FoundFiles.Append(file.Listed);
        break;
    }
    case FileClass::External:
        KeepProgramByContent();
        session.ExternalFiles.Append(file.Listed);
        break;
    }
}

bool ScanEngine::FileIsCompressed(const ListedFile& file, int folderFd, ArchiveTest& test)
{
    test = TestArchive(file.Real, folderFd, file.Name);
    if (test.FailureNumber != 0)
        Report(QStringLiteral("Error ") + QString::number(test.FailureNumber)
                   + QStringLiteral(" while reading Zip file.  Zip file will be ignored"),
               file.Listed);
    return test.Compressed;
}

// The archive's path relative to its drive root, below the extract folder. Archives found in
// the extract folder are relative to the root of the file system, as the extract folder's own
// drive, so that their folder never collides with the archive file itself.
QByteArray ScanEngine::ArchiveFolder(const QByteArray& archivePath) const
{
    const qsizetype rootLength = pass_ == ScanPass::Archives ? 1 : driveRoot_.size();
    return extractFolder_ + '/' + archivePath.mid(rootLength);
}

void ScanEngine::ExpandArchive(const ListedFile& file, const ArchiveTest& test, int depth)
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

    ExpansionRequest request;
    request.ArchivePath = file.Real;
    request.TargetFolder = target;
    request.ByteBudget = qMax<qint64>(0, volume.bytesAvailable() - ExtractReserve(volume));
    request.DeclaredBytes = test.UnpackedBytes;
    request.DeclaredEntries = test.Entries;
    request.Progress = [this](int percent) {
        observer_->ArchiveProgress(percent);
        ProcessEvents();
        return !cancelRequested_;
    };
    const ExpansionResult result = ExpandArchiveInto(request);

    archiveFolders_.insert(target + '/', {depth, false});
    if (pass_ == ScanPass::Archives)
        archivesToWalk_.push_back(target + '/');
    observer_->ArchiveFinished();

    const QString& name = file.Listed;
    if (result.UnsafeEntries > 0)
        Report(QStringLiteral("Archive %1: %2 entries were not expanded because they are links or devices or would "
                              "be written outside the archive's folder.")
                   .arg(name)
                   .arg(result.UnsafeEntries),
               name);
    if (result.EncryptedEntries > 0)
        Report(QStringLiteral("Archive %1: %2 encrypted entries were not expanded.").arg(name).arg(result.EncryptedEntries),
               name);
    if (result.DamagedEntries > 0)
        Report(QStringLiteral("Archive %1: %2 damaged entries were not expanded.").arg(name).arg(result.DamagedEntries),
               name);
    if (result.DamagedArchive)
        Report(QStringLiteral("Archive %1 is damaged; only the entries before the damage were expanded.").arg(name),
               name);
    if (result.OutOfSpace)
        Report(QStringLiteral("Archive %1 was not expanded further: too little disk space would be left for the "
                              "extract folder.")
                   .arg(name),
               name);
}

} // namespace telva
