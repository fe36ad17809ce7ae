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
        DriveList::AddDrive(disc1_);
        DriveList::AddDrive(disc2_ + QDir::separator());
        DriveList::AddDrive(disc1_);
    }
    void TearDown() override { DriveList::ClearAddedDrives(); }

    QTemporaryDir folder_;
    QString disc1_;
    QString disc2_;
};

TEST_F(DriveListTest, AddedFoldersComeFirstOnceEachThenTheMountedVolumes)
{
    DriveList list;
    ASSERT_GE(list.count(), 3);
    EXPECT_EQ(list.itemText(0), disc1_);
    EXPECT_EQ(list.itemText(1), disc2_);
    EXPECT_NE(list.findText(disc1_), -1);
    EXPECT_EQ(list.findText(disc2_, Qt::MatchFixedString | Qt::MatchCaseSensitive), 1);
    // Every ready volume of the machine is offered.
    const QStorageInfo root = QStorageInfo::root();
    EXPECT_NE(list.findText(DriveList::DriveText(root.rootPath())), -1);
    EXPECT_EQ(list.Drive(), disc1_);
}

TEST_F(DriveListTest, SetDriveTakesAnySpellingOfAReadyDrive)
{
    DriveList list;
    EXPECT_TRUE(list.SetDrive(disc2_ + QDir::separator()));
    EXPECT_EQ(list.Drive(), disc2_);
    EXPECT_EQ(list.currentIndex(), 1);

    EXPECT_FALSE(list.SetDrive(QStringLiteral("Nowt")));
    EXPECT_FALSE(list.SetDrive(QString()));
    EXPECT_EQ(list.Drive(), disc2_);

    // A folder that has gone is no longer ready.
    ASSERT_TRUE(QDir(disc1_).removeRecursively());
    EXPECT_FALSE(list.SetDrive(disc1_));
    EXPECT_EQ(list.Drive(), disc2_);
}

TEST_F(DriveListTest, RefreshKeepsTheCurrentDrive)
{
    DriveList list;
    ASSERT_TRUE(list.SetDrive(disc2_));
    list.Refresh();
    EXPECT_EQ(list.Drive(), disc2_);
}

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
