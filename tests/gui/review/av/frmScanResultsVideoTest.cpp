/*
 * Drives the video result screen with generated clips and real playback. The screen holds two
 * players, a movie control for .mov files and a media player for the other kinds, and selecting a
 * row decides which of them is shown and started. The tests check that choice, the movie's size
 * and place, looping, the buttons, failures and the stopping of both players on leaving. Files are
 * listed before the screen is opened, and playback is polled with a time limit because it runs
 * asynchronously.
 */
#include "AvScreenFixture.h"

#include "review/frmScanResultsVideo.h"
#include "scan/ScanWizard.h"
#include "shell/ScanSession.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>

using namespace telva;
using namespace telva::test;

namespace {

class VideoScreenTest : public AvScreenFixture {
protected:
    // The caller owns the screen. It is shown because the tests click its buttons and ask whether
    // its players are visible.
    std::unique_ptr<frmScanResultsVideo> Open()
    {
        auto screen = std::make_unique<frmScanResultsVideo>(nullptr);
        screen->show();
        return screen;
    }
    static Grid* GridOf(const frmScanResultsVideo& screen)
    {
        return screen.findChild<Grid*>(QStringLiteral("gridVideoResults"));
    }
    static void Press(const frmScanResultsVideo& screen, const char* button)
    {
        QTest::mouseClick(screen.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }
    // Asks for the playing state and a position of at least 200 ms together, so a player that
    // claims to play but stands still does not pass. After a resume the position may already be
    // past 200, and then the state alone decides.
    static bool MediaPlayerPlays(const frmScanResultsVideo& screen)
    {
        return QTest::qWaitFor([&] { return screen.MediaPlayer()->CurrentPlayState() == MediaPlayerPane::Playing &&
                                            screen.MediaPlayer()->CurrentPosition() >= 200; },
                               kWaitMs);
    }
    // The same test for the movie control; calling the wrong one of the two waits out kWaitMs and
    // gives false.
    static bool MoviePlays(const frmScanResultsVideo& screen)
    {
        return QTest::qWaitFor([&] { return screen.MovieControl()->CurrentPlayState() == MediaPlayerPane::Playing &&
                                            screen.MovieControl()->CurrentPosition() >= 200; },
                               kWaitMs);
    }
};

class VideoKindTest : public VideoScreenTest, public ::testing::WithParamInterface<MediaKind> {};

TEST_P(VideoKindTest, SelectingARowPlaysItInTheRightPlayerAndTicksIt)
{
    const MediaKind& kind = GetParam();
    const QString suffix = QFileInfo(QLatin1String(kind.fileName)).suffix().toLower();
    // A .dat file is listed only inside an mpegav folder, so the Video CD track keeps its full
    // path while the other kinds become clip.avi, clip.mpg and so on.
    QString name = QStringLiteral("mpegav/avseq01.dat");
    if (suffix != QStringLiteral("dat"))
        name = QStringLiteral("clip.") + suffix;
    const QString listed = ListMedia(kind, name);
    auto screen = Open();
    Grid* grid = GridOf(*screen);
    ASSERT_EQ(RowOf(grid, listed), 1);

    ClickRow(grid, 1);

    // Of the kinds in the table, only .mov belongs to the movie control, and the two players are
    // never visible together.
    const bool movie = suffix == QStringLiteral("mov");
    EXPECT_EQ(screen->MovieControl()->isVisible(), movie);
    EXPECT_EQ(screen->MediaPlayer()->isVisible(), !movie);
    EXPECT_TRUE(movie ? MoviePlays(*screen) : MediaPlayerPlays(*screen));
    // The face may change a little after playback has begun, so it is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->ButtonBar()->PlayFaceOn(); }, kWaitMs));
    EXPECT_FALSE(screen->ButtonBar()->PauseFaceOn());
    EXPECT_TRUE(Ticked(grid, 1));
    ASSERT_EQ(Session().CheckedFilesLog.Count(), 1U);
    EXPECT_EQ(Session().CheckedFilesLog.Entries().front().Kind, QStringLiteral("Video"));
    EXPECT_EQ(grid->Col(), 0);
    // The grid has to be usable again after the file was opened, or no other row could be
    // selected.
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, VideoKindTest, ::testing::ValuesIn(VideoKinds()),
                         [](const ::testing::TestParamInfo<MediaKind>& info) { return std::string(info.param.name); });

TEST_F(VideoScreenTest, ListsVideoCdTracksOnlyInAnMpegavFolder)
{
    // These are plain listed files, since nothing is played here. The track comes first in the
    // list but is expected in the second row, after a.avi.
    const QString track = ListFile(QStringLiteral("mpegav/avseq01.dat"));
    const QString avi = ListFile(QStringLiteral("a.avi"));
    // The same track name outside an mpegav folder must be left out, as must the .vob file and the
    // sound file.
    ListFile(QStringLiteral("other/avseq01.dat"));
    ListFile(QStringLiteral("video_ts/vts_01_1.vob"));
    ListFile(QStringLiteral("b.mp3"));
    {
        auto screen = Open();
        EXPECT_EQ(screen->windowTitle(), QStringLiteral("TELVA - Video Player"));
        Grid* grid = GridOf(*screen);
        ASSERT_EQ(grid->Rows(), 3);
        EXPECT_EQ(grid->TextMatrix(1, 1), avi);
        EXPECT_EQ(grid->TextMatrix(2, 1), track);
    }
    // With no files scanned the screen ignores what is still listed and drops even the heading
    // row.
    Session().FilesScanned = 0;
    auto screen = Open();
    EXPECT_EQ(GridOf(*screen)->Rows(), 0);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("lblResultComment"))->text(),
              QStringLiteral("0 video files found"));
}

TEST_F(VideoScreenTest, MovieAndMediaPlayerTakeTurnsAndTheMovieIsDrawn250PixelsWide)
{
    // 320 pixels wide and drawn at 250 gives the scale checked below: 250 / 320 = 0.78125.
    const QString movie = ListMovie(QStringLiteral("a.mov"), 320, 240);
    ListMedia(VideoKinds().front(), QStringLiteral("b.avi"));
    auto screen = Open();
    Grid* grid = GridOf(*screen);
    ASSERT_EQ(RowOf(grid, movie), 1);

    ClickRow(grid, 1);
    ASSERT_TRUE(MoviePlays(*screen));
    EXPECT_FALSE(screen->MediaPlayer()->isVisible());
    // The media player was not merely hidden: it must never have been given the movie's file.
    EXPECT_TRUE(screen->MediaPlayer()->FileName().isEmpty());
    EXPECT_DOUBLE_EQ(screen->MovieControl()->Scale(), 0.78125);
    EXPECT_EQ(screen->MovieControl()->width(), frmScanResultsVideo::MovieWidth);

    ClickRow(grid, 2);
    ASSERT_TRUE(MediaPlayerPlays(*screen));
    EXPECT_FALSE(screen->MovieControl()->isVisible());
    // Hiding the movie control is not enough, as its sound or picture would run on behind the
    // media player.
    EXPECT_NE(screen->MovieControl()->CurrentPlayState(), MediaPlayerPane::Playing);

    ClickRow(grid, 1);
    ASSERT_TRUE(MoviePlays(*screen));
    EXPECT_FALSE(screen->MediaPlayer()->isVisible());
    // Three selections but two files: going back to the first row does not count it again.
    EXPECT_EQ(screen->CheckedCount(), 2);
}

// A picture size with the name its test case carries. The shapes cover wide and tall pictures, as
// the two are limited by different sides.
struct MovieShape {
    const char* name;
    int width;
    int height;
};

// Runs the layout test below once for each shape listed after it.
class MovieShapeTest : public VideoScreenTest, public ::testing::WithParamInterface<MovieShape> { };

// Whatever its shape, the movie is drawn with its aspect inside the window and leaves every
// button and check box of the screen uncovered.
TEST_P(MovieShapeTest, TheMovieCoversNoControl)
{
    const MovieShape& shape = GetParam();
    const QString movie = ListMovie(QStringLiteral("shape.mov"), shape.width, shape.height);
    auto screen = Open();
    Grid* grid = GridOf(*screen);
    ASSERT_EQ(RowOf(grid, movie), 1);
    ClickRow(grid, 1);
    ASSERT_TRUE(MoviePlays(*screen));

    MovieControlPane* control = screen->MovieControl();
    // Positions are mapped to the screen's own coordinates, because the control and the buttons
    // may have different parents and their raw positions could not be compared.
    const QRect drawn(control->mapTo(screen.get(), QPoint(0, 0)), control->size());
    EXPECT_TRUE(screen->rect().contains(drawn))
        << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
    // Drawn sizes are whole pixels, so the ratio cannot be exact. A 320x240 movie at 250 wide
    // should be 187.5 high; 187 gives 1.337 and 188 gives 1.330, against 1.333.
    EXPECT_NEAR(double(drawn.width()) / drawn.height(), double(shape.width) / shape.height, 0.02);
    // Tall movies are not held to the full width: at 250 wide, 180x320 would be about 444 high and
    // 240x1280 about 1333.
    if (shape.width >= shape.height) {
        EXPECT_EQ(drawn.width(), frmScanResultsVideo::MovieWidth);
    }
    const QList<QAbstractButton*> buttons = screen->findChildren<QAbstractButton*>();
    // Guards the loop below, which would pass without checking anything if no buttons were found.
    ASSERT_GE(buttons.size(), 6);
    for (QAbstractButton* button : buttons) {
        // Buttons hidden within the screen cannot be covered, so their places do not count.
        if (!button->isVisibleTo(screen.get()))
            continue;
        const QRect place(button->mapTo(screen.get(), QPoint(0, 0)), button->size());
        EXPECT_FALSE(drawn.intersects(place))
            << button->objectName().toStdString() << " " << button->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MovieShapeTest,
                         ::testing::Values(MovieShape {"portrait", 180, 320}, MovieShape {"landscape", 320, 240},
                                           MovieShape {"oversized_tall", 240, 1280}),
                         [](const ::testing::TestParamInfo<MovieShape>& info) { return std::string(info.param.name); });

// The parameter chooses the player: true for the movie control, false for the media player.
class VideoLoopTest : public VideoScreenTest, public ::testing::WithParamInterface<bool> { };

TEST_P(VideoLoopTest, LoopTickedBeforeSelectingRepeatsTheNextFileInEitherPlayer)
{
    const bool movie = GetParam();
    if (movie)
        ListMovie(QStringLiteral("a.mov"), 160, 120);
    else
        ListMedia(VideoKinds().front(), QStringLiteral("a.avi"));
    auto screen = Open();
    auto* loop = screen->findChild<QCheckBox*>(QStringLiteral("chkLoopVideo"));
    EXPECT_EQ(loop->text(), QStringLiteral("Loop Video"));
    // Ticked while no file is loaded, so the setting has to be remembered and applied to whichever
    // player opens the next file.
    loop->click();

    ClickRow(GridOf(*screen), 1);
    // Reads the position from the player under test, so the waits below serve both cases.
    const auto position = [&] {
        return movie ? screen->MovieControl()->CurrentPosition() : screen->MediaPlayer()->CurrentPosition();
    };
    ASSERT_TRUE(movie ? MoviePlays(*screen) : MediaPlayerPlays(*screen));
    // First past 700 ms, then below 400 ms: in a clip of about one second this order can only come
    // from starting again. The check after it makes sure the second round is really playing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return position() >= 700; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return position() < 400; }, kWaitMs));
    EXPECT_TRUE(movie ? MoviePlays(*screen) : MediaPlayerPlays(*screen));
}

INSTANTIATE_TEST_SUITE_P(Players, VideoLoopTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the cases after the player, where the default for a bool
                             // would be a bare index.
                             return std::string(info.param ? "MovieControl" : "MediaPlayer");
                         });

TEST_F(VideoScreenTest, ButtonsOnAMovie)
{
    ListMovie(QStringLiteral("a.mov"), 160, 120);
    auto screen = Open();
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("cmdPlay"))->toolTip(), QStringLiteral("Play Video"));
    ClickRow(GridOf(*screen), 1);
    ASSERT_TRUE(MoviePlays(*screen));

    Press(*screen, "cmdPause"); // the movie control stops where it is
    // The wait is for any state but playing, and not for Paused as with the media player. That the
    // Pause face is on and the position is above 0 is what tells this apart from a stop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->MovieControl()->CurrentPlayState() != MediaPlayerPane::Playing; }, kWaitMs));
    EXPECT_FALSE(screen->ButtonBar()->PlayFaceOn());
    EXPECT_TRUE(screen->ButtonBar()->PauseFaceOn());
    EXPECT_GT(screen->MovieControl()->CurrentPosition(), 0);

    Press(*screen, "cmdPlay");
    // Playing again also needs a position of at least 200 ms, which a resumed movie may have at
    // once.
    EXPECT_TRUE(MoviePlays(*screen));
    EXPECT_TRUE(screen->ButtonBar()->PlayFaceOn());
    EXPECT_FALSE(screen->ButtonBar()->PauseFaceOn());

    Press(*screen, "cmdStop");
    // Both conditions are polled together, since the state may change before the position has gone
    // back to 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->MovieControl()->CurrentPlayState() != MediaPlayerPane::Playing &&
                                             screen->MovieControl()->CurrentPosition() == 0; }, kWaitMs));
    EXPECT_FALSE(screen->ButtonBar()->PlayFaceOn());
    EXPECT_FALSE(screen->ButtonBar()->PauseFaceOn());
}

TEST_F(VideoScreenTest, ButtonsOnTheMediaPlayerFollowItsStates)
{
    ListMedia(VideoKinds().front(), QStringLiteral("a.avi"));
    auto screen = Open();
    ClickRow(GridOf(*screen), 1);
    ASSERT_TRUE(MediaPlayerPlays(*screen));

    Press(*screen, "cmdPause");
    // The media player does report a paused state of its own, so here it is waited for by name.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->MediaPlayer()->CurrentPlayState() == MediaPlayerPane::Paused; }, kWaitMs));
    EXPECT_TRUE(screen->ButtonBar()->PauseFaceOn());
    // Play after a pause must bring the Play face back and clear the Pause face.
    Press(*screen, "cmdPlay");
    EXPECT_TRUE(MediaPlayerPlays(*screen));
    EXPECT_TRUE(screen->ButtonBar()->PlayFaceOn());
    EXPECT_FALSE(screen->ButtonBar()->PauseFaceOn());
    Press(*screen, "cmdStop");
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->MediaPlayer()->CurrentPlayState() == MediaPlayerPane::Stopped; }, kWaitMs));
    EXPECT_FALSE(screen->ButtonBar()->PlayFaceOn());
    EXPECT_FALSE(screen->ButtonBar()->PauseFaceOn());
}

TEST_F(VideoScreenTest, UnplayableFilesTheMediaPlayerWarnsAndTicksTheMovieControlRefuses)
{
    // Both files hold random bytes; only the extension differs, and it alone sends them to
    // different players.
    const QString avi = ListCorrupt(QStringLiteral("bad.avi"));
    const QString mov = ListCorrupt(QStringLiteral("bad.mov"));
    auto screen = Open();
    Grid* grid = GridOf(*screen);

    ClickRow(grid, RowOf(grid, avi));
    ASSERT_EQ(messages_.Shown().size(), 1);
    // For the media player the message is its own description of the error, shown as a warning.
    EXPECT_EQ(messages_.Shown().first().text, screen->MediaPlayer()->ErrorDescription());
    EXPECT_FALSE(messages_.Shown().first().text.isEmpty());
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Warning);
    // The media player's file is ticked in spite of the failure, while the movie further down is
    // not.
    EXPECT_TRUE(Ticked(grid, RowOf(grid, avi)));
    EXPECT_TRUE(grid->isEnabled());
    Press(*screen, "cmdPlay"); // Play on a file that failed: the player's description again
    ASSERT_EQ(messages_.Shown().size(), 2);
    EXPECT_EQ(messages_.Shown()[1].icon, MessageIcon::Warning);

    // Emptied so that the count and first() below speak of the movie alone.
    messages_.Clear();
    ClickRow(grid, RowOf(grid, mov));
    ASSERT_EQ(messages_.Shown().size(), 1);
    // The movie control's message starts with the player's error code, so a code of 5 would read
    // "5 Could not play video file."
    EXPECT_EQ(messages_.Shown().first().text,
              QString::number(screen->MovieControl()->Player()->ErrorCode()) + QStringLiteral(" Could not play video file."));
    EXPECT_NE(screen->MovieControl()->Player()->ErrorCode(), 0);
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Error);
    EXPECT_FALSE(Ticked(grid, RowOf(grid, mov)));
    // The one ticked file is the .avi.
    EXPECT_EQ(screen->CheckedCount(), 1);
}

TEST_F(VideoScreenTest, LeavingOrHandingOverStopsBothPlayers)
{
    ProbingDesktop desktop;
    ListMovie(QStringLiteral("a.mov"), 160, 120);
    ListMedia(VideoKinds().front(), QStringLiteral("b.avi"));
    auto screen = Open();
    // Gives two digits, the media player first and the movie control second: "10" means only the
    // media player is playing, "00" that neither is.
    const auto playing = [&] {
        QString both = QString::number(screen->MediaPlayer()->CurrentPlayState() == MediaPlayerPane::Playing);
        both.append(QString::number(screen->MovieControl()->CurrentPlayState() == MediaPlayerPane::Playing));
        return both;
    };
    // The same probe serves the desktop and the wizard steps, so files handed over and changes of
    // screen are judged alike.
    desktop.probe = playing;
    QStringList atSwitch;
    // Each factory notes the players' states when the wizard asks it for a screen, which is before
    // the click has returned.
    Wizard().SetFactory(WizardStep::Audio, [&]() -> QWidget* {
        atSwitch.append(QStringLiteral("audio ") + playing());
        return new QWidget(nullptr);
    });
    Wizard().SetFactory(WizardStep::Applications, [&]() -> QWidget* {
        atSwitch.append(QStringLiteral("applications ") + playing());
        return new QWidget(nullptr);
    });
    Grid* grid = GridOf(*screen);

    ClickRow(grid, 1); // the movie
    ASSERT_TRUE(MoviePlays(*screen));
    // Opens the movie outside while the movie control is playing, which covers the first of the
    // two players; the menu item below covers the second.
    DoubleClickRow(grid, 1);
    ClickRow(grid, 2); // the media player
    ASSERT_TRUE(MediaPlayerPlays(*screen));
    screen->findChild<QAction*>(QStringLiteral("mnuContextOpenWithDefaultViewer"))->trigger();
    // Both players had stopped before either file was handed over, so no file plays in two places
    // at once.
    EXPECT_EQ(desktop.probed, (QStringList{QStringLiteral("00"), QStringLiteral("00")}));
    EXPECT_EQ(desktop.opened.size(), 2);

    // The menu item has stopped the media player; it is started again so that Next has something
    // to stop.
    screen->MediaPlayer()->Play();
    ASSERT_TRUE(MediaPlayerPlays(*screen));
    Press(*screen, "cmdNext");
    // The screen object outlives the switch, so it is shown again to try the way back with the
    // movie control.
    screen->show();
    ClickRow(grid, 1);
    ASSERT_TRUE(MoviePlays(*screen));
    Press(*screen, "cmdPrevious");
    // Both ways out find the players stopped before the next screen is made. The audio screen
    // differs here, as its Previous switches first and stops afterwards.
    EXPECT_EQ(atSwitch, (QStringList{QStringLiteral("audio 00"), QStringLiteral("applications 00")}));
    // Opening files outside and leaving the screen add no ticks: the two come from the two rows
    // selected.
    EXPECT_EQ(screen->CheckedCount(), 2);

    const QList<QAction*> items = screen->findChild<QMenu*>(QStringLiteral("mnuContext"))->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&Open With Default Player"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), QStringLiteral("Copy &Path to Clipboard"));
}

} // namespace
