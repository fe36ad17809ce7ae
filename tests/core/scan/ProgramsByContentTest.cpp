#include "ContainerFixtures.h"
#include "ScanTree.h"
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

} // namespace
} // namespace telva
