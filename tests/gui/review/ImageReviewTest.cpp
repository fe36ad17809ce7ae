// The image screen: preview, zoom, full-screen viewer, clipboard items and damaged pictures.
#include "ReviewFixture.h"
#include "review/frmScanResultsImages.h"
#include "shell/Grid.h"
#include "shell/ScanSession.h"
#include "shell/Twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace telva;
using namespace telva::test;

namespace {

// Opens the image screen on pictures generated in memory and checks the preview, the full-screen
// viewer, the ticks and the clipboard. Selecting a row loads the picture into the preview and
// ticks the row if the load succeeds; zooming changes only the drawn size. The viewer is a
// separate window that works from the selected row, so a row has to be clicked before it is asked
// for. Two tests run over tables of cases, one for file formats and one for picture shapes, and
// build on this fixture through derived classes.
class ImageReviewTest : public ReviewFixture {
protected:
    frmScanResultsImages* Open()
    {
        auto* screen = Show<frmScanResultsImages>(WizardStep::Images);
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    static QString Name(const char* text) { return QLatin1String(text); }
    // Taken from the running platform, so expected positions are computed from the real screen
    // size and hold no fixed resolution.
    static QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }
};

struct FormatCase {
    const char* file;
    const char* format; // nullptr: a GIF made by ffmpeg
};

// A separate class carries the parameter, so the plain TEST_F tests can go on using
// ImageReviewTest without one.
class ImageFormatTest : public ImageReviewTest, public ::testing::WithParamInterface<FormatCase> { };

TEST_P(ImageFormatTest, SelectingAnImageShowsItAtItsSizeAndTicksIt)
{
    const FormatCase& c = GetParam();
    const QByteArray bytes = c.format != nullptr ? ImageBytes({64, 48}, c.format) : GifBytes({64, 48});
    // An empty array means that no picture could be made, and the case is skipped instead of
    // failing on a machine without the tool.
    if (bytes.isEmpty())
        GTEST_SKIP() << "ffmpeg is needed to make a GIF";
    AddFound(QLatin1String(c.file), bytes);
    frmScanResultsImages* screen = Open();
    ClickRow(screen->ResultsGrid(), 1);
    // A wrongly rejected format would raise the corruption message, whose text is printed with the
    // failure.
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    EXPECT_EQ(screen->Preview()->Picture().size(), QSize(64, 48));
    EXPECT_EQ(screen->CheckedCount(), 1);
    EXPECT_EQ(Session().CheckedFilesLog.Entries().front().Kind, QStringLiteral("Image"));
}

// JPG and JPEG carry the same kind of data under two extensions, so both names must be accepted.
INSTANTIATE_TEST_SUITE_P(Formats, ImageFormatTest,
                         ::testing::Values(FormatCase {"PHOTO.JPG", "JPG"}, FormatCase {"PHOTO.JPEG", "JPG"},
                                           FormatCase {"PAINT.BMP", "BMP"}, FormatCase {"ANIM.GIF", nullptr}));

// Reporting a damaged picture must not cost the grid its focus, or the operator would be stuck on
// that row until clicking again.
TEST_F(ImageReviewTest, TheArrowKeysGoOnMovingThroughTheListAfterADamagedImage)
{
    AddFound(QStringLiteral("A_BROKEN.JPG"), "plain words, no picture");
    AddFound(QStringLiteral("B_GOOD.JPG"), ImageBytes({30, 20}, "JPG"));
    frmScanResultsImages* screen = Open();
    screen->activateWindow();
    // Without an active window there is no focus widget, and the checks below would fail for a
    // reason unrelated to the screen.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    Grid* grid = screen->ResultsGrid();
    ClickRow(grid, 1);
    ASSERT_EQ(messages_.LastText(), QStringLiteral("Can not display image - it may be corrupt."));
    EXPECT_TRUE(grid->hasFocus());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The key goes to whichever widget holds the focus, as a real key press would. Sending it
    // straight to the grid would hide a lost focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_TRUE(screen->Preview()->HasPicture());
}

TEST_F(ImageReviewTest, ADamagedImageIsReportedClearedAndNotTicked)
{
    QByteArray damaged = ImageBytes({64, 48}, "JPG");
    // Keeps the first two bytes and the total length but overwrites bytes 2 to 41, so the file
    // still starts like a JPEG and fails only when it is decoded.
    damaged.replace(2, 40, QByteArray(40, '\x55'));
    AddFound(QStringLiteral("A_GOOD.JPG"), ImageBytes({30, 20}, "JPG"));
    AddFound(QStringLiteral("B_BROKEN.JPG"), damaged);
    AddFound(QStringLiteral("C_NOT_A_PICTURE.BMP"), "plain words, no bitmap");
    // Copies that broke off half-way.
    const QByteArray jpeg = ImageBytes({64, 48}, "JPG");
    AddFound(QStringLiteral("D_CUT.JPG"), jpeg.left(jpeg.size() / 2));
    const QByteArray bitmap = ImageBytes({64, 48}, "BMP");
    AddFound(QStringLiteral("E_CUT.BMP"), bitmap.left(bitmap.size() / 2));
    frmScanResultsImages* screen = Open();
    Grid* grid = screen->ResultsGrid();

    // A good picture is loaded first, so that an empty preview afterwards proves it was cleared
    // and not just never filled.
    ClickRow(grid, 1);
    ASSERT_TRUE(screen->Preview()->HasPicture());
    for (int row : {2, 3}) {
        // Clearing here makes the count of 1 below apply to this row alone.
        messages_.Clear();
        ClickRow(grid, row);
        ASSERT_EQ(messages_.Shown().size(), 1) << row;
        EXPECT_EQ(messages_.Shown().front().text, QStringLiteral("Can not display image - it may be corrupt."));
        EXPECT_EQ(messages_.Shown().front().icon, MessageIcon::Warning);
        EXPECT_FALSE(screen->Preview()->HasPicture());
        EXPECT_FALSE(Ticked(grid, row));
        // The failure path has to undo what loading changed: the grid must accept input and no
        // override cursor may remain.
        EXPECT_TRUE(grid->isEnabled());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // The single tick belongs to the good picture in row 1.
    EXPECT_EQ(screen->CheckedCount(), 1);

    // The full-screen viewer refuses it with its own message.
    messages_.Clear();
    // Row 3 is still selected, so the viewer is asked for the text file named .BMP. No viewer
    // object may be left behind after the refusal.
    screen->ShowFullScreenImage();
    EXPECT_EQ(messages_.LastText(), QStringLiteral("Can not display image, it may be corrupt."));
    EXPECT_EQ(screen->FullScreenViewer(), nullptr);

    ClickRow(grid, 1);
    EXPECT_TRUE(screen->Preview()->HasPicture());
    EXPECT_EQ(screen->CheckedCount(), 1) << "already ticked";
}

// One step multiplies or divides the drawn size by 1.25, rounded to whole pixels: 200x100 grows to
// 250x125 and then 312.5x156.25, drawn as 313x156. Buttons and keys share the same steps.
TEST_F(ImageReviewTest, ZoomButtonsAndKeysScaleThePreview)
{
    AddFound(QStringLiteral("A.JPG"), ImageBytes({200, 100}, "JPG"));
    frmScanResultsImages* screen = Open();
    Grid* grid = screen->ResultsGrid();
    ScrollingPicture* preview = screen->Preview();

    // Nothing to zoom yet: the keys change nothing.
    QTest::keyClick(grid, Qt::Key_Equal);
    EXPECT_FALSE(preview->HasPicture());
    EXPECT_TRUE(messages_.Shown().isEmpty());

    ClickRow(grid, 1);
    ASSERT_EQ(preview->DrawnSize(), QSize(200, 100));
    screen->findChild<QPushButton*>(Name("cmdMagnifyPlus"))->click();
    EXPECT_EQ(preview->DrawnSize(), QSize(250, 125));
    // Key_Equal is sent without Shift, so the unshifted key has to zoom in as well.
    QTest::keyClick(grid, Qt::Key_Equal);
    EXPECT_EQ(preview->DrawnSize(), QSize(313, 156));
    QTest::keyClick(grid, Qt::Key_Minus);
    EXPECT_EQ(preview->DrawnSize(), QSize(250, 125));
    QTest::keyClick(grid, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(preview->DrawnSize(), QSize(250, 125)) << "the keypad's minus is not the zoom key";
    // Two steps down from 250x125 pass through 200x100 and end at 160x80, below the loaded size.
    screen->findChild<QPushButton*>(Name("cmdMagnifyMinus"))->click();
    screen->findChild<QPushButton*>(Name("cmdMagnifyMinus"))->click();
    EXPECT_EQ(preview->DrawnSize(), QSize(160, 80));
    EXPECT_EQ(preview->Picture().size(), QSize(200, 100)) << "the picture itself stays as loaded";
}

TEST_F(ImageReviewTest, ButtonsShowTheirHoverFaceUnderThePointer)
{
    frmScanResultsImages* screen = Open();
    auto* plus = screen->findChild<QPushButton*>(Name("cmdMagnifyPlus"));
    // Renders the button's current icon at its icon size, so it can be compared as an image with
    // the pictures held by the two labels.
    const auto face = [plus] { return plus->icon().pixmap(plus->iconSize()).toImage(); };
    const QImage normal = screen->findChild<QLabel*>(Name("picZoomInNormal"))->pixmap().toImage();
    const QImage hover = screen->findChild<QLabel*>(Name("picZoomInHover"))->pixmap().toImage();
    // If both faces were equal, the comparisons below would pass without proving anything.
    ASSERT_NE(normal, hover);
    EXPECT_EQ(face(), normal);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(plus, &enter);
    EXPECT_EQ(face(), hover);
    QTest::mouseMove(screen->centralWidget(), QPoint(5, 300));
    // The move is also sent straight to the central widget. sendEvent returns only after the event
    // is handled, so the face can be compared at once.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 300), QPointF(5, 300), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(screen->centralWidget(), &move);
    EXPECT_EQ(face(), normal);
}

// The name becomes part of the test's name, and fitted marks pictures too large for the screen,
// for which the edges are checked as well.
struct ViewerCase {
    const char* name;
    QSize picture;
    bool fitted;
};

class FullScreenTest : public ImageReviewTest, public ::testing::WithParamInterface<ViewerCase> { };

// Where the viewer's picture goes, in pixels, by the placement and fitting rules.
QRect ExpectedPlace(const QSize& picture, const QRect& screen)
{
    // Integer division drops the remainder: a picture of 120x90 becomes 3175x2381. A screen of
    // 1920x1080 becomes 28800x16200 below.
    const int w = picture.width() * 2540 / 96;
    const int h = picture.height() * 2540 / 96;
    const int sw = screen.width() * 15;
    const int sh = screen.height() * 15;
    // A picture that fits is drawn at half these figures and centred on that half. The extra 300
    // is added to width and height only, so it extends right and down: 3175 wide gives a left edge
    // of 14400 - 793 and a width of 1587 + 300.
    if (sh >= h && sw >= w)
        return PxRect(sw / 2 - w / 4, sh / 2 - h / 4, w / 2 + 300, h / 2 + 300);
    // The longer side takes the full screen and the other follows in proportion. On 1920x1080,
    // 1600x500 becomes 28800 wide and about 9000 high.
    double width = w < h ? static_cast<double>(sh) / h * w : sw;
    double height = w < h ? sh : static_cast<double>(sw) / w * h;
    // Filling the width can make a nearly square picture too high: 1200x1100 would need about
    // 26400 of 16200. Width is reduced first, to about 17673, because it needs the old height,
    // which the next line overwrites.
    if (height > sh) {
        width = width * sh / height;
        height = sh;
    }
    return PxRect(qRound(sw / 2.0 - width / 2), qRound(sh / 2.0 - height / 2), qRound(width), qRound(height));
}

TEST_P(FullScreenTest, ThePictureIsPlacedOrFittedToTheScreen)
{
    const ViewerCase& c = GetParam();
    AddFound(QStringLiteral("A.JPG"), ImageBytes(c.picture, "JPG"));
    frmScanResultsImages* screen = Open();
    Grid* grid = screen->ResultsGrid();

    // A double-click on the header must not count as one on a row.
    QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_EQ(screen->FullScreenViewer(), nullptr) << "the header opens nothing";

    DoubleClickRow(grid, 1);
    frmFullScreenViewer* viewer = screen->FullScreenViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(viewer->isModal());
    EXPECT_EQ(viewer->geometry(), Screen());
    EXPECT_EQ(screen->CheckedCount(), 1) << "the click before the double-click ticked it; the viewer does not";
    viewer->activateWindow();
    const QRect expected = ExpectedPlace(c.picture, Screen());
    // The picture may get its final place only after the window is shown and active, so the
    // geometry is polled. The actual values are printed if it never matches.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->Picture()->geometry() == expected; }))
        << viewer->Picture()->geometry().x() << "," << viewer->Picture()->geometry().y() << " "
        << viewer->Picture()->geometry().width() << "x" << viewer->Picture()->geometry().height();
    EXPECT_TRUE(viewer->Picture()->isVisible());
    // The proportions are taken from the drawn picture and not from the widget, whose extra 300 on
    // both sides distorts the ratio for small pictures.
    const QSize drawn = viewer->Picture()->DrawnSize();
    EXPECT_NEAR(static_cast<double>(drawn.width()) / drawn.height(),
                static_cast<double>(c.picture.width()) / c.picture.height(), 0.02);
    if (c.fitted) {
        // QRect::right() is left + width - 1, so a picture filling the screen exactly is still
        // within the limit.
        EXPECT_LE(expected.right(), Screen().right());
        EXPECT_LE(expected.bottom(), Screen().bottom());
        EXPECT_GE(expected.left(), 0);
        EXPECT_GE(expected.top(), 0);
    }
    auto* close = viewer->findChild<QPushButton*>(Name("cmdClose"));
    EXPECT_EQ(close->text(), QStringLiteral("&Close"));
    // On a 1920x1080 screen this is 26670 and 15450 before Px converts them to pixels.
    EXPECT_EQ(close->pos(), QPoint(Px(Screen().width() * 15 - 2 * 1215 + 300), Px(Screen().height() * 15 - 2 * 375)));
}

// The last argument names the cases in the test output. Such names must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, FullScreenTest,
                         ::testing::Values(ViewerCase {"Small", {120, 90}, false},
                                           ViewerCase {"WideLandscape", {1600, 500}, true},
                                           ViewerCase {"Portrait", {400, 1400}, true},
                                           ViewerCase {"NearlySquare", {1200, 1100}, true}),
                         [](const ::testing::TestParamInfo<ViewerCase>& info) { return std::string(info.param.name); });

TEST_F(ImageReviewTest, TheViewerClosesOnItsButtonAClickOrAKey)
{
    AddFound(QStringLiteral("A.JPG"), ImageBytes({100, 80}, "JPG"));
    frmScanResultsImages* screen = Open();
    ClickRow(screen->ResultsGrid(), 1);
    // Clicks on the picture go to its viewport, because a scroll area receives the mouse there and
    // not on the outer widget. The viewer must also notice input that lands on its child.
    const std::function<void(frmFullScreenViewer*)> closers[] = {
        [](frmFullScreenViewer* v) { v->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click(); },
        [](frmFullScreenViewer* v) { QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(3, 3)); },
        [](frmFullScreenViewer* v) { QTest::mouseClick(v->Picture()->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); },
        [](frmFullScreenViewer* v) { QTest::keyClick(v->Picture(), Qt::Key_Space); },
    };
    for (const auto& closeIt : closers) {
        screen->ShowFullScreenImage();
        // QPointer turns null when the object is destroyed. The viewer may be deleted only later
        // by the event loop, hence the wait, and a merely hidden viewer would not pass.
        QPointer<frmFullScreenViewer> viewer = screen->FullScreenViewer();
        ASSERT_NE(viewer, nullptr);
        closeIt(viewer);
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.isNull(); }));
    }
}

TEST_F(ImageReviewTest, CopyItemsPutThePictureAndThePathOnTheClipboard)
{
    // BMP stores colours without loss, so the red pixel can be compared exactly; JPG could shift
    // it slightly.
    const QString listed = AddFound(QStringLiteral("Pics/Logo.bmp"), ImageBytes({33, 22}, "BMP", Qt::red));
    frmScanResultsImages* screen = Open();
    ClickRow(screen->ResultsGrid(), 1);
    // Zooming first makes the drawn width about 41 instead of 33, so a copy of the view would be
    // noticed by its size.
    screen->Preview()->ZoomIn();
    screen->findChild<QAction*>(Name("mnuContextMenuCopyImageToClipboard"))->trigger();
    // The image is fetched before the path is copied, since new text replaces the clipboard's
    // content.
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(33, 22)) << "the whole picture, not the zoomed view";
    EXPECT_EQ(copied.pixelColor(1, 1), QColor(Qt::red));
    screen->findChild<QAction*>(Name("mnuContextMenuCopyPathToClipboard"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), listed);

    // The one tick comes from the click that selected the row. Unlike the external files screen,
    // this one ticks on a successful display and not on opening.
    screen->findChild<QAction*>(Name("mnuContextMenuDefaultViewer"))->trigger();
    ASSERT_EQ(desktop_.Opened().size(), 1);
    EXPECT_EQ(desktop_.Opened().front(), QUrl::fromLocalFile(listed));
    EXPECT_EQ(screen->CheckedCount(), 1) << "opening adds no tick";
}

} // namespace
