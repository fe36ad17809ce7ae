/*
 * Checks which drives the list offers and which it accepts, using two temporary folders that stand
 * beside whatever discs the machine has. Added folders are static state shared by all lists, so
 * SetUp registers them before a list is built and TearDown clears them. Expectations are worked
 * out from the machine's real volumes where these matter, so the tests hold with or without a disc
 * drive.
 */
#include "shell/DriveList.h"

#include "TestMain.h"

#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace telva {
namespace {

class DriveListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("disc1")));
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("disc2")));
        disc1_ = QDir::toNativeSeparators(folder_.filePath(QStringLiteral("disc1")));
        disc2_ = QDir::toNativeSeparators(folder_.filePath(QStringLiteral("disc2")));
        // Three calls for two folders: disc2 is given with a trailing separator and disc1 twice.
        // The list must still show each folder once, without the separator.
        DriveList::AddDrive(disc1_);
        DriveList::AddDrive(disc2_ + QDir::separator());
        DriveList::AddDrive(disc1_);
    }
    void TearDown() override { DriveList::ClearAddedDrives(); }

    QTemporaryDir folder_;
    QString disc1_;
    QString disc2_;
};

TEST_F(DriveListTest, DiscsComeFirstThenTheAddedFoldersOnceEach)
{
    DriveList list;
    DriveList media;
    // A second list does the probing because SelectFirstMedium changes the selection, and the
    // first one must keep its initial choice for the last check. Without a medium the offset is 0
    // and the list must hold exactly the two folders.
    const int discs = media.SelectFirstMedium() ? list.count() - 2 : 0;
    ASSERT_EQ(list.count(), discs + 2);
    EXPECT_EQ(list.itemText(discs), disc1_);
    EXPECT_EQ(list.itemText(discs + 1), disc2_);
    EXPECT_EQ(list.Drive(), list.itemText(0));
}

// The machine's own volumes hold no disc: the root, the kernel's and the packages' file
// systems and the boot partition are never offered, nor is the root as a folder.
TEST_F(DriveListTest, OffersNoSystemOrPseudoVolume)
{
    // Even an explicit request to add the root must not bring it into the list.
    DriveList::AddDrive(QStringLiteral("/"));
    DriveList list;
    EXPECT_EQ(list.findText(QStringLiteral("/")), -1);
    const QStringList pseudo {QStringLiteral("proc"),    QStringLiteral("sysfs"),    QStringLiteral("tmpfs"),
                              QStringLiteral("overlay"), QStringLiteral("squashfs"), QStringLiteral("devtmpfs"),
                              QStringLiteral("cgroup2")};
    // Counts the volumes that were really tested, so the loop cannot pass by finding none.
    int looked = 0;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Turns the mount path into the spelling the list uses, otherwise findText would miss an
        // entry that is there.
        const QString text = DriveList::DriveText(volume.rootPath());
        if (pseudo.contains(QString::fromLatin1(volume.fileSystemType())) || text == QLatin1String("/boot")
            || text.startsWith(QLatin1String("/proc")) || text.startsWith(QLatin1String("/sys"))) {
            ++looked;
            EXPECT_EQ(list.findText(text), -1) << text.toStdString() << " " << volume.fileSystemType().toStdString();
        }
    }
    EXPECT_GT(looked, 0) << "every Linux machine mounts /proc";
    for (const char* system : {"/", "/proc", "/sys/kernel", "/boot", "/snap/core/1", "/run/user/0"})
        EXPECT_TRUE(DriveList::IsSystemRoot(QLatin1String(system))) << system;
    // These lie close to system paths but may hold a master: /run/media counts as a folder while
    // /run/user above does not.
    for (const char* folder : {"/media/cdrom0", "/run/media/op/DISC", "/home/op/master", "/tmp/disc"})
        EXPECT_FALSE(DriveList::IsSystemRoot(QLatin1String(folder))) << folder;
}

TEST_F(DriveListTest, SelectFirstMediumSelectsNoFolder)
{
    DriveList list;
    // Either branch may run, depending on the machine. With no medium the selection is cleared and
    // does not fall back to an added folder.
    if (list.SelectFirstMedium()) {
        EXPECT_NE(list.Drive(), disc1_);
    } else {
        EXPECT_EQ(list.currentIndex(), -1);
        EXPECT_TRUE(list.Drive().isEmpty());
    }
}

TEST_F(DriveListTest, SetDriveTakesAnySpellingOfAReadyDrive)
{
    DriveList list;
    // The separator is dropped on the way in, so Drive returns the listed spelling.
    EXPECT_TRUE(list.SetDrive(disc2_ + QDir::separator()));
    EXPECT_EQ(list.Drive(), disc2_);

    // An unknown name or a null string is refused, and a refusal leaves the current drive as it
    // was. The checks below rely on the same rule.
    EXPECT_FALSE(list.SetDrive(QStringLiteral("Nowt")));
    EXPECT_FALSE(list.SetDrive(QString()));
    EXPECT_EQ(list.Drive(), disc2_);

    // A folder that has gone is no longer ready.
    ASSERT_TRUE(QDir(disc1_).removeRecursively());
    EXPECT_FALSE(list.SetDrive(disc1_));
    EXPECT_EQ(list.Drive(), disc2_);

    // A folder not listed yet, as a default device saved on an earlier run, is taken while it exists.
    const QString unlisted = QDir::toNativeSeparators(folder_.filePath(QStringLiteral("unlisted")));
    // The same path is refused before the folder exists and taken afterwards, so existence is
    // looked up at each call.
    EXPECT_FALSE(list.SetDrive(unlisted));
    ASSERT_TRUE(QDir().mkpath(unlisted));
    EXPECT_TRUE(list.SetDrive(unlisted));
    EXPECT_EQ(list.Drive(), unlisted);
    // The root exists too, yet it is refused as a system volume.
    EXPECT_FALSE(list.SetDrive(QStringLiteral("/")));
    EXPECT_EQ(list.Drive(), unlisted);
}

TEST_F(DriveListTest, RefreshKeepsTheCurrentDrive)
{
    DriveList list;
    // disc2 comes after disc1, so a refresh that simply returned to the first entry would be
    // noticed.
    ASSERT_TRUE(list.SetDrive(disc2_));
    list.Refresh();
    EXPECT_EQ(list.Drive(), disc2_);
}

// On Windows the text is a lower-case letter and colon, so "D:\" gives "d:" and RootPath puts the
// backslash back. Elsewhere the trailing slash is dropped and restored, except for "/", which is
// the same in both forms.
TEST(DriveText, NamesADriveAndItsRoot)
{
#ifdef Q_OS_WIN
    EXPECT_EQ(DriveList::DriveText(QStringLiteral("D:\\")), QStringLiteral("d:"));
    EXPECT_EQ(DriveList::DriveText(QStringLiteral("E:/")), QStringLiteral("e:"));
    EXPECT_EQ(DriveList::RootPath(QStringLiteral("d:")), QStringLiteral("d:\\"));
#else
    EXPECT_EQ(DriveList::DriveText(QStringLiteral("/media/cdrom0/")), QStringLiteral("/media/cdrom0"));
    EXPECT_EQ(DriveList::DriveText(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(DriveList::RootPath(QStringLiteral("/media/cdrom0")), QStringLiteral("/media/cdrom0/"));
    EXPECT_EQ(DriveList::RootPath(QStringLiteral("/")), QStringLiteral("/"));
#endif
}

} // namespace
} // namespace telva
