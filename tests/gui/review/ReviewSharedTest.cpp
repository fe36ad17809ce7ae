// What the review screens share, seen on the image, text and external files screens.
#include "ReviewFixture.h"
#include "review/frmScanResultsImages.h"
#include "review/frmScanResultsOther.h"
#include "review/frmScanResultsText.h"
#include "scan/ScanWizard.h"
#include "shell/Grid.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

using namespace telva;
using namespace telva::test;

namespace {

class ReviewSharedTest : public ReviewFixture { };

QString Name(const char* text)
{
    return QLatin1String(text);
}

// The files are added from IMG500 down to IMG000, so finding IMG000 in row 1 shows that the screen
// sorts them. Their contents are empty, which means the fill has to list an image even when there
// is nothing to decode. Rows() counts the header, hence 502 for 501 files.
TEST_F(ReviewSharedTest, FiveHundredAndOneImagesFillWithOneProgressBox)
{
    for (int i = 0; i < 501; ++i)
        AddFound(QStringLiteral("PICS/IMG%1.JPG").arg(500 - i, 3, 10, QLatin1Char('0')));
    ProgressWatcher progress;
    auto* screen = Show<frmScanResultsImages>(WizardStep::Images);
    ASSERT_NE(screen, nullptr);
    Grid* grid = screen->ResultsGrid();

    EXPECT_EQ(grid->Rows(), 502);
    EXPECT_EQ(grid->FixedRows(), 1);
    const QStringList paths = Column(grid, 1);
    // A set of 501 different paths rules out a file listed twice in place of another, which the
    // row count alone would miss.
    EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), 501);
    EXPECT_FALSE(paths.contains(QString()));
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("IMG000.JPG"));
    EXPECT_EQ(grid->TextMatrix(501, 2), QStringLiteral("IMG500.JPG"));
    EXPECT_EQ(grid->TextMatrix(0, 2), QStringLiteral("File Name"));
    EXPECT_EQ(progress.Appearances, 1);
    // Stops here if nothing was recorded, as front() needs an entry. One update for 501 files also
    // means that the fill does not report file by file.
    ASSERT_EQ(progress.Updates.size(), 1U);
    EXPECT_EQ(progress.Updates.front().first, 100);
    EXPECT_EQ(progress.Updates.front().second, QStringLiteral("Processed 499 of 500 internal files..."));
    EXPECT_EQ(screen->findChild<QLabel*>(Name("lblResultComment"))->text(), QStringLiteral("501 image files found"));
    EXPECT_EQ(SummaryLabel("lblImagesTotal"), QStringLiteral("501"));
    // The fill's own moves of the current cell select nothing.
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(screen->CheckedCount(), 0);
    EXPECT_TRUE(Session().CheckedFilesLog.IsEmpty());
    EXPECT_TRUE(messages_.Shown().isEmpty());
}

struct EmptyCase {
    WizardStep step;
    const char* totalLabel;
    const char* resultLine;
};

class EmptyCategoryTest : public ReviewFixture, public ::testing::WithParamInterface<EmptyCase> { };

// The step under test has no files while the other two have one each, so a screen that takes in
// another kind's files fails. ChooseKinds is not called: the boxes stay as the form made them, and
// the expected neighbours come from a default ChosenKinds.
TEST_P(EmptyCategoryTest, ShowsNoHeaderWritesZeroAndStillMovesOn)
{
    const EmptyCase& c = GetParam();
    // Files of the other kinds only.
    if (c.step != WizardStep::Images)
        AddFound(QStringLiteral("A.JPG"));
    if (c.step != WizardStep::Text)
        AddFound(QStringLiteral("A.TXT"), "x");
    if (c.step != WizardStep::External)
        AddExternal(QStringLiteral("A.PDF"), "x");
    // The summary's labels start at 0, so a screen that writes nothing would pass. The 7 makes
    // sure that the later 0 was written by the screen.
    Wizard().Ensure(WizardStep::Summary)->findChild<QLabel*>(Name(c.totalLabel))->setText(QStringLiteral("7"));

    auto* screen = qobject_cast<ReviewScreen*>(ShowStep(c.step));
    ASSERT_NE(screen, nullptr);
    // No rows at all: an empty grid drops the header row as well, where 501 files gave 502 rows.
    EXPECT_EQ(screen->ResultsGrid()->Rows(), 0);
    EXPECT_EQ(screen->findChild<QLabel*>(Name("lblResultComment"))->text(), Name(c.resultLine));
    EXPECT_EQ(SummaryLabel(c.totalLabel), QStringLiteral("0"));

    // The operator's clicks on an empty grid do nothing.
    QTest::mouseClick(screen->ResultsGrid()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(screen->ResultsGrid()->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(screen->CheckedCount(), 0);

    screen->findChild<QPushButton*>(Name("cmdNext"))->click();
    EXPECT_FALSE(screen->isVisible());
    QWidget* next = Wizard().Screen(NextStep(c.step, ChosenKinds {}));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isVisible());
    // Next has hidden the screen. It is shown again so that the later hidden state is the work of
    // Previous.
    screen->show();
    screen->findChild<QPushButton*>(Name("cmdPrevious"))->click();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_TRUE(Wizard().Screen(PreviousStep(c.step, ChosenKinds {}))->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Screens, EmptyCategoryTest,
                         ::testing::Values(EmptyCase {WizardStep::Images, "lblImagesTotal", "0 image files found"},
                                           EmptyCase {WizardStep::Text, "lblTextTotal", "0 text files found"},
                                           EmptyCase {WizardStep::External, "lblExternalTotal",
                                                      "0 unknown files found"}));

struct TickCase {
    WizardStep step;
    const char* kindWord;
};

class TickOnceTest : public ReviewFixture, public ::testing::WithParamInterface<TickCase> {
protected:
    // Two files of the screen's kind, A before B.
    QString AddPair()
    {
        // B goes in first although A belongs in row 1, so the test's assertion on row 1 checks the
        // sorting too. The returned path is A's.
        if (GetParam().step == WizardStep::Images) {
            AddFound(QStringLiteral("B.JPG"), ImageBytes({40, 30}, "JPG"));
            // Padded to 3 KB: a JPEG reader stops at the image's end.
            return AddFound(QStringLiteral("A.JPG"), ImageBytes({20, 20}, "JPG").leftJustified(3000, '\0'));
        }
        if (GetParam().step == WizardStep::Text) {
            AddFound(QStringLiteral("B.TXT"), "b");
            // 3000 bytes are 2.93 KB. The test expects 3 KB in the grid, so a size cut down to
            // whole kilobytes would show 2 and fail. The padding of the image above serves the
            // same number.
            return AddFound(QStringLiteral("A.TXT"), QByteArray(3000, 'a'));
        }
        AddExternal(QStringLiteral("B.DOC"), "b");
        return AddExternal(QStringLiteral("A.DOC"), QByteArray(3000, 'a'));
    }
    // External files are ticked by a double click, images and text by a single one; this hides the
    // difference from the test.
    void Select(Grid* grid, int row)
    {
        if (GetParam().step == WizardStep::External)
            DoubleClickRow(grid, row);
        else
            ClickRow(grid, row);
    }
};

// Leaves row 1 and comes back to it, which makes it the current row a second time; a repeated
// click alone would not test that. Images and text end with two ticks, since the click on row 2
// ticks as well. On the external screen the single clicks tick nothing, so only row 1 is ticked.
TEST_P(TickOnceTest, SelectingTheSameRowTwiceTicksItOnce)
{
    const QString first = AddPair();
    auto* screen = qobject_cast<ReviewScreen*>(ShowStep(GetParam().step));
    ASSERT_NE(screen, nullptr);
    Grid* grid = screen->ResultsGrid();
    ASSERT_EQ(grid->TextMatrix(1, 1), first);

    Select(grid, 1);
    ClickRow(grid, 2, 3);
    ClickRow(grid, 1, 3);
    Select(grid, 1);
    EXPECT_TRUE(Ticked(grid, 1));
    const int expected = GetParam().step == WizardStep::External ? 1 : 2;
    EXPECT_EQ(screen->CheckedCount(), expected);
    ASSERT_EQ(Session().CheckedFilesLog.Count(), static_cast<std::size_t>(expected));
    const CheckedFileEntry& entry = Session().CheckedFilesLog.Entries().front();
    EXPECT_EQ(entry.Description, first + QStringLiteral(" (") + grid->TextMatrix(1, 3) + QLatin1Char(')'));
    EXPECT_EQ(grid->TextMatrix(1, 3), QStringLiteral("3 KB"));
    EXPECT_EQ(entry.Kind, Name(GetParam().kindWord));
    // The clicks landed in columns 2 and 3, yet the current column is back at 0 after a selection.
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, TickOnceTest,
                         ::testing::Values(TickCase {WizardStep::Images, "Image"}, TickCase {WizardStep::Text, "Text"},
                                           TickCase {WizardStep::External, "External"}));

// Goes from text back to images and forward again, with ticks made before and after. The check
// that the same screen returns matters for the test itself: the grid pointer taken at the start is
// used to the end, and a rebuilt screen would leave it pointing at the old window's grid.
TEST_F(ReviewSharedTest, BackAndNextKeepTicksAndNextWritesTheScreensTotal)
{
    AddFound(QStringLiteral("A.JPG"), ImageBytes({20, 20}, "JPG"));
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        AddFound(QLatin1String(name), "text");
    auto* text = Show<frmScanResultsText>(WizardStep::Text);
    ASSERT_NE(text, nullptr);
    Grid* grid = text->ResultsGrid();
    ClickRow(grid, 1);
    ClickRow(grid, 3);
    ASSERT_EQ(text->CheckedCount(), 2);

    text->Back();
    auto* images = qobject_cast<frmScanResultsImages*>(Wizard().Screen(WizardStep::Images));
    ASSERT_NE(images, nullptr);
    EXPECT_TRUE(images->isVisible());
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(SummaryLabel("lblTextChecked"), QStringLiteral("0")) << "Back never writes the checked count";

    images->Next();
    EXPECT_EQ(Wizard().Screen(WizardStep::Text), text) << "the same screen comes back, not a new one";
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(Ticked(grid, 1));
    EXPECT_FALSE(Ticked(grid, 2));
    EXPECT_TRUE(Ticked(grid, 3));
    ClickRow(grid, 2);
    text->Next();
    EXPECT_EQ(SummaryLabel("lblTextChecked"), QStringLiteral("3"));
    EXPECT_EQ(SummaryLabel("lblImagesChecked"), QStringLiteral("0"));
    EXPECT_EQ(Session().CheckedFilesLog.Count(), 3U);
}

// The name ends up in the test's name, where GoogleTest accepts only letters, digits and
// underscores and needs each to be unique.
struct RouteCase {
    const char* name;
    ChosenKinds kinds;
    WizardStep from;
    const char* next; // objectName of the window Next shows
    const char* back; // and Back
};

class WizardRouteTest : public ReviewFixture, public ::testing::WithParamInterface<RouteCase> { };

// Joins the names of all windows on view with commas, so a leftover window gives two names and
// fails the comparison with one; with nothing on view the result is empty. Popups and tooltips are
// left out since they are not wizard screens.
QString VisibleScreen()
{
    QStringList visible;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            visible.append(window->objectName());
    }
    return visible.join(QLatin1Char(','));
}

TEST_P(WizardRouteTest, NextAndBackFollowTheChosenKinds)
{
    const RouteCase& c = GetParam();
    ChooseKinds(c.kinds);
    auto* screen = qobject_cast<ReviewScreen*>(ShowStep(c.from));
    ASSERT_NE(screen, nullptr);
    screen->Next();
    EXPECT_EQ(VisibleScreen(), Name(c.next));
    // The window that Next opened could stay on view and be counted with the one from Back. Hiding
    // everything gives Back the same start as Next had.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    screen->show();
    screen->Back();
    EXPECT_EQ(VisibleScreen(), Name(c.back));
}

// Six bools in the order of ChosenKinds's members: a swapped pair still compiles and quietly tests
// another route.
constexpr ChosenKinds Kinds(bool exe, bool video, bool audio, bool images, bool text, bool external)
{
    return {exe, video, audio, images, text, external};
}

// Unchosen kinds are stepped over. In VideoAndExternal, Back from External passes Text, Images and
// Audio and lands on frmScanResultsVideo. With no chosen kind left behind, as in ImagesAlone, Back
// leads to frmScanDisc; with none left ahead, Next leads to frmScanSummary.
INSTANTIATE_TEST_SUITE_P(
    Routes, WizardRouteTest,
    ::testing::Values(RouteCase {"All_Images", Kinds(true, true, true, true, true, true), WizardStep::Images,
                                 "frmScanResultsText", "frmScanResultsAudio"},
                      RouteCase {"All_Text", Kinds(true, true, true, true, true, true), WizardStep::Text,
                                 "frmScanResultsOther", "frmScanResultsImages"},
                      RouteCase {"All_External", Kinds(true, true, true, true, true, true), WizardStep::External,
                                 "frmScanSummary", "frmScanResultsText"},
                      RouteCase {"VideoAndExternal", Kinds(false, true, false, false, false, true),
                                 WizardStep::External, "frmScanSummary", "frmScanResultsVideo"},
                      RouteCase {"ExecutablesAndImages", Kinds(true, false, false, true, false, false),
                                 WizardStep::Images, "frmScanSummary", "frmScanResultsEXEs"},
                      RouteCase {"TextWithoutExternal", Kinds(false, false, true, false, true, false), WizardStep::Text,
                                 "frmScanSummary", "frmScanResultsAudio"},
                      RouteCase {"ImagesAlone", Kinds(false, false, false, true, false, false), WizardStep::Images,
                                 "frmScanSummary", "frmScanDisc"},
                      RouteCase {"ImagesAndExternal", Kinds(false, false, false, true, false, true), WizardStep::Images,
                                 "frmScanResultsOther", "frmScanDisc"},
                      RouteCase {"ExternalAfterImages", Kinds(false, false, false, true, false, true),
                                 WizardStep::External, "frmScanSummary", "frmScanResultsImages"}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// The expected order is that of the bare file names: .SECRET.JPG, LOGO.JPG, PLAIN.JPG. The archive
// member lies in the extract folder and the other two on the disc, so sorting by whole path could
// not be counted on to put it in the middle.
TEST_F(ReviewSharedTest, ArchiveMembersAndHiddenFilesShowTheirPicturesAndTips)
{
    const QString member = AddArchiveMember(QStringLiteral("DIR/A.ZIP/LOGO.JPG"), ImageBytes({10, 10}, "JPG"));
    const QString hidden = AddFound(QStringLiteral(".SECRET.JPG"), ImageBytes({10, 10}, "JPG"));
    const QString plain = AddFound(QStringLiteral("PLAIN.JPG"), ImageBytes({10, 10}, "JPG"));
    auto* screen = Show<frmScanResultsImages>(WizardStep::Images);
    ASSERT_NE(screen, nullptr);
    Grid* grid = screen->ResultsGrid();
    ASSERT_EQ(Column(grid, 1), (QStringList {hidden, member, plain}));

    const QImage zip = ReviewScreen::ZipPicture().toImage();
    const QImage hiddenPicture = ReviewScreen::HiddenPicture().toImage();
    EXPECT_EQ(grid->Model()->Picture(1, 0).toImage(), hiddenPicture);
    EXPECT_EQ(grid->Model()->Picture(2, 0).toImage(), zip);
    EXPECT_TRUE(grid->Model()->Picture(3, 0).isNull());
    EXPECT_EQ(Column(grid, 0), (QStringList {QString(), QString(), QString()})) << "status words give way to pictures";
    // The widths are the picture's width times 15, plus 80 in column 0: a picture 16 wide would
    // need 320 here and, as a tick, 240 in column 4. The path column has width 0 and is hidden,
    // yet its text can still be read.
    EXPECT_EQ(grid->ColWidth(0), ReviewScreen::ZipPicture().width() * 15 + 80);
    EXPECT_EQ(grid->ColWidth(1), 0);
    EXPECT_EQ(grid->ColWidth(4), ReviewScreen::TickPicture().width() * 15);

    ClickRow(grid, 2);
    const QString sep = QDir::separator();
    // For a member the tip leaves out the extract folder and starts at the separator below it,
    // while lblCurrentPath shows the full path. An ordinary file has the full path in both.
    EXPECT_EQ(grid->ToolTipText(),
              QStringLiteral("Archive file: ") + sep + QStringLiteral("DIR") + sep + QStringLiteral("A.ZIP") + sep
                  + QStringLiteral("LOGO.JPG"));
    EXPECT_EQ(screen->findChild<QLabel*>(Name("lblCurrentPath"))->text(), member);
    ClickRow(grid, 3);
    EXPECT_EQ(grid->ToolTipText(), plain);
    EXPECT_EQ(screen->findChild<QLabel*>(Name("lblCurrentPath"))->text(), plain);
}

// The sizes are chosen so that wrong sorts show. By number they run 2, 3, 10; as text, 10 KB would
// come before 2 KB; and by name they would be 2, 10, 3.
TEST_F(ReviewSharedTest, HeaderClicksSortByNameAndByTheSizesNumber)
{
    AddFound(QStringLiteral("B.TXT"), QByteArray(10 * 1024, 'b'));
    AddFound(QStringLiteral("A.TXT"), QByteArray(2 * 1024, 'a'));
    AddFound(QStringLiteral("C.TXT"), QByteArray(3 * 1024, 'c'));
    auto* screen = Show<frmScanResultsText>(WizardStep::Text);
    ASSERT_NE(screen, nullptr);
    Grid* grid = screen->ResultsGrid();
    const QStringList ascending {QStringLiteral("A.TXT"), QStringLiteral("B.TXT"), QStringLiteral("C.TXT")};
    ASSERT_EQ(Column(grid, 2), ascending);

    ClickHeader(grid, 2);
    EXPECT_EQ(Column(grid, 2), ascending) << "the first click keeps the order the fill made";
    ClickHeader(grid, 2);
    EXPECT_EQ(Column(grid, 2),
              (QStringList {QStringLiteral("C.TXT"), QStringLiteral("B.TXT"), QStringLiteral("A.TXT")}));
    // Selects a row so that the size sort has a selection to drop. The row is B.TXT, in the middle
    // of the descending order, and this click is the single tick counted at the end.
    ClickRow(grid, 2);
    ClickHeader(grid, 3);
    EXPECT_EQ(Column(grid, 3), (QStringList {QStringLiteral("2 KB"), QStringLiteral("3 KB"), QStringLiteral("10 KB")}));
    EXPECT_EQ(grid->Row(), 0) << "no file is selected after a size sort";
    ClickHeader(grid, 3);
    EXPECT_EQ(Column(grid, 3), (QStringList {QStringLiteral("10 KB"), QStringLiteral("3 KB"), QStringLiteral("2 KB")}));
    EXPECT_EQ(screen->CheckedCount(), 1) << "sorting selects nothing";
}

TEST_F(ReviewSharedTest, DraggingOntoAnotherRowSelectsIt)
{
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        AddFound(QLatin1String(name), QByteArray(name));
    auto* screen = Show<frmScanResultsText>(WizardStep::Text);
    ASSERT_NE(screen, nullptr);
    Grid* grid = screen->ResultsGrid();
    // Model rows leave out the header: 0 and 2 here are grid rows 1 and 3.
    const QPoint from = grid->visualRect(grid->model()->index(0, 2)).center();
    const QPoint to = grid->visualRect(grid->model()->index(2, 2)).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, from);
    // Built by hand to say that the left button is held during the move, which makes it a drag; a
    // move has no button of its own, hence NoButton.
    QMouseEvent drag(QEvent::MouseMove, to, grid->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &drag);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_TRUE(Ticked(grid, 1));
    EXPECT_TRUE(Ticked(grid, 3));
    // The press ticked row 1 and the drag row 3. The pointer jumped over row 2, which stays
    // unticked.
    EXPECT_EQ(screen->CheckedCount(), 2);
    EXPECT_EQ(screen->findChild<QPlainTextEdit*>(Name("txtSelectedText"))->toPlainText(), QStringLiteral("C.TXT"));
}

struct MenuCase {
    WizardStep step;
    const char* menuName;
    const char* copyPathItem;
    QList<const char*> texts;
};

class ContextMenuTest : public ReviewFixture, public ::testing::WithParamInterface<MenuCase> { };

TEST_P(ContextMenuTest, RightClickOnARowPopsUpTheItemsAndCopiesTheCurrentPath)
{
    const MenuCase& c = GetParam();
    QString listed;
    if (c.step == WizardStep::Images)
        listed = AddFound(QStringLiteral("Pics/Logo.jpg"), ImageBytes({10, 10}, "JPG"));
    else if (c.step == WizardStep::Text)
        listed = AddFound(QStringLiteral("Docs/Read.txt"), "hello");
    else
        listed = AddExternal(QStringLiteral("Docs/Manual.pdf"), "pdf");
    auto* screen = qobject_cast<ReviewScreen*>(ShowStep(c.step));
    ASSERT_NE(screen, nullptr);
    auto* menu = screen->findChild<QMenu*>(Name(c.menuName));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const QAction* item : menu->actions())
        texts.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    QStringList expected;
    for (const char* text : c.texts)
        expected.append(Name(text));
    EXPECT_EQ(texts, expected);

    // Known text goes in first, so that a copy made without a selected row would show up as a
    // change.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    screen->findChild<QAction*>(Name(c.copyPathItem))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before")) << "no row selected yet";

    Grid* grid = screen->ResultsGrid();
    ClickRow(grid, 1);
    RightClickRow(grid, 1);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    menu->hide();
    screen->findChild<QAction*>(Name(c.copyPathItem))->trigger();
    // The path that reaches the file: its real letter case.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), listed);
}

INSTANTIATE_TEST_SUITE_P(Screens, ContextMenuTest,
                         ::testing::Values(MenuCase {WizardStep::Images,
                                                     "mnuContextMenu",
                                                     "mnuContextMenuCopyPathToClipboard",
                                                     {"&Open With Default Viewer", "-", "Copy &Image To Clipboard",
                                                      "Copy &Path To Clipboard"}},
                                           MenuCase {WizardStep::Text,
                                                     "mnuContext",
                                                     "mnuContextAddPathToClipboard",
                                                     {"&Open With Default Viewer", "-", "Copy &Path to Clipboard"}},
                                           MenuCase {WizardStep::External,
                                                     "mnuContext",
                                                     "mnuContextAddPathToClipboard",
                                                     {"&Open With Default Viewer", "-", "Copy &Path to Clipboard"}}));

// Tells apart two ways a screen can go. Discard is the wizard's own and must not end the program;
// close() stands for the operator closing the window and must.
TEST_F(ReviewSharedTest, TheOperatorsCloseAndFileExitEndTheProgramTheWizardsCloseDoesNot)
{
    auto* screen = Show<frmScanResultsText>(WizardStep::Text);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("TELVA - Text Viewer"));
    EXPECT_EQ(screen->centralWidget()->size(), QSize(629, 394));
    Wizard().Discard(WizardStep::Text);
    EXPECT_FALSE(desktop_.Ended());

    // Discard has done away with the first window, so the pointer is renewed before it is used
    // again.
    screen = Show<frmScanResultsText>(WizardStep::Text);
    screen->close();
    EXPECT_TRUE(desktop_.Ended());

    auto* external = Show<frmScanResultsOther>(WizardStep::External);
    ASSERT_NE(external, nullptr);
    // Ended() is already true from the close above, so File Exit is judged by one more exit code
    // being recorded.
    const int before = static_cast<int>(desktop_.ExitCodes().size());
    external->findChild<QAction*>(Name("mnuFileExit"))->trigger();
    EXPECT_EQ(desktop_.ExitCodes().size(), before + 1);
    EXPECT_FALSE(external->findChild<QAction*>(Name("mnuScanDisc"))->isEnabled());
}

} // namespace
