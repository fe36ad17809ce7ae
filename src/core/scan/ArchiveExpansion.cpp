#include "scan/ArchiveExpansion.h"

#include "scan/ContainerFormats.h"
#include "scan/Utf8Names.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <deque>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

constexpr qint64 EndRecordSize = 22; // the end-of-central-directory record
constexpr qint64 EndRecordSearch = EndRecordSize + 65535; // it may be followed by a comment this long
// libarchive's ZIP reader looks for the end record in the file's last 16 KiB only, after the
// window's first byte: an archive whose record lies further back is no archive it can open.
constexpr qint64 ReaderEndRecordSearch = qint64(16) * 1024 - 1;
constexpr qint64 Zip64LocatorSize = 20;
constexpr qint64 Zip64EndRecordSize = 56;
constexpr qint64 CentralRecordSize = 46;
constexpr qint64 LargestDirectory = qint64(256) << 20; // larger directories give no name information
constexpr quint16 Utf8NameFlag = 0x0800;

qint64 SaturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<qint64>::max() : sum;
}

// Size rounded up to whole blocks, held at the largest qint64.
qint64 BlocksFor(qint64 bytes, qint64 block)
{
    if (block <= 1 || bytes <= 0)
        return qMax<qint64>(0, bytes);
    const qint64 rest = bytes % block;
    return rest == 0 ? bytes : SaturatingAdd(bytes, block - rest);
}

quint16 Le16(const char* p)
{
    return static_cast<quint16>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}
quint32 Le32(const char* p)
{
    return Le16(p) | (quint32(Le16(p + 2)) << 16);
}
quint64 Le64(const char* p)
{
    return Le32(p) | (quint64(Le32(p + 4)) << 32);
}

bool ReadAt(int fd, char* into, qint64 length, qint64 at)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, into + done, static_cast<size_t>(length - done), at + done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// Opens a plain file for reading; links are not followed and a pipe or device is never read.
// A file named by its path that is too small to hold an archive is not even opened; one the
// walk listed as a plain file in an open folder is opened without that status call, and checked
// once open.
int OpenRegularFile(const QByteArray& path, int folderFd, QByteArrayView name, qint64& size)
{
    const QByteArray nameBytes = folderFd >= 0 ? name.toByteArray() : path;
    const char* target = nameBytes.constData();
    const int base = folderFd >= 0 ? folderFd : AT_FDCWD;
    if (folderFd < 0) {
        struct stat before { };
        if (::fstatat(base, target, &before, AT_SYMLINK_NOFOLLOW) != 0)
            return -1;
        if (!S_ISREG(before.st_mode) || before.st_size < EndRecordSize) {
            errno = 0;
            return -1;
        }
    }
    const int fd = ::openat(base, target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < EndRecordSize) {
        ::close(fd);
        errno = 0;
        return -1;
    }
    size = status.st_size;
    return fd;
}

// The end of a ZIP archive: where its central directory lies and how the writer labelled names.
struct ZipDirectory {
    bool Found = false; // an end-of-central-directory record is there
    bool UnadjustedZip64 = false;
    qint64 ArchiveStart = 0; // where the offsets of an unadjusted ZIP64 archive count from
    // For each name as stored: its flags and the system that wrote it ("version made by").
    struct Name {
        quint16 Flags = 0;
        quint8 Host = 0;
    };
    QHash<QByteArray, Name> Names;
};

// Every ZIP archive ends with the end-of-central-directory record; a file without its signature
// near the end is passed over without setting up a reader (most programs on a disc are no archive).
// With names, the central directory is read for the flags libarchive does not pass on. Its start
// is found back from the end record, as archivers do, so that the directory of a self-extracting
// program is found whether or not its offsets count the program in front.
ZipDirectory ReadZipDirectory(int fd, qint64 size, bool names, qint64 search = EndRecordSearch)
{
    ZipDirectory directory;
    if (size < EndRecordSize)
        return directory;
    const qint64 length = qMin(size, search);
    QByteArray tail(length, Qt::Uninitialized);
    if (!ReadAt(fd, tail.data(), length, size - length)) {
        directory.Found = true; // a read error is left for the reader to report
        return directory;
    }
    const qsizetype end = LastZipEndSignature(tail, EndRecordSize);
    if (end < 0)
        return directory;
    directory.Found = true;
    const qint64 endAt = size - length + end;
    qint64 directoryEnd = endAt;
    quint64 directorySize = Le32(tail.constData() + end + 12);
    char locator[Zip64LocatorSize];
    if (endAt >= Zip64LocatorSize && ReadAt(fd, locator, Zip64LocatorSize, endAt - Zip64LocatorSize)
        && std::memcmp(locator, "PK\x06\x07", 4) == 0) {
        // The ZIP64 end record lies where the locator says, or, when a program stub in front was
        // not counted, right before the locator.
        char record[Zip64EndRecordSize];
        const auto isRecord = [&](quint64 at) {
            return at <= quint64(endAt) && ReadAt(fd, record, Zip64EndRecordSize, qint64(at))
                && std::memcmp(record, "PK\x06\x06", 4) == 0;
        };
        const quint64 declaredAt = Le64(locator + 8);
        const qint64 beforeLocator = endAt - Zip64LocatorSize - Zip64EndRecordSize;
        if (isRecord(declaredAt)) {
            directoryEnd = qint64(declaredAt);
        } else if (beforeLocator >= 0 && quint64(beforeLocator) > declaredAt && isRecord(quint64(beforeLocator))) {
            directoryEnd = beforeLocator;
            directory.UnadjustedZip64 = true;
            directory.ArchiveStart = beforeLocator - qint64(declaredAt);
        } else {
            return directory;
        }
        directorySize = Le64(record + 40);
    }
    if (!names || directorySize > quint64(LargestDirectory) || directorySize > quint64(directoryEnd))
        return directory;
    const qint64 directoryAt = directoryEnd - qint64(directorySize);
    QByteArray entries(qint64(directorySize), Qt::Uninitialized);
    if (!ReadAt(fd, entries.data(), entries.size(), directoryAt))
        return directory;
    const char* p = entries.constData();
    qint64 at = 0;
    while (at + CentralRecordSize <= entries.size() && std::memcmp(p + at, "PK\x01\x02", 4) == 0) {
        const qint64 nameLength = Le16(p + at + 28);
        const qint64 next = at + CentralRecordSize + nameLength + Le16(p + at + 30) + Le16(p + at + 32);
        if (next > entries.size())
            break;
        const QByteArray name(p + at + CentralRecordSize, nameLength);
        if (!directory.Names.contains(name))
            directory.Names.insert(name, {Le16(p + at + 8), static_cast<quint8>(p[at + 5])});
        at = next;
    }
    return directory;
}

// The archive as a reader sees it: the file from ArchiveStart on. unzip reads a ZIP64 archive
// behind a program stub whose offsets were never adjusted this way; libarchive, given the whole
// file, looks for its directory inside the stub.
class ArchiveView {
public:
    ArchiveView(int fd, qint64 size, qint64 start) : fd_(fd), start_(start), length_(size - start) {}

    int Open(archive* reader)
    {
        if (start_ == 0)
            return archive_read_open_fd(reader, fd_, ReadBlockSize);
        archive_read_set_callback_data(reader, this);
        archive_read_set_read_callback(reader, &ArchiveView::Read);
        archive_read_set_seek_callback(reader, &ArchiveView::Seek);
        archive_read_set_skip_callback(reader, &ArchiveView::Skip);
        return archive_read_open1(reader);
    }

private:
    static la_ssize_t Read(archive* reader, void* data, const void** buffer)
    {
        auto* view = static_cast<ArchiveView*>(data);
        const qint64 wanted = qBound<qint64>(0, view->length_ - view->position_, qint64(ReadBlockSize));
        const ssize_t got = ::pread(view->fd_, view->buffer_, static_cast<size_t>(wanted), view->start_ + view->position_);
        if (got < 0) {
            archive_set_error(reader, errno, "read failed");
            return ARCHIVE_FATAL;
        }
        view->position_ += got;
        *buffer = view->buffer_;
        return got;
    }
    static la_int64_t Seek(archive*, void* data, la_int64_t offset, int whence)
    {
        auto* view = static_cast<ArchiveView*>(data);
        const qint64 base = whence == SEEK_END ? view->length_ : whence == SEEK_CUR ? view->position_ : 0;
        qint64 target = 0;
        if (__builtin_add_overflow(base, offset, &target) || target < 0)
            return ARCHIVE_FATAL;
        view->position_ = qMin(target, view->length_);
        return view->position_;
    }
    static la_int64_t Skip(archive*, void* data, la_int64_t request)
    {
        auto* view = static_cast<ArchiveView*>(data);
        const qint64 step = qBound<qint64>(0, qint64(request), view->length_ - view->position_);
        view->position_ += step;
        return step;
    }

    int fd_;
    qint64 start_;
    qint64 length_;
    qint64 position_ = 0;
    char buffer_[ReadBlockSize];
};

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

// A name the file system cannot take: a part longer than a folder entry holds, or a whole path
// longer than the system passes to its calls.
bool NameTooLong(const QByteArray& target, const QByteArray& name)
{
    if (target.size() + 1 + name.size() >= PATH_MAX)
        return true;
    for (const QByteArray& part : name.split('/')) {
        if (part.size() > NAME_MAX)
            return true;
    }
    return false;
}

bool IsAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool IsUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

// Hosts of "version made by" whose archivers store names in the OEM code page: MS-DOS and FAT,
// OS/2 HPFS, Windows NTFS and VFAT.
bool HostUsesCodePage(quint8 host)
{
    return host == 0 || host == 6 || host == 11 || host == 14;
}

// The UTF-8 bytes to write an entry under; empty when the name cannot be read as text.
QByteArray EntryName(archive_entry* entry, const ZipDirectory& directory)
{
    const char* stored = archive_entry_pathname(entry);
    if (stored == nullptr)
        return QByteArray(); // marked as UTF-8, but it is not
    QByteArray name(stored);
    if (IsAscii(name))
        return name;
    const auto found = directory.Names.constFind(name);
    if (found != directory.Names.cend() && (found->Flags & Utf8NameFlag) != 0)
        return IsUtf8(name) ? name : QByteArray();
    // A name missing from the directory came from the Unicode path field, which is UTF-8.
    const bool codePage = found != directory.Names.cend() && HostUsesCodePage(found->Host);
    if (!codePage && IsUtf8(name))
        return name;
    return DecodeCodePage437(name).toUtf8();
}

class CurrentFolderGuard {
public:
    explicit CurrentFolderGuard(const QByteArray& folder) : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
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

// Failures of the writer that say nothing about the entry but about the volume: the expansion
// cannot go on.
bool VolumeFailure(int number)
{
    return number == ENOSPC || number == EDQUOT || number == EIO || number == EROFS || number == EFBIG
        || number == EMFILE || number == ENFILE || number == ENOMEM;
}

} // namespace

qsizetype LastZipEndSignature(QByteArrayView tail, qsizetype room)
{
    const auto* data = reinterpret_cast<const unsigned char*>(tail.data());
    qsizetype last = tail.size() - qMax<qsizetype>(room, 4); // the last place a signature may start
    const auto matchesAt = [data](qsizetype at) { return std::memcmp(data + at, "PK\x05\x06", 4) == 0; };
#ifdef __SSE2__
    // Sixteen places at a time, by "PK" at each: in a program's bytes that pair is rare, while a
    // search for 'P' alone stops every few hundred bytes.
    const __m128i p = _mm_set1_epi8('P');
    const __m128i k = _mm_set1_epi8('K');
    while (last >= 15) {
        const qsizetype from = last - 15;
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + 1));
        auto pairs = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, p), _mm_cmpeq_epi8(second, k))));
        while (pairs != 0) {
            const int highest = 31 - __builtin_clz(pairs);
            if (matchesAt(from + highest))
                return from + highest;
            pairs &= ~(1U << highest);
        }
        last = from - 1;
    }
#endif
    for (; last >= 0; --last) {
        if (data[last] == 'P' && matchesAt(last))
            return last;
    }
    return -1;
}

QString DecodeCodePage437(QByteArrayView bytes)
{
    static constexpr char16_t Upper[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
        0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
        0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
        0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
        0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
        0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
        0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
        0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
        0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
    };
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = byte < 0x80 ? QChar(char16_t(byte)) : QChar(Upper[byte - 0x80]);
    }
    return text;
}

QString FailureReason(int number)
{
    switch (number) {
    case ENOSPC:
        return QStringLiteral("disk full");
    case EDQUOT:
        return QStringLiteral("disk quota exceeded");
    case ENAMETOOLONG:
        return QStringLiteral("name too long");
    case ENOENT:
        return QStringLiteral("no longer there");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    default:
        break;
    }
    // English whatever the locale, unlike strerror.
    if (const char* text = ::strerrordesc_np(number))
        return QString::fromLatin1(text).toLower();
    return QStringLiteral("error %1").arg(number);
}

ArchiveTest TestArchive(const QByteArray& archivePath)
{
    return TestArchive(archivePath, -1, {});
}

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
    test.ArchiveBytes = size;
    // Testing is done for every program on a disc: only the tail the reader searches is read.
    const ZipDirectory directory = ReadZipDirectory(fd, size, false, ReaderEndRecordSearch);
    if (!directory.Found) {
        ::close(fd);
        return test;
    }
    const ScopedUtf8Names utf8;
    ReadArchive reader(archive_read_new());
    archive_read_support_format_zip_seekable(reader.get());
    const auto view = std::make_unique<ArchiveView>(fd, size, directory.ArchiveStart);
    const int opened = view->Open(reader.get());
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
        if (archive_entry_filetype(entry) != AE_IFDIR)
            ++test.Files;
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0)
            test.UnpackedBytes = SaturatingAdd(test.UnpackedBytes, archive_entry_size(entry));
    }
    test.Compressed = true;
    reader.reset();
    ::close(fd);
    return test;
}

namespace {

// A large entry's data is written on a thread of its own while the next blocks are decompressed:
// the two take about as long as each other, and one after the other they add up.
constexpr qint64 WrittenBesideFrom = qint64(8) << 20;
constexpr std::size_t BlocksAhead = 4;

class BlockWriter final {
public:
    explicit BlockWriter(archive* writer) : writer_(writer) {}
    ~BlockWriter()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Queues a copy of the block, waiting while enough are queued; false once a block could not
    // be written, after which nothing more is.
    bool Write(const void* data, std::size_t size, la_int64_t offset)
    {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread(&BlockWriter::Work, this);
        changed_.wait(lock, [this] { return failed_ || queued_.size() < BlocksAhead; });
        if (failed_)
            return false;
        std::vector<char> bytes;
        if (!spare_.empty()) {
            bytes = std::move(spare_.back());
            spare_.pop_back();
        }
        lock.unlock();
        bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        lock.lock();
        queued_.push_back({std::move(bytes), offset});
        lock.unlock();
        changed_.notify_all();
        return true;
    }

    // Waits until every queued block is written; false when one could not be. The writer's
    // error is then the one that block met.
    bool Drain()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queued_.empty() && !writing_; });
        return !std::exchange(failed_, false);
    }

private:
    struct Block {
        std::vector<char> Bytes;
        la_int64_t Offset = 0;
    };

    void Work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
            if (queued_.empty())
                return;
            Block block = std::move(queued_.front());
            queued_.pop_front();
            writing_ = true;
            lock.unlock();
            const bool wrote = archive_write_data_block(writer_, block.Bytes.data(), block.Bytes.size(), block.Offset)
                == ARCHIVE_OK;
            lock.lock();
            writing_ = false;
            if (!wrote) {
                failed_ = true;
                queued_.clear();
            }
            spare_.push_back(std::move(block.Bytes));
            changed_.notify_all();
        }
    }

    archive* writer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> queued_;
    std::vector<std::vector<char>> spare_; // written blocks' buffers, filled again
    bool writing_ = false;
    bool failed_ = false;
    bool stopping_ = false;
    std::thread thread_; // started with the first block
};

// One archive's expansion, entry by entry, with every result of the writer checked.
class Expansion {
public:
    Expansion(const ExpansionRequest& request, ExpansionResult& result) : request_(request), result_(result) {}

    // containerBytes: the length of a container whose sizes are not declared, for the percentage.
    void Run(archive* reader, const ZipDirectory& directory, qint64 containerBytes);

private:
    [[nodiscard]] int Percent(qint64 done) const;
    enum class Entry { Written, Skipped, Stop };
    Entry WriteEntry(archive* reader, archive_entry* entry, const ZipDirectory& directory);
    Entry WriteData(archive* reader, const QByteArray& name, qint64 declared);
    void WriteFailed(const QByteArray& name);
    bool Report(qint64 done);

    const ExpansionRequest& request_;
    ExpansionResult& result_;
    WriteArchive writer_ {archive_write_disk_new()};
    BlockWriter blocks_ {writer_.get()}; // after the writer it writes through, and gone before it
    archive* reader_ = nullptr;
    qint64 containerBytes_ = 0; // what is read of a container whose sizes are not declared ahead
    qint64 diskUsed_ = 0;
    qint64 entriesSeen_ = 0;
    int lastPercent_ = -1;
};

int Expansion::Percent(qint64 done) const
{
    const qint64 whole = request_.DeclaredBytes > 0 ? request_.DeclaredBytes : request_.DeclaredEntries;
    if (whole > 0 || containerBytes_ <= 0 || reader_ == nullptr)
        return whole > 0 ? static_cast<int>(qMin(100.0, double(done) * 100.0 / double(whole))) : 0;
    // A 7-Zip reader seeks back to the data after its header at the end: never shown going back.
    const auto read = static_cast<double>(archive_filter_bytes(reader_, -1));
    return qMax(lastPercent_, static_cast<int>(qBound(0.0, read * 100.0 / double(containerBytes_), 100.0)));
}

// An archive of empty files moves by entries, so that cancel still reaches it.
bool Expansion::Report(qint64 done)
{
    const int percent = Percent(done);
    if (percent == lastPercent_)
        return true;
    lastPercent_ = percent;
    return !request_.Progress || request_.Progress(percent);
}

void Expansion::WriteFailed(const QByteArray& name)
{
    result_.WriteFailure = archive_errno(writer_.get()) > 0 ? archive_errno(writer_.get()) : EIO;
    result_.FailedEntry = name;
}

void Expansion::Run(archive* reader, const ZipDirectory& directory, qint64 containerBytes)
{
    reader_ = reader;
    containerBytes_ = containerBytes;
    // Like bsdtar, the writer works in the target folder with the entries' own relative names, so
    // that all three of its checks apply (no "..", no absolute path, no path through a symbolic
    // link) and the link check covers only the entry's own components.
    archive_write_disk_set_options(writer_.get(),
                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                       | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
    if (!Report(0)) {
        result_.Aborted = true;
        return;
    }
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader, &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status == ARCHIVE_FATAL) {
            result_.DamagedArchive = true;
            break;
        }
        ++entriesSeen_;
        if (status < ARCHIVE_WARN) {
            ++result_.DamagedEntries;
            continue;
        }
        if (WriteEntry(reader, entry, directory) == Entry::Stop)
            break;
        if (request_.DeclaredBytes == 0 && !Report(entriesSeen_)) {
            result_.Aborted = true;
            break;
        }
    }
    archive_write_close(writer_.get());
}

Expansion::Entry Expansion::WriteEntry(archive* reader, archive_entry* entry, const ZipDirectory& directory)
{
    const mode_t type = archive_entry_filetype(entry);
    const bool isFolder = type == AE_IFDIR;
    if (const char* linked = archive_entry_hardlink(entry); linked != nullptr) {
        // A second name for a file a TAR archive or a disc image already held (ZIP archives have
        // none): written as a link to the copy of that file, which must be one made here.
        // (TAR's hard links carry no file type of their own.)
        struct stat copy { };
        if (request_.Kind == ContentKind::Zip || (type != AE_IFREG && type != 0) || !NameStaysInside(QByteArray(linked))
            || ::fstatat(AT_FDCWD, linked, &copy, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(copy.st_mode)) {
            ++result_.UnsafeEntries;
            return Entry::Skipped;
        }
    } else if (type != AE_IFREG && !isFolder) {
        ++result_.UnsafeEntries;
        return Entry::Skipped;
    }
    const QByteArray name = EntryName(entry, directory);
    if (name.isEmpty()) {
        const char* stored = archive_entry_pathname(entry);
        ++(stored != nullptr && *stored == '\0' ? result_.UnsafeEntries : result_.UndecodableNames);
        return Entry::Skipped;
    }
    if (!NameStaysInside(name)) {
        ++result_.UnsafeEntries;
        return Entry::Skipped;
    }
    if (NameTooLong(request_.TargetFolder, name)) {
        ++result_.LongNameEntries;
        return Entry::Skipped;
    }
    if (archive_entry_is_encrypted(entry)) {
        ++result_.EncryptedEntries;
        return Entry::Skipped;
    }
    const qint64 declared = archive_entry_size_is_set(entry) ? qMax<qint64>(0, archive_entry_size(entry)) : -1;
    if (!isFolder) {
        if (request_.FileLimit >= 0 && result_.FilesWritten >= request_.FileLimit) {
            result_.FileLimitHit = true;
            return Entry::Stop;
        }
        if (request_.ByteLimit >= 0 && declared > request_.ByteLimit - result_.BytesWritten) {
            result_.ByteLimitHit = true;
            return Entry::Stop;
        }
    }
    const qint64 block = qMax<qint64>(1, request_.BlockSize);
    const qint64 need = isFolder ? block : SaturatingAdd(BlocksFor(qMax<qint64>(0, declared), block), block);
    if (request_.ByteBudget >= 0 && need > request_.ByteBudget - diskUsed_) {
        result_.OutOfSpace = true;
        return Entry::Stop;
    }
    archive_entry_copy_pathname(entry, name.constData());
    // The archive's own modes could make a copy unreadable or set-user-id; the copies are
    // only there to be reviewed.
    archive_entry_set_perm(entry, isFolder ? 0755 : 0644);
    // Without a size the writer neither pads nor cuts the copy: it holds the bytes read, no more.
    archive_entry_unset_size(entry);
    const int header = archive_write_header(writer_.get(), entry);
    if (header != ARCHIVE_OK) {
        const int number = archive_errno(writer_.get());
        if (header >= ARCHIVE_WARN || VolumeFailure(number)) {
            WriteFailed(name);
            ::unlink(name.constData());
            return Entry::Stop;
        }
        if (number == ENAMETOOLONG)
            ++result_.LongNameEntries;
        else
            ++result_.UnsafeEntries; // the secure writer refused it (a path through a link, for example)
        return Entry::Skipped;
    }
    result_.TargetCreated = true;
    if (isFolder) {
        if (archive_write_finish_entry(writer_.get()) != ARCHIVE_OK) {
            WriteFailed(name);
            return Entry::Stop;
        }
        diskUsed_ = SaturatingAdd(diskUsed_, block);
        ++result_.EntriesWritten;
        return Entry::Written;
    }
    const Entry written = WriteData(reader, name, declared);
    if (written != Entry::Written)
        ::unlink(name.constData());
    return written;
}

Expansion::Entry Expansion::WriteData(archive* reader, const QByteArray& name, qint64 declared)
{
    const qint64 block = qMax<qint64>(1, request_.BlockSize);
    const bool beside = declared >= WrittenBesideFrom;
    // Ends the entry once every block handed to the writing thread is written; false when one of
    // them could not be, which fails the entry as a block written here would.
    int ended = ARCHIVE_OK;
    const auto end = [&] {
        const bool drained = !beside || blocks_.Drain();
        if (!drained)
            WriteFailed(name);
        ended = archive_write_finish_entry(writer_.get());
        return drained;
    };
    qint64 entryBytes = 0;
    bool damaged = false;
    for (;;) {
        const void* data = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int read = archive_read_data_block(reader, &data, &size, &offset);
        if (read == ARCHIVE_EOF)
            break;
        // A bad checksum comes as a warning, unreadable data as a failure. Data that does not
        // follow on from the bytes before it is no copy of the entry either.
        if (read != ARCHIVE_OK || offset != entryBytes) {
            if (!end())
                return Entry::Stop;
            if (read == ARCHIVE_FATAL) {
                result_.DamagedArchive = true;
                return Entry::Stop;
            }
            damaged = true;
            break;
        }
        const qint64 grown = SaturatingAdd(entryBytes, static_cast<qint64>(size));
        if (request_.ByteLimit >= 0
            && SaturatingAdd(result_.BytesWritten, static_cast<qint64>(size)) > request_.ByteLimit) {
            if (!end())
                return Entry::Stop;
            result_.ByteLimitHit = true;
            return Entry::Stop;
        }
        if (request_.ByteBudget >= 0
            && SaturatingAdd(BlocksFor(grown, block), block) > request_.ByteBudget - diskUsed_) {
            if (!end())
                return Entry::Stop;
            result_.OutOfSpace = true;
            return Entry::Stop;
        }
        if (beside ? !blocks_.Write(data, size, offset)
                   : archive_write_data_block(writer_.get(), data, size, offset) != ARCHIVE_OK) {
            if (beside)
                blocks_.Drain();
            WriteFailed(name);
            archive_write_finish_entry(writer_.get());
            return Entry::Stop;
        }
        entryBytes = grown;
        result_.BytesWritten = SaturatingAdd(result_.BytesWritten, static_cast<qint64>(size));
        if (!Report(result_.BytesWritten)) {
            if (!end())
                return Entry::Stop;
            result_.Aborted = true;
            return Entry::Stop;
        }
    }
    if (damaged) {
        ++result_.DamagedEntries;
        return Entry::Skipped;
    }
    if (!end())
        return Entry::Stop;
    if (ended != ARCHIVE_OK) {
        WriteFailed(name);
        return Entry::Stop;
    }
    // Data shorter than the entry declares is a damaged entry, not a copy to be padded.
    if (declared >= 0 && entryBytes != declared) {
        ++result_.DamagedEntries;
        return Entry::Skipped;
    }
    diskUsed_ = SaturatingAdd(diskUsed_, SaturatingAdd(BlocksFor(entryBytes, block), block));
    ++result_.EntriesWritten;
    ++result_.FilesWritten;
    if (request_.FileWritten)
        request_.FileWritten(name);
    return Entry::Written;
}

} // namespace

ExpansionResult ExpandArchiveInto(const ExpansionRequest& request)
{
    ExpansionResult result;
    if (request.ByteLimit >= 0 && request.DeclaredBytes > request.ByteLimit) {
        result.ByteLimitHit = true;
        return result;
    }
    if (request.FileLimit >= 0 && request.DeclaredFiles > request.FileLimit) {
        result.FileLimitHit = true;
        return result;
    }
    // Each file may take up to two blocks beyond its size: the last one part-filled, and its
    // folder entry and inode.
    const qint64 block = qMax<qint64>(1, request.BlockSize);
    qint64 slack = 0;
    if (__builtin_mul_overflow(qMax<qint64>(0, request.DeclaredEntries), 2 * block, &slack))
        slack = std::numeric_limits<qint64>::max();
    const qint64 declaredDisk = SaturatingAdd(request.DeclaredBytes, slack);
    if (request.ByteBudget >= 0 && declaredDisk > request.ByteBudget) {
        result.OutOfSpace = true;
        return result;
    }
    const int fd = ::open(request.ArchivePath.constData(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.OpenFailure = errno;
        return result;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        result.OpenFailure = ENOENT;
        return result;
    }
    const bool zip = request.Kind == ContentKind::Zip;
    const ZipDirectory directory = zip ? ReadZipDirectory(fd, status.st_size, true) : ZipDirectory();
    const ScopedUtf8Names utf8;
    ReadArchive reader(archive_read_new());
    std::unique_ptr<ArchiveView> view;
    int opened = ARCHIVE_FATAL;
    if (zip) {
        archive_read_support_format_zip_seekable(reader.get());
        view = std::make_unique<ArchiveView>(fd, status.st_size, directory.ArchiveStart);
        opened = view->Open(reader.get());
    } else {
        ConfigureContainerReader(reader.get(), request.Kind);
        opened = OpenContainer(reader.get(), fd, {request.Kind, request.ContainerOffset, request.ContainerOffset > 0});
    }
    if (opened != ARCHIVE_OK) {
        // A failure of the system is the file's, as for a ZIP archive that cannot be tested; a
        // compressed file is a TAR archive only if its reader recognises one inside.
        const int failure = zip ? 0 : RaisedFailure(reader.get());
        const bool stream = request.Kind == ContentKind::Gzip || request.Kind == ContentKind::Bzip2
            || request.Kind == ContentKind::Xz;
        // libarchive's file-format code: the stream decompressed, but no reader recognised what it holds.
        const bool unrecognised = archive_errno(reader.get()) == EILSEQ;
        reader.reset();
        ::close(fd);
        if (failure != 0)
            result.OpenFailure = failure;
        else if (stream && unrecognised)
            result.NotAnArchive = true;
        else
            result.DamagedArchive = true;
        return result;
    }
    // The previous current folder is restored on return.
    QDir().mkpath(QFile::decodeName(request.TargetFolder));
    {
        const CurrentFolderGuard inTarget(request.TargetFolder);
        if (!inTarget.Entered()) {
            result.WriteFailure = errno != 0 ? errno : EIO;
            result.FailedEntry = request.TargetFolder;
        } else {
            result.TargetCreated = true;
            Expansion(request, result)
                .Run(reader.get(), directory, zip ? 0 : qMax<qint64>(0, status.st_size - request.ContainerOffset));
        }
    }
    reader.reset();
    ::close(fd);
    return result;
}

} // namespace telva
