#pragma once

#include "scan/ContentProbe.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace telva {

// Where the last "PK\5\6" signature of a ZIP end-of-central-directory record starts in `tail`,
// with at least `room` bytes from there to the end of `tail`; -1 when there is none. Searched
// backwards for the signature's first byte, so a tail without one costs one pass over memory.
qsizetype LastZipEndSignature(QByteArrayView tail, qsizetype room);

// What testing a file as a ZIP archive found.
struct ArchiveTest {
    bool Compressed = false; // a readable ZIP archive, a self-extracting program with one inside included
    // The system's error number of a failure raised while reading the file (it could not be
    // opened or read); 0 when the file is an archive or simply is not one.
    int FailureNumber = 0;
    qint64 UnpackedBytes = 0; // sum of the sizes the entries declare, held at the largest qint64
    qint64 Entries = 0;
    qint64 Files = 0; // the entries that are no folders
    qint64 ArchiveBytes = 0; // the archive file's own size
};

// Reads the archive's directory without writing anything. Symbolic links, devices and pipes are
// never opened and give "not an archive". A ZIP64 archive behind a program stub whose offsets
// still count from the archive's own start is read from there, as unzip does.
ArchiveTest TestArchive(const QByteArray& archivePath);
// The same for a file the walk listed as a plain file inside an open folder, which spares the
// path lookups and the status call before opening (what is opened is still checked).
ArchiveTest TestArchive(const QByteArray& archivePath, int folderFd, QByteArrayView name);

struct ExpansionResult {
    qint64 EntriesWritten = 0;
    qint64 FilesWritten = 0; // the entries written that are no folders
    qint64 BytesWritten = 0;
    qint64 UnsafeEntries = 0; // links, devices, or names reaching outside the target folder: refused
    qint64 EncryptedEntries = 0; // skipped: no passphrase is ever given
    qint64 DamagedEntries = 0; // skipped: data that cannot be read, fails its check or is shorter than declared
    qint64 LongNameEntries = 0; // refused: a name part or the whole path is too long for the file system
    qint64 UndecodableNames = 0; // refused: a name marked as UTF-8 that is not
    bool DamagedArchive = false; // the rest of the archive could not be read
    bool OutOfSpace = false; // stopped (or never started) because the disk space budget ran out
    bool ByteLimitHit = false; // stopped (or never started) at ExpansionRequest::ByteLimit
    bool FileLimitHit = false; // stopped (or never started) at ExpansionRequest::FileLimit
    bool Aborted = false; // stopped because the progress callback asked to
    int OpenFailure = 0; // the system's error number when the archive could not be opened
    int WriteFailure = 0; // the system's error number of a write that failed; expansion stopped there
    QByteArray FailedEntry; // the entry whose write failed
    bool TargetCreated = false; // the target folder exists (something may have been written into it)
    bool NotAnArchive = false; // a compressed file that holds no TAR archive: nothing to expand, nothing wrong
};

struct ExpansionRequest {
    QByteArray ArchivePath;
    QByteArray TargetFolder; // created if missing; nothing is ever written outside it
    // At most this much disk space is used; below 0: no limit. Each file counts its size rounded
    // up to whole blocks plus one block for its folder entry and inode, each folder one block.
    qint64 ByteBudget = -1;
    qint64 BlockSize = 1; // allocation unit of the target volume
    qint64 ByteLimit = -1; // at most this many bytes are expanded; below 0: no limit
    qint64 FileLimit = -1; // at most this many files are written; below 0: no limit
    qint64 DeclaredBytes = 0; // totals from TestArchive, for the percentage and the limits
    qint64 DeclaredEntries = 0;
    qint64 DeclaredFiles = 0;
    std::function<bool(int)> Progress; // called when the percentage changes; false aborts
    // Told of each file once it is written in full and closed, by its path in the target folder.
    std::function<void(const QByteArray&)> FileWritten;
    // Containers other than ZIP (Cabinet, 7-Zip, RAR, TAR, ISO 9660), read from this offset in
    // the file (a self-extractor's stub lies before it). Their sizes are not declared ahead (a
    // compressed TAR would have to be read twice); the limits apply as the entries come, and
    // the percentage follows the container's bytes read.
    ContentKind Kind = ContentKind::Zip;
    qint64 ContainerOffset = 0;
};

// Works in the target folder as the process's current folder for the length of the call (the
// previous one is restored), as the program runs everything on one thread. Entry names are
// written as UTF-8 whatever the process locale: names the archive marks as UTF-8 as they are,
// the others as the code page 437 of the systems that wrote them (names written on systems that
// store UTF-8 themselves, which mark nothing, stay as they are).
ExpansionResult ExpandArchiveInto(const ExpansionRequest& request);

// The text of a name in the code page of DOS and of Windows' console (437), which ZIP archives
// use for names not marked as UTF-8.
QString DecodeCodePage437(QByteArrayView bytes);

// A system error number in words that do not depend on the locale ("disk full" for ENOSPC).
QString FailureReason(int number);

} // namespace telva
