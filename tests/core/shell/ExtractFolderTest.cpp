/*
 * Runs ResetExtractFolder on real folders and checks what is left on disk, which messages were
 * shown, which exit codes were asked for and which progress steps were reported. The fixture
 * points TELVA_HOME at a temporary folder, so the extract folder of a test lies inside it, and the
 * recorders hold what the code under test shows and ends. A test builds its tree, calls Reset()
 * once and compares. Tests that block deletion change permissions or file flags, and TearDown has
 * to undo these before the temporary folder can be removed.
 */
#include "shell/ExtractFolder.h"

#include "RecordingServices.h"
#include "shell/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace telva {
namespace {

using test::RecordingDesktop;
using test::RecordingMessages;

void MakeFile(const QString& path)
{
    QFile file(path);
    // A failed ASSERT returns from this helper only; the test that called it goes on with the
    // failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write("content");
}

QStringList Entries(const QString& folder)
{
    // Without Hidden a left-over .HIDDEN would go unnoticed, and without System a broken link
    // would, so an empty list here really means an empty folder.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

class ResetExtract : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qputenv("TELVA_HOME", QFile::encodeName(home_.path()));
    }
    void TearDown() override
    {
        // TearDown runs before home_ is destroyed, also after a failed ASSERT. The immutable flag
        // has to be off by then, or QTemporaryDir could not delete the tree.
        for (const QString& path : std::as_const(immutable_))
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        // Gives back the write permission that FileThatCannotBeDeletedEndsTheProgram takes away;
        // without it the entries of home_ could not be removed.
        QFile::setPermissions(home_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qunsetenv("TELVA_HOME");
    }
    bool Reset()
    {
        return ResetExtractFolder([this](int value, const QString& text) { progress_.emplace_back(value, text); });
    }
    // The folder is read from ApplicationFolder() at the time of the call, so TELVA_HOME must
    // still have the value that Reset() ran with.
    [[nodiscard]] QString FailureText(int number) const
    {
        return QStringLiteral("Error deleting and creating temp extract folder. Error #") + QString::number(number) +
               QStringLiteral(" Make sure all files in ") + ApplicationFolder() + QDir::separator() +
               QStringLiteral("extract are deleted before running TELVA again.  Can not continue.");
    }

    QTemporaryDir home_;
    // Files that carry the immutable flag; whatever is added here is released by TearDown.
    QStringList immutable_;
    std::vector<std::pair<int, QString>> progress_;
    RecordingMessages messages_;
    RecordingDesktop desktop_;
};

TEST_F(ResetExtract, EmptiesTheFolderReadOnlyEntriesIncludedAndShowsProgress)
{
    const QString extract = ExtractFolder();
    ASSERT_TRUE(QDir().mkpath(extract + QStringLiteral("/DISC/SUB")));
    MakeFile(extract + QStringLiteral("/DISC/SUB/READONLY.TXT"));
    MakeFile(extract + QStringLiteral("/.HIDDEN"));
    ASSERT_TRUE(QFile::setPermissions(extract + QStringLiteral("/DISC/SUB/READONLY.TXT"), QFile::ReadOwner));
    // On POSIX systems a file is deleted by writing to its folder, so this permission blocks the
    // deletion more than the one of the file. It comes last because no file could be made in the
    // folder afterwards.
    ASSERT_TRUE(QFile::setPermissions(extract + QStringLiteral("/DISC/SUB"), QFile::ReadOwner | QFile::ExeOwner));
    // A link in an archive copy goes; what it points to stays.
    const QString outside = home_.filePath(QStringLiteral("keep.txt"));
    MakeFile(outside);
    ASSERT_TRUE(QFile::link(outside, extract + QStringLiteral("/DISC/LINK")));
    // This link leads to the folder that holds extract itself. Following it would delete keep.txt
    // and come back to extract.
    ASSERT_TRUE(QFile::link(home_.path(), extract + QStringLiteral("/DISC/HOME")));

    EXPECT_TRUE(Reset());
    EXPECT_TRUE(QFileInfo(extract).isDir());
    EXPECT_TRUE(Entries(extract).isEmpty());
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(messages_.Shown().isEmpty());
    EXPECT_FALSE(desktop_.Ended());
    const QString text = QStringLiteral("Removing de-archived files...");
    // The comparison is exact: three calls in this order, all with the same text.
    EXPECT_EQ(progress_, (std::vector<std::pair<int, QString>>{{1, text}, {50, text}, {99, text}}));
}

// Folders are read on several threads and their files shared out: a tree wide and deep, with
// folders of one file and of hundreds, is removed whole, deepest folders first.
TEST_F(ResetExtract, EmptiesAWideAndDeepTree)
{
    const QString extract = ExtractFolder();
    QString deep = extract + QStringLiteral("/DEEP");
    for (int level = 0; level < 12; ++level) {
        deep += QStringLiteral("/L%1").arg(level);
        ASSERT_TRUE(QDir().mkpath(deep));
        MakeFile(deep + QStringLiteral("/F.TXT"));
    }
    for (int folder = 0; folder < 20; ++folder) {
        const QString wide = extract + QStringLiteral("/WIDE/W%1").arg(folder);
        ASSERT_TRUE(QDir().mkpath(wide + QStringLiteral("/EMPTY")));
        // Folder n gets n * 20 files: W0 none, W1 20, W19 380, together 3800.
        for (int file = 0; file < folder * 20; ++file)
            MakeFile(wide + QStringLiteral("/F%1.TXT").arg(file));
    }

    EXPECT_TRUE(Reset());
    EXPECT_TRUE(QFileInfo(extract).isDir());
    EXPECT_TRUE(Entries(extract).isEmpty());
    EXPECT_TRUE(messages_.Shown().isEmpty());
}

TEST_F(ResetExtract, MissingFolderOfAFreshInstallationIsCreated)
{
    ASSERT_FALSE(QFile::exists(ExtractFolder()));
    EXPECT_TRUE(Reset());
    EXPECT_TRUE(QFileInfo(ExtractFolder()).isDir());
    EXPECT_TRUE(messages_.Shown().isEmpty());
    EXPECT_FALSE(desktop_.Ended());
}

TEST_F(ResetExtract, FileThatCannotBeDeletedEndsTheProgram)
{
    const QString extract = ExtractFolder();
    ASSERT_TRUE(QDir().mkpath(extract + QStringLiteral("/DISC")));
    const QString locked = extract + QStringLiteral("/DISC/LOCKED.DAT");
    MakeFile(locked);
    MakeFile(extract + QStringLiteral("/OTHER.TXT"));
    int expected = 0;
#ifdef Q_OS_UNIX
    if (::geteuid() == 0) {
        // Permissions do not stop root; an immutable file does.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), locked}) != 0)
            GTEST_SKIP() << "running as root and chattr +i is not available here: no way to make an undeletable file";
        immutable_.append(locked);
        // Deleting an immutable file fails with EPERM, while a folder without write permission
        // gives EACCES; the number is part of the expected message.
        expected = EPERM;
    } else {
        // The folder that holds extract cannot lose its entry.
        ASSERT_TRUE(QFile::setPermissions(home_.path(), QFile::ReadOwner | QFile::ExeOwner));
        expected = EACCES;
    }
#else
    GTEST_SKIP() << "needs a POSIX way to make an undeletable file";
#endif

    EXPECT_FALSE(Reset());
    // Stops here if nothing was shown, as first() below needs an entry.
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(messages_.LastText(), FailureText(expected));
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Error);
    EXPECT_EQ(desktop_.ExitCodes(), QList<int>{1});
    // Everything else was deleted all the same.
    EXPECT_FALSE(QFile::exists(extract + QStringLiteral("/OTHER.TXT")));
}

TEST_F(ResetExtract, FolderThatCannotBeCreatedEndsTheProgram)
{
    // An application folder that is a file leaves no place for the extract folder.
    const QString file = home_.filePath(QStringLiteral("not-a-folder"));
    MakeFile(file);
    // Replaces the value from SetUp before Reset() and FailureText() read it. A path that goes
    // through a regular file fails with ENOTDIR.
    qputenv("TELVA_HOME", QFile::encodeName(file));
    EXPECT_FALSE(Reset());
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(messages_.LastText(), FailureText(ENOTDIR));
    EXPECT_EQ(desktop_.ExitCodes(), QList<int>{1});
}

} // namespace
} // namespace telva
