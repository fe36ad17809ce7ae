#pragma once

// The version resource of a Portable Executable, read with the C++ standard library alone: the
// command line serves version-info with it without loading Qt, and the Qt functions of
// VersionInfo.h wrap it.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telva {

using PeBytes = std::vector<char>;

// Random access to the bytes of a Portable Executable. Every read is checked against the
// size, so a damaged or hostile file can only make a read fail, never reach past its end.
// Offsets are long long, the type qint64 names, so sources written with Qt's types override these.
class PeByteSource {
public:
    virtual ~PeByteSource() = default;
    virtual long long Size() const = 0;
    // Exactly `length` bytes at `offset`, or nothing when the range is not inside the source.
    virtual std::optional<PeBytes> Read(long long offset, long long length) const = 0;
};

// A plain file (a link is followed) read by descriptor: only the ranges asked for, with the
// first few kilobytes, where the headers are, kept. Anything else (a folder, a named pipe, a
// device) is never opened: opening a pipe on a disc would wait for a writer for ever.
class PeFile final : public PeByteSource {
public:
    // Whether a symbolic link is followed to the file it names: the applications screen and the
    // command line read what a name leads to, the audit only the plain files the walk listed.
    enum class Links { Followed, NotFollowed };

    explicit PeFile(const char* path, Links links = Links::Followed);
    ~PeFile() override;
    PeFile(const PeFile&) = delete;
    PeFile& operator=(const PeFile&) = delete;

    // False when the file could not be opened or its first bytes not read.
    [[nodiscard]] bool IsOpen() const { return m_open; }
    long long Size() const override { return m_size; }
    std::optional<PeBytes> Read(long long offset, long long length) const override;

private:
    bool ReadInto(char* buffer, long long length, long long offset) const;

    int m_fd = -1;
    long long m_size = 0;
    PeBytes m_head;
    bool m_open = false;
};

// The version block (VS_VERSIONINFO) of the version resource with id 1 as the Windows loader
// finds it: the language-neutral one, else US English, else the first. Nothing when the file
// is not a PE image, has no such resource or any structure on the way is damaged.
std::optional<PeBytes> FindVersionResource(const PeByteSource& source);

// The version texts in UTF-16 code units, as the resource holds them.
struct PeVersionFields {
    std::u16string CompanyName;
    std::u16string FileDescription;
    std::u16string FileVersion;
    std::u16string InternalName;
    std::u16string LegalCopyright;
    std::u16string OriginalFileName;
    std::u16string ProductName;
    std::u16string ProductVersion;
    // Language and code page of the first translation, eight upper-case hexadecimal digits
    // (040904B0); empty when the file has no translation table.
    std::u16string TranslationKey;

    bool operator==(const PeVersionFields&) const = default;
};

struct PeVersionField {
    std::string_view Name; // the value's name in the string table, compared without regard to case
    std::u16string PeVersionFields::*Member;
};

// The eight values in the order they are read and shown.
const std::array<PeVersionField, 8>& PeVersionFieldTable();

struct PeVersionReading {
    bool FileReadable = false; // false when the file could not be opened or read at all
    bool HasVersionInfo = false; // a version resource with a product version that is not blank
    PeVersionFields Fields; // filled as far as the resource gave them, even without a product version
};

// The longest value kept, in UTF-16 code units.
constexpr std::size_t MaxPeVersionValueLength = 127;

PeVersionFields ParseVersionBlock(std::string_view block);
PeVersionReading ReadPeVersion(const PeByteSource& source);
PeVersionReading ReadPeVersionFromFile(const char* path);

// The rules the reader shares with the screens' Qt texts, each unit on its own as QChar takes it:
// a key matches a name when both fold to the same case (KELVIN SIGN is a k), and a text is
// blank when it holds separators and the C0 spaces only, as QString::trimmed() sees it.
bool KeyMatches(std::u16string_view key, std::string_view asciiName);
bool IsBlankText(std::u16string_view text);

} // namespace telva
