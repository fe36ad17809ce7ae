#include "scan/ArchiveExpansion.h"

#include <QDir>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace telva {

namespace {

struct ReadArchiveDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteArchiveDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};
using ReadArchive = std::unique_ptr<archive, ReadArchiveDeleter>;
using WriteArchive = std::unique_ptr<archive, WriteArchiveDeleter>;

constexpr std::size_t ReadBlockSize = std::size_t{64} * 1024;

constexpr qint64 EndRecordSize = 22;                    // the end-of-central-directory record
constexpr qint64 EndRecordSearch = EndRecordSize + 65535; // it may be followed by a comment this long

// Opens a plain file for reading; links are not followed and a pipe or device is never read.
// A file too small to hold an archive is not even opened.
int OpenRegularFile(const QByteArray& path, int folderFd, QByteArrayView name, qint64& size)
{
    const QByteArray nameBytes = folderFd >= 0 ? name.toByteArray() : path;
    const char* target = nameBytes.constData();
    const int base = folderFd >= 0 ? folderFd : AT_FDCWD;
    struct stat before {};
    if (::fstatat(base, target, &before, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!S_ISREG(before.st_mode) || before.st_size < EndRecordSize) {
        errno = 0;
        return -1;
    }
    const int fd = ::openat(base, target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        errno = 0;
        return -1;
    }
    size = status.st_size;
    return fd;
}

// Every ZIP archive ends with the end-of-central-directory record; a file without its signature
// near the end is passed over without setting up a reader (most programs on a disc are no archive).
bool HasEndRecord(int fd, qint64 size)
{
    if (size < EndRecordSize)
        return false;
    const qint64 length = qMin(size, EndRecordSearch);
    QByteArray tail(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, tail.data() + done, static_cast<size_t>(length - done), size - length + done);
        if (got <= 0)
            return got < 0; // a read error is left for the reader to report
        done += got;
    }
    return tail.lastIndexOf(QByteArrayView("PK\x05\x06")) >= 0;
}

// The seekable reader finds the central directory at the end of the file, which is also how
// the ZIP behind a self-extracting program stub is found.
ReadArchive OpenZip(const QByteArray& path)
{
    ReadArchive reader(archive_read_new());
    archive_read_support_format_zip_seekable(reader.get());
    if (archive_read_open_filename(reader.get(), path.constData(), ReadBlockSize) != ARCHIVE_OK)
        return ReadArchive();
    return reader;
}

// libarchive reports "not an archive of this format" and damaged archive structure with its own
// codes (EILSEQ as its file-format code, -1 as its miscellaneous code). These play the part of
// the archive component's result codes and of its failure 387: the file is simply no readable
// archive, so it is passed over without a message. Every other number is a failure of the system
// (the file could not be opened or read) and is reported.
int RaisedFailure(archive* a)
{
    const int number = archive_errno(a);
    if (number == EILSEQ || number <= 0)
        return 0;
    return number;
}

// An entry name may only lead below the target folder (the writer checks again).
bool NameStaysInside(const QByteArray& name)
{
    if (name.isEmpty() || name.startsWith('/'))
        return false;
    for (const QByteArray& part : name.split('/')) {
        if (part == "..")
            return false;
    }
    return true;
}

class CurrentFolderGuard {
public:
    explicit CurrentFolderGuard(const QByteArray& folder)
        : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        entered_ = previous_ >= 0 && ::chdir(folder.constData()) == 0;
    }
    ~CurrentFolderGuard()
    {
        if (previous_ < 0)
            return;
        if (entered_)
            (void)!::fchdir(previous_);
        ::close(previous_);
    }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;
    [[nodiscard]] bool Entered() const { return entered_; }

private:
    int previous_;
    bool entered_ = false;
};

QByteArray EntryName(archive_entry* entry)
{
    if (const char* name = archive_entry_pathname(entry))
        return QByteArray(name);
    if (const char* name = archive_entry_pathname_utf8(entry))
        return QByteArray(name);
    return QByteArray();
}

} // namespace

ArchiveTest TestArchive(const QByteArray& archivePath) { return TestArchive(archivePath, -1, {}); }

ArchiveTest TestArchive(const QByteArray& archivePath, int folderFd, QByteArrayView name)
{
    ArchiveTest test;
    qint64 size = 0;
    const int fd = OpenRegularFile(archivePath, folderFd, name, size);
    if (fd < 0) {
        // ELOOP is a link, which is never followed: no archive, no failure.
        test.FailureNumber = errno == ELOOP ? 0 : errno;
        return test;
    }
    if (!HasEndRecord(fd, size)) {
        ::close(fd);
        return test;
    }
    ReadArchive reader(archive_read_new());
    archive_read_support_format_zip_seekable(reader.get());
    const int opened = archive_read_open_fd(reader.get(), fd, ReadBlockSize);
    if (opened != ARCHIVE_OK) {
        test.FailureNumber = RaisedFailure(reader.get());
        reader.reset();
        ::close(fd);
        return test;
    }
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status == ARCHIVE_FATAL) {
            // Entries before the damage can still be expanded.
            if (test.Entries == 0) {
                test.FailureNumber = RaisedFailure(reader.get());
                reader.reset();
                ::close(fd);
                return test;
            }
            break;
        }
        ++test.Entries;
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0)
            test.UnpackedBytes += archive_entry_size(entry);
    }
    test.Compressed = true;
    reader.reset();
    ::close(fd);
    return test;
}

ExpansionResult ExpandArchiveInto(const ExpansionRequest& request)
{
    ExpansionResult result;
    if (request.ByteBudget >= 0 && request.DeclaredBytes > request.ByteBudget) {
        result.OutOfSpace = true;
        return result;
    }
    ReadArchive reader = OpenZip(request.ArchivePath);
    if (!reader) {
        result.DamagedArchive = true;
        return result;
    }
    // Like bsdtar, the writer works in the target folder with the entries' own relative names, so
    // that all three of its checks apply (no "..", no absolute path, no path through a symbolic
    // link) and the link check covers only the entry's own components. The previous current
    // folder is restored on return.
    QDir().mkpath(QFile::decodeName(request.TargetFolder));
    const CurrentFolderGuard inTarget(request.TargetFolder);
    if (!inTarget.Entered()) {
        result.DamagedArchive = true;
        return result;
    }
    WriteArchive writer(archive_write_disk_new());
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                                     | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);

    const qint64 total = request.DeclaredBytes;
    int lastPercent = -1;
    qint64 entriesSeen = 0;
    // An archive of empty files moves by entries, so that cancel still reaches it.
    auto report = [&](qint64 done) {
        const qint64 whole = total > 0 ? total : request.DeclaredEntries;
        const int percent = whole > 0 ? static_cast<int>(qMin<qint64>(100, done * 100 / whole)) : 0;
        if (percent == lastPercent)
            return true;
        lastPercent = percent;
        return !request.Progress || request.Progress(percent);
    };
    if (!report(0)) {
        result.Aborted = true;
        return result;
    }

    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status == ARCHIVE_FATAL) {
            result.DamagedArchive = true;
            break;
        }
        ++entriesSeen;
        if (status < ARCHIVE_WARN) {
            ++result.DamagedEntries;
            continue;
        }
        const QByteArray name = EntryName(entry);
        const mode_t type = archive_entry_filetype(entry);
        const bool isFolder = type == AE_IFDIR;
        if ((type != AE_IFREG && !isFolder) || archive_entry_hardlink(entry) != nullptr || !NameStaysInside(name)) {
            ++result.UnsafeEntries;
            continue;
        }
        if (archive_entry_is_encrypted(entry)) {
            ++result.EncryptedEntries;
            continue;
        }
        if (request.ByteBudget >= 0 && archive_entry_size(entry) > request.ByteBudget - result.BytesWritten) {
            result.OutOfSpace = true;
            break;
        }
        const QByteArray& target = name;
        archive_entry_set_pathname(entry, target.constData());
        // The archive's own modes could make a copy unreadable or set-user-id; the copies are
        // only there to be reviewed.
        archive_entry_set_perm(entry, isFolder ? 0755 : 0644);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
            // The secure writer refused it (a path through a link, for example).
            ++result.UnsafeEntries;
            continue;
        }
        bool entryGood = true;
        bool stop = false;
        if (!isFolder) {
            for (;;) {
                const void* block = nullptr;
                size_t size = 0;
                la_int64_t offset = 0;
                const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
                if (read == ARCHIVE_EOF)
                    break;
                if (read != ARCHIVE_OK) {
                    // A bad checksum comes as a warning, unreadable data as a failure.
                    entryGood = false;
                    if (read == ARCHIVE_FATAL)
                        result.DamagedArchive = stop = true;
                    break;
                }
                if (request.ByteBudget >= 0 && result.BytesWritten + static_cast<qint64>(size) > request.ByteBudget) {
                    entryGood = false;
                    result.OutOfSpace = stop = true;
                    break;
                }
                if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN) {
                    entryGood = false;
                    break;
                }
                result.BytesWritten += static_cast<qint64>(size);
                if (!report(result.BytesWritten)) {
                    entryGood = false;
                    result.Aborted = stop = true;
                    break;
                }
            }
        }
        archive_write_finish_entry(writer.get());
        if (entryGood) {
            ++result.EntriesWritten;
        } else {
            ::unlink(target.constData());
            if (!stop)
                ++result.DamagedEntries;
        }
        if (stop)
            break;
        if (total == 0 && !report(entriesSeen)) {
            result.Aborted = true;
            break;
        }
    }
    archive_write_close(writer.get());
    return result;
}

} // namespace telva
