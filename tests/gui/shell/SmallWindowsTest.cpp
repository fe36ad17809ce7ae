/*
 * Runs the about window, the progress box, the pause and the menu bar as real widgets and reads
 * the results back from child widgets and actions found by object name. The windows are reached
 * through free functions that hand out a current window, so the fixture calls DeleteSmallWindows
 * after each test to keep one test's windows out of the next. Positions are given in pixels, with
 * the twips they come from beside them, at 15 twips to the pixel. The version text is checked in a
 * suite of its own that needs no application object.
 */
#include "shell/SmallWindows.h"

#include "RecordingServices.h"
#include "TestMain.h"
#include "shell/MenuBar.h"
#include "shell/frmAbout.h"
#include "shell/frmProgressBox.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace telva;

namespace {

class SmallWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }
    // Runs before the fixture's members are destroyed, so the windows go while both recorders are
    // still there.
    void TearDown() override { DeleteSmallWindows(); }

    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
};

// Three version numbers and the whole text expected for them.
struct VersionCase {
    int major;
    int minor;
    int revision;
    const char* text;
};

class AboutVersionTest : public ::testing::TestWithParam<VersionCase> { };

// The minor number and the revision are joined as plain digits, without a separator or padding: 2,
// 3, 4 gives v2.34 and 1, 10, 3 gives v1.103. The text can't be split back into its parts, since
// 3, 2, 15 and 3, 21, 5 would both read v3.215.
TEST_P(AboutVersionTest, MinorAndRevisionAreJoined)
{
    const VersionCase& c = GetParam();
    EXPECT_EQ(AppVersionText(c.major, c.minor, c.revision), QString::fromLatin1(c.text));
}

INSTANTIATE_TEST_SUITE_P(Versions, AboutVersionTest,
                         ::testing::Values(VersionCase {2, 3, 4, "TELVA v2.34"}, VersionCase {1, 10, 3, "TELVA v1.103"},
                                           VersionCase {1, 0, 0, "TELVA v1.00"},
                                           VersionCase {3, 2, 15, "TELVA v3.215"}));

TEST_F(SmallWindowsTest, AboutOpensFromTheHelpMenuCentredOverItsCaller)
{
    QMainWindow screen;
    const MenuBarActions menu = BuildMenuBar(&screen, MenuBarKind::OtherScreen);
    screen.setGeometry(100, 80, 629, 394);
    screen.show();
    // The caller has to be on screen first, because the about window is placed by the caller's
    // frame.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));

    // trigger() runs directly connected slots before it returns, so the window can be asked for on
    // the next line without waiting.
    menu.HelpAbout->trigger();
    QWidget* about = AboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("TELVA - About"));
    EXPECT_EQ(about->size(), QSize(500, 299));
    const QPoint offset = about->frameGeometry().center() - screen.frameGeometry().center();
    // Halving odd sizes may leave one pixel either way.
    EXPECT_LE(qAbs(offset.x()), 1);
    EXPECT_LE(qAbs(offset.y()), 1);
    const auto* version = about->findChild<QLabel*>(QStringLiteral("lblAppVersion"));
    ASSERT_NE(version, nullptr);
    // The expected text is built from the build's own version macros, so a new release number
    // needs no change here.
    EXPECT_EQ(version->text(), AppVersionText(TELVA_VERSION_MAJOR, TELVA_VERSION_MINOR, TELVA_VERSION_REVISION));
}

TEST_F(SmallWindowsTest, AboutEntranceEndsAtItsPlaceAndReplaysOnActivation)
{
    frmAbout about(nullptr);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    auto* version = about.findChild<QLabel*>(QStringLiteral("lblAppVersion"));
    auto* copyright = about.findChild<QLabel*>(QStringLiteral("lblCopyright"));
    auto* notice = about.findChild<QLabel*>(QStringLiteral("lblCopyrightNotice"));
    ASSERT_TRUE(version && copyright && notice);

    // Watch the run from its start: the labels leave the window first.
    int versionMost = 0;
    // Starts at 0, so it records a value only once the notice has gone past the left edge of the
    // window.
    int noticeLeast = 0;
    QTimer watch;
    // The watch samples the label positions about every millisecond, but a timer fires only while
    // events are processed. The checks straight after PlayEntrance therefore need it to run events
    // during the movement and to return when the movement is over.
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        versionMost = qMax(versionMost, version->x());
        noticeLeast = qMin(noticeLeast, notice->x());
    });
    watch.start();
    about.PlayEntrance();

    // 8000 / 15 = 533.3, which lies beyond the window's width of 500, so the version label really
    // starts outside on the right.
    EXPECT_EQ(versionMost, 533); // 8000 twips
    EXPECT_LT(noticeLeast, -400);
    EXPECT_EQ(version->x(), 353); // 5300 twips
    EXPECT_EQ(copyright->x(), 353);
    EXPECT_EQ(notice->x(), 9); // 136 twips

    // Switching away and back replays the entrance.
    QWidget other;
    other.show();
    other.activateWindow();
    // The window must have lost activation first, otherwise activating it again would change
    // nothing and start no replay.
    QTRY_VERIFY(!about.isActiveWindow());
    // Cleared because the first run left 533 here, which would satisfy the wait below without a
    // replay.
    versionMost = 0;
    about.activateWindow();
    // Wait for the far position before the final ones: the labels already rest at 9 and 353 until
    // the replay begins, so those two checks alone would prove nothing.
    QTRY_COMPARE(versionMost, 533);
    QTRY_COMPARE(notice->x(), 9);
    QTRY_COMPARE(version->x(), 353);
    watch.stop();
}

TEST_F(SmallWindowsTest, DoubleClickOnThePictureShowsTheCredits)
{
    frmAbout about(nullptr);
    about.show();
    auto* notice = about.findChild<QLabel*>(QStringLiteral("lblCopyrightNotice"));
    auto* picture = about.findChild<QLabel*>(QStringLiteral("picTelva"));
    ASSERT_TRUE(notice && picture);
    const QString before = notice->text();
    // The point is in the picture's own coordinates, not the window's.
    QTest::mouseDClick(picture, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_NE(notice->text(), before);
    // -300 / 15 = -20 and 4000 / 15 = 266.7, so twips are rounded to the nearest pixel and not cut
    // off.
    EXPECT_EQ(notice->pos(), QPoint(-20, 267)); // left -300, top 4000 twips
    // The alignment is a set of flags, so this tests the horizontal one and leaves the vertical
    // one open.
    EXPECT_TRUE(notice->alignment() & Qt::AlignHCenter);
}

TEST_F(SmallWindowsTest, ProgressShowsCentredUpdatesAndCloses)
{
    ShowProgress(50, QStringLiteral("Removing de-archived files..."));
    QWidget* box = ProgressBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->size(), QSize(369, 57));
    EXPECT_EQ(box->findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->value(), 50);
    EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("lblStatus"))->text(),
              QStringLiteral("Removing de-archived files..."));
    // With no caller passed in, the box is centred on the primary screen.
    EXPECT_EQ(box->frameGeometry().center(), QGuiApplication::primaryScreen()->geometry().center());

    // The pointer from the first call is used again, so a second ShowProgress has to update the
    // same box instead of making a new one. CloseProgress likewise has to leave the widget alive,
    // as its visibility is read afterwards.
    ShowProgress(99, QStringLiteral("Populating list..."));
    EXPECT_EQ(box->findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->value(), 99);
    CloseProgress();
    EXPECT_FALSE(box->isVisible());
}

TEST_F(SmallWindowsTest, PauseWaitsAndLetsEventsRun)
{
    bool ran = false;
    // Due well inside the 40 ms pause, so it has run by the end only if Pause processes events
    // while it waits.
    QTimer::singleShot(5, [&ran] { ran = true; });
    QElapsedTimer clock;
    clock.start();
    Pause(40);
    // The comparison is strict: a reading of exactly 40 ms fails, so the pause has to run past its
    // time.
    EXPECT_GT(clock.elapsed(), 40);
    EXPECT_TRUE(ran);
}

struct MenuItemCase {
    const char* name;
    const char* caption; // on the main menu and the wizard screens
    const char* maintenanceCaption; // on the reference-data screens
    // True for items that other screens still show, but disabled.
    bool onlyOnMainMenu;
};

// The two captions differ just in the access key, and just for Scan Disc (C or S) and Options (P
// or O).
const MenuItemCase kMenuItems[] = {
    {"mnuFileExit", "E&xit", "E&xit", false},
    {"mnuScanDisc", "S&can Disc", "&Scan Disc", true},
    {"mnuReports", "&Reports", "&Reports", true},
    {"mnuLicenses", "&Licenses", "&Licenses", true},
    {"mnuApplications", "&Applications", "&Applications", true},
    {"mnuClients", "&Clients", "&Clients", true},
    {"mnuOptions", "O&ptions", "&Options", false},
    {"mnuHelpContents", "&Contents", "&Contents", false},
    {"mnuHelpAbout", "&About", "&About", false},
};

TEST_F(SmallWindowsTest, MenuBarActsOnlyOnTheMainMenuForScreenItems)
{
    QMainWindow mainMenu;
    QMainWindow otherScreen;
    QMainWindow maintenanceScreen;
    BuildMenuBar(&mainMenu, MenuBarKind::MainMenu);
    BuildMenuBar(&otherScreen, MenuBarKind::OtherScreen);
    BuildMenuBar(&maintenanceScreen, MenuBarKind::Maintenance);
    for (const MenuItemCase& item : kMenuItems) {
        SCOPED_TRACE(item.name);
        const QString name = QString::fromLatin1(item.name);
        for (QMainWindow* window : {&mainMenu, &otherScreen, &maintenanceScreen}) {
            // Looked up by object name below each window, so the three menu bars need actions of
            // their own.
            const auto* action = window->findChild<QAction*>(name);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->text(),
                      QString::fromLatin1(window == &maintenanceScreen ? item.maintenanceCaption : item.caption));
            // mnuReports is enabled on the main menu and disabled on the other two windows, while
            // mnuFileExit is enabled on all three.
            const bool expectEnabled = window == &mainMenu || !item.onlyOnMainMenu;
            EXPECT_EQ(action->isEnabled(), expectEnabled);
        }
    }
}

} // namespace
