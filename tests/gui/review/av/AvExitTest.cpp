/*
 * Plays media from the extract folder in the video and audio screens, then runs the application's
 * exit and checks that no played file is still open and the folder is empty. Open files are read
 * from the process's own descriptor table, so the result doesn't depend on what the players
 * report. The screens also put hooks into a shared set that exit can reach, and the tests check
 * that a hook goes with its own screen and no other.
 */
#include "AvScreenFixture.h"

#include "review/frmScanResultsAudio.h"
#include "review/frmScanResultsVideo.h"
#include "shell/AppPaths.h"
#include "shell/Exit.h"

#include <QDir>
#include <QFileInfo>

using namespace telva;
using namespace telva::test;

namespace {

// The files the process holds open below `folder`.
QStringList OpenFilesBelow(const QString& folder)
{
    // Descriptor links hold resolved paths, so the folder is resolved too before prefixes are
    // compared. It has to exist, as an unresolved folder gives an empty prefix.
    QStringList open;
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QFileInfoList handles =
        QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& handle : handles) {
        if (handle.symLinkTarget().startsWith(root))
            open.append(handle.symLinkTarget());
    }
    return open;
}

using ExitWithPlayersTest = AvScreenFixture;

TEST_F(ExitWithPlayersTest, ExitLetsGoOfEveryPlayedFileAndEmptiesTheExtractFolder)
{
    // Exit ends the process through the desktop service; here the code is only noted, so the test
    // can go on and look at what is left.
    RecordingDesktop desktop;
    const QString archive = ExtractFolder() + QStringLiteral("/DISC/A.ZIP");
    ListMedia(VideoKinds().front(), QStringLiteral("clip.avi"), archive);
    ListMovie(QStringLiteral("unused.mov"), 160, 120); // on the disc, not in the archive
    ListMedia(AudioKinds().back(), QStringLiteral("tone.mp3"), archive);
    const QString movie = ListMedia(VideoKinds()[6], QStringLiteral("film.mov"), archive);

    // Made directly and not through the wizard, so the test decides when each screen is destroyed.
    auto video = std::make_unique<frmScanResultsVideo>(nullptr);
    video->show();
    Grid* videoGrid = video->findChild<Grid*>(QStringLiteral("gridVideoResults"));
    ClickRow(videoGrid, RowOf(videoGrid, movie));
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->MovieControl()->CurrentPlayState() == MediaPlayerPane::Playing; }, kWaitMs));
    ClickRow(videoGrid, 1); // clip.avi, into the media player; the movie control keeps film.mov
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->MediaPlayer()->CurrentPlayState() == MediaPlayerPane::Playing; }, kWaitMs));
    EXPECT_TRUE(videoGrid->ToolTipText().startsWith(QStringLiteral("Archive file: ")));

    auto audio = std::make_unique<frmScanResultsAudio>(nullptr);
    audio->show();
    ClickRow(audio->findChild<Grid*>(QStringLiteral("gridAudioResults")), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return audio->Player()->CurrentPlayState() == MediaPlayerPane::Playing; }, kWaitMs));
    // Three files are held at once, film.mov, clip.avi and tone.mp3, one in each player. Without
    // this check an empty list after exit would prove nothing.
    ASSERT_EQ(OpenFilesBelow(ExtractFolder()).size(), 3) << OpenFilesBelow(ExtractFolder()).join(QLatin1Char(' ')).toStdString();

    ExitApplication();

    EXPECT_TRUE(OpenFilesBelow(ExtractFolder()).isEmpty()) << OpenFilesBelow(ExtractFolder()).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QDir(ExtractFolder()).exists());
    EXPECT_TRUE(QDir(ExtractFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_EQ(desktop.ExitCodes(), QList<int>{0});
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();

    // Screens that are gone leave nothing for a later exit to call.
    video.reset();
    audio.reset();
    EXPECT_FALSE(ReviewMediaPlayers().Video);
    EXPECT_FALSE(ReviewMediaPlayers().Audio);
}

TEST_F(ExitWithPlayersTest, AnEarlierScreenGoingLaterLeavesTheNewOnesPlayerInPlace)
{
    // Both screens fill the same audio slot and the second takes it over. The first one's
    // destructor must clear the slot only while it is still its own.
    auto earlier = std::make_unique<frmScanResultsAudio>(nullptr);
    auto later = std::make_unique<frmScanResultsAudio>(nullptr);
    earlier.reset();
    EXPECT_TRUE(ReviewMediaPlayers().Audio);
}

} // namespace
