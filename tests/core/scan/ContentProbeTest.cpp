/*
 * Checks that a file's kind is told from its bytes, whatever its name, and that many files can be
 * probed in bulk. Small builders make byte patterns, and a table pairs each of them, or a
 * container made by the fixtures, with the expected answer. One parameterised test writes each
 * file and probes it by path and again by name inside an open folder; further tests cover pipes,
 * links, devices and handles that are already open. The pool tests queue files with Submit,
 * collect the findings with Finish and compare them with the order of queueing, and one also reads
 * back the status of every file.
 */
#include "scan/ContentProbe.h"

#include "ContainerFixtures.h"
#include "scan/ContentProbePool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace telva {
namespace {

using test::ContainerFixtures;
using test::FileList;
using test::ProgramBytes;

// Packed into the containers below. The first member starts with "MZ" but is no program, and the
// expected kind is that of the container around it.
const FileList kPayload = {{QStringLiteral("DIR/SETUP.EXE"), QByteArray("MZ not really", 13)},
                           {QStringLiteral("README.TXT"), QByteArray("read me\n")}};

// A program whose PE header lies beyond the first bytes the probe reads.
QByteArray FarPeHeader()
{
    // Long enough to hold the header fields written at 8192 and just after.
    QByteArray bytes(9000, '\0');
    bytes.replace(0, 2, "MZ");
    // The four bytes at 0x3C give the offset of the PE header, lowest byte first: 8192 is stored
    // as 00 20 00 00.
    bytes.replace(0x3C, 4, ContainerFixtures::Le(8192, 4));
    // The length is given because the signature ends in two zero bytes, at which a plain string
    // would stop.
    bytes.replace(8192, 4, QByteArray("PE\0\0", 4));
    // The signature takes 4 bytes, and the flags stand 18 bytes into the file header after it, at
    // 22 and 23. The library flag is 0x2000, so it falls into the high byte at 23 as 0x20.
    bytes[8192 + 23] = 0x20; // marked as a library
    return bytes;
}

QByteArray DosProgram()
{
    // The filler also covers offset 0x80, so the header offset points inside the file but finds
    // 0x90 bytes there instead of "PE".
    QByteArray bytes(512, '\x90');
    bytes.replace(0, 2, "MZ");
    bytes.replace(0x3C, 4, ContainerFixtures::Le(0x80, 4)); // no PE signature there
    return bytes;
}

QByteArray HeaderPastTheEnd()
{
    // The offset lies far past these 256 bytes and close to the 32-bit limit. Adding 24 to
    // 0xFFFFFFF0 in 32 bits would wrap round to 8, which looks like a place inside the file, so a
    // bounds check must not overflow.
    QByteArray bytes(256, '\0');
    bytes.replace(0, 2, "MZ");
    bytes.replace(0x3C, 4, ContainerFixtures::Le(0xFFFFFFF0U, 4));
    return bytes;
}

// The explicit length of 16 is needed because of the zero bytes; without it the array would end
// after three.
const QByteArray kInstallerClass("\x84\x10\x0C\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
// Differs from the installer class in the first byte only, and the same kind is expected for both.
const QByteArray kPatchClass("\x86\x10\x0C\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
// Goes into a compound file built in the same way, so the class alone decides between an installer
// and any other compound file.
const QByteArray kWordClass("\x06\x09\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);

// One row of the table. The two flags default to false, so only rows that expect a ZIP inside or a
// library need to set them.
struct ProbeCase {
    const char* name;
    // Writes the file and returns its path. It is called inside the running test with that test's
    // own fixtures, so building the table creates no files.
    std::function<QString(const ContainerFixtures&)> make;
    ContentKind kind;
    bool zipInside = false;
    bool library = false;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of ProbeCase. Without
// it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const ProbeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ContentProbeTest : public testing::TestWithParam<ProbeCase> { };

TEST_P(ContentProbeTest, TellsTheKindByContent)
{
    const ProbeCase& c = GetParam();
    const ContainerFixtures fixtures;
    const QString path = c.make(fixtures);
    // The make functions can record failures of their own. Stopping here keeps a fixture that
    // could not be built from being reported as a wrongly probed kind.
    ASSERT_FALSE(testing::Test::HasFailure());

    const ContentProbeResult byPath = ProbeContentOfPath(QFile::encodeName(path));
    EXPECT_TRUE(byPath.Regular);
    // Holds for the Unknown rows too: not recognising the content is an answer, not an error.
    EXPECT_EQ(byPath.FailureNumber, 0);
    EXPECT_EQ(byPath.Kind, c.kind) << ContentKindName(byPath.Kind).data();
    EXPECT_EQ(byPath.ZipInside, c.zipInside);
    EXPECT_EQ(byPath.Library, c.library);
    EXPECT_EQ(byPath.Size, QFileInfo(path).size());

    // The walk's form: by name inside the open folder.
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    // The bare file name is resolved against the open folder and not against the working
    // directory.
    const ContentProbeResult inFolder = ProbeContentAt(folder, QFile::encodeName(QFileInfo(path).fileName()));
    ::close(folder);
    EXPECT_EQ(inFolder.Kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ContentProbeTest,
    testing::Values(
        ProbeCase {"ProgramRenamedDat", [](auto& f) { return f.Write(QStringLiteral("SETUP.DAT"), ProgramBytes()); },
                   ContentKind::Executable},
        ProbeCase {"ProgramWithoutExtension",
                   [](auto& f) { return f.Write(QStringLiteral("INSTALL"), ProgramBytes()); }, ContentKind::Executable},
        ProbeCase {"LibraryWithPeHeaderBeyondTheHead",
                   [](auto& f) { return f.Write(QStringLiteral("FAR.BIN"), FarPeHeader()); }, ContentKind::Executable,
                   false, true},
        ProbeCase {"Library",
                   [](auto& f) {
                       QFile dll(QStringLiteral(TELVA_TEST_DATA "/pe/basic64.dll"));
                       // ASSERT cannot be used here, as it returns without a value and this
                       // function must return a path. The test's check for failures after calling
                       // make stops the case instead.
                       EXPECT_TRUE(dll.open(QIODevice::ReadOnly));
                       return f.Write(QStringLiteral("VIEWER.OCX"), dll.readAll());
                   },
                   ContentKind::Executable, false, true},
        ProbeCase {"DosProgramIsNoWindowsProgram",
                   [](auto& f) { return f.Write(QStringLiteral("DOS.COM"), DosProgram()); }, ContentKind::Unknown},
        ProbeCase {"HeaderOffsetPastTheEnd",
                   [](auto& f) { return f.Write(QStringLiteral("BAD.EXE"), HeaderPastTheEnd()); },
                   ContentKind::Unknown},
        ProbeCase {"Zip", [](auto& f) { return f.Make(QStringLiteral("zip"), QStringLiteral("a.bin"), kPayload); },
                   ContentKind::Zip},
        ProbeCase {"ZipSelfExtractor",
                   [](auto& f) {
                       // An archive joined to a program still counts as a program; the ZIP is
                       // reported only through the separate flag.
                       return f.SelfExtractor(QStringLiteral("sfx.exe"),
                                              f.Make(QStringLiteral("zip"), QStringLiteral("a.zip"), kPayload));
                   },
                   ContentKind::Executable, true},
        ProbeCase {"SevenZipSelfExtractorCarriesNoZip",
                   [](auto& f) {
                       // Built like the row before but with a 7z archive, so the flag must stay
                       // false: it stands for ZIP data and not for just any attached archive.
                       return f.SelfExtractor(QStringLiteral("sfx.exe"),
                                              f.Make(QStringLiteral("7z"), QStringLiteral("a.7z"), kPayload));
                   },
                   ContentKind::Executable},
        ProbeCase {"Cabinet", [](auto& f) { return f.Make(QStringLiteral("cab"), QStringLiteral("DATA1"), kPayload); },
                   ContentKind::Cabinet},
        ProbeCase {"SevenZip", [](auto& f) { return f.Make(QStringLiteral("7z"), QStringLiteral("a.7z"), kPayload); },
                   ContentKind::SevenZip},
        ProbeCase {"Rar4", [](auto& f) { return f.Make(QStringLiteral("rar4"), QStringLiteral("a.dat"), kPayload); },
                   ContentKind::Rar4},
        ProbeCase {"Rar5", [](auto& f) { return f.Make(QStringLiteral("rar5"), QStringLiteral("a.rar"), kPayload); },
                   ContentKind::Rar5},
        ProbeCase {"Tar", [](auto& f) { return f.Make(QStringLiteral("tar"), QStringLiteral("a.tar"), kPayload); },
                   ContentKind::Tar},
        ProbeCase {"Gzip", [](auto& f) { return f.Make(QStringLiteral("tar.gz"), QStringLiteral("a.tgz"), kPayload); },
                   ContentKind::Gzip},
        ProbeCase {"Bzip2",
                   [](auto& f) { return f.Make(QStringLiteral("tar.bz2"), QStringLiteral("a.tbz"), kPayload); },
                   ContentKind::Bzip2},
        ProbeCase {"Xz", [](auto& f) { return f.Make(QStringLiteral("tar.xz"), QStringLiteral("a.txz"), kPayload); },
                   ContentKind::Xz},
        ProbeCase {"Iso9660",
                   [](auto& f) { return f.Make(QStringLiteral("iso"), QStringLiteral("disc.img"), kPayload); },
                   ContentKind::Iso9660},
        ProbeCase {"UdfOnlyImage",
                   [](auto& f) { return f.Write(QStringLiteral("dvd.iso"), ContainerFixtures::UdfOnlyImage()); },
                   ContentKind::UdfImage},
        ProbeCase {"MsiDatabase",
                   [](auto& f) {
                       return f.Write(QStringLiteral("setup.msi"), ContainerFixtures::CompoundFile(kInstallerClass));
                   },
                   ContentKind::WindowsInstaller},
        ProbeCase {
            "MsiPatch",
            [](auto& f) { return f.Write(QStringLiteral("fix.msp"), ContainerFixtures::CompoundFile(kPatchClass)); },
            ContentKind::WindowsInstaller},
        ProbeCase {
            "WordDocumentIsNoInstaller",
            [](auto& f) { return f.Write(QStringLiteral("letter.doc"), ContainerFixtures::CompoundFile(kWordClass)); },
            ContentKind::CompoundFile},
        ProbeCase {"InstallShieldCabinet",
                   [](auto& f) {
                       // The lengths are explicit because of the zero bytes; 8 and 504 make a file
                       // of 512 bytes.
                       return f.Write(QStringLiteral("data1.cab"),
                                      QByteArray("ISc(\x04\x01\x00\x00", 8) + QByteArray(504, '\0'));
                   },
                   ContentKind::InstallShieldCabinet},
        ProbeCase {"FalseCabinetSignature",
                   [](auto& f) {
                       // Begins with the four letters of a cabinet's signature, but text follows
                       // where the header fields would be. The signature alone must not be enough.
                       return f.Write(QStringLiteral("note.txt"), QByteArray("MSCF is a word here, not a header"));
                   },
                   ContentKind::Unknown},
        ProbeCase {"Text", [](auto& f) { return f.Write(QStringLiteral("readme.txt"), QByteArray("hello\n")); },
                   ContentKind::Unknown},
        ProbeCase {"Empty", [](auto& f) { return f.Write(QStringLiteral("empty"), QByteArray()); },
                   ContentKind::Unknown}));

// Pipes, links and devices are told apart by their status and never read, so the probe cannot block.
TEST(ContentProbe, OpensOnlyPlainFiles)
{
    const ContainerFixtures fixtures;
    const QString program = fixtures.Write(QStringLiteral("SETUP.DAT"), ProgramBytes());
    const QByteArray pipe = fixtures.Bytes(QStringLiteral("pipe"));
    // An ordinary open for reading would wait here for a writer that never comes, so a probe that
    // tried it would hang the test.
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const QByteArray link = fixtures.Bytes(QStringLiteral("link.exe"));
    // The target is a real program, so the Unknown expected below shows that the link is not
    // followed.
    ASSERT_EQ(::symlink(QFile::encodeName(program).constData(), link.constData()), 0);

    // /dev/zero can be read without end, so its status has to rule it out before any reading.
    for (const QByteArray& path : {pipe, link, QByteArray("/dev/zero")}) {
        const ContentProbeResult result = ProbeContentOfPath(path);
        EXPECT_FALSE(result.Regular) << path.constData();
        EXPECT_EQ(result.Kind, ContentKind::Unknown) << path.constData();
        // Being no plain file is not an error. Only the path that does not exist, checked after
        // the loop, gives an error number.
        EXPECT_EQ(result.FailureNumber, 0) << path.constData();
    }
    const ContentProbeResult missing = ProbeContentOfPath(fixtures.Bytes(QStringLiteral("gone")));
    EXPECT_EQ(missing.FailureNumber, ENOENT);
}

TEST(ContentProbe, ProbesAnOpenFile)
{
    const ContainerFixtures fixtures;
    // A name that is no valid text: the probe works on the bytes.
    const QByteArray name = fixtures.Bytes(QStringLiteral("x")) + "\xE9\xFF.bin";
    const QByteArray program = ProgramBytes();
    {
        // Plain system calls take the name as bytes, whereas a QString could not carry 0xE9 0xFF
        // through unchanged. The block closes the writing handle before the file is probed.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, program.constData(), size_t(program.size())), program.size());
        ::close(fd);
    }
    const int fd = ::open(name.constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The handle still belongs to the caller, which closes it after the probe.
    EXPECT_EQ(ProbeContent(fd).Kind, ContentKind::Executable);
    ::close(fd);
    EXPECT_EQ(ProbeContentOfPath(name).Kind, ContentKind::Executable);
}

} // namespace
} // namespace telva

namespace telva {
namespace {

// The pool keeps the programs and unreadable installers of many files, in the order they were queued.
TEST(ContentProbePool, KeepsWhatTheScanActsOnInQueueOrder)
{
    const ContainerFixtures fixtures;
    const QByteArray program = ProgramBytes();
    const QByteArray installer = ContainerFixtures::CompoundFile(kInstallerClass);
    ContentProbePool pool(3);
    QStringList expected;
    for (int i = 0; i < 1500; ++i) {
        const QString name = QStringLiteral("f%1").arg(i);
        // The test for 7 comes first, so a multiple of both, such as 77, is a program. File 0 is a
        // program, 11 an installer and 12 text. Of the 1500 files 215 are programs and 117
        // installers.
        const QByteArray content = i % 7 == 0 ? program : i % 11 == 0 ? installer : QByteArray("text");
        fixtures.Write(name, content);
        // Text files are queued as well but must not come back, so 332 names are expected.
        if (i % 7 == 0 || i % 11 == 0)
            expected.append(name);
        pool.Submit(fixtures.Bytes(name), name);
    }
    QStringList kept;
    for (const ContentProbePool::Finding& found : pool.Finish()) {
        kept.append(found.Listed);
        // Takes the number back out of the listed name: "f77" gives 77, which is divisible by 7
        // and so a program, while "f11" must be an installer.
        EXPECT_EQ(found.Result.Kind,
                  found.Listed.mid(1).toInt() % 7 == 0 ? ContentKind::Executable : ContentKind::WindowsInstaller);
    }
    EXPECT_EQ(kept, expected);
    // Findings are handed out once; a second call without new files returns none.
    EXPECT_TRUE(pool.Finish().empty());
}

// The handles of the process's table that reach into folder.
int HandlesInto(const QString& folder)
{
    // The links under /proc show resolved paths, so the folder's own path is resolved as well. The
    // folder must exist: otherwise the path is empty, and every handle would count as lying inside
    // it.
    const QString root = QFileInfo(folder).canonicalFilePath();
    int open = 0;
    // Each entry here is a link from a handle's number to what it has open. Listing them opens a
    // handle too, but that one points into /proc and is not counted.
    const QFileInfoList handles =
        QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& handle : handles)
        open += handle.symLinkTarget().startsWith(root) ? 1 : 0;
    return open;
}

// Files queued as the walk queues them, by the handle of their folder, which the walk closes as
// soon as the folder is listed: every file is answered, and every handle the pool took is let go.
TEST(ContentProbePool, ProbesByFolderHandlesAndLetsThemGo)
{
    const ContainerFixtures fixtures;
    const QByteArray program = ProgramBytes();
    constexpr int Folders = 40;
    constexpr int FilesEach = 30;
    QList<QByteArray> expected;
    for (int folder = 0; folder < Folders; ++folder) {
        for (int file = 0; file < FilesEach; ++file) {
            const QString name = QStringLiteral("d%1/f%2").arg(folder).arg(file);
            // Every ninth file is a program, which makes 0, 9, 18 and 27 in each folder and 160 in
            // all. Any other file is one byte longer than its number, so its size shows which file
            // was read.
            fixtures.Write(name, file % 9 == 0 ? program : QByteArray(file + 1, 'x'));
            if (file % 9 == 0)
                expected.append(fixtures.Bytes(name));
        }
    }
    // The count before the pool exists is the yardstick, so handles that were already open do not
    // disturb the checks.
    const int before = HandlesInto(fixtures.Path(QString()));
    {
        ContentProbePool pool(3);
        // Runs on across the folders, so a tag equals folder * 30 + file.
        qint64 tag = 0;
        for (int folder = 0; folder < Folders; ++folder) {
            // The trailing slash matters, since the findings are compared with full paths such as
            // ".../d3/f9".
            const QByteArray path = fixtures.Bytes(QStringLiteral("d%1/").arg(folder));
            const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            for (int file = 0; file < FilesEach; ++file)
                pool.Submit(fd, path, QByteArray(QByteArray("f") + QByteArray::number(file)), tag++);
            ::close(fd);
        }
        QList<QByteArray> kept;
        for (const ContentProbePool::Finding& found : pool.Finish()) {
            EXPECT_EQ(found.Result.Kind, ContentKind::Executable);
            kept.append(found.Path);
        }
        EXPECT_EQ(kept, expected);
        // Unlike the findings, the statuses cover every file queued, 40 * 30 = 1200. They are
        // sorted by tag here, so the check does not depend on the order in which they come.
        std::vector<ContentProbePool::StatusRead> statuses = pool.StatusesRead();
        ASSERT_EQ(statuses.size(), std::size_t(Folders * FilesEach));
        std::sort(statuses.begin(), statuses.end(), [](const auto& a, const auto& b) { return a.Tag < b.Tag; });
        for (const ContentProbePool::StatusRead& status : statuses) {
            // Undoes the numbering: tag 64 is file 4 of folder 2, which is no program and must be
            // 5 bytes long.
            const int file = int(status.Tag % FilesEach);
            EXPECT_EQ(status.Status.Size, file % 9 == 0 ? program.size() : file + 1) << status.Tag;
        }
        // The pool is still alive here, so its folder handles must be gone once the findings have
        // been collected and not only when it is destroyed.
        EXPECT_EQ(HandlesInto(fixtures.Path(QString())), before);
    }
    // Counts again after the pool's destructor has run.
    EXPECT_EQ(HandlesInto(fixtures.Path(QString())), before);
}

} // namespace
} // namespace telva
