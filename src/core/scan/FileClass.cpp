/*
 * Sorts a path into one of three classes by comparing its end with fixed lists of endings. The
 * comparison is case-sensitive, so the caller must pass an upper-case path: "a.jpg" would come out
 * as External.
 */
#include "scan/FileClass.h"

#include <array>

namespace telva {

namespace {

bool EndsWithAny(const QString& path, const auto& endings)
{
    for (const QLatin1StringView ending : endings) {
        if (path.endsWith(ending))
            return true;
    }
    return false;
}

} // namespace

FileClass ClassifyPath(const QString& upperPath)
{
    using namespace Qt::Literals::StringLiterals;
    static constexpr std::array foundEndings4 = {
        ".JPG"_L1, ".GIF"_L1, ".BMP"_L1, ".AVI"_L1, ".MOV"_L1, ".ASF"_L1, ".WMV"_L1, ".TXT"_L1, ".NFO"_L1,
        ".MPE"_L1, ".MPG"_L1, ".DAT"_L1, ".MP3"_L1, ".WAV"_L1, ".AIF"_L1, ".VOB"_L1, ".INI"_L1,
    };
    static constexpr std::array archiveEndings = {".ZIP"_L1, ".EXE"_L1};
    static constexpr std::array otherFoundEndings = {".ME"_L1, ".MPEG"_L1, ".JPEG"_L1, ".README"_L1};

    if (EndsWithAny(upperPath, foundEndings4))
        return FileClass::Found;
    if (EndsWithAny(upperPath, archiveEndings))
        return FileClass::ArchiveCandidate;
    // "READ.ME" is matched here, while a plain "README" has no dot and falls through to External.
    if (EndsWithAny(upperPath, otherFoundEndings))
        return FileClass::Found;
    return FileClass::External;
}

} // namespace telva
