#pragma once

#include "scan/DiscImage.h"

#include <QByteArray>
#include <QHash>
#include <QStorageInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>
#include <mutex>

namespace telva {

// A disc image scanned as the drive. Its files are listed below a root that names the image
// ("/masters/master.iso/SETUP.EXE"); their sizes come from the image's directory records, and a
// file's bytes are written to a copy folder beside the extract folder only when something has
// to read them (a review screen, the version information of a program, an archive to expand).
class ImageDrive final {
public:
    // The image as read, and where it lies (exact bytes, absolute).
    ImageDrive(QByteArray imagePath, DiscImage image);
    ~ImageDrive();
    ImageDrive(const ImageDrive&) = delete;
    ImageDrive& operator=(const ImageDrive&) = delete;

    [[nodiscard]] const DiscImage& Image() const { return image_; }
    [[nodiscard]] const QByteArray& ImagePath() const { return imagePath_; }
    // The listed root: the image's path and a separator.
    [[nodiscard]] const QString& ListedRoot() const { return listedRoot_; }
    // The image's member for a listed path: its index in Image().Entries, or -1.
    [[nodiscard]] qsizetype MemberOf(const QString& listed) const;
    [[nodiscard]] bool Holds(const QString& listed) const { return MemberOf(listed) >= 0; }
    // The member's size from its directory record; -1 for a path the image does not hold.
    [[nodiscard]] qint64 Length(const QString& listed) const;
    // The sizes of all its files.
    [[nodiscard]] qint64 TotalBytes() const;

    // The exact bytes of a copy of the member, written now if it was not yet; empty when it
    // cannot be written (too little space would be left beside the extract folder, or the
    // image cannot be read). Safe from any thread.
    QByteArray Reach(const QString& listed) const;
    // Where a copy of the member is (or would be) written.
    [[nodiscard]] QByteArray CopyPath(const QString& listed) const;
    // A copy the walk wrote while reading the image through is kept for later readers.
    void KeepCopy(const QString& listed) const;
    // Whether a copy of that many bytes still leaves the space reserve free.
    [[nodiscard]] bool CopyFits(qint64 bytes) const;
    [[nodiscard]] bool CopyFolderReady() const { return copies_.isValid(); }
    // The folder the copies are written below, at their paths in the image.
    [[nodiscard]] QString CopyFolder() const { return copies_.path(); }

private:
    QByteArray imagePath_;
    DiscImage image_;
    QString listedRoot_;
    QHash<QString, qsizetype> members_; // listed path → index in image_.Entries
    QTemporaryDir copies_;
    mutable std::mutex mutex_;
    mutable QHash<QString, bool> copied_; // listed path → its copy is there
};

// Space to leave free on the extract folder's volume when expanding an archive or copying a file
// out of an image: 1 GiB or 5 % of the volume, whichever is smaller. Tests lower it through the
// environment to provoke the limit with small archives, or set it below zero to let the writer
// run into a full volume.
qint64 ExtractReserve(const QStorageInfo& volume);

} // namespace telva
