// The scan of a disc image given as the drive: a bounded path of its own beside the folder walk,
// joining it for the archives pass.
#include "hash/ScanHashes.h"
#include "hash/Sha256.h"
#include "scan/ArchiveExpansion.h"
#include "scan/ContainerFormats.h"
#include "scan/DiscImage.h"
#include "scan/FileClass.h"
#include "scan/ImageDrive.h"
#include "scan/ScanEngine.h"
#include "shell/ScanSession.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <unistd.h>

namespace telva {

namespace {

QString ListedMember(const ImageDrive& drive, const QByteArray& member)
{
    return drive.ListedRoot() + QDir::toNativeSeparators(QString::fromUtf8(member));
}

QString UpperName(const QByteArray& member)
{
    return QString::fromUtf8(member.mid(member.lastIndexOf('/') + 1)).toUpper();
}

} // namespace

ScanOutcome ScanEngine::ScanDiscImage(const QByteArray& imagePath)
{
    ScanSession& session = session_;
    pass_ = ScanPass::PreScan;
    observer_->PassStarted(pass_, QStringLiteral("Pre-scanning media..."));
    DiscImage image = ReadDiscImage(imagePath);
    if (!image.Readable) {
        if (!image.Message.isEmpty())
            Report(image.Message, session.ScanDrive, QStringLiteral("not a readable disc image"), MessageIcon::Error);
        return ScanOutcome::DriveNotAvailable;
    }
    auto drive = std::make_shared<ImageDrive>(imagePath, std::move(image));
    if (!drive->CopyFolderReady())
        return ScanOutcome::DriveNotAvailable;
    session.Image = drive;
    imageCopies_ = QFile::encodeName(drive->CopyFolder()) + '/';
    const DiscImage& read = drive->Image();
    if (read.Truncated)
        Report(read.Message, session.ScanDrive, QStringLiteral("truncated image"));

    topFolders_.clear();
    for (const DiscImageEntry& entry : read.Entries) {
        if (entry.Folder && !entry.Path.contains('/'))
            topFolders_.append(ListedMember(*drive, entry.Path));
    }
    QHash<QByteArray, ImageFile> files;
    ReadImageThrough(*drive, files);

    pass_ = ScanPass::Disc;
    observer_->PassStarted(pass_, QStringLiteral("Scanning media..."));
    foldersDone_ = 0;
    observer_->BusyChanged(true);
    // The entries come in the folder walk's order: a folder's files, then each subfolder.
    for (const DiscImageEntry& entry : read.Entries) {
        if (cancelRequested_)
            break;
        QString listed = ListedMember(*drive, entry.Path);
        if (entry.Folder) {
            observer_->FilesScannedShown(session.FilesScanned);
            if (!entry.Path.contains('/')) {
                const qsizetype count = topFolders_.size();
                observer_->MainProgress(static_cast<int>(qMin<qint64>(100, qint64(foldersDone_) * 100 / count)));
                ++foldersDone_;
            }
            ProcessEvents();
            continue;
        }
        ++session.FilesScanned;
        observer_->FileListed(listed, session.FilesScanned);
        ListedFile file;
        file.Listed = std::move(listed);
        file.Class = ClassifyPath(UpperName(entry.Path));
        file.Regular = true;
        ClassifyImageFile(file, files.value(entry.Path));
    }
    observer_->FilesScannedShown(session.FilesScanned);
    observer_->BusyChanged(false);
    if (read.Damaged && !read.Truncated)
        Report(QStringLiteral("Disc image %1 is damaged; only the files before the damage are listed.")
                   .arg(session.ScanDrive),
               session.ScanDrive, QStringLiteral("damaged image"));
    // The image's own containers expand where they would from the disc, before the archive pass.
    if (!cancelRequested_)
        ExpandFoundContainers();
    return ScanArchivesAndFinish();
}

// One pass through the image, in the order its files lie: each file is copied out, hashed and
// probed, and removed again unless the scan reads it later (an archive to expand, a program whose
// version information the audit reads). At most one other copy is on disk at a time.
void ScanEngine::ReadImageThrough(ImageDrive& drive, QHash<QByteArray, ImageFile>& files)
{
    ScanSession& session = session_;
    const DiscImage& image = drive.Image();
    QHash<QByteArray, qint64> sizes;
    qint64 total = 0;
    for (const DiscImageEntry& entry : image.Entries) {
        if (!entry.Folder) {
            sizes.insert(entry.Path, entry.Size);
            total += entry.Size;
        }
    }
    const QStorageInfo volume(drive.CopyFolder());
    const qint64 budget = volume.bytesAvailable() - ExtractReserve(volume);
    qint64 kept = 0;
    qint64 done = 0;
    int shown = -1;
    QList<QByteArray> tooLarge;

    ContainerExtractionRequest request;
    request.ContainerPath = drive.ImagePath();
    request.TargetFolder = imageCopies_.chopped(1);
    request.Choice = ContainerChoice {ContentKind::Iso9660, 0, false};
    request.Wanted = [&](const QByteArray& path) {
        if (cancelRequested_)
            return false;
        const auto size = sizes.constFind(path);
        if (size == sizes.cend())
            return true; // a folder
        if (kept + *size > budget) {
            tooLarge.append(path);
            return false;
        }
        return true;
    };
    request.Written = [&](const QByteArray& path, const QByteArray& written) {
        const QString listed = ListedMember(drive, path);
        ImageFile& file = files[path];
        file.Read = true;
        file.Probe = ProbeContentOfPath(written);
        if (hashes_ != nullptr)
            hashes_->Record(QFile::encodeName(listed), HashFile(written));
        if (IsProgramByContent(file.Probe) || IsReadableContainer(file.Probe.Kind)
            || ClassifyPath(UpperName(path)) == FileClass::ArchiveCandidate) {
            drive.KeepCopy(listed);
            kept += file.Probe.Size;
        } else {
            ::unlink(written.constData());
        }
        done += sizes.value(path);
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent != shown) {
            shown = percent;
            observer_->MainProgress(percent);
        }
        ProcessEvents();
    };
    const ContainerExtraction result = ExtractContainer(request);
    observer_->MainProgress(100);
    if (cancelRequested_)
        return;
    for (const QByteArray& path : tooLarge) {
        const QString listed = ListedMember(drive, path);
        Report(QStringLiteral("%1 was not read from the disc image: too little disk space would be left for the "
                              "extract folder.")
                   .arg(listed),
               listed, QStringLiteral("disk full"));
    }
    // A truncated image has said why already.
    if (!image.Truncated && (result.DamagedEntries > 0 || !result.Error.isEmpty()))
        Report(QStringLiteral("Disc image %1: some files could not be read (%2); they are listed, but neither "
                              "hashed nor probed.")
                   .arg(session.ScanDrive, result.Error.isEmpty() ? QStringLiteral("damaged data") : result.Error),
               session.ScanDrive, QStringLiteral("damaged image"));
}

void ScanEngine::ClassifyImageFile(const ListedFile& file, const ImageFile& read)
{
    ScanSession& session = session_;
    const auto keepFinding = [&] {
        if (read.Read && IsNotedAtScanEnd(read.Probe))
            imageFindings_.push_back({file.Listed, read.Probe, QByteArray(), ContainerChoice(), 0, false});
        // A container kept from the read-through is expanded like one on a disc: the pool
        // names what it holds, and the archive pass expands it.
        if (read.Read && IsReadableContainer(read.Probe.Kind) && !cancelRequested_)
            probes_.Submit(session.FileBytesPath(file.Listed), file.Listed, 0, true);
    };
    switch (file.Class) {
    case FileClass::Found:
        keepFinding();
        session.FoundFiles.Append(file.Listed);
        break;
    case FileClass::ArchiveCandidate: {
        // Expanded from its copy, into the folder it would have from the disc.
        if (read.Read && !cancelRequested_) {
            ListedFile archive = file;
            archive.Real = session.FileBytesPath(file.Listed);
            ArchiveTest test;
            if (FileIsCompressed(archive, -1, test))
                ExpandIfAllowed(archive, test, 0, {ContentKind::Zip, 0, false});
            else if (test.FailureNumber == 0)
                probes_.Submit(archive.Real, file.Listed, 0, true); // another container, or a self-extractor of one
        }
        session.FoundFiles.Append(file.Listed);
        break;
    }
    case FileClass::External:
        keepFinding();
        session.ExternalFiles.Append(file.Listed);
        break;
    }
}

} // namespace telva
