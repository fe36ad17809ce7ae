#include "scan/ContainerFormats.h"

#include "ContainerFixtures.h"

#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace telva {
namespace {

using test::ContainerFixtures;
using test::FileList;
using test::ProgramBytes;

FileList Payload(bool unicodeNames)
{
    FileList files = {{QStringLiteral("DISK1/SETUP.EXE"), ProgramBytes()},
                      {QStringLiteral("README.TXT"), QByteArray("read me first\n")}};
    if (unicodeNames)
        files.append({QStringLiteral("DISK1/M\u00DCLLER \u6587.TXT"),
                      QByteArray("Gr\xC3\xBC\xC3\x9F"
                                 "e\n")});
    return files;
}

struct FormatCase {
    const char* name;
    const char* tool; // the kind ContainerFixtures::Make makes
    ContentKind kind;
    bool selfExtractor = false;
    bool unicodeNames = true; // RAR 4 and gcab write names in the OEM code page, not as Unicode
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}

class ContainerFormatTest : public testing::TestWithParam<FormatCase> {
protected:
    QString Make(const ContainerFixtures& fixtures) const
    {
        const FormatCase& c = GetParam();
        const QString archive
            = fixtures.Make(QString::fromLatin1(c.tool), QStringLiteral("payload.dat"), Payload(c.unicodeNames));
        return c.selfExtractor ? fixtures.SelfExtractor(QStringLiteral("setup-sfx.exe"), archive) : archive;
    }
};

// Run without setlocale, so under the C locale: Unicode names must still come out as UTF-8.
TEST_P(ContainerFormatTest, ListsAndExtractsEveryFile)
{
    const FormatCase& c = GetParam();
    const ContainerFixtures fixtures;
    const QString container = Make(fixtures);
    ASSERT_FALSE(testing::Test::HasFailure());

    const ContainerListing listing = ListContainer(QFile::encodeName(container));
    ASSERT_TRUE(listing.Opened) << listing.Error.toStdString();
    EXPECT_FALSE(listing.Damaged) << listing.Error.toStdString();
    EXPECT_EQ(listing.Choice.Kind, c.kind);
    EXPECT_EQ(listing.Choice.SelfExtractor, c.selfExtractor);
    if (c.selfExtractor && c.kind != ContentKind::Zip) {
        EXPECT_EQ(listing.Choice.Offset, ProgramBytes().size());
    }

    const FileList expected = Payload(c.unicodeNames);
    for (const auto& [name, content] : expected) {
        const auto found
            = std::find_if(listing.Entries.begin(), listing.Entries.end(),
                           [&entryName = name](const ContainerEntry& e) { return e.Path == entryName.toUtf8(); });
        ASSERT_NE(found, listing.Entries.end()) << name.toStdString();
        EXPECT_TRUE(found->Regular);
        EXPECT_EQ(found->Size, content.size());
    }

    ContainerExtractionRequest request;
    request.ContainerPath = QFile::encodeName(container);
    request.TargetFolder = fixtures.Bytes(QStringLiteral("out"));
    const ContainerExtraction extraction = ExtractContainer(request);
    EXPECT_TRUE(extraction.Error.isEmpty()) << extraction.Error.toStdString();
    EXPECT_EQ(extraction.FilesWritten, expected.size());
    for (const auto& [name, content] : expected) {
        QFile copy(fixtures.Path(QStringLiteral("out/") + name));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(copy.readAll(), content) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ContainerFormatTest,
    testing::Values(
        FormatCase {"Zip", "zip", ContentKind::Zip}, FormatCase {"Cabinet", "cab", ContentKind::Cabinet, false, false},
        FormatCase {"SevenZip", "7z", ContentKind::SevenZip},
        FormatCase {"Rar4", "rar4", ContentKind::Rar4, false, false}, FormatCase {"Rar5", "rar5", ContentKind::Rar5},
        FormatCase {"Tar", "tar", ContentKind::Tar}, FormatCase {"TarGzip", "tar.gz", ContentKind::Gzip},
        FormatCase {"TarBzip2", "tar.bz2", ContentKind::Bzip2}, FormatCase {"TarXz", "tar.xz", ContentKind::Xz},
        FormatCase {"Iso9660", "iso", ContentKind::Iso9660},
        FormatCase {"ZipSelfExtractor", "zip", ContentKind::Zip, true},
        FormatCase {"SevenZipSelfExtractor", "7z", ContentKind::SevenZip, true},
        FormatCase {"RarSelfExtractor", "rar4", ContentKind::Rar4, true, false},
        FormatCase {"Rar5SelfExtractor", "rar5", ContentKind::Rar5, true},
        FormatCase {"CabinetSelfExtractor", "cab", ContentKind::Cabinet, true, false}));

// What cannot be opened says why, naming the format where it is one libarchive cannot read.
TEST(ContainerFormats, NamesWhatItCannotRead)
{
    const ContainerFixtures fixtures;
    const QByteArray installerClass("\x84\x10\x0C\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
    const struct {
        QString path;
        bool unreadable;
        QString error;
    } cases[] = {
        {fixtures.Write(QStringLiteral("setup.msi"), ContainerFixtures::CompoundFile(installerClass)), true,
         QStringLiteral("MSI database, which cannot be read")},
        {fixtures.Write(QStringLiteral("data1.hdr"), QByteArray("ISc(", 4) + QByteArray(508, '\0')), true,
         QStringLiteral("InstallShield cabinet, which cannot be read")},
        {fixtures.Write(QStringLiteral("plain.exe"), ProgramBytes()), false, QStringLiteral("not an archive")},
        {fixtures.Write(QStringLiteral("readme.txt"), QByteArray("text\n")), false, QStringLiteral("not an archive")},
    };
    for (const auto& c : cases) {
        const ContainerListing listing = ListContainer(QFile::encodeName(c.path));
        EXPECT_FALSE(listing.Opened) << c.path.toStdString();
        EXPECT_EQ(listing.Choice.Unreadable(), c.unreadable) << c.path.toStdString();
        EXPECT_EQ(listing.Error, c.error) << c.path.toStdString();
    }
}

// A program that only holds signature-like bytes is no self-extractor: the header after each is checked.
TEST(ContainerFormats, SignatureWithoutHeaderIsNoArchive)
{
    const ContainerFixtures fixtures;
    QByteArray program = ProgramBytes();
    program += QByteArray("7z\xBC\xAF\x27\x1C\x00\x04", 8) + QByteArray(40, 'x');
    program += QByteArray("Rar!\x1A\x07\x00", 7) + QByteArray(40, 'y');
    program += QByteArray("Rar!\x1A\x07\x01\x00", 8) + QByteArray(40, 'z');
    program += QByteArray("MSCF\0\0\0\0", 8) + QByteArray(40, '\x7F');
    const QString path = fixtures.Write(QStringLiteral("noise.exe"), program);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FindEmbeddedArchive(fd, program.size()).Kind, ContentKind::Unknown);
    ::close(fd);
}

// The search reads a program a mebibyte at a time and tests many places at once: an archive is
// found wherever it starts, right after the program's first two bytes, across the end of a read,
// at the file's very end, and up to the search limit but not beyond it.
TEST(ContainerFormats, FindsTheEmbeddedArchiveWhereverItStarts)
{
    const ContainerFixtures fixtures;
    QFile made(fixtures.Make(QStringLiteral("7z"), QStringLiteral("payload.7z"), Payload(false)));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    // The start header alone: its signature and CRC are what the search checks.
    const QByteArray header = made.read(32);
    ASSERT_EQ(header.size(), 32);
    // Signature pairs that lead nowhere, everywhere around it.
    const QByteArray decoys("MSC7zRa!x");
    constexpr qint64 Mebibyte = 1024 * 1024;
    const qint64 limit = SelfExtractorSearchLimit;
    struct Case {
        qint64 size;
        qint64 at; // where the header is written, cut short at the end of the file
        bool found;
    };
    std::vector<Case> cases = {
        {4096, 2, true},
        {4096, 3, true},
        {4096, 2 + 31, true},
        {4096, 2 + 32, true},
        {4096, 2 + 47, true},
        {2 * Mebibyte, 2 + Mebibyte - 32, true},
        {2 * Mebibyte, 2 + Mebibyte - 1, true},
        {2 * Mebibyte, 2 + Mebibyte, true},
        {2 * Mebibyte, 2 + Mebibyte + 1, true},
        {limit + 64, limit - 1, true},
        {limit + 64, limit, false},
    };
    // Every alignment of a header that ends with the file, and of one a byte too short to check.
    for (qint64 size = 4096; size < 4096 + 64; ++size) {
        cases.push_back({size, size - 32, true});
        cases.push_back({size, size - 31, false});
    }
    for (const Case& c : cases) {
        QByteArray program = decoys.repeated(int(c.size / decoys.size()) + 1).left(c.size);
        program.replace(c.at, qMin<qint64>(header.size(), c.size - c.at), header.left(c.size - c.at));
        const QString path = fixtures.Write(QStringLiteral("sfx.exe"), program);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const ContainerChoice choice = FindEmbeddedArchive(fd, c.size);
        ::close(fd);
        const std::string where = "header at " + std::to_string(c.at) + " of " + std::to_string(c.size);
        EXPECT_EQ(choice.Kind, c.found ? ContentKind::SevenZip : ContentKind::Unknown) << where;
        if (c.found) {
            EXPECT_EQ(choice.Offset, c.at) << where;
        }
    }
}

// Extraction stays inside its folder, never pads a short entry and keeps to its budget.
TEST(ContainerFormats, ExtractionRefusesWhatWouldHarm)
{
    const ContainerFixtures fixtures;
    const QString tar = fixtures.Path(QStringLiteral("hostile.tar"));
    ContainerFixtures::Run(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import tarfile, io, sys\n"
             "t = tarfile.open(sys.argv[1], 'w')\n"
             "def add(name, data, kind=tarfile.REGTYPE):\n"
             "    i = tarfile.TarInfo(name); i.size = len(data); i.type = kind\n"
             "    t.addfile(i, io.BytesIO(data))\n"
             "add('../escape.txt', b'out')\n"
             "add('/etc/absolute.txt', b'abs')\n"
             "i = tarfile.TarInfo('link'); i.type = tarfile.SYMTYPE; i.linkname = '/etc/passwd'; t.addfile(i)\n"
             "add('ok.txt', b'fine')\n"
             "add('big.bin', b'B' * 100000)\n"
             "t.close()\n"),
         tar});
    ContainerExtractionRequest request;
    request.ContainerPath = QFile::encodeName(tar);
    request.TargetFolder = fixtures.Bytes(QStringLiteral("box/inner"));
    QDir().mkpath(fixtures.Path(QStringLiteral("box")));
    request.ByteBudget = 50000;
    const ContainerExtraction result = ExtractContainer(request);
    EXPECT_EQ(result.RefusedEntries, 3);
    EXPECT_EQ(result.FilesWritten, 1);
    EXPECT_TRUE(result.OutOfSpace);
    EXPECT_FALSE(QFile::exists(fixtures.Path(QStringLiteral("box/escape.txt"))));
    EXPECT_FALSE(QFile::exists(fixtures.Path(QStringLiteral("box/inner/link"))));
    EXPECT_FALSE(QFile::exists(fixtures.Path(QStringLiteral("box/inner/big.bin")))) << "a partial copy was left";
    EXPECT_TRUE(QFile::exists(fixtures.Path(QStringLiteral("box/inner/ok.txt"))));

    // Cut inside the last entry's data: that entry is damaged and leaves no copy.
    QFile whole(tar);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut
        = fixtures.Write(QStringLiteral("cut.tar"), bytes.left(bytes.indexOf(QByteArray(512, 'B')) + 700));
    ContainerExtractionRequest cutRequest;
    cutRequest.ContainerPath = QFile::encodeName(cut);
    cutRequest.TargetFolder = fixtures.Bytes(QStringLiteral("cut"));
    const ContainerExtraction damaged = ExtractContainer(cutRequest);
    EXPECT_EQ(damaged.DamagedEntries, 1);
    EXPECT_TRUE(QFile::exists(fixtures.Path(QStringLiteral("cut/ok.txt"))));
    EXPECT_FALSE(QFile::exists(fixtures.Path(QStringLiteral("cut/big.bin"))));
}

} // namespace
} // namespace telva

namespace telva {
namespace {

// A container cut short is told apart from a sound one: it does not open, or its listing stops damaged.
// (A disc image cut short is the disc image reader's to tell: its file system declares its size.)
TEST(ContainerFormats, CutContainerIsDamaged)
{
    const ContainerFixtures fixtures;
    for (const char* kind : {"7z", "cab", "rar5", "tar.xz"}) {
        const QString whole = fixtures.Make(QString::fromLatin1(kind),
                                            QStringLiteral("whole-%1.dat").arg(QLatin1String(kind)), Payload(false));
        QFile file(whole);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString cut
            = fixtures.Write(QStringLiteral("cut-%1.dat").arg(QLatin1String(kind)), bytes.left(bytes.size() / 2));
        const ContainerListing listing = ListContainer(QFile::encodeName(cut));
        ContainerExtractionRequest request;
        request.ContainerPath = QFile::encodeName(cut);
        request.TargetFolder = fixtures.Bytes(QStringLiteral("out-%1").arg(QLatin1String(kind)));
        const ContainerExtraction extraction = ExtractContainer(request);
        EXPECT_TRUE(!listing.Opened || listing.Damaged || extraction.DamagedEntries > 0 || !extraction.Error.isEmpty())
            << kind;
        // Whatever was written is whole: the program's copy, if there is one, equals the program.
        QFile copy(fixtures.Path(QStringLiteral("out-%1/DISK1/SETUP.EXE").arg(QLatin1String(kind))));
        if (copy.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(copy.readAll(), ProgramBytes()) << kind;
        }
    }
}

} // namespace
} // namespace telva
