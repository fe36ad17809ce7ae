/*
 * Reads an ISO 9660 image straight from its file and lists or extracts its content. ReadDiscImage
 * probes the file, takes label and declared size from the volume descriptors, then has
 * ListContainer list the entries, which are sorted into a FolderNode tree and written out in walk
 * order. A truncated image is still listed, with its message set; the other failures return early
 * with Readable false.
 */
#include "scan/DiscImage.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace telva {

namespace {

constexpr qint64 SectorSize = 2048;
// The descriptors start at sector 16, byte 32768 (16 × 2048), behind the system area.
constexpr qint64 FirstDescriptorSector = 16;
constexpr int MaxDescriptors = 64; // a real image has a handful before its terminator

// Built byte by byte, so neither host byte order nor alignment matters: bytes 00 10 00 00 give
// 4096.
quint32 Le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// The label is a fixed field of 32 bytes at offset 40, padded with spaces and without a
// terminator, hence the explicit length and the trim.
QString PrimaryLabel(const char* descriptor)
{
    return QString::fromLatin1(descriptor + 40, 32).trimmed();
}

// The same field holds 16 big-endian characters in a Joliet descriptor: bytes 00 41 give "A". The
// casts to unsigned char keep bytes from 0x80 up from being sign-extended into the other half.
QString JolietLabel(const char* descriptor)
{
    QString label;
    for (int i = 0; i < 32; i += 2)
        label.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(descriptor[40 + i]) << 8
                                                 | static_cast<unsigned char>(descriptor[41 + i]))));
    return label.trimmed();
}

// The escape sequences "%/@", "%/C" and "%/E" mark the three Joliet levels; a type 2 descriptor
// without one is not read as Joliet.
bool IsJoliet(const char* descriptor)
{
    return descriptor[88] == '%' && descriptor[89] == '/'
        && (descriptor[90] == '@' || descriptor[90] == 'C' || descriptor[90] == 'E');
}

// The label and declared size from the volume descriptors.
void ReadDescriptors(int fd, DiscImage& image)
{
    char descriptor[SectorSize];
    QString primary;
    QString joliet;
    for (int i = 0; i < MaxDescriptors; ++i) {
        // A short read at the end of the file ends the search, and what was found so far is kept.
        if (::pread(fd, descriptor, SectorSize, (FirstDescriptorSector + i) * SectorSize) != SectorSize)
            break;
        if (std::memcmp(descriptor + 1, "CD001", 5) != 0)
            break;
        const auto type = static_cast<unsigned char>(descriptor[0]);
        // Type 255 is the terminator of the descriptor set.
        if (type == 255)
            break;
        if (type == 1 && primary.isNull()) {
            primary = PrimaryLabel(descriptor);
            // ISO 9660 stores this number in both byte orders, the little-endian half first, so
            // only the first four bytes are read.
            const quint32 blocks = Le32(descriptor + 80);
            const unsigned blockSize
                = static_cast<unsigned char>(descriptor[128]) | static_cast<unsigned char>(descriptor[129]) << 8;
            // With 330000 blocks of 2048 bytes this gives 675840000; a block size of 0 falls back
            // to the sector size. Widening to qint64 first keeps images beyond 4 GiB from
            // overflowing.
            image.DeclaredBytes = qint64(blocks) * (blockSize != 0 ? blockSize : SectorSize);
        } else if (type == 2 && IsJoliet(descriptor) && joliet.isNull()) {
            joliet = JolietLabel(descriptor);
        }
    }
    image.VolumeLabel = !joliet.isEmpty() ? joliet : primary;
}

struct FolderNode {
    std::map<QByteArray, qint64> Files; // name → size
    std::map<QByteArray, FolderNode> Folders;
};

// Walks down from root and creates each missing level, so "A/B" yields both A and B even when
// neither was listed as a folder, or is listed only later. The path must have no leading, trailing
// or doubled slash, since an empty part would become a folder with an empty name.
FolderNode& NodeFor(FolderNode& root, const QByteArray& path)
{
    FolderNode* node = &root;
    if (path.isEmpty())
        return *node;
    for (const QByteArray& part : path.split('/'))
        node = &node->Folders[part];
    return *node;
}

// prefix is either empty or ends in '/'. A root with file z.txt and folder A holding b.txt gives
// z.txt, A, A/b.txt: files come first even when a folder's name sorts before them.
void AppendInWalkOrder(const FolderNode& node, const QByteArray& prefix, std::vector<DiscImageEntry>& entries)
{
    for (const auto& [name, size] : node.Files)
        entries.push_back({prefix + name, size, false});
    for (const auto& [name, child] : node.Folders) {
        entries.push_back({prefix + name, 0, true});
        AppendInWalkOrder(child, prefix + name + '/', entries);
    }
}

} // namespace

DiscImage ReadDiscImage(const QByteArray& imagePath)
{
    DiscImage image;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe, and O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int fd = ::open(imagePath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        image.Message = QString::fromLocal8Bit(std::strerror(errno));
        return image;
    }
    const ContentProbeResult probe = ProbeContent(fd);
    image.FileBytes = probe.Size;
    if (probe.Kind == ContentKind::Iso9660)
        ReadDescriptors(fd, image);
    ::close(fd);
    const QString shown = QFile::decodeName(imagePath);
    // Tested before the kind, so that a folder or device gets this message and not the one about a
    // wrong format.
    if (!probe.Regular) {
        image.Message = QStringLiteral("%1 is not a file.").arg(shown);
        return image;
    }
    if (probe.Kind == ContentKind::UdfImage) {
        image.Message = UdfOnlyImageText(shown);
        return image;
    }
    if (probe.Kind != ContentKind::Iso9660) {
        image.Message = QStringLiteral("%1 is not an ISO 9660 disc image.").arg(shown);
        return image;
    }
    // DeclaredBytes stays 0 when no primary descriptor was read, and the image then does not count
    // as truncated.
    image.Truncated = image.FileBytes < image.DeclaredBytes;
    if (image.Truncated)
        image.Message = TruncatedImageText(shown, image.DeclaredBytes, image.FileBytes);

    const ContainerListing listing = ListContainer(imagePath, ContainerChoice {ContentKind::Iso9660, 0, false});
    image.Readable = listing.Opened;
    image.Damaged = listing.Damaged;
    if (!listing.Opened) {
        // The truncation message, when set, takes precedence over the listing's error, as it names
        // the likelier cause.
        if (image.Message.isEmpty())
            image.Message = listing.Error;
        return image;
    }
    FolderNode root;
    for (const ContainerEntry& entry : listing.Entries) {
        if (entry.Folder) {
            NodeFor(root, entry.Path);
            continue;
        }
        // "SUB/b.txt" has its slash at 3, giving parent "SUB" and name "b.txt". Without a slash
        // the index is -1, so mid(0) takes the whole path and the parent is the root. If a path is
        // listed twice, the later size replaces the earlier.
        const qsizetype slash = entry.Path.lastIndexOf('/');
        FolderNode& parent = NodeFor(root, slash < 0 ? QByteArray() : entry.Path.left(slash));
        parent.Files[entry.Path.mid(slash + 1)] = entry.Size;
    }
    AppendInWalkOrder(root, QByteArray(), image.Entries);
    return image;
}

ContainerExtraction ExtractDiscImageMember(const QByteArray& imagePath, const QByteArray& member,
                                           const QByteArray& targetFolder, qint64 byteBudget)
{
    ContainerExtractionRequest request;
    request.ContainerPath = imagePath;
    request.TargetFolder = targetFolder;
    request.ByteBudget = byteBudget;
    request.Choice = ContainerChoice {ContentKind::Iso9660, 0, false};
    // The match is exact, byte for byte, so member must be spelled as in DiscImageEntry::Path.
    request.Wanted = [&member](const QByteArray& path) { return path == member; };
    return ExtractContainer(request);
}

QString TruncatedImageText(const QString& image, qint64 declaredBytes, qint64 fileBytes)
{
    return QStringLiteral("Disc image %1 is a truncated image: its file system declares %2 bytes, the file holds %3.")
        .arg(image)
        .arg(declaredBytes)
        .arg(fileBytes);
}

QString UdfOnlyImageText(const QString& image)
{
    return QStringLiteral("Disc image %1 holds a UDF file system only, which cannot be read; an image with an ISO "
                          "9660 side (a UDF bridge image) is needed.")
        .arg(image);
}

} // namespace telva
