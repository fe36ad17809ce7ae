#include "PeVersionResource.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace telva {

namespace {

constexpr qint64 HeadCacheSize = 4096;

// The version block's own length field is 16 bits wide, so nothing larger is ever needed.
constexpr qint64 MaxVersionBlockSize = 0xFFFF;

constexpr quint32 ResourceTypeVersion = 16; // RT_VERSION
constexpr quint32 VersionResourceId = 1;    // VS_VERSION_INFO
constexpr quint32 LanguageNeutral = 0x0000;
constexpr quint32 LanguageEnglishUs = 0x0409;
constexpr quint32 HighBit = 0x80000000U;

// Callers read only inside what they asked for; the checks make that visible to the compiler too.
quint16 U16(const PeBytes& bytes, qint64 offset)
{
    return offset >= 0 && offset + 2 <= qint64(bytes.size()) ? qFromLittleEndian<quint16>(bytes.data() + offset) : 0;
}

quint32 U32(const PeBytes& bytes, qint64 offset)
{
    return offset >= 0 && offset + 4 <= qint64(bytes.size()) ? qFromLittleEndian<quint32>(bytes.data() + offset) : 0;
}

struct Section {
    quint32 VirtualAddress = 0;
    quint32 RawSize = 0;
    quint32 RawPointer = 0;
};

class PeImage {
public:
    explicit PeImage(const PeByteSource& source)
        : m_source(source)
    {
    }

    // Reads the headers and the section table; false when the file is not a PE image.
    bool Load(quint32& resourceRva)
    {
        const auto dos = m_source.Read(0, 64);
        if (!dos || U16(*dos, 0) != 0x5A4D) // "MZ"
            return false;
        const qint64 peOffset = U32(*dos, 0x3C);
        const auto coff = m_source.Read(peOffset, 24);
        if (!coff || U32(*coff, 0) != 0x00004550) // "PE\0\0"
            return false;
        const quint16 sectionCount = U16(*coff, 6);
        const quint16 optionalSize = U16(*coff, 20);
        const qint64 optionalOffset = peOffset + 24;
        const auto optional = m_source.Read(optionalOffset, optionalSize);
        if (!optional || optionalSize < 2)
            return false;

        qint64 directoryCountOffset = 0;
        switch (U16(*optional, 0)) {
        case 0x10B: // PE32
            directoryCountOffset = 92;
            break;
        case 0x20B: // PE32+
            directoryCountOffset = 108;
            break;
        default:
            return false;
        }
        const qint64 resourceEntryOffset = directoryCountOffset + 4 + qint64{2} * 8; // third data directory
        if (optionalSize < resourceEntryOffset + 8 || U32(*optional, directoryCountOffset) < 3)
            return false;
        resourceRva = U32(*optional, resourceEntryOffset);
        if (resourceRva == 0 || U32(*optional, resourceEntryOffset + 4) == 0)
            return false;

        const auto table = m_source.Read(optionalOffset + optionalSize, qint64(sectionCount) * 40);
        if (!table)
            return false;
        m_sections.reserve(sectionCount);
        for (qint64 i = 0; i < sectionCount; ++i) {
            const qint64 at = i * 40;
            m_sections.push_back({U32(*table, at + 12), U32(*table, at + 16), U32(*table, at + 20)});
        }
        return true;
    }

    // Bytes at an address of the loaded image, read from the section whose file data holds all of them.
    std::optional<PeBytes> ReadRva(quint64 rva, qint64 length) const
    {
        if (length < 0)
            return std::nullopt;
        for (const Section& section : m_sections) {
            const quint64 start = section.VirtualAddress;
            const quint64 end = start + section.RawSize;
            if (rva >= start && rva < end && quint64(length) <= end - rva)
                return m_source.Read(qint64(section.RawPointer) + qint64(rva - start), length);
        }
        return std::nullopt;
    }

private:
    const PeByteSource& m_source;
    std::vector<Section> m_sections;
};

struct DirectoryEntry {
    quint32 Name = 0;   // an id, or with the high bit set the offset of a name
    quint32 Target = 0; // with the high bit set the offset of a subdirectory, else of a data entry
};

// The entries of one resource directory, named ones first as the format stores them.
std::optional<std::vector<DirectoryEntry>> ReadDirectory(const PeImage& image, quint64 resourceRva, quint32 offset)
{
    const auto header = image.ReadRva(resourceRva + offset, 16);
    if (!header)
        return std::nullopt;
    const qint64 count = qint64(U16(*header, 12)) + U16(*header, 14);
    const auto table = image.ReadRva(resourceRva + offset + 16, count * 8);
    if (!table)
        return std::nullopt;
    std::vector<DirectoryEntry> entries;
    entries.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i)
        entries.push_back({U32(*table, i * 8), U32(*table, i * 8 + 4)});
    return entries;
}

const DirectoryEntry* FindId(const std::vector<DirectoryEntry>& entries, quint32 id)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [id](const DirectoryEntry& entry) { return entry.Name == id; });
    return found == entries.end() ? nullptr : &*found;
}

// The next directory down; each of the three levels is visited once, so a directory that
// points back at itself cannot make the walk loop.
std::optional<std::vector<DirectoryEntry>> Subdirectory(const PeImage& image, quint64 resourceRva,
                                                        const DirectoryEntry* entry)
{
    if (entry == nullptr || (entry->Target & HighBit) == 0)
        return std::nullopt;
    return ReadDirectory(image, resourceRva, entry->Target & ~HighBit);
}

} // namespace

PeMemorySource::PeMemorySource(QByteArrayView bytes)
    : m_bytes(bytes)
{
}

qint64 PeMemorySource::Size() const
{
    return m_bytes.size();
}

std::optional<PeBytes> PeMemorySource::Read(qint64 offset, qint64 length) const
{
    if (offset < 0 || length < 0 || offset > m_bytes.size() || length > m_bytes.size() - offset)
        return std::nullopt;
    const auto* start = m_bytes.data() + offset;
    return PeBytes(start, start + length);
}

PeFileSource::PeFileSource(const QString& path)
    : m_file(path)
{
    // Only a plain file: opening a named pipe on a disc would wait for a writer for ever.
    if (!QFileInfo(path).isFile() || !m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    m_size = m_file.size();
    m_head.resize(size_t(std::min(m_size, HeadCacheSize)));
    m_open = m_file.read(m_head.data(), qint64(m_head.size())) == qint64(m_head.size());
}

bool PeFileSource::IsOpen() const
{
    return m_open;
}

qint64 PeFileSource::Size() const
{
    return m_size;
}

std::optional<PeBytes> PeFileSource::Read(qint64 offset, qint64 length) const
{
    if (!m_open || offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
        return std::nullopt;
    if (length <= qint64(m_head.size()) - offset) {
        const auto start = m_head.begin() + offset;
        return PeBytes(start, start + length);
    }
    if (!m_file.seek(offset))
        return std::nullopt;
    PeBytes bytes(size_t(length), '\0');
    if (m_file.read(bytes.data(), length) != length)
        return std::nullopt;
    return bytes;
}

std::optional<PeBytes> FindVersionResource(const PeByteSource& source)
{
    PeImage image(source);
    quint32 resourceRva = 0;
    if (!image.Load(resourceRva))
        return std::nullopt;

    const auto types = ReadDirectory(image, resourceRva, 0);
    if (!types)
        return std::nullopt;
    const auto names = Subdirectory(image, resourceRva, FindId(*types, ResourceTypeVersion));
    if (!names)
        return std::nullopt;
    const auto languages = Subdirectory(image, resourceRva, FindId(*names, VersionResourceId));
    if (!languages || languages->empty())
        return std::nullopt;

    const DirectoryEntry* chosen = FindId(*languages, LanguageNeutral);
    if (chosen == nullptr)
        chosen = FindId(*languages, LanguageEnglishUs);
    if (chosen == nullptr)
        chosen = &languages->front();
    if ((chosen->Target & HighBit) != 0)
        return std::nullopt;

    const auto dataEntry = image.ReadRva(quint64(resourceRva) + chosen->Target, 16);
    if (!dataEntry)
        return std::nullopt;
    const qint64 size = std::min<qint64>(U32(*dataEntry, 4), MaxVersionBlockSize);
    if (size == 0)
        return std::nullopt;
    return image.ReadRva(U32(*dataEntry, 0), size);
}

} // namespace telva
