/*
 * Runs the splash screen's start-up steps to the end and checks the progress bar and the messages
 * recorded on the way. The build decides whether this program tests with a working media backend
 * or with a name that matches none. That choice has to be in the environment before the
 * application object is made.
 */
#include "RecordingServices.h"
#include "TestMain.h"

#include "shell/frmSplash.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace telva;

namespace {

// Compared as a whole, so the two spaces before "Ensure" count as well.
const QString kNoPlayback = QStringLiteral(
    "Unable to initialize media playback! Audio and video files will not be played.  Ensure that Qt Multimedia and "
    "the GStreamer plug-ins are installed.");

// The media backend is chosen once per process, so each case runs as its own program.
class SplashTest : public ::testing::TestWithParam<bool> {};

TEST_P(SplashTest, RunsToTheEndAndWarnsOnlyWithoutPlayback)
{
    const bool withBackend = GetParam();
    if (!withBackend)
        qputenv("QT_MEDIA_BACKEND", "telva-no-such-backend");
    // Comes after the environment change, since the backend is not chosen again later in the
    // process.
    test::EnsureApplication();
    test::RecordingMessages messages;

    frmSplash splash(nullptr);
    EXPECT_EQ(splash.size(), QSize(504, 304));
    EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("lblStatus"))->text(), QStringLiteral("Starting Up TELVA"));
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    splash.RunStartUpSteps();

    EXPECT_EQ(splash.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 100);
    if (withBackend) {
        EXPECT_TRUE(messages.Shown().isEmpty());
    } else {
        // Ends the test here if the list is empty, as first() below needs an element.
        ASSERT_EQ(messages.Shown().size(), 1);
        EXPECT_EQ(messages.Shown().first().text, kNoPlayback);
        EXPECT_EQ(messages.Shown().first().icon, MessageIcon::None);
    }
}

} // namespace

// Chosen at build time: TELVA_SPLASH_WITH_BACKEND is 1 or 0.
INSTANTIATE_TEST_SUITE_P(Backend, SplashTest, ::testing::Values(TELVA_SPLASH_WITH_BACKEND != 0));
