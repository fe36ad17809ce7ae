/*
 * Drives the audio result screen as a user would, with generated sound files, mouse clicks and a
 * real player. A test lists its files first and opens the screen afterwards, then selects a row,
 * which starts playback and ticks the file. Playback runs asynchronously, so states and positions
 * are polled with a time limit instead of being read once. Messages, the session's log of checked
 * files and the wizard's steps are shared state outside the screen, and the tests read them to see
 * what a click caused.
 */
#include "review/frmScanResultsAudio.h"

#include "AvScreenFixture.h"
#include "scan/ScanWizard.h"
#include "shell/Exit.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

using namespace telva;
using namespace telva::test;

namespace {

class AudioScreenTest : public AvScreenFixture {
protected:
    // List the files before calling this: the tests expect the rows to be there as soon as the
    // screen is open.
    std::unique_ptr<frmScanResultsAudio> Open()
    {
        auto screen = std::make_unique<frmScanResultsAudio>(nullptr);
        screen->show();
        return screen;
    }
    static Grid* GridOf(const frmScanResultsAudio& screen)
    {
        return screen.findChild<Grid*>(QStringLiteral("gridAudioResults"));
    }
    static QPushButton* Button(const frmScanResultsAudio& screen, const char* name)
    {
        return screen.findChild<QPushButton*>(QLatin1String(name));
    }
    // Keeps the event loop turning while it polls, which the player needs in order to change state
    // at all; gives false once kWaitMs has passed.
    static bool WaitForState(const frmScanResultsAudio& screen, int state)
    {
        return QTest::qWaitFor([&] { return screen.Player()->CurrentPlayState() == state; }, kWaitMs);
    }
};

// Runs the selection test once for each entry of AudioKinds(), so a new kind in that table is
// covered without a change here.
class AudioKindTest : public AudioScreenTest, public ::testing::WithParamInterface<MediaKind> { };

TEST_P(AudioKindTest, SelectingARowPlaysItAtOnceAndTicksItOnce)
{
    const MediaKind& kind = GetParam();
    // The listed name borrows its extension from the kind: TONE.MP3 gives sounds/tone.mp3.
    const QString listed
        = ListMedia(kind, QStringLiteral("sounds/tone.") + QFileInfo(QLatin1String(kind.fileName)).suffix().toLower());
    auto screen = Open();
    Grid* grid = GridOf(*screen);
    const int row = RowOf(grid, listed);
    // Row 0 is the heading, so a single listed file sits in row 1.
    ASSERT_EQ(row, 1);

    ClickRow(grid, row);

    EXPECT_TRUE(WaitForState(*screen, MediaPlayerPane::Playing)) << screen->Player()->ErrorDescription().toStdString();
    // A playing state alone could be reported with nothing moving; reaching 200 ms shows that the
    // sound really advances.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->Player()->CurrentPosition() >= 200; }, kWaitMs));
    EXPECT_TRUE(screen->ButtonBar()->PlayFaceOn());
    EXPECT_FALSE(screen->ButtonBar()->PauseFaceOn());
    EXPECT_TRUE(Ticked(grid, row));
    EXPECT_EQ(screen->CheckedCount(), 1);
    ASSERT_EQ(Session().CheckedFilesLog.Count(), 1U);
    // The log entry is the listed path followed by the text of column 3 in brackets.
    EXPECT_EQ(Session().CheckedFilesLog.Entries().front().Description,
              listed + QStringLiteral(" (") + grid->TextMatrix(row, 3) + QLatin1Char(')'));
    EXPECT_EQ(Session().CheckedFilesLog.Entries().front().Kind, QStringLiteral("Audio"));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("lblCurrentPath"))->text(), listed);
    EXPECT_EQ(grid->ToolTipText(), listed);
    EXPECT_EQ(grid->Col(), 0);

    // Selecting the same row again must neither raise the count nor add a second log entry.
    ClickRow(grid, row);
    EXPECT_EQ(screen->CheckedCount(), 1);
    EXPECT_EQ(Session().CheckedFilesLog.Count(), 1U);
    EXPECT_TRUE(messages_.Shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, AudioKindTest, ::testing::ValuesIn(AudioKinds()),
                         [](const ::testing::TestParamInfo<MediaKind>& info) { return std::string(info.param.name); });

TEST_F(AudioScreenTest, ListsOnlySoundFilesAndNoneWhenNothingWasScanned)
{
    // Listed as b then a, but expected as a then b, so the grid's order does not follow the order
    // of listing.
    const QString mp3 = ListMedia(AudioKinds().back(), QStringLiteral("b.mp3"));
    const QString wav = ListMedia(AudioKinds().front(), QStringLiteral("a.wav"));
    ListFile(QStringLiteral("c.avi"));
    ListFile(QStringLiteral("d.txt"));
    {
        auto screen = Open();
        Grid* grid = GridOf(*screen);
        // Two sound files and the heading row; the .avi and .txt files are left out.
        ASSERT_EQ(grid->Rows(), 3);
        EXPECT_EQ(grid->TextMatrix(1, 1), wav);
        EXPECT_EQ(grid->TextMatrix(2, 1), mp3);
        EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("lblResultComment"))->text(),
                  QStringLiteral("2 audio files found"));
        EXPECT_EQ(screen->windowTitle(), QStringLiteral("TELVA - Audio Player"));
        EXPECT_EQ(screen->menuBar()->findChild<QAction*>(QStringLiteral("mnuScanDisc"))->text(),
                  QStringLiteral("&Scan Disc"));
    }
    // The listed files stay in the session; setting the count of scanned files to zero is enough
    // to empty the grid, and even the heading row is gone.
    Session().FilesScanned = 0;
    auto screen = Open();
    EXPECT_EQ(GridOf(*screen)->Rows(), 0);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("lblResultComment"))->text(),
              QStringLiteral("0 audio files found"));
}

TEST_F(AudioScreenTest, ButtonsActOnThePlayerAndItsStatesSetTheFaces)
{
    ListMedia(AudioKinds().back(), QStringLiteral("tone.mp3"));
    auto screen = Open();
    EXPECT_EQ(Button(*screen, "cmdPlay")->toolTip(), QStringLiteral("Play Audio"));
    EXPECT_EQ(Button(*screen, "cmdPause")->toolTip(), QStringLiteral("Pause Audio"));
    EXPECT_EQ(Button(*screen, "cmdStop")->toolTip(), QStringLiteral("Stop Audio"));
    ClickRow(GridOf(*screen), 1);
    ASSERT_TRUE(WaitForState(*screen, MediaPlayerPane::Playing));

    // The faces follow the player's state, so each press is followed by a wait for that state
    // before they are read.
    QTest::mouseClick(Button(*screen, "cmdPause"), Qt::LeftButton);
    ASSERT_TRUE(WaitForState(*screen, MediaPlayerPane::Paused));
    EXPECT_FALSE(screen->ButtonBar()->PlayFaceOn());
    EXPECT_TRUE(screen->ButtonBar()->PauseFaceOn());

    QTest::mouseClick(Button(*screen, "cmdPlay"), Qt::LeftButton);
    ASSERT_TRUE(WaitForState(*screen, MediaPlayerPane::Playing));
    EXPECT_TRUE(screen->ButtonBar()->PlayFaceOn());
    EXPECT_FALSE(screen->ButtonBar()->PauseFaceOn());

    // Unlike a pause, a stop clears both faces and takes the position back to 0.
    QTest::mouseClick(Button(*screen, "cmdStop"), Qt::LeftButton);
    ASSERT_TRUE(WaitForState(*screen, MediaPlayerPane::Stopped));
    EXPECT_FALSE(screen->ButtonBar()->PlayFaceOn());
    EXPECT_FALSE(screen->ButtonBar()->PauseFaceOn());
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->Player()->CurrentPosition() == 0; }, kWaitMs));
}

TEST_F(AudioScreenTest, LoopBoxActsOnlyWithAFileAndStaysForTheFilesAfter)
{
    ListMedia(AudioKinds().back(), QStringLiteral("a.mp3"));
    ListMedia(AudioKinds().front(), QStringLiteral("b.wav"));
    auto screen = Open();
    auto* loop = screen->findChild<QCheckBox*>(QStringLiteral("chkLoopAudio"));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->text(), QStringLiteral("Loop Audio"));
    EXPECT_FALSE(loop->isChecked());

    // A play count of 1 means play once, and 0 means repeat without end. Without a file the tick
    // must leave the count at 1.
    loop->click(); // no file yet: the box alone changes
    EXPECT_TRUE(loop->isChecked());
    EXPECT_EQ(screen->Player()->PlayCount(), 1);
    // Unticked again, so that the click after the row is selected turns looping on and not off.
    loop->click();

    ClickRow(GridOf(*screen), 1);
    loop->click();
    EXPECT_EQ(screen->Player()->PlayCount(), 0);
    // The next file repeats too: about a second long, still playing after going round.
    ClickRow(GridOf(*screen), 2);
    ASSERT_TRUE(WaitForState(*screen, MediaPlayerPane::Playing));
    // The order of these two waits is the proof of a repeat. The position must first pass 700 ms
    // and then be found below 400 ms; on its own the second wait would already hold at the start
    // of the first round.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->Player()->CurrentPosition() >= 700; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->Player()->CurrentPosition() < 400; }, kWaitMs));
    EXPECT_EQ(screen->Player()->CurrentPlayState(), MediaPlayerPane::Playing);

    // Unticking while a file is loaded acts on the player at once and brings the count back to 1.
    loop->click();
    EXPECT_EQ(screen->Player()->PlayCount(), 1);
}

TEST_F(AudioScreenTest, CorruptFileIsNotTicked)
{
    const QString bad = ListCorrupt(QStringLiteral("bad.mp3"));
    auto screen = Open();
    ClickRow(GridOf(*screen), RowOf(GridOf(*screen), bad));

    // One click on the row, and so exactly one message; the file must be neither ticked nor
    // logged, since it never played.
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(messages_.Shown().first().text, QStringLiteral("Could not play audio file."));
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Error);
    EXPECT_FALSE(Ticked(GridOf(*screen), 1));
    EXPECT_EQ(screen->CheckedCount(), 0);
    EXPECT_TRUE(Session().CheckedFilesLog.IsEmpty());
}

TEST_F(AudioScreenTest, DefaultPlayerGetsTheFileOnlyOnceTheEmbeddedOneHasStopped)
{
    ProbingDesktop desktop;
    const QString listed = ListMedia(AudioKinds().back(), QStringLiteral("tone.mp3"));
    auto screen = Open();
    desktop.probe = [&] { return QString::number(screen->Player()->CurrentPlayState()); };
    Grid* grid = GridOf(*screen);
    ClickRow(grid, 1);
    ASSERT_TRUE(WaitForState(*screen, MediaPlayerPane::Playing));

    DoubleClickRow(grid, 1);
    // The double click has stopped the player. It is started again so that the menu item, too, has
    // a playing file to stop.
    screen->Player()->Play();
    ASSERT_TRUE(WaitForState(*screen, MediaPlayerPane::Playing));
    screen->findChild<QAction*>(QStringLiteral("mnuContextOpenInDefaultPlayer"))->trigger();

    const QUrl file = QUrl::fromLocalFile(listed);
    EXPECT_EQ(desktop.opened, (QList<QUrl> {file, file}));
    // One entry for the double click and one for the menu item; 0 is the stopped state in both.
    EXPECT_EQ(desktop.probed, (QStringList {QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(screen->CheckedCount(), 1); // opening ticks nothing of its own

    const QList<QAction*> items = screen->findChild<QMenu*>(QStringLiteral("mnuContext"))->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&Open With Default Player"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->objectName(), QStringLiteral("mnuContextCopyPathToClipboard"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("Copy &Path to Clipboard"));
}

TEST_F(AudioScreenTest, NextStopsBeforeTheSwitchAndBackAfterIt)
{
    ListMedia(AudioKinds().back(), QStringLiteral("tone.mp3"));
    auto screen = Open();
    QStringList atSwitch;
    // Builds a factory for a wizard step that notes the player's state at the moment the wizard
    // asks for the next screen. The name is captured by value because the factory runs after this
    // outer call has returned; the rest is captured by reference and lives as long as the test.
    const auto placeholder = [&](const char* name) {
        return [&, name]() -> QWidget* {
            atSwitch.append(QLatin1String(name) + QLatin1Char(' ')
                            + QString::number(screen->Player()->CurrentPlayState()));
            auto* other = new QWidget(nullptr);
            other->setObjectName(QLatin1String(name));
            return other;
        };
    };
    // Images is the step after audio and Video the one before it, so Next and Previous each reach
    // their own placeholder.
    Wizard().SetFactory(WizardStep::Images, placeholder("images"));
    Wizard().SetFactory(WizardStep::Video, placeholder("video"));
    ClickRow(GridOf(*screen), 1);
    ASSERT_TRUE(WaitForState(*screen, MediaPlayerPane::Playing));

    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("cmdNext")), Qt::LeftButton);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(screen->Player()->CurrentPlayState(), MediaPlayerPane::Stopped);

    // Next only hid the screen, so the same object can be shown again and its player restarted for
    // the way back.
    screen->show();
    screen->Player()->Play();
    ASSERT_TRUE(WaitForState(*screen, MediaPlayerPane::Playing));
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("cmdPrevious")), Qt::LeftButton);
    // Also stopped once the click is done, but the factory had already run by then.
    EXPECT_EQ(screen->Player()->CurrentPlayState(), MediaPlayerPane::Stopped);
    EXPECT_TRUE(Ticked(GridOf(*screen), 1));

    // The digits are player states: 0, already stopped, when Next switches, and 2, still playing,
    // when Previous does. This difference in order is what the test pins down.
    EXPECT_EQ(atSwitch, (QStringList {QStringLiteral("images 0"), QStringLiteral("video 2")}));
}

} // namespace
