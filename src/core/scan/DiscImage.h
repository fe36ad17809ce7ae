#pragma once

#include "scan/ContainerFormats.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace telva {

struct DiscImageEntry {
    QByteArray Path; // relative to the image's root, UTF-8, '/' between folders
    qint64 Size = 0;
    bool Folder = false;
};

// An ISO 9660 image read as a disc, without mounting it.
struct DiscImage {
    bool Readable = false; // the file system could be listed (perhaps only in part, when truncated)
    QString Message; // why it could not be read, or what is wrong with it; empty when sound
    QString VolumeLabel; // the Joliet label where there is one, else the primary one
    qint64 DeclaredBytes = 0; // the volume space the file system declares
    qint64 FileBytes = 0;
    bool Truncated = false; // the file holds fewer bytes than its file system declares
    bool Damaged = false; // the listing stopped before the end
    // Every folder and file in the order the walk visits a folder: a folder's files, then each
    // of its subfolders with everything below it; names in byte order within a folder. Rock
    // Ridge names where the image has them, else Joliet names, else the plain ISO 9660 ones.
    std::vector<DiscImageEntry> Entries;
};

DiscImage ReadDiscImage(const QByteArray& imagePath);

// Writes one file of the image (its path as listed) below the target folder, at the same
// relative path, within the byte budget.
ContainerExtraction ExtractDiscImageMember(const QByteArray& imagePath, const QByteArray& member,
                                           const QByteArray& targetFolder, qint64 byteBudget = -1);

QString TruncatedImageText(const QString& image, qint64 declaredBytes, qint64 fileBytes);
QString UdfOnlyImageText(const QString& image);

} // namespace telva
