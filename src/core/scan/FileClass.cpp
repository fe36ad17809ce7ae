/*
 * Sorts a file into a FileClass by comparing the end of its name with fixed tables of upper-case
 * endings. Two entry points lead to the shared ClassOf: one takes text the caller has already
 * upper-cased, the other takes raw bytes and folds the case itself. A name that matches no table
 * is External.
 */
#include "scan/FileClass.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace telva {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr std::array FoundEndings4 = {
    ".JPG"_L1, ".GIF"_L1, ".BMP"_L1, ".AVI"_L1, ".MOV"_L1, ".ASF"_L1, ".WMV"_L1, ".TXT"_L1, ".NFO"_L1,
    ".MPE"_L1, ".MPG"_L1, ".DAT"_L1, ".MP3"_L1, ".WAV"_L1, ".AIF"_L1, ".VOB"_L1, ".INI"_L1,
};
constexpr std::array ArchiveEndings = {".ZIP"_L1, ".EXE"_L1};
constexpr std::array OtherFoundEndings = {".ME"_L1, ".MPEG"_L1, ".JPEG"_L1, ".README"_L1};
// The length of ".README"; a longer ending in the tables needs a larger value here, or
// ClassifyName could never match it.
constexpr qsizetype LongestEnding = 7;

bool EndsWith(const QString& path, QLatin1StringView ending)
{
    return path.endsWith(ending);
}

bool EndsWith(std::string_view path, QLatin1StringView ending)
{
    return path.ends_with(std::string_view(ending.data(), std::size_t(ending.size())));
}

template<typename Text> bool EndsWithAny(const Text& path, const auto& endings)
{
    for (const QLatin1StringView ending : endings) {
        if (EndsWith(path, ending))
            return true;
    }
    return false;
}

template<typename Text> FileClass ClassOf(const Text& upperPath)
{
    if (EndsWithAny(upperPath, FoundEndings4))
        return FileClass::Found;
    if (EndsWithAny(upperPath, ArchiveEndings))
        return FileClass::ArchiveCandidate;
    if (EndsWithAny(upperPath, OtherFoundEndings))
        return FileClass::Found;
    return FileClass::External;
}

} // namespace

// The comparison is case-sensitive: "setup.exe" passed in lower case would come out as External.
FileClass ClassifyPath(const QString& upperPath)
{
    return ClassOf(upperPath);
}

FileClass ClassifyName(QByteArrayView asciiName)
{
    // Only the end is compared: an upper-case copy of the last few bytes is enough.
    std::array<char, LongestEnding> tail {};
    const QByteArrayView end = asciiName.last(qMin(asciiName.size(), LongestEnding));
    std::transform(end.begin(), end.end(), tail.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    // The view stops at the copied bytes: for "a.me" it is "A.ME", while all seven would end in
    // zero bytes and match no ending.
    return ClassOf(std::string_view(tail.data(), std::size_t(end.size())));
}

bool IsExecutablePath(const QString& path)
{
    // Lists hold real paths; the test is on an upper-case copy of the ending.
    return path.right(4).toUpper() == QLatin1String(".EXE");
}

} // namespace telva
