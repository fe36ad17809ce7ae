// Help > Contents of a screen's menu bar opens the help index that start-up put into the
// application folder, through the desktop seam.
#include "RecordingServices.h"
#include "TestMain.h"

#include "shell/AppPaths.h"
#include "shell/ApplicationFiles.h"
#include "shell/MenuBar.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace telva {
namespace {

class HelpContents : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qputenv("TELVA_HOME", home_.path().toUtf8());
    }
    void TearDown() override { qunsetenv("TELVA_HOME"); }

    // A new, empty application folder for each test, so the index exists just where a test
    // installs it.
    QTemporaryDir home_;
    // Neither recorder is handed to the menu bar. Both are members, so they exist before a test
    // triggers the action and still hold what was shown or opened when it checks.
    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
};

TEST_F(HelpContents, OpensTheInstalledIndex)
{
    // Has to come before the trigger, since the help index is looked for in the application
    // folder.
    InstallApplicationFiles();
    ASSERT_TRUE(QFileInfo::exists(HelpIndexFile()));
    QMainWindow screen;
    const MenuBarActions actions = BuildMenuBar(&screen, MenuBarKind::OtherScreen);
    ASSERT_TRUE(actions.HelpContents->isEnabled());
    actions.HelpContents->trigger();
    ASSERT_EQ(desktop_.Opened().size(), 1);
    // The desktop receives a URL, so it is turned back into a local path before the two files are
    // compared.
    EXPECT_EQ(QFileInfo(desktop_.Opened().first().toLocalFile()).canonicalFilePath(),
              QFileInfo(HelpIndexFile()).canonicalFilePath());
    EXPECT_TRUE(messages_.Shown().isEmpty());
}

TEST_F(HelpContents, MissingIndexSaysSo)
{
    QMainWindow screen;
    const MenuBarActions actions = BuildMenuBar(&screen, MenuBarKind::OtherScreen);
    actions.HelpContents->trigger();
    // A missing index must lead to one message and no attempt to open anything.
    EXPECT_TRUE(desktop_.Opened().isEmpty());
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_TRUE(messages_.LastText().startsWith(QStringLiteral("Could not open help file, error: ")));
}

} // namespace
} // namespace telva
