/*
 * Tells what a file is from its content, never from its name. ProbeContent takes the size with
 * fstat, reads the head of the file once and passes it to KindOf, which tries signatures in turn;
 * a Reader fetches the few ranges that lie beyond the head. The functions that take a folder or a
 * path open the file without following links and then go through ProbeContent. Failures come back
 * as an errno in the result, so an unreadable file can be told from one of unknown kind.
 */
#include "scan/ContentProbe.h"

#include "scan/ArchiveExpansion.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telva {

namespace {

constexpr qint64 PeHeaderPointer = 0x3C;
constexpr qint64 TarMagicOffset = 257;
constexpr qint64 VolumeDescriptorsStart = 0x8000; // sector 16 of a 2,048-byte-sector disc image
constexpr qint64 VolumeDescriptorsLength = 0x1800; // the three descriptors the signatures are looked for in
constexpr qint64 ZipEndRecordSize = 22;
// 22 + 65,535 = 65,557 bytes; the comment's length is a 16-bit field, so the record cannot start
// earlier than this before the end.
constexpr qint64 ZipEndRecordSearch = ZipEndRecordSize + 65535; // the record may carry a comment this long

// Reads exactly `length` bytes at `offset`, or fewer at the end of the file; -1 on a read error.
qint64 ReadAt(int fd, char* buffer, qint64 length, qint64 offset)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, buffer + done, static_cast<size_t>(length - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        // pread gives 0 at the end of the file, which comes early if the file shrank since its
        // size was taken. Without this the loop would not end.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// False when the bytes are too few, so callers need no length test of their own. A signature with
// zero bytes in it has to be passed with its length, because a view of a plain literal stops at
// the first zero.
bool StartsWith(QByteArrayView bytes, qint64 offset, QByteArrayView signature)
{
    return offset >= 0 && offset + signature.size() <= bytes.size()
        && bytes.sliced(offset, signature.size()) == signature;
}

// Makes no bounds check: the caller must know that four bytes lie at `offset`.
quint32 LittleEndian32(QByteArrayView bytes, qint64 offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

struct Reader {
    int Fd;
    qint64 Size;
    QByteArrayView Head;
    bool Failed = false;

    // `length` bytes at `offset`, from the head where it holds them; empty when the file is shorter.
    QByteArray Bytes(qint64 offset, qint64 length)
    {
        // Subtracting on the right keeps a huge offset from overflowing the sum. A length greater
        // than the file makes the right side negative, which is refused as well.
        if (offset < 0 || length <= 0 || offset > Size - length)
            return {};
        if (offset + length <= Head.size())
            return Head.sliced(offset, length).toByteArray();
        QByteArray bytes(length, Qt::Uninitialized);
        const qint64 got = ReadAt(Fd, bytes.data(), length, offset);
        // Stays set for the rest of the probe and sets a read error apart from a file that is
        // merely too short; both give empty bytes.
        if (got < 0)
            Failed = true;
        if (got != length)
            return {};
        return bytes;
    }
};

constexpr qint64 PeFileHeaderSize = 24; // the signature and the COFF file header
constexpr unsigned ImageFileDll = 0x2000;

// "MZ" alone also starts old DOS programs, so the pointer at 0x3C has to lead to a PE signature. A
// pointer past the end of the file gives an empty header and fails the test. `library` is written
// only on success.
bool IsWindowsExecutable(Reader& reader, bool& library)
{
    if (!StartsWith(reader.Head, 0, "MZ") || reader.Head.size() < PeHeaderPointer + 4)
        return false;
    const qint64 peOffset = LittleEndian32(reader.Head, PeHeaderPointer);
    const QByteArray header = reader.Bytes(peOffset, PeFileHeaderSize);
    if (!header.startsWith(QByteArrayView("PE\0\0", 4)))
        return false;
    // The flags are the last two bytes of the 24-byte header, at 18 in the COFF part after the
    // 4-byte signature.
    const unsigned characteristics
        = static_cast<unsigned char>(header[22]) | static_cast<unsigned char>(header[23]) << 8;
    library = (characteristics & ImageFileDll) != 0;
    return true;
}

// Reads the last 65,557 bytes, or the whole file when it is shorter, in one piece.
bool EndsWithZipDirectory(Reader& reader)
{
    const qint64 length = qMin(reader.Size, ZipEndRecordSearch);
    return LastZipEndSignature(reader.Bytes(reader.Size - length, length), 4) >= 0;
}

// The root storage's class names what a compound file is: MSI databases (and merge modules),
// patches and transforms share one family of class ids.
ContentKind CompoundFileKind(Reader& reader)
{
    if (reader.Head.size() < 0x34)
        return ContentKind::CompoundFile;
    const unsigned shift
        = static_cast<unsigned char>(reader.Head[0x1E]) | static_cast<unsigned char>(reader.Head[0x1F]) << 8;
    // Sectors are 512 or 4,096 bytes. Other values are not used as a shift, so a broken header
    // ends here.
    if (shift != 9 && shift != 12)
        return ContentKind::CompoundFile;
    const qint64 directorySector = LittleEndian32(reader.Head, 0x30);
    // The file header takes the place of one sector, so sector n starts at (n + 1) << shift.
    // Sector 1 of 512 bytes starts at 1,024, and the root entry's class id lies 0x50 further, at
    // 1,104. A sector number past the end gives empty bytes and the general kind.
    const QByteArray classId = reader.Bytes(((directorySector + 1) << shift) + 0x50, 16);
    static constexpr char InstallerClassTail[] = "\x10\x0C\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46";
    if (classId.size() == 16 && std::memcmp(classId.constData() + 1, InstallerClassTail, 15) == 0) {
        const auto first = static_cast<unsigned char>(classId[0]);
        if (first == 0x82 || first == 0x84 || first == 0x86)
            return ContentKind::WindowsInstaller;
    }
    return ContentKind::CompoundFile;
}

// A Cabinet header has reserved fields that are zero and a version of 1.3.
bool IsCabinetHeader(QByteArrayView head)
{
    return StartsWith(head, 0, "MSCF") && head.size() >= 0x1C && LittleEndian32(head, 4) == 0
        && LittleEndian32(head, 12) == 0 && head[0x19] == 1;
}

// A file below 0x9800 bytes cannot hold all three descriptors and is Unknown.
ContentKind DiscImageKind(Reader& reader)
{
    const QByteArray descriptors = reader.Bytes(VolumeDescriptorsStart, VolumeDescriptorsLength);
    if (descriptors.isEmpty())
        return ContentKind::Unknown;
    bool udf = false;
    for (qint64 sector = 0; sector < VolumeDescriptorsLength; sector += 0x800) {
        if (StartsWith(descriptors, sector + 1, "CD001"))
            return ContentKind::Iso9660;
        // UDF is only noted while the loop goes on, because a disc may carry both systems and an
        // ISO 9660 descriptor in a later sector wins.
        udf = udf || StartsWith(descriptors, sector + 1, "BEA01") || StartsWith(descriptors, sector + 1, "NSR02")
            || StartsWith(descriptors, sector + 1, "NSR03");
    }
    return udf ? ContentKind::UdfImage : ContentKind::Unknown;
}

// The program test comes first, as self-extractors start like any program. The disc image test
// comes last, since its signatures lie 32 KiB into the file and may need another read.
ContentKind KindOf(Reader& reader, ContentProbeResult& result)
{
    const QByteArrayView head = reader.Head;
    if (IsWindowsExecutable(reader, result.Library)) {
        result.ZipInside = EndsWithZipDirectory(reader);
        return ContentKind::Executable;
    }
    // An empty ZIP has no file header and starts with its end record, the second signature.
    if (StartsWith(head, 0, "PK\x03\x04") || StartsWith(head, 0, "PK\x05\x06"))
        return ContentKind::Zip;
    if (IsCabinetHeader(head))
        return ContentKind::Cabinet;
    if (StartsWith(head, 0, QByteArrayView("7z\xBC\xAF\x27\x1C", 6)))
        return ContentKind::SevenZip;
    // RAR 4 and RAR 5 share six bytes and part at the seventh, 0 or 1.
    if (StartsWith(head, 0, QByteArrayView("Rar!\x1A\x07\x00", 7)))
        return ContentKind::Rar4;
    if (StartsWith(head, 0, QByteArrayView("Rar!\x1A\x07\x01\x00", 8)))
        return ContentKind::Rar5;
    if (StartsWith(head, 0, "\x1F\x8B\x08"))
        return ContentKind::Gzip;
    if (StartsWith(head, 0, "BZh") && head.size() > 3 && head[3] >= '1' && head[3] <= '9')
        return ContentKind::Bzip2;
    // The literal is split because a hex escape takes in every hex digit after it, and the "7"
    // would be read as part of \xFD.
    if (StartsWith(head, 0,
                   QByteArrayView("\xFD"
                                  "7zXZ\x00",
                                  6)))
        return ContentKind::Xz;
    if (StartsWith(head, TarMagicOffset, "ustar"))
        return ContentKind::Tar;
    if (StartsWith(head, 0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return CompoundFileKind(reader);
    if (StartsWith(head, 0, "ISc("))
        return ContentKind::InstallShieldCabinet;
    return DiscImageKind(reader);
}

} // namespace

// When `head` is given, the bytes read are left in it for the caller; otherwise a local one
// serves. The descriptor stays open and its file position unchanged.
ContentProbeResult ProbeContent(int fd, qint64 smallestRead, ProbeHead* head)
{
    ContentProbeResult result;
    struct stat status { };
    if (::fstat(fd, &status) != 0) {
        result.FailureNumber = errno;
        return result;
    }
    if (!S_ISREG(status.st_mode))
        return result;
    result.Regular = true;
    result.Size = status.st_size;
    // Such a file is returned with Regular and Size set and none of its content read.
    if (result.Size < smallestRead)
        return result;
    ProbeHead own;
    ProbeHead& read = head != nullptr ? *head : own;
    const qint64 got = ReadAt(fd, read.Bytes.data(), qMin<qint64>(ProbeHeadSize, result.Size), 0);
    if (got < 0) {
        result.FailureNumber = errno;
        return result;
    }
    read.Length = got;
    Reader reader {fd, result.Size, read.View()};
    result.Kind = KindOf(reader, result);
    // A failed read matters only when nothing was recognised. A kind already settled by the head
    // stands.
    if (reader.Failed && result.Kind == ContentKind::Unknown)
        result.FailureNumber = errno;
    return result;
}

// Looks at the entry before opening it, so pipes and devices are left unopened. The name is copied
// because a view need not end in the zero byte that system calls expect.
ContentProbeResult ProbeContentAt(int folderFd, QByteArrayView name)
{
    const QByteArray target = name.toByteArray();
    struct stat before { };
    if (::fstatat(folderFd, target.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0)
        return {false, errno};
    if (!S_ISREG(before.st_mode))
        return {};
    return ProbeListedFileAt(folderFd, target.constData());
}

ContentProbeResult ProbeListedFileAt(int folderFd, const char* name, qint64 smallestRead)
{
    return ProbeListedFileAt(folderFd, name, smallestRead, {});
}

ContentProbeResult ProbeListedFileAt(int folderFd, const char* name, qint64 smallestRead, const ProbedFileUse& read)
{
    // Without O_NONBLOCK a file swapped for a pipe since it was listed could hold the walk.
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // O_NOFOLLOW turns a link into ELOOP, which is not reported as a failure; any other error
    // hands on its number.
    if (fd < 0)
        return {errno != ELOOP, errno == ELOOP ? 0 : errno};
    ProbeHead head;
    ContentProbeResult result = ProbeContent(fd, smallestRead, read ? &head : nullptr);
    // Called while the file is still open, so it can read on from the same descriptor. Neither the
    // descriptor nor the head's bytes outlast the call. It runs even if the probe failed or read
    // nothing.
    if (read)
        read(fd, result, head.View());
    ::close(fd);
    return result;
}

// `regular` is taken from the caller as it is. Present without Reached means a link whose target
// cannot be reached; for a link that works, Folder and Size are the target's, as the second call
// overwrites `entry`.
ListedStatus ListedStatusAt(int folderFd, const char* name, bool regular)
{
    ListedStatus status;
    status.Regular = regular;
    struct stat entry { };
    if (::fstatat(folderFd, name, &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return status;
    status.Present = true;
    if (S_ISLNK(entry.st_mode) && ::fstatat(folderFd, name, &entry, 0) != 0)
        return status;
    status.Reached = true;
    status.Folder = S_ISDIR(entry.st_mode);
    status.Size = entry.st_size;
    return status;
}

ContentProbeResult ProbeContentOfPath(const QByteArray& path)
{
    // AT_FDCWD resolves a relative path from the working directory; an absolute one ignores it.
    return ProbeContentAt(AT_FDCWD, path);
}

// Has to agree with ConfigureContainerReader: a kind accepted here without a case there would get
// a reader with no format enabled.
bool IsReadableContainer(ContentKind kind)
{
    switch (kind) {
    case ContentKind::Zip:
    case ContentKind::Cabinet:
    case ContentKind::SevenZip:
    case ContentKind::Rar4:
    case ContentKind::Rar5:
    case ContentKind::Gzip:
    case ContentKind::Bzip2:
    case ContentKind::Xz:
    case ContentKind::Tar:
    case ContentKind::Iso9660:
        return true;
    default:
        return false;
    }
}

QLatin1StringView ContentKindName(ContentKind kind)
{
    // With no default label, compilers can warn when a kind is added without a name. The return
    // after the switch covers values outside the enumeration.
    switch (kind) {
    case ContentKind::Unknown:
        return QLatin1StringView("unknown");
    case ContentKind::Executable:
        return QLatin1StringView("Windows program");
    case ContentKind::Zip:
        return QLatin1StringView("ZIP archive");
    case ContentKind::Cabinet:
        return QLatin1StringView("Microsoft Cabinet");
    case ContentKind::SevenZip:
        return QLatin1StringView("7-Zip archive");
    case ContentKind::Rar4:
        return QLatin1StringView("RAR archive");
    case ContentKind::Rar5:
        return QLatin1StringView("RAR 5 archive");
    case ContentKind::Gzip:
        return QLatin1StringView("gzip-compressed file");
    case ContentKind::Bzip2:
        return QLatin1StringView("bzip2-compressed file");
    case ContentKind::Xz:
        return QLatin1StringView("xz-compressed file");
    case ContentKind::Tar:
        return QLatin1StringView("TAR archive");
    case ContentKind::Iso9660:
        return QLatin1StringView("ISO 9660 disc image");
    case ContentKind::UdfImage:
        return QLatin1StringView("UDF disc image");
    case ContentKind::WindowsInstaller:
        return QLatin1StringView("MSI database");
    case ContentKind::CompoundFile:
        return QLatin1StringView("compound file");
    case ContentKind::InstallShieldCabinet:
        return QLatin1StringView("InstallShield cabinet");
    }
    return QLatin1StringView("unknown");
}

} // namespace telva
