#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <functional>

namespace telva {

// What testing a file as a ZIP archive found.
struct ArchiveTest {
    bool Compressed = false; // a readable ZIP archive, a self-extracting program with one inside included
    // The system's error number of a failure raised while reading the file (it could not be
    // opened or read); 0 when the file is an archive or simply is not one.
    int FailureNumber = 0;
    qint64 UnpackedBytes = 0; // sum of the sizes the entries declare
    qint64 Entries = 0;
};

// Reads the archive's directory without writing anything. Symbolic links, devices and pipes are
// never opened and give "not an archive".
ArchiveTest TestArchive(const QByteArray& archivePath);
// The same for a file named inside an open folder (the walk's), which spares the path lookups.
ArchiveTest TestArchive(const QByteArray& archivePath, int folderFd, QByteArrayView name);

struct ExpansionResult {
    qint64 EntriesWritten = 0;
    qint64 BytesWritten = 0;
    qint64 UnsafeEntries = 0;    // links, devices, or names reaching outside the target folder: refused
    qint64 EncryptedEntries = 0; // skipped: no passphrase is ever given
    qint64 DamagedEntries = 0;   // skipped: data that cannot be read or fails its check
    bool DamagedArchive = false; // the rest of the archive could not be read
    bool OutOfSpace = false;     // stopped (or never started) because the byte budget ran out
    bool Aborted = false;        // stopped because the progress callback asked to
};

struct ExpansionRequest {
    QByteArray ArchivePath;
    QByteArray TargetFolder;            // created if missing; nothing is ever written outside it
    qint64 ByteBudget = -1;             // at most this many bytes are written; below 0: no limit
    qint64 DeclaredBytes = 0;           // totals from TestArchive, for the percentage
    qint64 DeclaredEntries = 0;
    std::function<bool(int)> Progress;  // called when the percentage changes; false aborts
};

// Works in the target folder as the process's current folder for the length of the call (the
// previous one is restored), as the program runs everything on one thread.
ExpansionResult ExpandArchiveInto(const ExpansionRequest& request);

} // namespace telva
