/*
 * Checks that a path is sorted into found, archive candidate or external by the ending of its name
 * alone. Each row pairs a path with its expected class, and one test body runs them all without
 * touching a disk.
 */
#include "scan/FileClass.h"

#include <gtest/gtest.h>

namespace telva {
namespace {

struct ClassCase {
    const char* path;
    FileClass expected;
};

class ClassifyPathTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassifyPathTest, SortsByTheEndOfTheName)
{
    // The path is added to the message because the row type has no printer of its own.
    EXPECT_EQ(ClassifyPath(QString::fromUtf8(GetParam().path)), GetParam().expected) << GetParam().path;
}

// The near misses matter most. The last four characters of A.ZIPX are ZIPX, without the dot, so it
// is not an archive. DLL.ME.BAK has .ME in the middle only. The name .ME is just long enough to
// match, while ME lacks the dot. DISC.README matches through its dot, and README without one does
// not.
INSTANTIATE_TEST_SUITE_P(
    Endings, ClassifyPathTest,
    ::testing::Values(
        // every four-character ending of the found list
        ClassCase{"D:\\A.JPG", FileClass::Found}, ClassCase{"D:\\A.GIF", FileClass::Found},
        ClassCase{"D:\\A.BMP", FileClass::Found}, ClassCase{"D:\\A.AVI", FileClass::Found},
        ClassCase{"D:\\A.MOV", FileClass::Found}, ClassCase{"D:\\A.ASF", FileClass::Found},
        ClassCase{"D:\\A.WMV", FileClass::Found}, ClassCase{"D:\\A.TXT", FileClass::Found},
        ClassCase{"D:\\A.NFO", FileClass::Found}, ClassCase{"D:\\A.MPE", FileClass::Found},
        ClassCase{"D:\\A.MPG", FileClass::Found}, ClassCase{"D:\\A.DAT", FileClass::Found},
        ClassCase{"D:\\A.MP3", FileClass::Found}, ClassCase{"D:\\A.WAV", FileClass::Found},
        ClassCase{"D:\\A.AIF", FileClass::Found}, ClassCase{"D:\\VIDEO_TS\\VTS_01_1.VOB", FileClass::Found},
        ClassCase{"D:\\SETUP.INI", FileClass::Found},
        // archives and programs are tested as archives
        ClassCase{"D:\\SETUP\\DATA.ZIP", FileClass::ArchiveCandidate},
        ClassCase{"D:\\SETUP.EXE", FileClass::ArchiveCandidate},
        // the shorter and longer endings
        ClassCase{"D:\\READ.ME", FileClass::Found}, ClassCase{"D:\\CLIP.MPEG", FileClass::Found},
        ClassCase{"D:\\A.JPEG", FileClass::Found}, ClassCase{"D:\\DISC.README", FileClass::Found},
        // no match: no dot, other endings, lower case (paths arrive upper case), too short
        ClassCase{"D:\\README", FileClass::External}, ClassCase{"D:\\A.DOC", FileClass::External},
        ClassCase{"D:\\A.PNG", FileClass::External}, ClassCase{"D:\\A.jpg", FileClass::External},
        ClassCase{"D:\\A.ZIPX", FileClass::External}, ClassCase{"D:\\DLL.ME.BAK", FileClass::External},
        ClassCase{"ME", FileClass::External}, ClassCase{".ME", FileClass::Found},
        ClassCase{"D:\\ARCHIVE.TAR", FileClass::External}));

} // namespace
} // namespace telva
