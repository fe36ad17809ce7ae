/*
 * Tests how the help pages get from an installation into the application folder. The fixture
 * builds a small installed tree in one temporary folder and points TELVA_HOME at another. The
 * tests install, change files on either side, install again and judge the outcome by the returned
 * Source, FilesCopied and Failures and by the content of the copies. The last test does without
 * the fixture and takes the real documentation pages. TELVA_HOME belongs to the whole process, so
 * it is set before the install and cleared afterwards.
 */
#include "shell/ApplicationFiles.h"

#include "TestMain.h"
#include "shell/AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace telva {
namespace {

// Creates missing parent folders and replaces an existing file. Without a valid time the file
// keeps the time of writing. A failed ASSERT here ends this helper, not the test that called it.
void WriteFile(const QString& path, const QByteArray& content, const QDateTime& modified = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(content);
    if (modified.isValid()) {
        // setFileTime needs an open file, so this happens before the destructor closes it.
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

// Gives an empty array for a file that cannot be opened. The pages of these tests all have
// content, so a missing copy still fails the comparison.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An installed program: <prefix>/bin beside <prefix>/share/telva/documentation, and an
// application folder of its own in TELVA_HOME.
class InstalledHelp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(prefix_.isValid() && home_.isValid());
        qputenv("TELVA_HOME", home_.path().toUtf8());
        QDir().mkpath(ProgramFolder());
        // These three files are the base of the counts below: a first install copies 3, and a
        // blocked one reports 3 failures.
        WriteFile(Installed(QStringLiteral("help_index.htm")), "index", Installed_);
        WriteFile(Installed(QStringLiteral("scan.htm")), "scan", Installed_);
        WriteFile(Installed(QStringLiteral("images/main-menu.png")), "picture", Installed_);
    }
    void TearDown() override { qunsetenv("TELVA_HOME"); }

    QString ProgramFolder() const { return prefix_.filePath(QStringLiteral("bin")); }
    QString Installed(const QString& name) const
    {
        return prefix_.filePath(QStringLiteral("share/telva/documentation/") + name);
    }
    QString Copied(const QString& name) const { return home_.filePath(QStringLiteral("documentation/") + name); }

    // Ten days back leaves room on both sides: a page updated to five days later or five days
    // earlier still has a time in the past that differs from its copy.
    const QDateTime Installed_ = QDateTime::currentDateTime().addDays(-10);
    QTemporaryDir prefix_;
    QTemporaryDir home_;
};

TEST_F(InstalledHelp, AFreshApplicationFolderReceivesEveryPageAndPictureFromTheDataFolder)
{
    const ApplicationFilesResult result = InstallApplicationFiles(ProgramFolder());
    EXPECT_TRUE(result.Succeeded());
    // Canonical paths are compared because the source may be reached through a link or a path with
    // dots in it.
    EXPECT_EQ(QFileInfo(result.Source).canonicalFilePath(),
              QFileInfo(prefix_.filePath(QStringLiteral("share/telva/documentation"))).canonicalFilePath());
    EXPECT_EQ(result.FilesCopied, 3);
    EXPECT_EQ(ReadFile(HelpIndexFile()), "index");
    EXPECT_EQ(ReadFile(Copied(QStringLiteral("scan.htm"))), "scan");
    EXPECT_EQ(ReadFile(Copied(QStringLiteral("images/main-menu.png"))), "picture");
}

// Pages already in place are left alone at every start; missing ones come back, and an updated
// installation (a page older or newer than the copy) replaces its copy.
TEST_F(InstalledHelp, OnlyMissingAndChangedPagesAreCopiedAgain)
{
    ASSERT_TRUE(InstallApplicationFiles(ProgramFolder()).Succeeded());

    const ApplicationFilesResult again = InstallApplicationFiles(ProgramFolder());
    EXPECT_TRUE(again.Succeeded());
    EXPECT_EQ(again.FilesCopied, 0);

    struct Case {
        const char* Page;
        QByteArray Update;
        QDateTime Modified;
    };
    // The second page is older than its copy, as after going back to an earlier edition. A rule
    // that copies just newer files would leave the wrong picture in place.
    const Case cases[] = {
        {"scan.htm", "scan, newer edition", Installed_.addDays(5)},
        {"images/main-menu.png", "picture, older edition", Installed_.addDays(-5)},
    };
    for (const Case& change : cases)
        WriteFile(Installed(QLatin1String(change.Page)), change.Update, change.Modified);
    ASSERT_TRUE(QFile::remove(HelpIndexFile()));

    const ApplicationFilesResult update = InstallApplicationFiles(ProgramFolder());
    EXPECT_TRUE(update.Succeeded());
    // The two updated pages and the removed index make three.
    EXPECT_EQ(update.FilesCopied, 3);
    EXPECT_EQ(ReadFile(HelpIndexFile()), "index");
    for (const Case& change : cases)
        EXPECT_EQ(ReadFile(Copied(QLatin1String(change.Page))), change.Update) << change.Page;
}

// The package installs its files read-only; the copies must still be replaceable later.
TEST_F(InstalledHelp, ReadOnlyInstalledPagesGiveReplaceableCopies)
{
    // Takes the owner's write permission from the installed page. If the copy took over these
    // permissions, the next edition could not be written over it.
    ASSERT_TRUE(QFile::setPermissions(Installed(QStringLiteral("scan.htm")), QFile::ReadOwner | QFile::ReadOther));
    ASSERT_TRUE(InstallApplicationFiles(ProgramFolder()).Succeeded());
    EXPECT_TRUE(QFileInfo(Copied(QStringLiteral("scan.htm"))).permissions() & QFile::WriteOwner);

    // This gives back write access to the installed page, so that the test itself can put the
    // second edition there.
    QFile::setPermissions(Installed(QStringLiteral("scan.htm")), QFile::ReadOwner | QFile::WriteOwner);
    WriteFile(Installed(QStringLiteral("scan.htm")), "scan, second edition", Installed_.addDays(1));
    EXPECT_TRUE(InstallApplicationFiles(ProgramFolder()).Succeeded());
    EXPECT_EQ(ReadFile(Copied(QStringLiteral("scan.htm"))), "scan, second edition");
}

TEST_F(InstalledHelp, AnApplicationFolderThatCannotTakeTheHelpIsReportedNotFatal)
{
    // A file where the documentation folder should be: nothing can be written below it.
    WriteFile(home_.filePath(QStringLiteral("documentation")), "not a folder");
    const ApplicationFilesResult result = InstallApplicationFiles(ProgramFolder());
    EXPECT_FALSE(result.Succeeded());
    // Each of the three files is tried and reported; the first failure does not end the run.
    EXPECT_EQ(result.Failures.size(), 3);
    EXPECT_EQ(result.FilesCopied, 0);
}

TEST_F(InstalledHelp, ADataFolderWithoutTheIndexIsPassedOverForTheNextSource)
{
    // The index decides whether a folder counts as a source. The other two files stay in the first
    // folder and must not be mixed with those of the second.
    ASSERT_TRUE(QFile::remove(Installed(QStringLiteral("help_index.htm"))));
    QTemporaryDir second;
    WriteFile(second.filePath(QStringLiteral("help_index.htm")), "second source");

    const ApplicationFilesResult result =
        InstallApplicationFilesFrom({prefix_.filePath(QStringLiteral("share/telva/documentation")), second.path()},
                                    home_.filePath(QStringLiteral("documentation")));
    EXPECT_EQ(result.Source, second.path());
    EXPECT_EQ(ReadFile(HelpIndexFile()), "second source");
    EXPECT_FALSE(QFileInfo::exists(Copied(QStringLiteral("scan.htm"))));

    const ApplicationFilesResult none = InstallApplicationFilesFrom({home_.filePath(QStringLiteral("nowhere"))},
                                                                    home_.filePath(QStringLiteral("documentation")));
    // With no usable source there is nothing to copy, and that counts as a failure, not as an
    // install of zero files.
    EXPECT_TRUE(none.Source.isEmpty());
    EXPECT_FALSE(none.Succeeded());
}

// The program as started from its build tree: no share/telva beside it, so the pages come from
// the source tree, and Help -> Contents finds its index in the application folder.
TEST(BuildTreeHelp, TheProgramRunFromItsBuildTreeTakesTheSourceTreePages)
{
    test::EnsureApplication();
    QTemporaryDir home;
    qputenv("TELVA_HOME", home.path().toUtf8());
    const ApplicationFilesResult result = InstallApplicationFiles();
    // There is no fixture to clear the variable here. The checks below therefore build their paths
    // from home.
    qunsetenv("TELVA_HOME");

    EXPECT_TRUE(result.Succeeded()) << qPrintable(result.Failures.join(QLatin1Char(' ')));
    EXPECT_TRUE(QFileInfo(result.Source).isDir());
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("documentation/help_index.htm"))).isFile());
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("documentation/telva.css"))).isFile());
    // A lower bound, so that pages can be added to the documentation without a change here; the
    // index and the style sheet alone would not be enough.
    EXPECT_GT(result.FilesCopied, 2);
}

} // namespace
} // namespace telva
