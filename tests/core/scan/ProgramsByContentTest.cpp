#include "ContainerFixtures.h"
#include "ScanTree.h"
#include "licence/VersionIdentification.h"
#include "scan/FoundPrograms.h"
#include "scan/ScanEngine.h"
#include "shell/ScanSession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telva {
namespace {

QStringList Entries(const SessionList& list)
{
    return list.IsEmpty() ? QStringList() : list.Entries();
}

// The walk probes every file not named as a program: programs among them are kept for the audit,
// libraries, other files, links and pipes are not.
TEST(ProgramsByContent, TheWalkKeepsProgramsWhateverTheirName)
{
    test::ScanTree tree;
    const QByteArray program = test::ProgramBytes();
    QFile library(QStringLiteral(TELVA_TEST_DATA "/pe/basic64.dll"));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    tree.File(QStringLiteral("SETUP.DAT"), program);
    tree.File(QStringLiteral("Disk1/install"), program);
    tree.File(QStringLiteral("Disk1/runtime.ocx"), library.readAll());
    tree.File(QStringLiteral("Disk1/notes.dat"), QByteArray("MZ but no program"));
    tree.File(QStringLiteral("Disk1/tool.exe"), program); // named as a program: audited as before
    tree.File(QStringLiteral("Disk1/setup.msi"),
              test::ContainerFixtures::CompoundFile(
                  QByteArray("\x84\x10\x0C\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16)));
    tree.File(QStringLiteral("Disk1/data1.hdr"), QByteArray("ISc(", 4) + QByteArray(508, '\0'));
    const QByteArray drive = QFile::encodeName(tree.Drive());
    ASSERT_EQ(::symlink(QByteArray(drive + "/SETUP.DAT").constData(), QByteArray(drive + "/link.bin").constData()), 0);
    ASSERT_EQ(::mkfifo(QByteArray(drive + "/pipe.bin").constData(), 0600), 0);

    ScanEngine engine {Session()};
    ASSERT_EQ(engine.ScanFiles(tree.Drive()), ScanOutcome::Completed);
    QStringList programs = Entries(Session().ProgramsByContent);
    programs.sort();
    EXPECT_EQ(programs,
              (QStringList {tree.OnDrive(QStringLiteral("Disk1/install")), tree.OnDrive(QStringLiteral("SETUP.DAT"))}));
    // Each stays on the list its name gives it: .DAT is a video kind, a name without extension external.
    EXPECT_TRUE(Entries(Session().FoundFiles).contains(tree.OnDrive(QStringLiteral("SETUP.DAT"))));
    EXPECT_TRUE(Entries(Session().ExternalFiles).contains(tree.OnDrive(QStringLiteral("Disk1/install"))));
    EXPECT_TRUE(Entries(Session().FoundFiles).contains(tree.OnDrive(QStringLiteral("Disk1/tool.exe"))));

    // Installer formats that cannot be opened are named, each in one warning.
    QStringList warnings = engine.Warnings();
    warnings.sort();
    EXPECT_EQ(warnings, (QStringList {tree.OnDrive(QStringLiteral("Disk1/data1.hdr"))
                                          + QStringLiteral(" is an InstallShield cabinet, which cannot be opened; the "
                                                           "programs inside it are not audited."),
                                      tree.OnDrive(QStringLiteral("Disk1/setup.msi"))
                                          + QStringLiteral(" is an MSI database, which cannot be opened; the programs "
                                                           "inside it are not audited.")}));

    // A scan without such files leaves the list empty.
    test::ScanTree plain;
    plain.File(QStringLiteral("readme.txt"), QByteArray("text"));
    ASSERT_EQ(engine.ScanFiles(plain.Drive()), ScanOutcome::Completed);
    EXPECT_TRUE(Session().ProgramsByContent.IsEmpty());
}

QByteArray Utf16(const char* text)
{
    const QString unicode = QString::fromLatin1(text);
    return {reinterpret_cast<const char*>(unicode.utf16()), unicode.size() * 2};
}

// The probe's answers as an audit beside the walk takes them.
class AnswersTaken final : public FoundProgramsSink {
public:
    void ProgramsFound(std::vector<FoundProgram>, std::vector<ProgramVersionNamesRead> answers) override
    {
        for (ProgramVersionNamesRead& answer : answers) {
            if (answer.Names)
                names.insert(answer.Path, *answer.Names);
        }
    }
    QHash<QByteArray, ProgramVersionNames> names;
};

// A scan to be audited keeps the version names of the programs its probe reads whole, exactly as
// the audit would read them from the file; a program it does not hold whole is left to the audit.
// An audit beside the walk takes them instead of the session.
TEST(ProgramsByContent, TheWalkKeepsTheVersionNamesTheAuditWouldRead)
{
    const QByteArray program = test::ProgramBytes(); // "MASTER.EXE", "mastering"
    QByteArray blank = program;
    blank.replace(Utf16("MASTER.EXE"), Utf16("          ")).replace(Utf16("mastering"), Utf16("  \t      "));
    ASSERT_NE(blank, program);
    QFile file(QStringLiteral(TELVA_TEST_DATA "/pe/no_version.dll"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray noVersion = file.readAll();
    const QByteArray large = program + QByteArray(qsizetype(1) << 20, '\0');
    QFile libraryFile(QStringLiteral(TELVA_TEST_DATA "/pe/basic64.dll"));
    ASSERT_TRUE(libraryFile.open(QIODevice::ReadOnly));
    const QByteArray library = libraryFile.readAll();

    struct Case {
        const char* name;
        QString path; // below the drive; below the extract folder for a ZIP's member
        QByteArray bytes;
        bool inZip;
        bool kept;
        const char* originalFileName;
    };
    const Case cases[] = {
        {"named as a program", QStringLiteral("Disk1/TOOL.EXE"), program, false, true, "MASTER.EXE"},
        {"a program by its content", QStringLiteral("SETUP.DAT"), program, false, true, "MASTER.EXE"},
        {"no version information", QStringLiteral("NOVER.EXE"), noVersion, false, true, ""},
        {"blank names", QStringLiteral("BLANK.EXE"), blank, false, true, ""},
        {"over the search's chunk", QStringLiteral("LARGE.EXE"), large, false, false, "MASTER.EXE"},
        {"a ZIP archive's member", QStringLiteral("BUNDLE.ZIP/INNER.EXE"), program, true, true, "MASTER.EXE"},
        {"a library, never audited", QStringLiteral("runtime.ocx"), library, false, false, "MASTER.EXE"},
    };
    test::ScanTree tree;
    for (const Case& c : cases) {
        if (c.inZip)
            tree.Zip(tree.Drive() + u'/' + c.path.section(u'/', 0, 0), {{c.path.section(u'/', 1), c.bytes}});
        else
            tree.File(c.path, c.bytes);
    }
    for (const bool handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "handed to an audit beside the walk" : "kept by the session");
        AnswersTaken sink;
        ScanEngine engine {Session()};
        engine.KeepVersionNames(true);
        if (handedOver)
            engine.HandProgramsTo(&sink);
        ASSERT_EQ(engine.ScanFiles(tree.Drive()), ScanOutcome::Completed);
        const QHash<QByteArray, ProgramVersionNames>& kept = handedOver ? sink.names : Session().VersionNamesRead;
        EXPECT_EQ(handedOver ? Session().VersionNamesRead.size() : sink.names.size(), 0);

        const ComponentIndex none({});
        qsizetype keptCount = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QByteArray path = QFile::encodeName(c.inZip ? tree.InExtract(c.path) : tree.OnDrive(c.path));
            const VersionIdentity fromFile = IdentifyByVersionInfo(path, none);
            ASSERT_TRUE(fromFile.Readable);
            EXPECT_EQ(fromFile.OriginalFileName, QString::fromLatin1(c.originalFileName));
            const auto names = kept.constFind(path);
            ASSERT_EQ(names != kept.cend(), c.kept);
            if (!c.kept)
                continue;
            ++keptCount;
            EXPECT_EQ(names->OriginalFileName, fromFile.OriginalFileName);
            EXPECT_EQ(names->InternalName, fromFile.InternalName);
        }
        EXPECT_EQ(kept.size(), keptCount); // nothing else: memory counts on a large disc
    }
}

} // namespace
} // namespace telva
