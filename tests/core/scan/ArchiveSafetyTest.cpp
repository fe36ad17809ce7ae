// Archives as hostile or careless discs bring them: names in other encodings, volumes that fill
// up, archives built to expand without end, sizes that lie and names too long to write.
#include "ScanTree.h"

#include "scan/ArchiveExpansion.h"
#include "scan/ScanEngine.h"
#include "shell/ScanSession.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <unistd.h>

namespace telva {
namespace {

using test::ScanTree;

// Writes ZIP archives byte by byte, so that flags, the system of origin and the declared sizes
// are exactly what a case needs. Entries: (name bytes, flags, method, data chunks, compressed
// size, uncompressed size, CRC). Sizes from 4 GiB up take a ZIP64 field.
const QString ZipWriter = QStringLiteral(R"(
import struct, zlib
def write_zip(path, entries, host=0):
    out = open(path, 'wb')
    central = b''
    for name, flags, method, chunks, csize, usize, crc in entries:
        offset = out.tell()
        big = usize >= 0xFFFFFFFF or csize >= 0xFFFFFFFF
        extra = struct.pack('<HHQQ', 1, 16, usize, csize) if big else b''
        cs, us = (0xFFFFFFFF, 0xFFFFFFFF) if big else (csize, usize)
        version = 45 if big else 20
        out.write(struct.pack('<IHHHHHIIIHH', 0x04034b50, version, flags, method, 0, 0x21, crc, cs, us,
                              len(name), len(extra)) + name + extra)
        for chunk in chunks:
            out.write(chunk)
        central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, (host << 8) | version, version, flags, method,
                               0, 0x21, crc, cs, us, len(name), len(extra), 0, 0, 0, 0, offset) + name + extra
    start = out.tell()
    out.write(central)
    out.write(struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(entries), len(entries), len(central), start, 0))
    out.close()
def stored(name, data, flags=0):
    return (name, flags, 0, [data], len(data), len(data), zlib.crc32(data))
def zeros_entry(name, mib, declared=None):
    # Deflated zeros, one MiB per repeated block: a stream of any length in moments.
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = packer.compress(bytes(1 << 20)) + packer.flush(zlib.Z_FULL_FLUSH)
    end = packer.flush()
    crc = 0
    zero = bytes(1 << 20)
    for _ in range(mib):
        crc = zlib.crc32(zero, crc)
    size = mib << 20
    return (name, 0, 8, [block] * mib + [end], len(block) * mib + len(end),
            size if declared is None else declared, crc)
def zip_bytes(entries):
    import io, os, tempfile
    fd, path = tempfile.mkstemp()
    os.close(fd)
    write_zip(path, entries)
    data = open(path, 'rb').read()
    os.remove(path)
    return data
)");

// Gives a test one moment to act in: when the engine announces an archive. The vanishing archive
// uses it to delete the file between its test and its expansion. The callback may stay empty,
// hence the check before the call.
class Observer final : public ScanObserver {
public:
    void ArchiveStarted(const QString& path) override
    {
        if (onStarted)
            onStarted(path);
    }
    std::function<void(const QString&)> onStarted;
};

// Paths below a folder, relative to it, as UTF-8 text.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    // The folder must be given without a trailing slash, as one character more than its length is
    // cut away. Sorting makes the result independent of the order in which the file system lists
    // its files.
    while (it.hasNext())
        files.append(it.next().mid(folder.size() + 1));
    files.sort();
    return files;
}

// The short reasons of the warnings in the session, in the order they were added. Tests compare
// the complete list, so they also prove that a reason is given once and not once for each archive
// or entry.
QStringList Reasons()
{
    QStringList reasons;
    for (const ScanWarning& warning : Session().ScanWarnings)
        reasons.append(warning.Reason);
    return reasons;
}

// One line for each warning, its reason before its text, used as the message of a failed check so
// that the log shows what the scan actually said.
QString AllWarnings()
{
    QStringList texts;
    for (const ScanWarning& warning : Session().ScanWarnings)
        texts.append(warning.Reason + QStringLiteral(": ") + warning.Text);
    return texts.join(u'\n');
}

class ArchiveSafety : public ::testing::Test {
protected:
    ScanOutcome Scan() { return engine.ScanFiles(tree.Drive()); }
    // Runs the given Python lines behind the writer's definitions, so they can call write_zip,
    // stored, zeros_entry and zip_bytes directly. ScanTree's own Zip() is used where an archive
    // needs nothing unusual.
    void Zip(const QString& script) const { tree.Python(ZipWriter + script); }
    // Takes the lines below [Scan], each with its line break. The engine already exists when a
    // test calls this, so the call only has to come before Scan().
    void Settings(const QByteArray& scanSection) const
    {
        ScanTree::Write(tree.Home() + QStringLiteral("/telva.ini"), "[Scan]\n" + scanSection);
    }

    ScanTree tree;
    Observer observer;
    ScanEngine engine {Session(), &observer};
};

// --- Names ------------------------------------------------------------------------------------

// Sets the process locale as a program started under LANG=... gets it (Qt's application
// object calls setlocale(LC_ALL, "") the same way), and puts the previous one back.
class ProcessLocale {
public:
    // A null name only asks for the current locale. The answer is copied at once, because the C
    // library may overwrite its string at the next setlocale call.
    explicit ProcessLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr))
    {
        qputenv("LANG", name);
        // LC_ALL takes precedence over LANG and the single categories, so the locale asked for
        // holds even where the environment sets others.
        qputenv("LC_ALL", name);
        // An empty name takes the locale from the variables just set. Null comes back if the
        // system does not have it, and Set() then lets the test fail with the locale's name
        // instead of running under the wrong one.
        locale_ = std::setlocale(LC_ALL, "") != nullptr;
    }
    ~ProcessLocale()
    {
        qunsetenv("LC_ALL");
        qunsetenv("LANG");
        // Named outright from the saved copy, so going back does not depend on what the
        // environment says by then.
        std::setlocale(LC_ALL, previous_.constData());
    }
    [[nodiscard]] bool Set() const { return locale_; }

private:
    QByteArray previous_;
    bool locale_ = false;
};

class ArchiveNames : public ArchiveSafety, public ::testing::WithParamInterface<const char*> {};

TEST_P(ArchiveNames, AreWrittenAsTheirArchiversMeantThemWhateverTheLocale)
{
    // Marked as UTF-8 (Python's zipfile sets the flag for every non-ASCII name).
    tree.Python(QStringLiteral("import zipfile\n"
                               "with zipfile.ZipFile('%1', 'w') as z:\n"
                               "    z.writestr('M\\u00fcller.txt', 'm')\n"
                               "    z.writestr('Caf\\u00e9/SETUP.EXE', 'MZ')\n")
                    .arg(tree.Drive() + QStringLiteral("/FLAGGED.ZIP")));
    // Info-ZIP on Linux stores the name's own UTF-8 bytes and marks them as made on Unix.
    const QString unix = tree.Scratch() + QStringLiteral("/unix");
    ScanTree::Write(unix + QStringLiteral("/Gr\u00fc\u00dfe.txt"), "g");
    {
        QProcess zip;
        // Started inside the folder so that the entry is stored under its bare name, without a
        // path in front of it.
        zip.setWorkingDirectory(unix);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Applies to the zip process alone: it needs a UTF-8 locale to handle the name, whatever
        // locale the tests themselves were started in.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        zip.setProcessEnvironment(environment);
        zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), tree.Drive() + QStringLiteral("/UNIX.ZIP"),
                                          QStringLiteral("Gr\u00fc\u00dfe.txt")});
        ASSERT_TRUE(zip.waitForFinished(60000));
        ASSERT_EQ(zip.exitCode(), 0);
    }
    // Written on DOS or Windows without the flag: code page 437 (0x9A is Ü, 0x81 is ü).
    Zip(QStringLiteral("write_zip('%1', [stored(b'M\\x9aLLER.TXT', b'1'), stored(b'DIR\\x81/SETUP.EXE', b'MZ')], "
                       "host=0)\n")
            .arg(tree.Drive() + QStringLiteral("/DOS.ZIP")));

    // Set only now, when all three archives exist, so the locale under test affects the scan and
    // not the making of the archives. It is put back when the test ends, also after a failed
    // ASSERT.
    const ProcessLocale locale(GetParam());
    ASSERT_TRUE(locale.Set()) << GetParam();
    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    // The same list is expected under both locales, including "C", which has no characters beyond
    // ASCII of its own.
    EXPECT_EQ(FilesBelow(tree.Extract()),
              (QStringList{QStringLiteral("DOS.ZIP/DIR\u00fc/SETUP.EXE"), QStringLiteral("DOS.ZIP/M\u00dcLLER.TXT"),
                           QStringLiteral("FLAGGED.ZIP/Caf\u00e9/SETUP.EXE"),
                           QStringLiteral("FLAGGED.ZIP/M\u00fcller.txt"), QStringLiteral("UNIX.ZIP/Gr\u00fc\u00dfe.txt")}));
    EXPECT_TRUE(Session().ScanWarnings.empty()) << AllWarnings().toStdString();
    // The programs inside reach the audit.
    const QStringList found = Session().FoundFiles.Entries();
    // Checked in the session's list and not on disk: a name could be written correctly and still
    // be lost on its way into the list. Case is ignored, and each program must appear exactly
    // once.
    for (const QString& program : {QStringLiteral("/FLAGGED.ZIP/CAF\u00c9/SETUP.EXE"),
                                   QStringLiteral("/DOS.ZIP/DIR\u00dc/SETUP.EXE")}) {
        EXPECT_EQ(std::count_if(found.cbegin(), found.cend(),
                                [&](const QString& path) { return path.endsWith(program, Qt::CaseInsensitive); }),
                  1)
            << program.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, ArchiveNames, ::testing::Values("C", "C.UTF-8"), [](const auto& info) {
    // Test names may hold only letters, digits and underscores, so the dot and dash of "C.UTF-8"
    // have to go. A second character of zero means that the name is just "C".
    return std::string(info.param[1] == '\0' ? "C" : "CUtf8");
});

TEST(CodePage437, DecodesTheUpperHalfAsTheConsoleShowsIt)
{
    EXPECT_EQ(DecodeCodePage437("M\x9aLLER.TXT"), QStringLiteral("M\u00dcLLER.TXT"));
    // Takes in both ends of the upper half, 0x80 and 0xFF, with letters and drawing characters
    // between them. The last one becomes a no-break space, not an ordinary one.
    EXPECT_EQ(DecodeCodePage437("\x80\x9f\xb0\xe1\xfe\xff"), QStringLiteral("\u00c7\u0192\u2591\u00df\u25a0\u00a0"));
    // Bytes below 0x80 stay as they are, and the slash among them still separates folders.
    EXPECT_EQ(DecodeCodePage437("plain/name.txt"), QStringLiteral("plain/name.txt"));
}

// --- A full extract volume ---------------------------------------------------------------------

// A 1 MiB tmpfs mounted as the extract folder for the length of a test.
class SmallVolume {
public:
    // Mounting needs rights that a test run often lacks. A failure is therefore kept and not
    // reported here, and the test decides to skip itself with Error() as the explanation.
    explicit SmallVolume(const QString& folder) : folder_(folder)
    {
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=1m"), QStringLiteral("tmpfs"), folder});
        // Mounted only if the command ended in time, did not crash and returned 0; the order
        // matters because the exit status means nothing before the process has finished.
        mounted_ = mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
        if (!mounted_)
            error_ = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
    }
    ~SmallVolume()
    {
        // Unmounts only what this object mounted. The volume is a local of the test and the tree
        // belongs to the fixture, so the folder is free again before the tree goes.
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {folder_});
    }
    // A copy would unmount the same folder a second time.
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;
    [[nodiscard]] bool Mounted() const { return mounted_; }
    [[nodiscard]] const QString& Error() const { return error_; }

private:
    QString folder_;
    bool mounted_ = false;
    QString error_;
};

struct FullVolumeCase {
    const char* name;
    // Passed on as text in an environment variable; null leaves the variable unset.
    const char* reserve; // the space the scan leaves free; below zero lets the writer meet the full volume
    bool large; // a stored entry of 9 MiB first, its data written beside its reading
};

class FullVolume : public ArchiveSafety, public ::testing::WithParamInterface<FullVolumeCase> {};

TEST_P(FullVolume, LeavesNoCopyThatDiffersFromItsEntryAndSaysDiskFullOnce)
{
    QList<std::pair<QString, QByteArray>> files;
    // The contents add up to only about 604,000 bytes, but on a tmpfs each file takes at least one
    // page. With pages of 4 KiB, 600 files need 2400 KiB and the 1 MiB volume holds fewer than 256
    // of them. Content and length differ from file to file, so a mixed-up or shortened copy shows.
    for (int i = 0; i < 600; ++i)
        files.append({QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0')),
                      QByteArray("file ") + QByteArray::number(i) + QByteArray(100 + i * 3, char('a' + i % 26))});
    // Nine times the size of the volume and first in the archive, so the disk fills up in the
    // middle of this entry.
    if (GetParam().large)
        files.prepend({QStringLiteral("large.bin"), QByteArray(9 << 20, 'L')});
    // Nine MiB of one letter would shrink to a few KiB; storing keeps the entry large inside the
    // archive as well.
    tree.Zip(tree.Drive() + QStringLiteral("/MANY.ZIP"), files,
             GetParam().large ? QStringList {QStringLiteral("-0")} : QStringList {});
    const SmallVolume volume(tree.Extract());
    if (!volume.Mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here: " << volume.Error().toStdString();
    // With -1073741824 the room seems 1 GiB larger than it is. The check made ahead then passes,
    // and the writer itself runs into the full volume.
    if (GetParam().reserve != nullptr)
        qputenv("TELVA_TEST_EXTRACT_RESERVE_BYTES", GetParam().reserve);
    const ScanOutcome outcome = Scan();
    // Removed before the first ASSERT, so that the reserve cannot outlive this test.
    qunsetenv("TELVA_TEST_EXTRACT_RESERVE_BYTES");

    ASSERT_EQ(outcome, ScanOutcome::Completed);
    EXPECT_EQ(Reasons(), QStringList{QStringLiteral("disk full")}) << AllWarnings().toStdString();
    const QString folder = tree.Extract() + QStringLiteral("/MANY.ZIP");
    const QStringList written = FilesBelow(folder);
    EXPECT_LT(written.size(), files.size());
    // A missing file is allowed, as the volume cannot hold them all. What must not happen is a
    // copy that is there but cut short, so each one found is compared with its entry in full.
    for (const auto& [name, content] : files) {
        QFile copy(folder + u'/' + name);
        if (copy.exists()) {
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_EQ(copy.readAll(), content) << name.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FullVolume,
                         ::testing::Values(FullVolumeCase{"SpaceCheckedAhead", nullptr, false},
                                           FullVolumeCase{"WriterMeetsTheFullVolume", "-1073741824", false},
                                           FullVolumeCase{"WriterMeetsTheFullVolumeInALargeEntry", "-1073741824", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Limits ------------------------------------------------------------------------------------

TEST_F(ArchiveSafety, TenGibibytesOfZerosStopAtTheRatioLimitBeforeAnythingIsWritten)
{
    // 10240 blocks of 1 MiB are 10 GiB, past the 4 GiB of the ordinary size fields, so the sizes
    // also go through the ZIP64 field.
    Zip(QStringLiteral("write_zip('%1', [zeros_entry(b'zeros.bin', 10240)])\n").arg(tree.Drive() + QStringLiteral("/BOMB.ZIP")));
    // Makes sure that the archive is what the test needs: under 20 MiB for 10 GiB is a ratio of
    // more than 512 to 1. No setting is written, so the default limit has to stop it.
    ASSERT_LT(QFileInfo(tree.Drive() + QStringLiteral("/BOMB.ZIP")).size(), 20 << 20);

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(Reasons(), QStringList{QStringLiteral("expansion ratio limit")}) << AllWarnings().toStdString();
    EXPECT_TRUE(Session().ScanWarnings.front().Text.contains(QStringLiteral("BOMB.ZIP"), Qt::CaseInsensitive));
    EXPECT_TRUE(Session().ScanWarnings.front().Text.contains(QStringLiteral("MaxExpansionRatio")));
    // The declared size is honest here, so the limit can be applied before the first byte, and not
    // even a partial copy appears.
    EXPECT_TRUE(FilesBelow(tree.Extract()).isEmpty());
    EXPECT_TRUE(Session().FoundFiles.Entries().constFirst().endsWith(QStringLiteral("BOMB.ZIP"), Qt::CaseInsensitive));
}

TEST_F(ArchiveSafety, ArchiveThatHidesItsSizeStopsAtTheRatioLimitWhileWriting)
{
    // Declares 1 MiB, holds 200 MiB: the limit counts the bytes actually written.
    Zip(QStringLiteral("write_zip('%1', [zeros_entry(b'zeros.bin', 200, declared=1 << 20), stored(b'after.txt', b'a')])\n")
            .arg(tree.Drive() + QStringLiteral("/LIAR.ZIP")));
    Settings("MaxExpansionRatio=2\n");

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(Reasons(), QStringList{QStringLiteral("expansion ratio limit")}) << AllWarnings().toStdString();
    // The stored after.txt must be missing as well: reaching the limit ends the archive, not just
    // the entry that reached it.
    EXPECT_TRUE(FilesBelow(tree.Extract()).isEmpty()) << "the partial copy is removed";
}

TEST_F(ArchiveSafety, NestedBombStopsOnceItsArchivesTogetherReachTheRatio)
{
    // NEST.ZIP holds five archives, each holding five archives of 32 MiB of zeros: 800 MiB from
    // under 1 MiB. No "Error 2" for the folders of the archives that were not expanded.
    Zip(QStringLiteral("leaf = zip_bytes([zeros_entry(b'zeros.bin', 32)])\n"
                       "middle = zip_bytes([stored(b'LEAF%d.ZIP' % i, leaf) for i in range(5)])\n"
                       "write_zip('%1', [stored(b'MIDDLE%d.ZIP' % i, middle) for i in range(5)])\n")
            .arg(tree.Drive() + QStringLiteral("/NEST.ZIP")));

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(Reasons(), QStringList{QStringLiteral("expansion ratio limit")}) << AllWarnings().toStdString();
    EXPECT_TRUE(Session().ScanWarnings.front().Text.contains(QStringLiteral("NEST.ZIP"), Qt::CaseInsensitive));
    qint64 written = 0;
    for (const QString& file : FilesBelow(tree.Extract()))
        written += QFileInfo(tree.Extract() + u'/' + file).size();
    // Adds up every file on disk, the inner archives included. The bound of 100 MiB leaves room
    // for three of the 25 leaves at 96 MiB; the check for more than zero shows that expansion had
    // begun before it was stopped.
    EXPECT_LE(written, qint64(100) << 20);
    EXPECT_GT(written, 0);
}

// Setting and archive sizes belong together: they must be chosen so that two archives fit and the
// third does not, since the test expects exactly two to be expanded.
struct ScanLimitCase {
    const char* name;
    QByteArray setting;
    int filesPerArchive;
    int bytesPerFile;
    const char* reason;
};

class ScanLimit : public ArchiveSafety, public ::testing::WithParamInterface<ScanLimitCase> {};

TEST_P(ScanLimit, StopsTheScansExpansionWithOneWarning)
{
    // Four archives of random bytes (no ratio to speak of); two fit within the limit.
    Zip(QStringLiteral("import os\n"
                       "for a in range(4):\n"
                       "    write_zip('%1/A%d.ZIP' % a, [stored(b'f%d.bin' % i, os.urandom(%3)) for i in range(%2)])\n")
            .arg(tree.Drive())
            .arg(GetParam().filesPerArchive)
            .arg(GetParam().bytesPerFile));
    Settings(GetParam().setting);

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(Reasons(), QStringList{QString::fromLatin1(GetParam().reason)}) << AllWarnings().toStdString();
    EXPECT_TRUE(Session().ScanWarnings.front().Text.contains(QStringLiteral("no further archives")));
    // The files of exactly two archives: the third is not expanded in part until the limit is used
    // up.
    EXPECT_EQ(FilesBelow(tree.Extract()).size(), 2 * GetParam().filesPerArchive);
    EXPECT_EQ(Session().FoundFiles.Entries().filter(QStringLiteral(".ZIP"), Qt::CaseInsensitive).size(), 4);
}

// For bytes, an archive holds 4 times 100 KiB: two make 800 KiB, a third would make 1200 KiB and
// pass one megabyte. For files, two archives make 40 and a third would make 60, past the 50
// allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanLimit,
    ::testing::Values(ScanLimitCase{"Bytes", "MaxExpandedMegabytes=1\n", 4, 100 * 1024, "expanded size limit"},
                      ScanLimitCase{"Files", "MaxExpandedFiles=50\n", 20, 10, "expanded file limit"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Sizes that lie ----------------------------------------------------------------------------

TEST_F(ArchiveSafety, DeclaredSizesNearTheLargestNumberAddUpWithoutOverflow)
{
    const QString archive = tree.Scratch() + QStringLiteral("/huge.zip");
    // The Python writer opens its file directly and creates no folders, so the scratch folder has
    // to exist first.
    QDir().mkpath(tree.Scratch());
    // Cutting two bytes in front and four behind takes the zlib header and checksum off and leaves
    // the bare deflate data that a ZIP entry holds. Each entry unpacks to five bytes but declares
    // the largest signed 64-bit number.
    Zip(QStringLiteral("data = zlib.compress(b'hello')[2:-4]\n"
                       "big = (1 << 63) - 1\n"
                       "write_zip('%1', [(b'a.bin', 0, 8, [data], len(data), big, zlib.crc32(b'hello')),\n"
                       "                 (b'b.bin', 0, 8, [data], len(data), big, zlib.crc32(b'hello'))])\n")
            .arg(archive));
    const ArchiveTest test = TestArchive(QFile::encodeName(archive));
    ASSERT_TRUE(test.Compressed);
    // Twice the largest qint64 does not fit, so the sum has to stop at the maximum. Wrapped round
    // it would be -2, and a negative size would slip under any limit.
    EXPECT_EQ(test.UnpackedBytes, std::numeric_limits<qint64>::max());
    ExpansionRequest request;
    request.ArchivePath = QFile::encodeName(archive);
    request.TargetFolder = QFile::encodeName(tree.Extract() + QStringLiteral("/huge"));
    request.BlockSize = 4096;
    request.DeclaredBytes = test.UnpackedBytes;
    request.DeclaredEntries = test.Entries;
    const ExpansionResult result = ExpandArchiveInto(request);
    // Both checksums match the five bytes, so it is the length alone that keeps the entries from
    // being accepted.
    EXPECT_EQ(result.EntriesWritten, 0);
    EXPECT_TRUE(FilesBelow(tree.Extract()).isEmpty()) << "nothing padded to the declared size";
}

TEST_F(ArchiveSafety, EntryShorterThanDeclaredIsDamagedAndNotPadded)
{
    // Five bytes with a correct checksum, declared as 4 MiB. Only comparing the length reveals it,
    // and the good entry behind it must still be expanded.
    Zip(QStringLiteral("data = zlib.compress(b'hello')[2:-4]\n"
                       "write_zip('%1', [(b'short.txt', 0, 8, [data], len(data), 4 << 20, zlib.crc32(b'hello')),\n"
                       "                 stored(b'good.txt', b'good')])\n")
            .arg(tree.Drive() + QStringLiteral("/SHORT.ZIP")));

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(FilesBelow(tree.Extract()), QStringList{QStringLiteral("SHORT.ZIP/good.txt")});
    EXPECT_EQ(Reasons(), QStringList{QStringLiteral("damaged entries")}) << AllWarnings().toStdString();
}

// --- Names too long, archives gone -------------------------------------------------------------

TEST_F(ArchiveSafety, NamesTooLongToWriteAreRefusedAndSaidSo)
{
    // Two ways to be too long on Linux. The first path has parts of 200 characters, each allowed,
    // but 5038 in all, past the 4096 of a path. The second is one name of 304 characters, past the
    // 255 of a single name.
    tree.Python(QStringLiteral("import zipfile\n"
                               "with zipfile.ZipFile('%1', 'w') as z:\n"
                               "    z.writestr('deep/' + ('d' * 200 + '/') * 25 + 'deep.txt', 'deep')\n"
                               "    z.writestr('n' * 300 + '.txt', 'long')\n"
                               "    z.writestr('ok.txt', 'ok')\n")
                    .arg(tree.Drive() + QStringLiteral("/LONG.ZIP")));

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(FilesBelow(tree.Extract()), QStringList{QStringLiteral("LONG.ZIP/ok.txt")});
    EXPECT_EQ(Reasons(), QStringList{QStringLiteral("name too long")}) << AllWarnings().toStdString();
    // Both kinds share one warning and are counted together.
    EXPECT_TRUE(Session().ScanWarnings.front().Text.contains(QStringLiteral(": 2 entries")));
}

TEST_F(ArchiveSafety, ArchiveThatVanishesAfterItsTestIsNotCalledDamaged)
{
    tree.Zip(tree.Drive() + QStringLiteral("/GONE.ZIP"), {{QStringLiteral("a.txt"), "a"}});
    // Runs once the engine has announced the archive, so the file was still there when it was
    // found and tested, and is gone when its entries are to be read.
    observer.onStarted = [&](const QString&) { QFile::remove(tree.Drive() + QStringLiteral("/GONE.ZIP")); };

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(Reasons(), QStringList{QStringLiteral("no longer there")}) << AllWarnings().toStdString();
    // Error 2 is ENOENT on Linux. The text has the same form as that for other read errors; only
    // the reason tells the two apart.
    EXPECT_TRUE(Session().ScanWarnings.front().Text.startsWith(
        QStringLiteral("Error 2 while reading Zip file.  Zip file will be ignored: ")));
    EXPECT_TRUE(Session().ScanWarnings.front().Text.endsWith(QStringLiteral("GONE.ZIP"), Qt::CaseInsensitive));
}

TEST_F(ArchiveSafety, SelfExtractingProgramWithAnUnadjustedZip64ArchiveIsExpandedAsUnzipDoes)
{
    // zip cannot adjust the offsets of a ZIP64 archive behind a program (zip -A refuses it).
    const QString payload = tree.Scratch() + QStringLiteral("/payload.zip");
    // With -fz, zip writes ZIP64 records even for these few bytes, so no large archive is needed.
    tree.Zip(payload, {{QStringLiteral("SETUP.INI"), "[setup]"}, {QStringLiteral("DATA/README.TXT"), "r"}},
             {QStringLiteral("-fz")});
    QFile stub(QStringLiteral("/bin/true"));
    QFile archive(payload);
    ASSERT_TRUE(stub.open(QIODevice::ReadOnly) && archive.open(QIODevice::ReadOnly));
    // Any program will do as the front part, because only its length matters: every offset in the
    // archive is now too small by that many bytes, and the reader has to find the difference and
    // add it.
    ScanTree::Write(tree.Drive() + QStringLiteral("/SETUP.EXE"), stub.readAll() + archive.readAll());

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(FilesBelow(tree.Extract()),
              (QStringList{QStringLiteral("SETUP.EXE/DATA/README.TXT"), QStringLiteral("SETUP.EXE/SETUP.INI")}));
    EXPECT_TRUE(Session().ScanWarnings.empty()) << AllWarnings().toStdString();
    // Reading the copy back proves that the corrected offset led to the right data; the names
    // alone come from the directory and would look right even then.
    QFile copy(tree.Extract() + QStringLiteral("/SETUP.EXE/SETUP.INI"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "[setup]");
}

} // namespace
} // namespace telva
