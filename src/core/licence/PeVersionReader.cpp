#include "PeVersionReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telva {

namespace {

constexpr long long HeadCacheSize = 4096;

// The version block's own length field is 16 bits wide, so nothing larger is ever needed.
constexpr long long MaxVersionBlockSize = 0xFFFF;

constexpr std::uint32_t ResourceTypeVersion = 16; // RT_VERSION
constexpr std::uint32_t VersionResourceId = 1; // VS_VERSION_INFO
constexpr std::uint32_t LanguageNeutral = 0x0000;
constexpr std::uint32_t LanguageEnglishUs = 0x0409;
constexpr std::uint32_t HighBit = 0x80000000U;

// Little-endian values; a read outside the bytes gives 0, so a caller's slip cannot reach past them.
std::uint16_t U16(std::string_view bytes, long long offset)
{
    if (offset < 0 || offset + 2 > static_cast<long long>(bytes.size()))
        return 0;
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::uint32_t U32(std::string_view bytes, long long offset)
{
    if (offset < 0 || offset + 4 > static_cast<long long>(bytes.size()))
        return 0;
    return std::uint32_t {U16(bytes, offset)} | std::uint32_t {U16(bytes, offset + 2)} << 16;
}

std::string_view View(const PeBytes& bytes)
{
    return {bytes.data(), bytes.size()};
}

struct Section {
    std::uint32_t VirtualAddress = 0;
    std::uint32_t RawSize = 0;
    std::uint32_t RawPointer = 0;
};

class PeImage {
public:
    explicit PeImage(const PeByteSource& source)
        : m_source(source)
    {
    }

    // Reads the headers and the section table; false when the file is not a PE image.
    bool Load(std::uint32_t& resourceRva)
    {
        const auto dos = m_source.Read(0, 64);
        if (!dos || U16(View(*dos), 0) != 0x5A4D) // "MZ"
            return false;
        const long long peOffset = U32(View(*dos), 0x3C);
        const auto coff = m_source.Read(peOffset, 24);
        if (!coff || U32(View(*coff), 0) != 0x00004550) // "PE\0\0"
            return false;
        const std::uint16_t sectionCount = U16(View(*coff), 6);
        const std::uint16_t optionalSize = U16(View(*coff), 20);
        const long long optionalOffset = peOffset + 24;
        const auto optionalHeader = m_source.Read(optionalOffset, optionalSize);
        if (!optionalHeader || optionalSize < 2)
            return false;
        const std::string_view optional = View(*optionalHeader);

        long long directoryCountOffset = 0;
        switch (U16(optional, 0)) {
        case 0x10B: // PE32
            directoryCountOffset = 92;
            break;
        case 0x20B: // PE32+
            directoryCountOffset = 108;
            break;
        default:
            return false;
        }
        const long long resourceEntryOffset = directoryCountOffset + 4 + 2LL * 8; // third data directory
        if (optionalSize < resourceEntryOffset + 8 || U32(optional, directoryCountOffset) < 3)
            return false;
        resourceRva = U32(optional, resourceEntryOffset);
        if (resourceRva == 0 || U32(optional, resourceEntryOffset + 4) == 0)
            return false;

        const auto table = m_source.Read(optionalOffset + optionalSize, static_cast<long long>(sectionCount) * 40);
        if (!table)
            return false;
        m_sections.reserve(sectionCount);
        for (long long i = 0; i < sectionCount; ++i) {
            const long long at = i * 40;
            m_sections.push_back({U32(View(*table), at + 12), U32(View(*table), at + 16), U32(View(*table), at + 20)});
        }
        return true;
    }

    // Bytes at an address of the loaded image, read from the section whose file data holds all of them.
    std::optional<PeBytes> ReadRva(std::uint64_t rva, long long length) const
    {
        if (length < 0)
            return std::nullopt;
        for (const Section& section : m_sections) {
            const std::uint64_t start = section.VirtualAddress;
            const std::uint64_t end = start + section.RawSize;
            if (rva >= start && rva < end && static_cast<std::uint64_t>(length) <= end - rva)
                return m_source.Read(static_cast<long long>(section.RawPointer) + static_cast<long long>(rva - start),
                                     length);
        }
        return std::nullopt;
    }

private:
    const PeByteSource& m_source;
    std::vector<Section> m_sections;
};

struct DirectoryEntry {
    std::uint32_t Name = 0; // an id, or with the high bit set the offset of a name
    std::uint32_t Target = 0; // with the high bit set the offset of a subdirectory, else of a data entry
};

// The entries of one resource directory, named ones first as the format stores them.
std::optional<std::vector<DirectoryEntry>> ReadDirectory(const PeImage& image, std::uint64_t resourceRva,
                                                         std::uint32_t offset)
{
    const auto header = image.ReadRva(resourceRva + offset, 16);
    if (!header)
        return std::nullopt;
    const long long count = static_cast<long long>(U16(View(*header), 12)) + U16(View(*header), 14);
    const auto table = image.ReadRva(resourceRva + offset + 16, count * 8);
    if (!table)
        return std::nullopt;
    std::vector<DirectoryEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (long long i = 0; i < count; ++i)
        entries.push_back({U32(View(*table), i * 8), U32(View(*table), i * 8 + 4)});
    return entries;
}

const DirectoryEntry* FindId(const std::vector<DirectoryEntry>& entries, std::uint32_t id)
{
    const auto found
        = std::find_if(entries.begin(), entries.end(), [id](const DirectoryEntry& entry) { return entry.Name == id; });
    return found == entries.end() ? nullptr : &*found;
}

// The next directory down; each of the three levels is visited once, so a directory that
// points back at itself cannot make the walk loop.
std::optional<std::vector<DirectoryEntry>> Subdirectory(const PeImage& image, std::uint64_t resourceRva,
                                                        const DirectoryEntry* entry)
{
    if (entry == nullptr || (entry->Target & HighBit) == 0)
        return std::nullopt;
    return ReadDirectory(image, resourceRva, entry->Target & ~HighBit);
}

// One node of the version block: wLength, wValueLength, wType, a NUL-terminated UTF-16 key,
// the value and the children, each part starting on a four-byte boundary of the block.
struct VersionNode {
    long long End = 0;
    std::u16string Key;
    long long ValueStart = 0;
    long long ValueBytes = 0; // as declared, clipped to the node
    long long ChildrenStart = 0;
};

constexpr long long NodeHeaderSize = 6;

long long Align4(long long offset)
{
    return (offset + 3) & ~3LL;
}

// The node at `offset`, which must lie wholly before `limit` (the end of its parent).
std::optional<VersionNode> ParseNode(std::string_view block, long long offset, long long limit)
{
    if (offset + NodeHeaderSize > limit)
        return std::nullopt;
    const long long length = U16(block, offset);
    if (length < NodeHeaderSize || length > limit - offset)
        return std::nullopt;
    VersionNode node;
    node.End = offset + length;
    long long at = offset + NodeHeaderSize;
    for (;;) {
        if (at + 2 > node.End)
            return std::nullopt;
        const std::uint16_t unit = U16(block, at);
        at += 2;
        if (unit == 0)
            break;
        node.Key.push_back(static_cast<char16_t>(unit));
    }
    const std::uint16_t valueLength = U16(block, offset + 2);
    const bool isText = U16(block, offset + 4) == 1;
    node.ValueStart = std::min(Align4(at), node.End);
    node.ValueBytes = std::min<long long>(isText ? 2LL * valueLength : valueLength, node.End - node.ValueStart);
    node.ChildrenStart = std::min(Align4(node.ValueStart + node.ValueBytes), node.End);
    return node;
}

// The first child whose key matches `key` without regard to case. Each step moves on by at
// least one node header, so the walk ends within the parent; a damaged child ends it early.
std::optional<VersionNode> FindChild(std::string_view block, const VersionNode& parent, std::string_view key)
{
    long long at = parent.ChildrenStart;
    while (at + NodeHeaderSize <= parent.End) {
        auto child = ParseNode(block, at, parent.End);
        if (!child)
            return std::nullopt;
        if (KeyMatches(child->Key, key))
            return child;
        at = Align4(child->End);
    }
    return std::nullopt;
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

// A string value: the text up to its first NUL, at most MaxPeVersionValueLength units.
std::u16string StringValue(std::string_view block, const VersionNode& node)
{
    std::u16string text;
    if (node.ValueBytes == 0)
        return text;
    // Some resource compilers count string values in bytes, not characters; the text then
    // runs on to the end of the node, which the NUL ends anyway.
    for (long long at = node.ValueStart; at + 2 <= node.End && text.size() < MaxPeVersionValueLength; at += 2) {
        const std::uint16_t unit = U16(block, at);
        if (unit == 0)
            break;
        text.push_back(static_cast<char16_t>(unit));
    }
    if (!text.empty() && IsHighSurrogate(text.back()))
        text.pop_back();
    return text;
}

std::string HexKey(std::uint32_t value)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string key(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4)
        key[static_cast<std::size_t>(i)] = Digits[value & 0xF];
    return key;
}

// Simple case folding of one UTF-16 unit onto ASCII: the letters, and the two units outside
// ASCII that fold into it.
char16_t FoldToAscii(char16_t unit)
{
    if (unit >= u'A' && unit <= u'Z')
        return static_cast<char16_t>(unit - u'A' + u'a');
    if (unit == 0x212A) // KELVIN SIGN
        return u'k';
    if (unit == 0x017F) // LATIN SMALL LETTER LONG S
        return u's';
    return unit;
}

} // namespace

bool KeyMatches(std::u16string_view key, std::string_view asciiName)
{
    return key.size() == asciiName.size()
        && std::equal(key.begin(), key.end(), asciiName.begin(), [](char16_t unit, char letter) {
               return FoldToAscii(unit) == FoldToAscii(static_cast<char16_t>(static_cast<unsigned char>(letter)));
           });
}

bool IsBlankText(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t unit) {
        return unit == u' ' || (unit >= 0x09 && unit <= 0x0D) || unit == 0x85 || unit == 0xA0 || unit == 0x1680
            || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F
            || unit == 0x205F || unit == 0x3000;
    });
}

PeFile::PeFile(const char* path, Links links)
{
    const bool follow = links == Links::Followed;
    struct stat status { };
    if ((follow ? ::stat(path, &status) : ::lstat(path, &status)) != 0 || !S_ISREG(status.st_mode))
        return;
    m_fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (m_fd < 0 || ::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    m_size = status.st_size;
    m_head.resize(static_cast<std::size_t>(std::min(m_size, HeadCacheSize)));
    m_open = ReadInto(m_head.data(), static_cast<long long>(m_head.size()), 0);
}

PeFile::~PeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<PeBytes> PeFile::Read(long long offset, long long length) const
{
    if (!m_open || offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
        return std::nullopt;
    if (length <= static_cast<long long>(m_head.size()) - offset) {
        const auto start = m_head.begin() + offset;
        return PeBytes(start, start + length);
    }
    PeBytes bytes(static_cast<std::size_t>(length));
    if (!ReadInto(bytes.data(), length, offset))
        return std::nullopt;
    return bytes;
}

bool PeFile::ReadInto(char* buffer, long long length, long long offset) const
{
    long long done = 0;
    while (done < length) {
        const ssize_t got = ::pread(m_fd, buffer + done, static_cast<std::size_t>(length - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

std::optional<PeBytes> FindVersionResource(const PeByteSource& source)
{
    PeImage image(source);
    std::uint32_t resourceRva = 0;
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

    const auto dataEntry = image.ReadRva(std::uint64_t {resourceRva} + chosen->Target, 16);
    if (!dataEntry)
        return std::nullopt;
    const long long size = std::min<long long>(U32(View(*dataEntry), 4), MaxVersionBlockSize);
    if (size == 0)
        return std::nullopt;
    return image.ReadRva(U32(View(*dataEntry), 0), size);
}

const std::array<PeVersionField, 8>& PeVersionFieldTable()
{
    static const std::array<PeVersionField, 8> table {{
        {"CompanyName", &PeVersionFields::CompanyName},
        {"FileDescription", &PeVersionFields::FileDescription},
        {"FileVersion", &PeVersionFields::FileVersion},
        {"InternalName", &PeVersionFields::InternalName},
        {"LegalCopyright", &PeVersionFields::LegalCopyright},
        {"OriginalFileName", &PeVersionFields::OriginalFileName},
        {"ProductName", &PeVersionFields::ProductName},
        {"ProductVersion", &PeVersionFields::ProductVersion},
    }};
    return table;
}

PeVersionFields ParseVersionBlock(std::string_view block)
{
    PeVersionFields fields;
    const auto root = ParseNode(block, 0, static_cast<long long>(block.size()));
    if (!root)
        return fields;
    const auto varFileInfo = FindChild(block, *root, "VarFileInfo");
    if (!varFileInfo)
        return fields;
    const auto translation = FindChild(block, *varFileInfo, "Translation");
    if (!translation || translation->ValueBytes < 4)
        return fields;
    const std::uint32_t language = U16(block, translation->ValueStart);
    const std::uint32_t codePage = U16(block, translation->ValueStart + 2);
    const std::string key = HexKey(language << 16 | codePage);
    fields.TranslationKey.assign(key.begin(), key.end());

    const auto stringFileInfo = FindChild(block, *root, "StringFileInfo");
    if (!stringFileInfo)
        return fields;
    const auto table = FindChild(block, *stringFileInfo, key);
    if (!table)
        return fields;
    for (const PeVersionField& field : PeVersionFieldTable()) {
        if (const auto value = FindChild(block, *table, field.Name))
            fields.*field.Member = StringValue(block, *value);
    }
    return fields;
}

PeVersionReading ReadPeVersion(const PeByteSource& source)
{
    PeVersionReading reading;
    reading.FileReadable = true;
    const auto block = FindVersionResource(source);
    if (!block)
        return reading;
    reading.Fields = ParseVersionBlock(View(*block));
    reading.HasVersionInfo = !IsBlankText(reading.Fields.ProductVersion);
    return reading;
}

PeVersionReading ReadPeVersionFromFile(const char* path)
{
    const PeFile file(path);
    if (!file.IsOpen())
        return {};
    return ReadPeVersion(file);
}

} // namespace telva
