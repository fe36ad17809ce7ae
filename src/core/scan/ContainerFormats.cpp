/*
 * Finds the archive that a file is, or that a Windows program carries inside it, and lists or
 * extracts it through libarchive. ListContainer and ExtractContainer take the same path: open the
 * file, let OpenChosen settle a kind and an offset by probing and, for programs, by a signature
 * search, then set up a reader for that one kind. The reader pulls its bytes through callbacks on
 * an OffsetStream, which makes an embedded archive look like a file starting at 0. The descriptor
 * stays with the caller and has to outlive the reader.
 */
#include "scan/ContainerFormats.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <array>
#include <cerrno>
#include <cstring>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace telva {

namespace {

struct ReadArchiveDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ReadArchive = std::unique_ptr<archive, ReadArchiveDeleter>;

constexpr qint64 ReadBlockSize = qint64(64) * 1024;
// The search moves on by this much but reads LongestCheckedHeader bytes more, so a candidate at
// the last place of a chunk still has 65 bytes at hand where the file goes on that far.
constexpr qint64 SearchChunk = qint64(1024) * 1024;
constexpr qint64 LongestCheckedHeader = 64; // the signature and header bytes a candidate is checked with
constexpr qint64 FirstPossibleStart = 2; // the program's own headers come first; an archive never starts inside them

// The reflected CRC-32 that ZIP and gzip use as well: "123456789" gives 0xCBF43926, no bytes give
// 0. The table is built on the first call; C++ makes that initialisation happen once even when
// threads race to it.
quint32 Crc32(const char* data, qint64 length)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFU;
    for (qint64 i = 0; i < length; ++i)
        crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFU;
}

quint32 Le32(const char* p)
{
    // Plain char may be signed, so a byte such as 0x80 would spread its sign over the higher
    // bytes; reading through unsigned char prevents that. The bytes 24 00 00 00 give 36.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint16 Le16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<quint16>(u[0] | u[1] << 8);
}

// A RAR 5 variable-length integer; 0 bytes used when it runs past `end`.
int ReadVint(const char* p, const char* end, quint64& value)
{
    // Each byte gives seven bits, lowest group first, and its top bit says that another follows:
    // AC 02 gives 0x2C + (2 << 7) = 300 with 2 bytes used. An integer still unfinished after ten
    // bytes also counts as 0 bytes used.
    value = 0;
    for (int i = 0; i < 10 && p + i < end; ++i) {
        const auto byte = static_cast<unsigned char>(p[i]);
        value |= quint64(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0)
            return i + 1;
    }
    return 0;
}

// The kind of archive whose header starts at `p`, with `available` bytes of it at hand and
// `remaining` bytes of the file from there; Unknown when the bytes only look like a signature.
ContentKind EmbeddedKindAt(const char* p, qint64 available, qint64 remaining)
{
    // The 7-Zip start header is 32 bytes long: signature, version, a CRC at 8 and the 20 bytes it
    // covers at 12. Fewer bytes at hand fall through to Unknown.
    if (available >= 32 && std::memcmp(p, "7z\xBC\xAF\x27\x1C", 6) == 0 && p[6] == 0)
        return Le32(p + 8) == Crc32(p + 12, 20) ? ContentKind::SevenZip : ContentKind::Unknown;
    if (available >= 20 && std::memcmp(p, "Rar!\x1A\x07\x00", 7) == 0) {
        // The header follows the 7-byte marker and counts its own 2-byte CRC in its size. With the
        // smallest size, 13, it ends at byte 20 and the CRC covers the 11 bytes from 9 on; only
        // the low half of the CRC-32 is stored. The bounds are tested before Crc32 runs, since it
        // would otherwise read past the bytes at hand.
        const quint16 headerSize = Le16(p + 12);
        if (static_cast<unsigned char>(p[9]) != 0x73 || headerSize < 13 || 7 + headerSize > available)
            return ContentKind::Unknown;
        return (Crc32(p + 9, headerSize - 2) & 0xFFFF) == Le16(p + 7) ? ContentKind::Rar4 : ContentKind::Unknown;
    }
    if (available >= 16 && std::memcmp(p, "Rar!\x1A\x07\x01\x00", 8) == 0) {
        // Here the size is a variable-length integer at byte 12, and it does not count itself,
        // while the CRC at byte 8 covers both. A size byte of 10 thus needs 12 + 1 + 10 = 23 bytes
        // at hand and a CRC over 11 of them.
        quint64 headerSize = 0;
        const int used = ReadVint(p + 12, p + available, headerSize);
        if (used == 0 || headerSize == 0 || 12 + used + qint64(headerSize) > available)
            return ContentKind::Unknown;
        return Crc32(p + 12, used + qint64(headerSize)) == Le32(p + 8) ? ContentKind::Rar5 : ContentKind::Unknown;
    }
    if (available >= 36 && std::memcmp(p, "MSCF", 4) == 0) {
        // The fields tested here hold no checksum, so several have to agree: reserved fields of
        // zero, version 1.3, a size that holds the 36-byte header and fits in the rest of the
        // file, and a first file record inside the cabinet.
        const quint32 cabinetSize = Le32(p + 8);
        const bool plausible = Le32(p + 4) == 0 && Le32(p + 12) == 0 && cabinetSize >= 36
            && qint64(cabinetSize) <= remaining && Le32(p + 16) < cabinetSize && p[24] == 3 && p[25] == 1;
        return plausible ? ContentKind::Cabinet : ContentKind::Unknown;
    }
    return ContentKind::Unknown;
}

// Every signature EmbeddedKindAt knows begins with one of these pairs, and a header is checked
// only where one lies: in random bytes a pair turns up once in about 22,000 places, a signature's
// first byte alone once in 85.
constexpr std::array<std::array<char, 2>, 3> SignaturePairs {{{'7', 'z'}, {'R', 'a'}, {'M', 'S'}}};

bool StartsSignaturePair(const char* p)
{
    for (const std::array<char, 2>& pair : SignaturePairs) {
        if (p[0] == pair[0] && p[1] == pair[1])
            return true;
    }
    return false;
}

// The vector steps below test 32 or 16 places at a time, as long as the byte after the last of
// them is at hand (`last` is one less than the bytes at hand): true with `at` on the first pair
// found, false with `at` where a narrower step is to go on.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TELVA_PAIR_SEARCH_AVX2 1
// The attribute lets this one function use AVX2 while the rest is built for the common processor.
// Call it only after HasAvx2 has said yes; elsewhere its instructions are illegal.
__attribute__((target("avx2"))) bool FindSignaturePairAvx2(const char* bytes, qint64& at, qint64 last)
{
    const __m256i first0 = _mm256_set1_epi8(SignaturePairs[0][0]);
    const __m256i second0 = _mm256_set1_epi8(SignaturePairs[0][1]);
    const __m256i first1 = _mm256_set1_epi8(SignaturePairs[1][0]);
    const __m256i second1 = _mm256_set1_epi8(SignaturePairs[1][1]);
    const __m256i first2 = _mm256_set1_epi8(SignaturePairs[2][0]);
    const __m256i second2 = _mm256_set1_epi8(SignaturePairs[2][1]);
    // The second load reaches byte at + 32, which is why that index, and not at + 31, has to be
    // within `last`.
    for (; at + 32 <= last; at += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 1));
        // A place counts when its own byte equals the first of a pair and the byte after it equals
        // the second of the same pair. Comparing `here` with `next`, loaded one byte further on,
        // tests 32 places at once.
        const __m256i pairs = _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi8(here, first0), _mm256_cmpeq_epi8(next, second0)),
                            _mm256_and_si256(_mm256_cmpeq_epi8(here, first1), _mm256_cmpeq_epi8(next, second1))),
            _mm256_and_si256(_mm256_cmpeq_epi8(here, first2), _mm256_cmpeq_epi8(next, second2)));
        // Bit i of the mask stands for place at + i, so the lowest set bit is the earliest pair.
        // The zero test has to come first, as __builtin_ctz is undefined for 0.
        if (const auto found = static_cast<unsigned>(_mm256_movemask_epi8(pairs)); found != 0) {
            at += __builtin_ctz(found);
            return true;
        }
    }
    return false;
}

// The processor is asked once and the answer kept, because NextSignaturePair comes here again for
// each pair it looks for.
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}
#endif

#ifdef __SSE2__
// Works as the AVX2 step does, on 16 places, and takes up `at` where that step left it. On a
// processor without AVX2 it does the bulk of the search.
bool FindSignaturePairSse2(const char* bytes, qint64& at, qint64 last)
{
    const __m128i first0 = _mm_set1_epi8(SignaturePairs[0][0]);
    const __m128i second0 = _mm_set1_epi8(SignaturePairs[0][1]);
    const __m128i first1 = _mm_set1_epi8(SignaturePairs[1][0]);
    const __m128i second1 = _mm_set1_epi8(SignaturePairs[1][1]);
    const __m128i first2 = _mm_set1_epi8(SignaturePairs[2][0]);
    const __m128i second2 = _mm_set1_epi8(SignaturePairs[2][1]);
    for (; at + 16 <= last; at += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
        const __m128i pairs
            = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(here, first0), _mm_cmpeq_epi8(next, second0)),
                                        _mm_and_si128(_mm_cmpeq_epi8(here, first1), _mm_cmpeq_epi8(next, second1))),
                           _mm_and_si128(_mm_cmpeq_epi8(here, first2), _mm_cmpeq_epi8(next, second2)));
        if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(pairs)); found != 0) {
            at += __builtin_ctz(found);
            return true;
        }
    }
    return false;
}
#endif

// The first place in [at, scan) where a signature pair starts, or `scan` when there is none;
// `got` bytes are at hand (at least `scan`), so a pair's second byte is read only where it exists.
qint64 NextSignaturePair(const char* bytes, qint64 at, qint64 scan, qint64 got)
{
    // With scan and got both 121, `last` is 120: the AVX2 step covers places 0 to 95, the SSE2
    // step 96 to 111 and the plain loop 112 to 119. Place 120 is left out, as its second byte is
    // not at hand. An `at` already at or past `last` runs through all three steps and gives
    // `scan`.
    const qint64 last = qMin(scan, got - 1);
#ifdef TELVA_PAIR_SEARCH_AVX2
    if (HasAvx2() && FindSignaturePairAvx2(bytes, at, last))
        return at;
#endif
#ifdef __SSE2__
    if (FindSignaturePairSse2(bytes, at, last))
        return at;
#endif
    for (; at < last; ++at) {
        if (StartsSignaturePair(bytes + at))
            return at;
    }
    return scan;
}

// Reads the container's bytes through the file descriptor, shifted by the container's offset.
struct OffsetStream {
    // Borrowed: CloseStream frees the stream but leaves this descriptor open.
    int Fd = -1;
    qint64 Base = 0;
    qint64 Length = 0; // of the container: the file's size less the offset
    // Counted from the container's start and kept between 0 and Length by all three callbacks, so
    // Length - Position is never negative.
    qint64 Position = 0;
    std::vector<char> Buffer = std::vector<char>(ReadBlockSize);
};

// Hands libarchive the next block, at most ReadBlockSize bytes; 0 tells it that the container has
// ended. The block lies in the stream's own buffer and holds until the next call overwrites it.
la_ssize_t ReadStream(archive* a, void* data, const void** buffer)
{
    auto* stream = static_cast<OffsetStream*>(data);
    const qint64 wanted = qMin<qint64>(ReadBlockSize, stream->Length - stream->Position);
    if (wanted <= 0)
        return 0;
    for (;;) {
        // pread takes the position as an argument, so the descriptor's own file position neither
        // matters nor moves.
        const ssize_t got
            = ::pread(stream->Fd, stream->Buffer.data(), static_cast<size_t>(wanted), stream->Base + stream->Position);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            archive_set_error(a, errno, "%s", std::strerror(errno));
            return -1;
        }
        stream->Position += got;
        *buffer = stream->Buffer.data();
        return got;
    }
}

// Moves on without reading and reports how far it got. A request past the end is cut to what is
// left, so that libarchive never counts bytes that are not there.
la_int64_t SkipStream(archive*, void* data, la_int64_t request)
{
    auto* stream = static_cast<OffsetStream*>(data);
    const qint64 skipped = qBound<qint64>(0, qint64(request), stream->Length - stream->Position);
    stream->Position += skipped;
    return skipped;
}

// Positions are the container's, not the file's. With Base 300,000 and Length 1,000, an offset of
// -22 from the end gives 978, and the next read starts at byte 300,978 of the file. The end itself
// is a valid target; a target outside the container leaves Position as it was.
la_int64_t SeekStream(archive*, void* data, la_int64_t offset, int whence)
{
    auto* stream = static_cast<OffsetStream*>(data);
    qint64 target = offset;
    if (whence == SEEK_CUR)
        target += stream->Position;
    else if (whence == SEEK_END)
        target += stream->Length;
    if (target < 0 || target > stream->Length)
        return ARCHIVE_FATAL;
    stream->Position = target;
    return target;
}

// The stream was allocated in OpenContainer and handed to the reader, which calls this when it
// closes.
int CloseStream(archive*, void* data)
{
    delete static_cast<OffsetStream*>(data);
    return ARCHIVE_OK;
}

// A file opened for reading, closed on every way out.
class OpenFile {
public:
    // O_NOFOLLOW refuses a link as the last part of the path, and O_NONBLOCK keeps a pipe without
    // a writer from blocking the open. errno is saved at once, before another call can change it;
    // this relies on fd_ being declared before error_, as members are initialised in that order.
    explicit OpenFile(const QByteArray& path)
        : fd_(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)),
          error_(fd_ < 0 ? errno : 0)
    {
    }
    ~OpenFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    [[nodiscard]] int Fd() const { return fd_; }
    [[nodiscard]] int Error() const { return error_; }

private:
    int fd_;
    int error_;
};

QString ReaderError(archive* reader)
{
    const char* text = archive_error_string(reader);
    return text != nullptr ? QString::fromUtf8(text) : QStringLiteral("unreadable");
}

// The opened reader for the container in a file, or the reason there is none.
struct OpenedContainer {
    ReadArchive Reader;
    ContainerChoice Choice;
    QString Error;
};

// A given choice skips the probe and the search. Reader is null on every failure, with Error
// saying why, so callers test Reader; Choice is set even for a kind that has no reader.
OpenedContainer OpenChosen(int fd, const std::optional<ContainerChoice>& choice)
{
    OpenedContainer opened;
    if (choice) {
        opened.Choice = *choice;
    } else {
        const ContentProbeResult probe = ProbeContent(fd);
        if (probe.FailureNumber != 0) {
            opened.Error = QString::fromLocal8Bit(std::strerror(probe.FailureNumber));
            return opened;
        }
        opened.Choice = ChooseContainer(fd, probe);
    }
    if (!opened.Choice.Readable()) {
        opened.Error = opened.Choice.Unreadable()
            ? QStringLiteral("%1, which cannot be read").arg(ContentKindName(opened.Choice.Kind))
            : QStringLiteral("not an archive");
        return opened;
    }
    opened.Reader.reset(archive_read_new());
    ConfigureContainerReader(opened.Reader.get(), opened.Choice.Kind);
    if (OpenContainer(opened.Reader.get(), fd, opened.Choice) != ARCHIVE_OK) {
        // The text belongs to the reader, so it is copied into Error before the reader is freed.
        opened.Error = ReaderError(opened.Reader.get());
        opened.Reader.reset();
    }
    return opened;
}

QByteArray EntryPath(archive_entry* entry)
{
    const char* utf8 = archive_entry_pathname_utf8(entry);
    // A name that cannot be given as UTF-8 is taken as its raw bytes. "./a/b/" becomes "a/b",
    // while a leading "/" stays for SafePath to refuse.
    QByteArray path = utf8 != nullptr ? QByteArray(utf8) : QByteArray(archive_entry_pathname(entry));
    while (path.startsWith("./"))
        path.remove(0, 2);
    while (path.endsWith('/'))
        path.chop(1);
    return path == "." ? QByteArray() : path; // the root of an image or a tar made of "."
}

// Names that stay inside the target folder: relative, without "." or ".." components.
bool SafePath(const QByteArray& path)
{
    if (path.isEmpty() || path.startsWith('/'))
        return false;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

// Makes each folder on the way: for "a/b" first target/a, then target/a/b. The target itself must
// exist. On failure errno tells the caller why.
bool MakeFolders(const QByteArray& target, const QByteArray& relative)
{
    QByteArray path = target;
    for (const QByteArray& part : relative.split('/')) {
        path += '/' + part;
        if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
            return false;
        struct stat status { };
        // mkdir's EEXIST may also mean a file or a link. lstat does not follow links, so a link in
        // the target folder fails here and cannot lead later writes out of it.
        if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
    }
    return true;
}

QString SystemText(int error)
{
    return error == ENOSPC ? QStringLiteral("disk full") : QString::fromLocal8Bit(std::strerror(error));
}

// Damaged costs only the current entry and extraction goes on; Stopped ends the whole extraction.
enum class WriteOutcome { Written, Damaged, Stopped };

// Writes the current entry's data into a new file; removes the file again unless it was written whole.
WriteOutcome WriteEntry(archive* reader, archive_entry* entry, const QByteArray& file, qint64 declared,
                        const ContainerExtractionRequest& request, ContainerExtraction& result)
{
    // O_EXCL means nothing is ever overwritten: if the path is already taken, by an earlier entry
    // for instance, the open fails and extraction stops.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        result.Error = SystemText(errno);
        return WriteOutcome::Stopped;
    }
    WriteOutcome outcome = WriteOutcome::Written;
    qint64 end = 0;
    for (;;) {
        const void* block = nullptr;
        size_t length = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &block, &length, &offset);
        if (status == ARCHIVE_EOF)
            break;
        // Warnings still deliver data. libarchive's ARCHIVE_FAILED and ARCHIVE_FATAL are lower
        // numbers than ARCHIVE_WARN, so this catches both.
        if (status < ARCHIVE_WARN) {
            outcome = WriteOutcome::Damaged;
            break;
        }
        // Tested before the block is written, so the budget is never exceeded: with a budget of
        // 100 and 90 bytes written, a block of 20 stops here. Error stays empty then, and
        // OutOfSpace carries the reason.
        if (request.ByteBudget >= 0 && result.BytesWritten + qint64(length) > request.ByteBudget) {
            result.OutOfSpace = true;
            outcome = WriteOutcome::Stopped;
            break;
        }
        const char* bytes = static_cast<const char*>(block);
        qint64 done = 0;
        while (done < qint64(length)) {
            // Each block goes to the offset libarchive gives for it, so gaps between blocks become
            // holes that read as zeros. pwrite may take only part of a block, hence the loop.
            const ssize_t put = ::pwrite(fd, bytes + done, length - size_t(done), offset + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                // A write of 0 bytes sets no errno, so it is reported as a full disk; retrying it
                // could loop forever.
                result.Error = SystemText(put < 0 ? errno : ENOSPC);
                outcome = WriteOutcome::Stopped;
                break;
            }
            done += put;
        }
        if (outcome != WriteOutcome::Written)
            break;
        result.BytesWritten += qint64(length);
        end = qMax<qint64>(end, offset + qint64(length));
    }
    // A sparse entry's hole at its end still belongs to the file; any other entry whose data
    // ends before its declared size is damaged and is never padded to it.
    if (outcome == WriteOutcome::Written && declared > end) {
        if (archive_entry_sparse_count(entry) == 0) {
            outcome = WriteOutcome::Damaged;
        } else if (::ftruncate(fd, declared) != 0) {
            result.Error = SystemText(errno);
            outcome = WriteOutcome::Stopped;
        }
    }
    // Some file systems report a failed write only at close, so the file counts as written only
    // after this. An earlier outcome and its error are kept.
    if (::close(fd) != 0 && outcome == WriteOutcome::Written) {
        result.Error = SystemText(errno);
        outcome = WriteOutcome::Stopped;
    }
    if (outcome != WriteOutcome::Written)
        ::unlink(file.constData());
    return outcome;
}

} // namespace

// Walks the program in chunks and gives the first candidate whose header passes EmbeddedKindAt. A
// program of 3 MiB is read at 0, 1 and 2 MiB. The archive has to start below the limit, but its
// header may reach past it.
ContainerChoice FindEmbeddedArchive(int fd, qint64 size, const WholeProgramUse& whole)
{
    const qint64 limit = qMin(size, SelfExtractorSearchLimit);
    if (limit <= FirstPossibleStart)
        return {};
    // Sized to the program where it is shorter than a chunk: most are, and they are read in one
    // call from their first byte, so that the whole program can be handed on.
    QByteArray chunk(qMin(SearchChunk + LongestCheckedHeader, size), Qt::Uninitialized);
    for (qint64 start = 0; start < limit; start += SearchChunk) {
        const qint64 wanted = qMin<qint64>(chunk.size(), size - start);
        const ssize_t got = ::pread(fd, chunk.data(), static_cast<size_t>(wanted), start);
        if (got <= 0)
            break;
        // Runs before the search, whether or not an archive is then found, for programs of up to 1
        // MiB + 64 bytes. The view points into `chunk`, so it is good only during the call.
        if (start == 0 && got == size && whole)
            whole(QByteArrayView(chunk.constData(), got));
        // The overlap bytes are at hand for checking but are not scanned, as the next chunk starts
        // with them. After a rejected candidate the search resumes one byte on.
        const qint64 scan = qMin<qint64>(got, qMin(SearchChunk, limit - start));
        const char* bytes = chunk.constData();
        for (qint64 at = NextSignaturePair(bytes, start == 0 ? FirstPossibleStart : 0, scan, got); at < scan;
             at = NextSignaturePair(bytes, at + 1, scan, got)) {
            const ContentKind kind = EmbeddedKindAt(bytes + at, got - at, size - start - at);
            if (kind != ContentKind::Unknown)
                return {kind, start + at, true};
        }
    }
    return {};
}

// Kinds without a reader are passed on as they are, and OpenChosen turns them down. A ZIP keeps
// offset 0 even inside a program, since its reader looks for the directory from the end of the
// whole file.
ContainerChoice ChooseContainer(int fd, const ContentProbeResult& probe)
{
    if (probe.Kind != ContentKind::Executable)
        return {probe.Kind, 0, false};
    if (probe.ZipInside)
        return {ContentKind::Zip, 0, true};
    return FindEmbeddedArchive(fd, probe.Size);
}

QString UnreadableContainerText(const QString& path, ContentKind kind)
{
    if (!IsUnopenableInstaller(kind))
        return {};
    // Both values go in with one arg call, so a path that itself contains "%2" is left alone. "an"
    // suits the names of an MSI database and an InstallShield cabinet.
    return QStringLiteral("%1 is an %2, which cannot be opened; the programs inside it are not audited.")
        .arg(path, ContentKindName(kind));
}

// With only the expected format enabled, libarchive cannot take the bytes for some other kind.
// Each kind that IsReadableContainer accepts needs a case here.
void ConfigureContainerReader(archive* reader, ContentKind kind)
{
    switch (kind) {
    case ContentKind::Zip:
        archive_read_support_format_zip_seekable(reader);
        break;
    case ContentKind::Cabinet:
        archive_read_support_format_cab(reader);
        break;
    case ContentKind::SevenZip:
        archive_read_support_format_7zip(reader);
        break;
    case ContentKind::Rar4:
        archive_read_support_format_rar(reader);
        break;
    case ContentKind::Rar5:
        archive_read_support_format_rar5(reader);
        break;
    // A compressed file is read as a compressed tar, so one that holds anything else gives an
    // error. A plain tar passes through with no filter applied.
    case ContentKind::Gzip:
    case ContentKind::Bzip2:
    case ContentKind::Xz:
    case ContentKind::Tar:
        archive_read_support_filter_gzip(reader);
        archive_read_support_filter_bzip2(reader);
        archive_read_support_filter_xz(reader);
        archive_read_support_format_tar(reader);
        break;
    case ContentKind::Iso9660:
        archive_read_support_format_iso9660(reader);
        break;
    default:
        break;
    }
}

int OpenContainer(archive* reader, int fd, const ContainerChoice& choice)
{
    struct stat status { };
    if (::fstat(fd, &status) != 0) {
        archive_set_error(reader, errno, "%s", std::strerror(errno));
        return ARCHIVE_FATAL;
    }
    // Owned by the reader from here on and freed in CloseStream. An offset past the end of the
    // file gives a length of 0, hence an empty container.
    auto* stream = new OffsetStream;
    stream->Fd = fd;
    stream->Base = choice.Offset;
    stream->Length = qMax<qint64>(0, status.st_size - choice.Offset);
    archive_read_set_callback_data(reader, stream);
    archive_read_set_read_callback(reader, ReadStream);
    archive_read_set_skip_callback(reader, SkipStream);
    archive_read_set_seek_callback(reader, SeekStream);
    archive_read_set_close_callback(reader, CloseStream);
    return archive_read_open1(reader);
}

// Reads headers only. When a header is damaged, the entries found before it stay in the list.
ContainerListing ListContainer(const QByteArray& path, const std::optional<ContainerChoice>& choice)
{
    const ScopedUtf8Names names;
    ContainerListing listing;
    const OpenFile file(path);
    if (file.Fd() < 0) {
        listing.Error = SystemText(file.Error());
        return listing;
    }
    // Declared after `file`, so it is destroyed first: the reader is gone before its descriptor is
    // closed. ExtractContainer relies on the same order.
    OpenedContainer opened = OpenChosen(file.Fd(), choice);
    listing.Choice = opened.Choice;
    listing.Error = opened.Error;
    if (!opened.Reader)
        return listing;
    listing.Opened = true;
    archive* reader = opened.Reader.get();
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader, &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN) {
            listing.Damaged = true;
            listing.Error = ReaderError(reader);
            break;
        }
        ContainerEntry item;
        item.Path = EntryPath(entry);
        const mode_t type = archive_entry_filetype(entry);
        item.Folder = type == AE_IFDIR;
        // A hard link can have the type of a regular file while its data belongs to another entry,
        // so it does not count as one.
        item.Regular = type == AE_IFREG && archive_entry_hardlink(entry) == nullptr;
        item.Size = archive_entry_size_is_set(entry) ? qMax<qint64>(0, archive_entry_size(entry)) : 0;
        item.Encrypted = archive_entry_is_encrypted(entry) != 0;
        if (!item.Path.isEmpty())
            listing.Entries.push_back(std::move(item));
    }
    return listing;
}

// Takes the entries in one pass in the container's order. Only the last folder of TargetFolder is
// created, so its parent must exist.
ContainerExtraction ExtractContainer(const ContainerExtractionRequest& request)
{
    const ScopedUtf8Names names;
    ContainerExtraction result;
    const OpenFile file(request.ContainerPath);
    if (file.Fd() < 0) {
        result.Error = SystemText(file.Error());
        return result;
    }
    OpenedContainer opened = OpenChosen(file.Fd(), request.Choice);
    result.Choice = opened.Choice;
    result.Error = opened.Error;
    if (!opened.Reader)
        return result;
    result.Opened = true;
    if (::mkdir(request.TargetFolder.constData(), 0755) != 0 && errno != EEXIST) {
        result.Error = SystemText(errno);
        return result;
    }
    archive* reader = opened.Reader.get();
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader, &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN) {
            result.Error = ReaderError(reader);
            break;
        }
        const QByteArray path = EntryPath(entry);
        // Asked before the other checks, so entries nobody wants are not counted as refused or
        // encrypted. libarchive skips their data at the next header.
        if (path.isEmpty() || (request.Wanted && !request.Wanted(path)))
            continue;
        const mode_t type = archive_entry_filetype(entry);
        const bool folder = type == AE_IFDIR;
        // Comes before anything touches the disk. A link is never created, so no later entry can
        // be written through one.
        if (!SafePath(path) || (!folder && (type != AE_IFREG || archive_entry_hardlink(entry) != nullptr))) {
            ++result.RefusedEntries;
            continue;
        }
        if (archive_entry_is_encrypted(entry) != 0) {
            ++result.EncryptedEntries;
            continue;
        }
        const qsizetype slash = path.lastIndexOf('/');
        // "a/b/c.txt" needs the folder "a/b", "c.txt" needs none. Containers may leave out entries
        // for their folders, so the parent is made for each file.
        const QByteArray parent = folder ? path : (slash > 0 ? path.left(slash) : QByteArray());
        if (!parent.isEmpty() && !MakeFolders(request.TargetFolder, parent)) {
            result.Error = SystemText(errno);
            break;
        }
        if (folder)
            continue;
        const qint64 declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
        const qint64 before = result.BytesWritten;
        const QByteArray target = request.TargetFolder + '/' + path;
        const WriteOutcome outcome = WriteEntry(reader, entry, target, declared, request, result);
        if (outcome == WriteOutcome::Stopped)
            break;
        if (outcome == WriteOutcome::Damaged) {
            ++result.DamagedEntries;
            // The damaged file is gone from the disk, so its bytes go back to the budget for the
            // entries after it.
            result.BytesWritten = before;
            continue;
        }
        ++result.FilesWritten;
        if (request.Written)
            request.Written(path, target);
    }
    return result;
}

} // namespace telva
