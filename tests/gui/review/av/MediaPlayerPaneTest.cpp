/*
 * Drives the two embedded players on generated media and waits on their real state, since opening,
 * playing and stopping finish later than the calls that ask for them. One group runs each video
 * and audio kind through play, pause and stop; the other covers errors, repeats, releasing the
 * file and the size of a movie. The media player starts as soon as it gets a file, while the movie
 * control only opens it and waits for Play. Generated files share one folder that lasts for the
 * whole process.
 */
#include "TestMain.h"
#include "TestMedia.h"

#include "review/MediaPlayerPane.h"
#include "review/MovieControlPane.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace telva;
using telva::test::MediaKind;

namespace {

constexpr int kWaitMs = 8000;

QTemporaryDir& MediaFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// The files the process holds open below `folder`.
QStringList OpenFilesBelow(const QString& folder)
{
    // Prefixes are compared with the folder as given, so the caller passes an absolute path.
    QStringList open;
    const QFileInfoList handles =
        QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& handle : handles) {
        const QString target = handle.symLinkTarget();
        if (target.startsWith(folder))
            open.append(target);
    }
    return open;
}

// Playing means the player says so and the position moves on.
::testing::AssertionResult PlaysAndAdvances(const MediaPlayerPane& player)
{
    // Waits first for the state and then for the position to reach 200, because a player can
    // report playing while nothing moves. The failure text tells which of the two was missing and
    // adds the player's error.
    if (!QTest::qWaitFor([&] { return player.CurrentPlayState() == MediaPlayerPane::Playing; }, kWaitMs))
        return ::testing::AssertionFailure() << "never playing; error " << player.ErrorCode() << " "
                                             << player.ErrorDescription().toStdString();
    if (!QTest::qWaitFor([&] { return player.CurrentPosition() >= 200; }, kWaitMs))
        return ::testing::AssertionFailure() << "position stays at " << player.CurrentPosition();
    return ::testing::AssertionSuccess();
}

class MediaPlayerKindTest : public ::testing::TestWithParam<MediaKind> {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }
};

TEST_P(MediaPlayerKindTest, OpensPlaysAtOnceAndItsPositionAdvances)
{
    const MediaKind& kind = GetParam();
    QString failure;
    const QString path = test::MakeMedia(kind, MediaFolder().path() + QLatin1Char('/') + QLatin1String(kind.name), &failure);
    ASSERT_FALSE(path.isEmpty()) << failure.toStdString();

    MediaPlayerPane player(kind.picture ? MediaPlayerPane::Surface::Picture : MediaPlayerPane::Surface::Sound, nullptr);
    player.resize(246, 184);
    player.show();
    // Attached before the file is set, as the change to Playing may come during that call.
    QSignalSpy states(&player, &MediaPlayerPane::PlayStateChange);

    ASSERT_TRUE(player.SetFileName(path));
    EXPECT_EQ(player.ErrorCode(), 0) << player.ErrorDescription().toStdString();
    // No call to Play comes before this: setting the file name has to start it.
    EXPECT_TRUE(PlaysAndAdvances(player));
    EXPECT_TRUE(states.contains(QVariantList{MediaPlayerPane::Playing}));
    if (kind.picture) {
        // The picture size is waited for because it may be known only after playing has begun.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !player.NaturalSize().isEmpty(); }, kWaitMs));
    }

    player.Pause();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.CurrentPlayState() == MediaPlayerPane::Paused; }, kWaitMs));
    player.Play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.CurrentPlayState() == MediaPlayerPane::Playing; }, kWaitMs));
    player.SetCurrentPosition(0);
    player.Stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.CurrentPlayState() == MediaPlayerPane::Stopped; }, kWaitMs));
}

// Names each test after its media kind, so the kinds need names that are unique within their
// group.
std::string KindName(const ::testing::TestParamInfo<MediaKind>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Video, MediaPlayerKindTest, ::testing::ValuesIn(test::VideoKinds()), KindName);
INSTANTIATE_TEST_SUITE_P(Audio, MediaPlayerKindTest, ::testing::ValuesIn(test::AudioKinds()), KindName);

class MediaPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    static QString Tone()
    {
        // Made on first use and shared by the tests, which open it but must not change it.
        static const QString path = test::MakeMedia(test::AudioKinds().back(), MediaFolder().path() + QStringLiteral("/tone"));
        return path;
    }
};

TEST_F(MediaPlayerTest, CorruptFilesGiveThePlayersErrorAndStop)
{
    for (const char* name : {"BAD.AVI", "BAD.MP3"}) {
        SCOPED_TRACE(name);
        const QString path = test::MakeCorrupt(MediaFolder().path() + QStringLiteral("/corrupt/") + QLatin1String(name));
        MediaPlayerPane player(MediaPlayerPane::Surface::Picture, nullptr);
        player.show();

        // The result is left unchecked because a broken file may be noticed only later; the error
        // code is what the test waits for.
        player.SetFileName(path);
        EXPECT_TRUE(QTest::qWaitFor([&] { return player.ErrorCode() != 0; }, kWaitMs));
        EXPECT_FALSE(player.ErrorDescription().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return player.CurrentPlayState() == MediaPlayerPane::Stopped; }, kWaitMs));
        // After an error the player refuses to play until it is given another file.
        EXPECT_FALSE(player.Play());

        // The next good file plays: the error was the file's, not the player's.
        ASSERT_TRUE(player.SetFileName(Tone()));
        EXPECT_EQ(player.ErrorCode(), 0);
        EXPECT_TRUE(PlaysAndAdvances(player));
    }
}

TEST_F(MediaPlayerTest, PlayCountZeroRepeatsUntilStopAndOneEnds)
{
    MediaPlayerPane player(MediaPlayerPane::Surface::Sound, nullptr);
    player.SetPlayCount(0);
    ASSERT_TRUE(player.SetFileName(Tone())); // about a second long
    ASSERT_TRUE(PlaysAndAdvances(player));
    // Back at the start while still playing: it went round.
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.CurrentPosition() >= 700; }, kWaitMs));
    // The position was at 700 or more just before, so a value under 400 means a return to the
    // start. The Playing state checked next tells a repeat from a stop that rewinds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.CurrentPosition() < 400; }, kWaitMs));
    EXPECT_EQ(player.CurrentPlayState(), MediaPlayerPane::Playing);
    player.Stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.CurrentPlayState() == MediaPlayerPane::Stopped; }, kWaitMs));

    // The count stays with the player for the next file, until it is set again.
    player.SetPlayCount(1);
    ASSERT_TRUE(player.SetFileName(Tone()));
    ASSERT_TRUE(PlaysAndAdvances(player));
    // Nothing calls Stop here: with a count of one the player stops by itself at the end of the
    // tone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.CurrentPlayState() == MediaPlayerPane::Stopped; }, kWaitMs));
}

TEST_F(MediaPlayerTest, ReleaseLetsGoOfTheFile)
{
    const QString folder = QFileInfo(Tone()).absolutePath();
    MediaPlayerPane player(MediaPlayerPane::Surface::Sound, nullptr);
    ASSERT_TRUE(player.SetFileName(Tone()));
    ASSERT_TRUE(PlaysAndAdvances(player));
    player.Stop();
    // Stopping is not enough to free the file. This also shows that the descriptor search finds
    // it, so the empty list after Release means something.
    ASSERT_FALSE(OpenFilesBelow(folder).isEmpty()) << "a stopped player still holds its file";

    EXPECT_EQ(player.Release(), 0);
    EXPECT_TRUE(OpenFilesBelow(folder).isEmpty());
    EXPECT_TRUE(player.FileName().isEmpty());
    // Release forgets the file as well, so there is nothing left to play.
    EXPECT_FALSE(player.Play());
}

TEST_F(MediaPlayerTest, MovieIsDrawnAtItsNaturalSizeTimesTheScale)
{
    const QString path = test::MakeMovie(MediaFolder().path() + QStringLiteral("/movie/WIDE.MOV"), 320, 240);
    ASSERT_FALSE(path.isEmpty());
    MovieControlPane movie(nullptr);
    movie.show();

    ASSERT_TRUE(movie.SetMovieFile(path));
    EXPECT_EQ(movie.NaturalWidth(), 320);
    EXPECT_EQ(movie.NaturalHeight(), 240);
    EXPECT_EQ(movie.CurrentPlayState(), MediaPlayerPane::Stopped); // opened, not yet playing
    // 250 / 320 is 0.78125, which a double holds exactly. The height becomes 240 * 0.78125 = 187.5
    // and is rounded up to 188.
    movie.SetScale(250.0 / movie.NaturalWidth());
    EXPECT_DOUBLE_EQ(movie.Scale(), 0.78125);
    EXPECT_EQ(movie.size(), QSize(250, 188));

    movie.SetLoop(true);
    ASSERT_TRUE(movie.Play());
    // The movie control plays through a media player pane of its own, so the same check can be
    // used on it.
    ASSERT_TRUE(PlaysAndAdvances(*movie.Player()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return movie.CurrentPosition() >= 700; }, kWaitMs));
    // As with the play count of zero, falling from 700 to under 400 while still playing shows that
    // the loop went round.
    EXPECT_TRUE(QTest::qWaitFor([&] { return movie.CurrentPosition() < 400; }, kWaitMs));
    EXPECT_EQ(movie.CurrentPlayState(), MediaPlayerPane::Playing);
    EXPECT_EQ(movie.Release(), 0);
}

} // namespace
