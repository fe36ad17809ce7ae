// Containers other than ZIP met on a disc: expanded during the scan like ZIP archives, so that the
// programs inside them reach the audit, within the same limits and with the same warnings.
#include "ContainerFixtures.h"
#include "RecordingServices.h"
#include "ScanTree.h"
#include "TestDatabase.h"
#include "licence/MatchExecutables.h"
#include "scan/ScanEngine.h"
#include "shell/ScanSession.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace telva {
namespace {

using test::ContainerFixtures;
using test::ScanTree;

// Answers an empty list itself and asks the session list for its entries only when there are some.
QStringList Entries(const SessionList& list)
{
    return list.IsEmpty() ? QStringList() : list.Entries();
}

// Joins the warnings as "reason: text", one to a line, for the failure messages of the checks
// below.
QString AllWarnings()
{
    QStringList texts;
    for (const ScanWarning& warning : Session().ScanWarnings)
        texts.append(warning.Reason + QStringLiteral(": ") + warning.Text);
    return texts.join(u'\n');
}

// Keeps the session's order and repeats, so comparing the result with a one-element list demands
// exactly one warning, not merely one kind of warning.
QStringList Reasons()
{
    QStringList reasons;
    for (const ScanWarning& warning : Session().ScanWarnings)
        reasons.append(warning.Reason);
    return reasons;
}

// Returns files at any depth. Hidden and system entries are asked for too, so that a leftover with
// a leading dot cannot slip past a check that nothing was written. Folders are not reported, even
// empty ones.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

// The listed path of a program found inside the named container, whatever folders the nesting
// put in front of it.
QString ListedMember(const QStringList& found, const ContainerFixtures::Packed& packed)
{
    // For a container "sub/DATA.CAB" holding "A.EXE" the tail is "/DATA.CAB/A.EXE". The leading
    // slash keeps "OTHERDATA.CAB/A.EXE" from matching.
    const QString tail = u'/' + packed.Container.section(u'/', -1) + u'/' + packed.Member;
    for (const QString& path : found) {
        if (path.endsWith(tail))
            return path;
    }
    // An empty string means that no listed path matched; the caller tests for that.
    return {};
}

// Gives each test its own disc, fixtures and engine. The engine works on the same Session() that
// the helpers above read, so they show the result of the latest scan.
class ContainerScan : public ::testing::Test {
protected:
    ScanOutcome Scan() { return engine.ScanFiles(tree.Drive()); }
    // Takes only the "key=value" lines, since the section header is added here. Call it before
    // Scan(): the engine already exists by then, so the tests rely on the file being read no
    // earlier than the scan.
    void Settings(const QByteArray& scanSection) const
    {
        ScanTree::Write(tree.Home() + QStringLiteral("/telva.ini"), "[Scan]\n" + scanSection);
    }

    ScanTree tree;
    ContainerFixtures fixtures;
    ScanEngine engine {Session()};
};

TEST_F(ContainerScan, EveryProgramInsideEveryKindOfContainerReachesTheAudit)
{
    const QList<ContainerFixtures::Packed> packed = fixtures.ContainerDisc(tree.Drive());
    // An ordinary file beside the containers, which must not cause a warning either.
    tree.File(QStringLiteral("readme.txt"), "text");

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_TRUE(Session().ScanWarnings.empty()) << AllWarnings().toStdString();
    const QStringList found = Entries(Session().FoundFiles);
    QStringList members;
    // The loop uses EXPECT, so one kind of container that fails does not hide the results of the
    // others.
    for (const ContainerFixtures::Packed& container : packed) {
        const QString member = ListedMember(found, container);
        EXPECT_FALSE(member.isEmpty()) << container.Container.toStdString() << ": " << found.join(u'\n').toStdString();
        members.append(member);
    }
    // The containers stay on the lists their names give them, as ZIP archives do.
    EXPECT_TRUE(Entries(Session().ExternalFiles).contains(tree.OnDrive(QStringLiteral("SETUP1.CAB"))));
    EXPECT_TRUE(found.contains(tree.OnDrive(QStringLiteral("INSTALL.EXE"))));

    // With nothing in the catalogue, every program is an unknown one of the audit.
    QTemporaryDir home;
    // The audit runs with a fresh home folder instead of the one the scan used.
    qputenv("TELVA_HOME", home.path().toUtf8());
    const test::RecordingMessages messages;
    const test::TestDatabase database(db::Engine::SQLite);
    ASSERT_TRUE(database.IsReady()) << database.Error().toStdString();
    Session().CurrentClientCode = QStringLiteral("7");
    const LicenceAuditOutcome outcome = MatchExecutables(Session(), Session().CurrentClientCode);
    // Put back before the next assertion, which leaves the test at once if the audit failed; the
    // temporary folder is deleted on leaving.
    qputenv("TELVA_HOME", QFile::encodeName(tree.Home()));
    ASSERT_TRUE(outcome.Succeeded()) << outcome.Error.toStdString();
    QStringList audited;
    for (const UnknownProgram& program : outcome.Result.UnknownPrograms)
        audited.append(program.Path);
    // The audit must name each program by exactly the path the scan listed, so the comparison is
    // on whole paths.
    for (const QString& member : members)
        EXPECT_TRUE(audited.contains(member)) << member.toStdString();
}

// Files whose content only resembles a container are left as they are: no folder, no warning.
TEST_F(ContainerScan, FilesThatHoldNoContainerAreNeitherExpandedNorWarnedAbout)
{
    const QString text = fixtures.Write(QStringLiteral("notes.txt"), QByteArray(5000, 'n'));
    // With -k gzip keeps notes.txt and writes notes.txt.gz beside it. The result is a valid gzip
    // stream, but what it holds is plain text and not a tar archive.
    ContainerFixtures::Run(QStringLiteral("gzip"), {QStringLiteral("-k"), text});
    ASSERT_TRUE(QFile::copy(text + QStringLiteral(".gz"), tree.Drive() + QStringLiteral("/NOTES.TXT.GZ")));
    tree.File(QStringLiteral("PLAIN.EXE"), test::ProgramBytes());
    // Only the six signature bytes are those of a 7z archive; the filler after them is no valid
    // header. This file is therefore tried as a container and fails, which accounts for the single
    // warning expected below.
    tree.File(QStringLiteral("FAKE.7Z"), QByteArray("7z\xBC\xAF\x27\x1C", 6) + QByteArray(100, '\x11'));

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(Reasons(), QStringList {QStringLiteral("damaged archive")}) << AllWarnings().toStdString();
    EXPECT_TRUE(Session().ScanWarnings.front().Text.contains(QStringLiteral("FAKE.7Z")));
    // The failed attempt on FAKE.7Z must not leave a file behind either.
    EXPECT_TRUE(FilesBelow(tree.Extract()).isEmpty());
}

// A second name for a file the container holds is written as a link to its copy; links leading
// anywhere else, and symbolic links, are refused as in ZIP archives.
TEST_F(ContainerScan, HardLinksToCopiesAreWrittenOtherLinksRefused)
{
    // The program is stored first, so its copy exists when the links are reached. The links are
    // added as headers without data: one names the stored program, one climbs out of the folder,
    // one names an entry the archive lacks, and one is symbolic.
    tree.Python(QStringLiteral("import io, tarfile\n"
                               "with tarfile.open('%1', 'w') as t:\n"
                               "    data = b'program'\n"
                               "    info = tarfile.TarInfo('SETUP.EXE'); info.size = len(data)\n"
                               "    t.addfile(info, io.BytesIO(data))\n"
                               "    for name, kind, target in [('disk1/SETUP.EXE', tarfile.LNKTYPE, 'SETUP.EXE'),\n"
                               "                               ('PASSWD', tarfile.LNKTYPE, '../../../../etc/passwd'),\n"
                               "                               ('NOWHERE', tarfile.LNKTYPE, 'missing'),\n"
                               "                               ('ETC', tarfile.SYMTYPE, '/etc')]:\n"
                               "        info = tarfile.TarInfo(name); info.type = kind; info.linkname = target\n"
                               "        t.addfile(info)\n")
                    .arg(tree.Drive() + QStringLiteral("/LINKS.TAR")));

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    // The three refused entries share one warning, which carries their number.
    EXPECT_EQ(Reasons(), QStringList {QStringLiteral("links, devices or names outside the archive's folder")})
        << AllWarnings().toStdString();
    // PASSWD, NOWHERE and ETC make three; disk1/SETUP.EXE is accepted and must not be counted.
    EXPECT_TRUE(Session().ScanWarnings.front().Text.contains(QStringLiteral(": 3 entries")))
        << AllWarnings().toStdString();
    QStringList written;
    // Cuts off the extract folder and the slash after it, leaving "LINKS.TAR/...".
    for (const QString& file : FilesBelow(tree.Extract()))
        written.append(file.mid(tree.Extract().size() + 1));
    // Folder listings come in no fixed order. Sorting compares character codes, so "SETUP.EXE"
    // comes before "disk1".
    written.sort();
    EXPECT_EQ(written,
              (QStringList {QStringLiteral("LINKS.TAR/SETUP.EXE"), QStringLiteral("LINKS.TAR/disk1/SETUP.EXE")}));
    // The link's own entry holds no data, so these bytes can only have come from the first entry's
    // copy.
    QFile copy(tree.Extract() + QStringLiteral("/LINKS.TAR/disk1/SETUP.EXE"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("program"));
}

// One container and the limit it must run into. Choose files times bytesPerFile to be at least
// twice what the limit lets through, because the test accepts at most half of the full size on
// disc.
struct LimitCase {
    const char* name;
    // Both the format handed to the fixtures and, in capitals, the extension on the disc.
    const char* kind;
    QByteArray setting;
    int files;
    int bytesPerFile;
    bool zeros; // else bytes that do not compress
    const char* reason;
};

class ContainerLimit : public ContainerScan, public ::testing::WithParamInterface<LimitCase> { };

TEST_P(ContainerLimit, StopsTheExpansionWithTheWarningOfZipArchives)
{
    const LimitCase& c = GetParam();
    test::FileList files;
    for (int i = 0; i < c.files; ++i) {
        QByteArray content(c.bytesPerFile, '\0');
        if (!c.zeros) {
            // A xorshift generator gives the same bytes on every run, with another seed for each
            // file. The seed must not be zero, as the state would then stay zero. Content that
            // hardly compresses keeps the expansion ratio low, so that the file or size limit is
            // the one reached.
            quint32 state = 2463534242U + quint32(i);
            for (char& byte : content) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                byte = static_cast<char>(state);
            }
        }
        files.append({QStringLiteral("f%1.bin").arg(i), content});
    }
    // For "tar.xz" this gives "LIMIT.TAR.XZ".
    const QString name = QStringLiteral("LIMIT.") + QString::fromLatin1(c.kind).toUpper();
    ASSERT_TRUE(QFile::copy(fixtures.Make(QString::fromLatin1(c.kind), name, files), tree.Drive() + u'/' + name));
    // Has to be written before the scan starts.
    Settings(c.setting);

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    // However many entries are left when the limit is reached, the archive is reported once.
    EXPECT_EQ(Reasons(), QStringList {QString::fromLatin1(c.reason)}) << AllWarnings().toStdString();
    EXPECT_TRUE(Session().ScanWarnings.front().Text.startsWith(QStringLiteral("Archive ") + tree.OnDrive(name)))
        << AllWarnings().toStdString();
    qint64 written = 0;
    for (const QString& file : FilesBelow(tree.Extract()))
        written += QFileInfo(file).size();
    // Measures what really reached the disc. For TarXzBytes the full size is 4 * 512 KiB = 2 MiB,
    // so at most 1 MiB may be there, which is the limit itself; for CabinetFiles it is 1500 of
    // 3000 bytes, while ten files take 1000.
    EXPECT_LE(written, qint64(c.files) * c.bytesPerFile / 2);
}

// The last argument turns the case name into the test's suffix, so names must be unique and
// consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ContainerLimit,
                         ::testing::Values(LimitCase {"SevenZipBomb", "7z", "MaxExpansionRatio=2\n", 1, 40 << 20, true,
                                                      "expansion ratio limit"},
                                           LimitCase {"CabinetFiles", "cab", "MaxExpandedFiles=10\n", 30, 100, false,
                                                      "expanded file limit"},
                                           LimitCase {"TarXzBytes", "tar.xz", "MaxExpandedMegabytes=1\n", 4, 512 * 1024,
                                                      false, "expanded size limit"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Describes how a whole container is spoiled. The cut is made before the flip, so flipAt must lie
// within the shortened length.
struct DamageCase {
    const char* name;
    const char* kind;
    int cutFromEnd; // bytes cut off the end; 0 leaves the length
    int flipAt; // a byte changed this far into the container; -1 none
    const char* reason;
};

class DamagedContainer : public ContainerScan, public ::testing::WithParamInterface<DamageCase> { };

TEST_P(DamagedContainer, GivesTheWarningOfADamagedZipArchive)
{
    const DamageCase& c = GetParam();
    test::FileList files;
    for (int i = 0; i < 3; ++i)
        files.append({QStringLiteral("f%1.txt").arg(i), QByteArray(20000, char('a' + i))});
    QFile made(
        fixtures.Make(QString::fromLatin1(c.kind), QStringLiteral("whole.") + QString::fromLatin1(c.kind), files));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    QByteArray bytes = made.readAll();
    bytes.chop(c.cutFromEnd);
    // XOR with a value other than zero changes the byte whatever it was; 0x00 becomes 0x55, for
    // instance. The length stays the same, so only the content can give the damage away.
    if (c.flipAt >= 0)
        bytes[c.flipAt] = static_cast<char>(bytes[c.flipAt] ^ 0x55);
    const QString name = QStringLiteral("BROKEN.") + QString::fromLatin1(c.kind).toUpper();
    tree.File(name, bytes);

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(Reasons(), QStringList {QString::fromLatin1(c.reason)}) << AllWarnings().toStdString();
    EXPECT_TRUE(Session().ScanWarnings.front().Text.contains(tree.OnDrive(name))) << AllWarnings().toStdString();
}

// A 7z archive keeps its directory at the end, so a short cut there is enough to lose it. A gzip
// stream ends with eight bytes of checksum and length; cutting 30 also takes some of the
// compressed data.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedContainer,
                         ::testing::Values(DamageCase {"SevenZipCutShort", "7z", 40, -1, "damaged archive"},
                                           DamageCase {"CabinetDataChanged", "cab", 0, 150, "damaged archive"},
                                           DamageCase {"RarCutShort", "rar4", 10000, -1, "damaged archive"},
                                           DamageCase {"TarGzCutShort", "tar.gz", 30, -1, "damaged archive"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace telva
