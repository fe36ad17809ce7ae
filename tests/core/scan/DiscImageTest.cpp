/*
 * Makes ISO images from a known folder tree and checks that reading them gives back that tree, the
 * label and the sizes. The listing test walks the source folder on disk, sorts both lists and
 * compares them entry by entry, then checks the unsorted list for its walk order. The other tests
 * extract a single member with and without a tight byte budget, cut an image short, and read files
 * that hold no ISO 9660 volume.
 */
#include "scan/DiscImage.h"

#include "ContainerFixtures.h"

#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

namespace telva {
namespace {

using test::ContainerFixtures;
using test::FileList;
using test::ProgramBytes;

// The names are chosen to break under plain ISO 9660 naming: long ones, mixed case, spaces and
// letters outside ASCII. The 5000-byte file needs three sectors of 2048 bytes, and the empty file
// needs no data at all.
const FileList kMaster = {
    {QStringLiteral("SETUP.EXE"), ProgramBytes()},
    {QStringLiteral("Autorun.inf"), QByteArray("[autorun]\r\nopen=SETUP.EXE\r\n")},
    {QStringLiteral("Program Files/Mastering Suite/Mastering Helper Application.exe"), ProgramBytes()},
    {QStringLiteral("Program Files/Mastering Suite/Read Me.txt"), QByteArray(5000, 'r')},
    {QStringLiteral("Program Files/M\u00FCller \u6587/notes.txt"), QByteArray("n\n")},
    {QStringLiteral("Data/empty.dat"), QByteArray()},
};

// The folder's tree as (path, size, folder) in byte order of the paths.
std::vector<DiscImageEntry> TreeOf(const QString& folder)
{
    std::vector<DiscImageEntry> entries;
    // Without NoDotAndDotDot the walk would also return the dot entries, which are not in the
    // image.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // A folder counts as size 0, because the size a file system reports for one is its own
        // affair and would not match the image.
        entries.push_back(
            {QDir(folder).relativeFilePath(info.filePath()).toUtf8(), info.isDir() ? 0 : info.size(), info.isDir()});
    }
    return entries;
}

// Takes its argument by value, so the caller's list keeps its order; the walk-order check depends
// on that. The directory iterator promises no order, which is why both sides are sorted before
// they are compared.
std::vector<DiscImageEntry> Sorted(std::vector<DiscImageEntry> entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const DiscImageEntry& a, const DiscImageEntry& b) { return a.Path < b.Path; });
    return entries;
}

struct NamingCase {
    const char* name;
    QStringList options;
};

void PrintTo(const NamingCase& c, std::ostream* out)
{
    *out << c.name;
}

class DiscImageNamingTest : public testing::TestWithParam<NamingCase> { };

// Run under the C locale: the Unicode names still come out whole.
TEST_P(DiscImageNamingTest, ListsTheTreeTheImageWasMadeFrom)
{
    const ContainerFixtures fixtures;
    const QString master = fixtures.Folder(QStringLiteral("master"), kMaster);
    const QString iso = fixtures.Path(QStringLiteral("master.iso"));
    ContainerFixtures::Iso(master, iso, GetParam().options, QStringLiteral("MASTER_2026"));
    ASSERT_FALSE(testing::Test::HasFailure());

    const DiscImage image = ReadDiscImage(QFile::encodeName(iso));
    ASSERT_TRUE(image.Readable) << image.Message.toStdString();
    // A readable image may still carry a message, so its absence is checked separately.
    EXPECT_TRUE(image.Message.isEmpty()) << image.Message.toStdString();
    EXPECT_FALSE(image.Truncated);
    EXPECT_EQ(image.VolumeLabel, QStringLiteral("MASTER_2026"));
    EXPECT_EQ(image.FileBytes, QFileInfo(iso).size());

    const std::vector<DiscImageEntry> expected = Sorted(TreeOf(master));
    const std::vector<DiscImageEntry> listed = Sorted(image.Entries);
    // This must stop the test: the loop uses one index for both lists and would read past the end
    // of a shorter one.
    ASSERT_EQ(listed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(listed[i].Path, expected[i].Path);
        EXPECT_EQ(listed[i].Size, expected[i].Size) << expected[i].Path.constData();
        EXPECT_EQ(listed[i].Folder, expected[i].Folder) << expected[i].Path.constData();
    }

    // Walk order: a folder's files come before its subfolders, and a folder before what it holds.
    for (std::size_t i = 0; i < image.Entries.size(); ++i) {
        const QByteArray& path = image.Entries[i].Path;
        const qsizetype slash = path.lastIndexOf('/');
        // An entry of the root has no parent in the list.
        if (slash < 0)
            continue;
        const QByteArray parent = path.left(slash);
        const auto parentAt = std::find_if(image.Entries.begin(), image.Entries.end(),
                                           [&](const DiscImageEntry& e) { return e.Path == parent; });
        ASSERT_NE(parentAt, image.Entries.end());
        // For Data/empty.dat the entry Data must exist and have a smaller index.
        EXPECT_LT(std::size_t(parentAt - image.Entries.begin()), i) << path.constData();
    }
    // Everything from the first folder onwards is searched for a file without a slash in its path.
    // SETUP.EXE and Autorun.inf must therefore both come before Data and Program Files.
    const auto firstFolder
        = std::find_if(image.Entries.begin(), image.Entries.end(), [](const DiscImageEntry& e) { return e.Folder; });
    EXPECT_TRUE(std::none_of(firstFolder, image.Entries.end(), [](const DiscImageEntry& e) {
        return !e.Folder && !e.Path.contains('/');
    })) << "a file of the root came after a folder";
}

// The three rows expect the same tree, so the full names must be found with either extension alone
// and with both present.
INSTANTIATE_TEST_SUITE_P(
    Names, DiscImageNamingTest,
    testing::Values(NamingCase {"RockRidgeAndJoliet",
                                {QStringLiteral("-R"), QStringLiteral("-J"), QStringLiteral("-joliet-long")}},
                    NamingCase {"JolietOnly", {QStringLiteral("-J"), QStringLiteral("-joliet-long")}},
                    NamingCase {"RockRidgeOnly", {QStringLiteral("-R")}}));

TEST(DiscImage, ExtractsOneMemberOnDemand)
{
    const ContainerFixtures fixtures;
    const QString master = fixtures.Folder(QStringLiteral("master"), kMaster);
    const QString iso = fixtures.Path(QStringLiteral("master.iso"));
    ContainerFixtures::Iso(master, iso, {QStringLiteral("-R"), QStringLiteral("-J")}, QStringLiteral("MASTER"));
    // Members are named as the listing names them, in UTF-8 with forward slashes and no leading
    // one.
    const QByteArray member = QStringLiteral("Program Files/Mastering Suite/Read Me.txt").toUtf8();

    const ContainerExtraction result
        = ExtractDiscImageMember(QFile::encodeName(iso), member, fixtures.Bytes(QStringLiteral("open")));
    EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    EXPECT_EQ(result.FilesWritten, 1);
    // The member's own folders are recreated below the target folder.
    QFile copy(fixtures.Path(QStringLiteral("open/") + QString::fromUtf8(member)));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray(5000, 'r'));
    EXPECT_FALSE(QFile::exists(fixtures.Path(QStringLiteral("open/SETUP.EXE"))));

    // The reserve holds: a member larger than the budget is not written.
    const ContainerExtraction tooBig
        = ExtractDiscImageMember(QFile::encodeName(iso), member, fixtures.Bytes(QStringLiteral("small")), 1000);
    // The member has 5000 bytes against a budget of 1000. Running out is reported by its own flag,
    // with no file counted as written.
    EXPECT_TRUE(tooBig.OutOfSpace);
    EXPECT_EQ(tooBig.FilesWritten, 0);
}

TEST(DiscImage, TellsATruncatedImage)
{
    const ContainerFixtures fixtures;
    const QString master = fixtures.Folder(
        QStringLiteral("master"),
        {{QStringLiteral("BIG.BIN"), QByteArray(300000, 'b')}, {QStringLiteral("SETUP.EXE"), ProgramBytes()}});
    const QString iso = fixtures.Path(QStringLiteral("cut.iso"));
    ContainerFixtures::Iso(master, iso, {QStringLiteral("-R")}, QStringLiteral("CUT"));
    const qint64 whole = QFileInfo(iso).size();
    // The cut takes the end of the image. More than 200000 bytes remain, and the volume
    // descriptors start at byte 32768 (sector 16 of 2048 bytes), so the label and the declared
    // size can still be read.
    ASSERT_EQ(::truncate(QFile::encodeName(iso).constData(), whole - 100000), 0);

    const DiscImage image = ReadDiscImage(QFile::encodeName(iso));
    EXPECT_TRUE(image.Truncated);
    // The declared size comes from inside the image and still gives the length before the cut,
    // while FileBytes gives what is on disk now.
    EXPECT_EQ(image.DeclaredBytes, whole);
    EXPECT_EQ(image.FileBytes, whole - 100000);
    EXPECT_EQ(image.Message, TruncatedImageText(iso, whole, whole - 100000));
    EXPECT_EQ(image.VolumeLabel, QStringLiteral("CUT"));
}

TEST(DiscImage, SaysWhatItCannotRead)
{
    const ContainerFixtures fixtures;
    const QString udf = fixtures.Write(QStringLiteral("dvd.iso"), ContainerFixtures::UdfOnlyImage());
    const DiscImage udfImage = ReadDiscImage(QFile::encodeName(udf));
    EXPECT_FALSE(udfImage.Readable);
    // A UDF image is recognised and gets its own message, not the general one expected for the
    // text file below.
    EXPECT_EQ(udfImage.Message, UdfOnlyImageText(udf));

    // These 12 bytes end long before the place where a volume descriptor could stand.
    const QString text = fixtures.Write(QStringLiteral("notes.iso"), QByteArray("not an image"));
    const DiscImage textImage = ReadDiscImage(QFile::encodeName(text));
    EXPECT_FALSE(textImage.Readable);
    EXPECT_EQ(textImage.Message, QStringLiteral("%1 is not an ISO 9660 disc image.").arg(text));
}

} // namespace
} // namespace telva
