/*
 * Runs the video and audio result screens with a Qt media backend name that matches nothing, and
 * checks that they still list files but refuse to play them. Real media is made first, so a
 * refusal cannot be blamed on a bad file. Row clicks and Play presses on both screens feed one
 * message recorder, which is compared as a whole at the end.
 */
#include "AvScreenFixture.h"

#include "review/frmScanResultsAudio.h"
#include "review/frmScanResultsVideo.h"
#include "shell/Exit.h"

using namespace telva;
using namespace telva::test;

namespace {

// A computer without a multimedia backend: the screens list their files and say that they
// cannot play them, and never make a player (which would end the process).
class NoPlaybackTest : public AvScreenFixture {
protected:
    static void SetUpTestSuite()
    {
        // Qt Multimedia reads this variable when it first loads its backend, so it has to be set
        // before the application and the screens exist.
        qputenv("QT_MEDIA_BACKEND", "telva-no-such-backend");
        EnsureApplication();
    }
};

TEST_F(NoPlaybackTest, ScreensListTheirFilesAndRefuseToPlayThem)
{
    ListMedia(VideoKinds().front(), QStringLiteral("a.avi"));
    ListMovie(QStringLiteral("b.mov"), 160, 120);
    ListMedia(AudioKinds().back(), QStringLiteral("c.mp3"));

    frmScanResultsVideo video(nullptr);
    video.show();
    Grid* videoGrid = video.findChild<Grid*>(QStringLiteral("gridVideoResults"));
    ASSERT_EQ(videoGrid->Rows(), 3);
    ClickRow(videoGrid, 1);
    ClickRow(videoGrid, 2);
    QTest::mouseClick(video.findChild<QPushButton*>(QStringLiteral("cmdPlay")), Qt::LeftButton);
    EXPECT_TRUE(videoGrid->isEnabled());

    frmScanResultsAudio audio(nullptr);
    audio.show();
    Grid* audioGrid = audio.findChild<Grid*>(QStringLiteral("gridAudioResults"));
    ASSERT_EQ(audioGrid->Rows(), 2);
    ClickRow(audioGrid, 1);
    QTest::mouseClick(audio.findChild<QPushButton*>(QStringLiteral("cmdPlay")), Qt::LeftButton);

    // Five clicks give three messages: two from the video screen's three clicks, one from the
    // audio screen's two.
    EXPECT_EQ(messages_.Texts(), (QStringList{QStringLiteral("1 Could not play video file."),
                                              QStringLiteral("1 Could not play video file."),
                                              QStringLiteral("Could not play audio file.")}));
    EXPECT_EQ(video.CheckedCount(), 0);
    EXPECT_EQ(audio.CheckedCount(), 0);
    EXPECT_FALSE(video.MediaPlayer()->CanPlay());
    EXPECT_EQ(ReviewMediaPlayers().Video(QString()), 0);
    EXPECT_EQ(ReviewMediaPlayers().Audio(QString()), 0);
}

} // namespace
