/*
 * Maps listed paths to files inside a disc image and copies a file out to a temporary folder when
 * its bytes are needed. The constructor builds the path index once, and lookups read it without a
 * lock. Reach and KeepCopy share the record of copies made, guarded by the mutex. The temporary
 * folder goes with the object, so a copy's path must not be used after it.
 */
#include "scan/ImageDrive.h"

#include "shell/AppPaths.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <utility>

namespace telva {

namespace {

constexpr qint64 ExtractReserveCap = qint64(1) << 30; // 1 GiB

} // namespace

qint64 ExtractReserve(const QStorageInfo& volume)
{
    bool ok = false;
    const qint64 forced = qEnvironmentVariable("TELVA_TEST_EXTRACT_RESERVE_BYTES").toLongLong(&ok);
    if (ok)
        return forced;
    // A 10 GiB volume keeps 512 MiB free; from 20 GiB upwards the cap applies.
    return qMin(ExtractReserveCap, volume.bytesTotal() / 20);
}

// The copies live beside the extract folder, on its volume and under its reserve, but never in
// it: the archives pass walks the extract folder, and a copy is no member of an archive.
ImageDrive::ImageDrive(QByteArray imagePath, DiscImage image)
    : imagePath_(std::move(imagePath)), image_(std::move(image)),
      listedRoot_(QDir::toNativeSeparators(QFile::decodeName(imagePath_)) + QDir::separator()),
      copies_(ExtractFolder() + QStringLiteral("-image-XXXXXX"))
{
    members_.reserve(static_cast<qsizetype>(image_.Entries.size()));
    for (std::size_t at = 0; at < image_.Entries.size(); ++at) {
        const DiscImageEntry& entry = image_.Entries[at];
        if (!entry.Folder)
            members_.insert(listedRoot_ + QDir::toNativeSeparators(QString::fromUtf8(entry.Path)),
                            static_cast<qsizetype>(at));
    }
}

ImageDrive::~ImageDrive() = default;

qsizetype ImageDrive::MemberOf(const QString& listed) const
{
    // 0 is a valid index, so a miss needs -1 rather than the hash's default value.
    return members_.value(listed, -1);
}

qint64 ImageDrive::Length(const QString& listed) const
{
    const qsizetype at = MemberOf(listed);
    return at < 0 ? -1 : image_.Entries[std::size_t(at)].Size;
}

qint64 ImageDrive::TotalBytes() const
{
    qint64 total = 0;
    for (const DiscImageEntry& entry : image_.Entries)
        total += entry.Size;
    return total;
}

QByteArray ImageDrive::CopyPath(const QString& listed) const
{
    const qsizetype at = MemberOf(listed);
    if (at < 0 || !copies_.isValid())
        return {};
    return QFile::encodeName(copies_.path()) + '/' + image_.Entries[std::size_t(at)].Path;
}

bool ImageDrive::CopyFits(qint64 bytes) const
{
    const QStorageInfo volume(copies_.path());
    // With 3 GiB available and a 1 GiB reserve, 2 GiB just fits; below the reserve the right side
    // is negative and even an empty file is refused.
    return bytes <= volume.bytesAvailable() - ExtractReserve(volume);
}

void ImageDrive::KeepCopy(const QString& listed) const
{
    const std::lock_guard lock(mutex_);
    copied_.insert(listed, true);
}

QByteArray ImageDrive::Reach(const QString& listed) const
{
    const qsizetype at = MemberOf(listed);
    if (at < 0)
        return {};
    QByteArray copy = CopyPath(listed);
    if (copy.isEmpty())
        return {};
    // Held through the extraction too, so that two threads asking for one file do not write it at
    // the same time; requests for other files wait as well.
    const std::lock_guard lock(mutex_);
    if (copied_.value(listed)) {
        // A copy someone removed meanwhile is written again.
        struct stat status { };
        if (::stat(copy.constData(), &status) == 0)
            return copy;
    }
    const DiscImageEntry& member = image_.Entries[std::size_t(at)];
    if (!CopyFits(member.Size))
        return {};
    // Measured again, as space may have shrunk since CopyFits looked; the clamp keeps the budget
    // from going negative.
    const QStorageInfo volume(copies_.path());
    const ContainerExtraction written
        = ExtractDiscImageMember(imagePath_, member.Path, QFile::encodeName(copies_.path()),
                                 qMax<qint64>(0, volume.bytesAvailable() - ExtractReserve(volume)));
    if (written.FilesWritten != 1)
        return {};
    copied_.insert(listed, true);
    return copy;
}

} // namespace telva
