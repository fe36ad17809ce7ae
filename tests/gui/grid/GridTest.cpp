/*
 * Exercises Grid in a shown window: cell texts, range text, column widths, events, drawing and
 * geometry. Two row counts meet here: Grid counts the fixed header as row 0, while its Qt model
 * holds only the rows below, so grid row 3 is model row 2. Many calls act on the current cell set
 * by SetRow and SetCol, or on the range from there to the corner set by SetRowSel and SetColSel,
 * so the cell is placed before the corner. SetRedraw(false) holds changes back from the view until
 * it is turned on again. The event tests compare a log of signals, where order counts.
 */
#include "shell/Grid.h"

#include "TestMain.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace telva {
namespace {

const QString kHeader = QStringLiteral("\tPath\tFile Name\tFile Size");

// The one arg call fills all three places: i = 2 gives D:\DIR\F2.JPG, F2.JPG and 2 KB after an
// empty status cell.
QString FileLine(int i)
{
    return QStringLiteral("\tD:\\DIR\\F%1.JPG\tF%1.JPG\t%1 KB").arg(i);
}

// A shown grid shaped like a review screen's: status, hidden path, name, size.
class GridFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    void SetUp() override
    {
        grid.resize(420, 240);
        grid.show();
        // Cell rectangles, mouse events and grabs need a window that is laid out and on screen; a
        // failed assertion here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    void FillFiles(int files)
    {
        // Emptied first, so that the header becomes row 0 and file i lands on grid row i.
        grid.SetRows(0);
        grid.SetCols(4);
        grid.SetFixedRows(1);
        grid.AddItem(kHeader);
        for (int i = 1; i <= files; ++i)
            grid.AddItem(FileLine(i));
        grid.SetColWidth(1, 0);
    }

    // Gives viewport coordinates, so events must go to grid.viewport(). With one fixed row,
    // CellCentre(3, 2) is the middle of model cell 2,2.
    [[nodiscard]] QPoint CellCentre(int row, int col) const
    {
        return grid.visualRect(grid.model()->index(row - grid.FixedRows(), col)).center();
    }

    // The header has a viewport of its own, and the point is meant for that one.
    [[nodiscard]] QPoint HeaderPoint(int col) const
    {
        QHeaderView* header = grid.horizontalHeader();
        return {header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2};
    }

    Grid grid;
};

using GridShape = GridFixture;

TEST_F(GridShape, OneRowWithAFixedRowShowsOnlyTheHeaderAndNoRowsShowNothing)
{
    FillFiles(0);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_TRUE(grid.horizontalHeader()->isVisible());
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("File Name"));

    // Without rows there is no header line to show, and the model count stays at 0 instead of
    // falling to -1. Reads outside the grid give empty text.
    grid.SetRows(0);
    EXPECT_FALSE(grid.horizontalHeader()->isVisible());
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.TextMatrix(0, 2), QString());
    EXPECT_EQ(grid.Text(), QString());
}

TEST_F(GridShape, SetRowsKeepsRowZeroAndAddsEmptyRows)
{
    FillFiles(3);
    grid.SetRow(3);
    grid.SetRows(1);
    EXPECT_EQ(grid.TextMatrix(0, 3), QStringLiteral("File Size"));
    EXPECT_EQ(grid.Row(), 0) << "the current row follows the shrink";
    // Growing again does not bring back the files cut off before: rows 1 and 2 return empty.
    grid.SetRows(3);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 2), QString());
    EXPECT_EQ(grid.TextMatrix(2, 2), QString());
}

TEST_F(GridShape, TextMatrixCountsTheFixedRowAsRowZero)
{
    FillFiles(2);
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("F1.JPG"));
    EXPECT_EQ(grid.model()->index(0, 2).data().toString(), QStringLiteral("F1.JPG"));
    EXPECT_EQ(grid.model()->index(1, 3).data().toString(), QStringLiteral("2 KB"));

    // Without a fixed row, row 0 is a data row and there is no header.
    grid.SetFixedRows(0);
    EXPECT_FALSE(grid.horizontalHeader()->isVisible());
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.model()->index(0, 2).data().toString(), QStringLiteral("File Name"));
}

using GridCells = GridFixture;

TEST_F(GridCells, AddItemSplitsOnTabsInsertsAndRemoves)
{
    grid.SetCols(3);
    // Three columns take a, b and c, and the fourth field is lost; the short line x leaves the
    // rest of its row empty. Index 1 inserts before row 1 and pushes x down to row 2.
    grid.AddItem(QStringLiteral("a\tb\tc\tdropped"));
    grid.AddItem(QStringLiteral("x"));
    grid.AddItem(QStringLiteral("m\tn"), 1);
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(0, 2), QStringLiteral("c"));
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("m"));
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("n"));
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("x"));
    EXPECT_EQ(grid.TextMatrix(2, 1), QString());

    // The current row follows its content: when row 1 goes, x moves from row 2 to row 1 and stays
    // current. An index past the end, like 5, removes nothing.
    grid.SetRow(2);
    grid.RemoveItem(1);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("x"));
    EXPECT_EQ(grid.Row(), 1);
    grid.RemoveItem(5);
    EXPECT_EQ(grid.Rows(), 2);
}

TEST_F(GridCells, RewritingOneCellLeavesItsNeighbours)
{
    grid.SetCols(4);
    grid.AddItem(QStringLiteral("one\ttwo\tthree"));
    const struct {
        int col;
        const char* text;
    } writes[] = {{1, "a much longer second cell"}, {1, ""}, {0, "1"}, {3, "four"}, {2, ""}, {1, "2"}};
    // A copy of the row kept beside the grid. All four columns are compared after each write, so a
    // longer, shorter or emptied text that disturbs a neighbour shows up at the write that did it.
    QStringList expected = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QString()};
    for (const auto& w : writes) {
        grid.SetTextMatrix(0, w.col, QString::fromUtf8(w.text));
        expected[w.col] = QString::fromUtf8(w.text);
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(grid.TextMatrix(0, col), expected[col]) << "after writing column " << w.col;
    }
    // Column 3 held "four"; cutting the grid to two columns discards it, while column 1 keeps its
    // text.
    grid.SetCols(2);
    grid.SetCols(4);
    EXPECT_EQ(grid.TextMatrix(0, 1), QStringLiteral("2"));
    EXPECT_EQ(grid.TextMatrix(0, 3), QString()) << "a removed column comes back empty";
}

TEST_F(GridCells, ClearEmptiesTextsAndPicturesButKeepsTheShape)
{
    FillFiles(2);
    QPixmap zip(8, 8);
    zip.fill(Qt::blue);
    grid.SetRow(1);
    grid.SetCellPicture(zip);
    grid.Clear();
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.Cols(), 4);
    EXPECT_EQ(grid.ColWidth(1), 0);
    EXPECT_EQ(grid.TextMatrix(2, 2), QString());
    EXPECT_TRUE(grid.CellPicture().isNull());
}

using GridClip = GridFixture;

TEST_F(GridClip, WritesIntoTheSelectedRangeOnly)
{
    grid.SetCols(4);
    for (int i = 0; i < 4; ++i)
        grid.AddItem(QStringLiteral("o\to\to\to"));
    grid.SetRow(1);
    grid.SetCol(1);
    grid.SetRowSel(2);
    grid.SetColSel(2);
    // The range is rows 1 to 2, columns 1 to 2. The first line puts a and b in row 1, and its
    // third field is past the last column. The second line has only c, so cell 2,2 keeps its o.
    // The third line is past the last row.
    grid.SetClip(QStringLiteral("a\tb\tdropped\rc\rdropped\tdropped"));

    const QStringList expected = {QStringLiteral("o\to\to\to"), QStringLiteral("o\ta\tb\to"),
                                  QStringLiteral("o\tc\to\to"), QStringLiteral("o\to\to\to")};
    for (int row = 0; row < 4; ++row) {
        QStringList cells;
        for (int col = 0; col < 4; ++col)
            cells << grid.TextMatrix(row, col);
        EXPECT_EQ(cells.join(QLatin1Char('\t')), expected[row]) << "row " << row;
    }
    EXPECT_EQ(grid.Clip(), QStringLiteral("a\tb\rc\to"));
}

TEST_F(GridClip, LineEndingsAndTheFinalCarriageReturn)
{
    grid.SetCols(2);
    for (int i = 0; i < 3; ++i)
        grid.AddItem(QStringLiteral("old\told"));
    grid.SetRow(0);
    grid.SetRowSel(2);
    grid.SetColSel(1);
    // CR LF ends one line, not two, or r would land on row 2. Row 2 is also where an empty line
    // after the last CR would go.
    grid.SetClip(QStringLiteral("p\tq\r\nr\ts\r"));
    EXPECT_EQ(grid.TextMatrix(0, 1), QStringLiteral("q"));
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("r"));
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("old")) << "a final CR starts no empty line";
}

TEST_F(GridClip, BatchedFillWithRedrawOffReachesTheViewAsOneReset)
{
    grid.SetCols(4);
    grid.SetColWidth(1, 0);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(grid.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(grid.model(), &QAbstractItemModel::dataChanged);

    const int files = 1234;
    grid.SetRedraw(false);
    QString batch = kHeader + QLatin1Char('\r');
    int listed = 0;
    int inBatch = 0;
    int firstEmpty = 0;
    for (int i = 1; i <= files; ++i) {
        batch += FileLine(i) + QLatin1Char('\r');
        ++listed;
        // A batch is written at 500 files and once more at the last file: 1234 files give 500, 500
        // and 234.
        if (++inBatch < 500 && i < files)
            continue;
        // The rows must exist before a range can cover them. The ranges are 0 to 500 with the
        // header, then 501 to 1000 and 1001 to 1234.
        grid.SetRows(listed + 1);
        grid.SetRow(firstEmpty);
        grid.SetCol(0);
        grid.SetRowSel(listed);
        grid.SetColSel(3);
        grid.SetClip(batch);
        firstEmpty = listed + 1;
        batch.clear();
        inBatch = 0;
        // Lets pending events run between batches, so that a view update posted during the fill
        // would be counted before the check for 0 resets.
        QCoreApplication::processEvents();
    }
    grid.SetFixedRows(1);
    // Leaves the current cell on the header, which has no model index; the last check of the test
    // depends on this.
    grid.SetRow(0);
    grid.SetCol(0);
    EXPECT_EQ(resets.count(), 0);
    grid.SetRedraw(true);

    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(changes.count(), 0);
    ASSERT_EQ(grid.Rows(), files + 1);
    EXPECT_EQ(grid.model()->rowCount(), files);
    EXPECT_TRUE(grid.isColumnHidden(1));
    for (int i = 1; i <= files; ++i) {
        ASSERT_EQ(grid.TextMatrix(i, 2), QStringLiteral("F%1.JPG").arg(i));
        ASSERT_EQ(grid.TextMatrix(i, 1), QStringLiteral("D:\\DIR\\F%1.JPG").arg(i));
    }
    EXPECT_FALSE(grid.selectionModel()->currentIndex().isValid()) << "the header cell is current";
}

using GridColumns = GridFixture;

TEST_F(GridColumns, ZeroWidthHidesTheColumnButKeepsItsText)
{
    FillFiles(2);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.ColWidth(1), 0);
    EXPECT_EQ(grid.TextMatrix(2, 1), QStringLiteral("D:\\DIR\\F2.JPG"));
    // The range spans columns 0 to 3, so Clip also returns the path in hidden column 1.
    grid.SetRow(2);
    grid.SetRowSel(2);
    grid.SetColSel(3);
    EXPECT_EQ(grid.Clip(), QStringLiteral("\tD:\\DIR\\F2.JPG\tF2.JPG\t2 KB"));

    // Widths are given in twips, 15 to a pixel: 4110 / 15 = 274 and 1500 / 15 = 100.
    grid.SetColWidth(2, 4110);
    EXPECT_EQ(grid.columnWidth(2), 274);
    EXPECT_EQ(grid.ColWidth(3), Grid::DefaultColWidth);
    grid.SetColWidth(1, 1500);
    EXPECT_FALSE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.columnWidth(1), 100);
}

TEST_F(GridColumns, ArrowKeysStepOverHiddenColumns)
{
    FillFiles(2);
    grid.SetRow(1);
    grid.SetCol(0);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.Col(), 2);
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.Col(), 0);
}

// Records the grid's events as short texts, with the current cell and the kind of move.
class GridEvents : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        FillFiles(6);
        // Placed before the signals are connected, so the log starts empty and the first move
        // reads as leaving 0,0.
        grid.SetRow(0);
        grid.SetCol(0);
        // Reads the grid at the moment of the signal: LeaveCell still sees the old cell, EnterCell
        // already the new one.
        const auto cell = [this](const char* what) {
            log << QStringLiteral("%1 %2,%3 %4")
                       .arg(QLatin1String(what))
                       .arg(grid.Row())
                       .arg(grid.Col())
                       .arg(grid.IsCodeMove() ? QLatin1String("code") : QLatin1String("operator"));
        };
        QObject::connect(&grid, &Grid::LeaveCell, &grid, [cell] { cell("leave"); });
        QObject::connect(&grid, &Grid::EnterCell, &grid, [cell] { cell("enter"); });
        QObject::connect(&grid, &Grid::Click, &grid, [this] { log << QStringLiteral("click"); });
        QObject::connect(&grid, &Grid::DblClick, &grid, [this] { log << QStringLiteral("dblclick"); });
        QObject::connect(&grid, &Grid::MouseUp, &grid, [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            log << QStringLiteral("up %1 at %2,%3")
                       .arg(button == Qt::RightButton ? QLatin1String("right") : QLatin1String("left"))
                       .arg(grid.MouseRow())
                       .arg(grid.MouseCol());
        });
        QObject::connect(&grid, &Grid::KeyPress, &grid, [this](int ch) { log << QStringLiteral("key %1").arg(ch); });
    }

    // sendEvent delivers at once, so the effects can be checked on return. The buttons argument
    // says what is held down, which separates a drag from plain hovering.
    void SendMove(QPoint pos, Qt::MouseButtons buttons)
    {
        QMouseEvent move(QEvent::MouseMove, pos, grid.viewport()->mapToGlobal(pos), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &move);
    }

    QStringList log;
};

TEST_F(GridEvents, OperatorClickMovesTheCurrentCellAsOperator)
{
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(3, 2));
    // The current cell moves before the release and the click are reported, so a Click handler
    // already sees row 3.
    EXPECT_EQ(log,
              QStringList({QStringLiteral("leave 0,0 operator"), QStringLiteral("enter 3,2 operator"),
                           QStringLiteral("up left at 3,2"), QStringLiteral("click")}));
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.RowSel(), 3);
    EXPECT_EQ(grid.Text(), QStringLiteral("F3.JPG"));
    EXPECT_EQ(grid.selectionModel()->currentIndex(), grid.model()->index(2, 2));
}

TEST_F(GridEvents, CodeMovesRaiseTheCellEventsMarkedAsCode)
{
    grid.SetRow(4);
    grid.SetCol(3);
    // Setting the column that is already current is no move and raises nothing.
    grid.SetCol(3);
    EXPECT_EQ(log,
              QStringList({QStringLiteral("leave 0,0 code"), QStringLiteral("enter 4,0 code"),
                           QStringLiteral("leave 4,0 code"), QStringLiteral("enter 4,3 code")}));
}

TEST_F(GridEvents, MovesMadeInsideAnOperatorMoveAreCodeAndTheOuterMoveStaysOperator)
{
    // A screen that ticks the row it enters moves to the tick column and back.
    QStringList during;
    QObject::connect(&grid, &Grid::EnterCell, &grid, [&] {
        // The moves below raise EnterCell again and would re-enter this handler without end; they
        // arrive as code moves and stop here.
        if (grid.IsCodeMove())
            return;
        grid.SetCol(3);
        grid.SetCol(0);
        // Read after the nested moves have finished, to see that they restore the outer move's
        // state and do not leave it marked as code.
        during << (grid.IsCodeMove() ? QStringLiteral("code") : QStringLiteral("operator"));
    });
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(2, 2));
    EXPECT_EQ(during, QStringList({QStringLiteral("operator")}));
    EXPECT_TRUE(log.contains(QStringLiteral("enter 2,3 code")));
    EXPECT_EQ(grid.Col(), 0);
}

TEST_F(GridEvents, RightClickAndHeaderClickLeaveTheCurrentCell)
{
    grid.SetRow(2);
    log.clear();
    QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::NoModifier, CellCentre(5, 2));
    EXPECT_EQ(grid.Row(), 2);
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, HeaderPoint(3));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(
        log,
        QStringList({QStringLiteral("up right at 5,2"), QStringLiteral("up left at 0,3"), QStringLiteral("click")}));
}

TEST_F(GridEvents, DoubleClickRaisesDblClickAndNoSecondClick)
{
    // As the window system delivers it: a click, then the second press as a double-click.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(2, 2));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(2, 2));
    // The second release closes the double-click and must not add another click to the log.
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(2, 2));
    EXPECT_EQ(log.count(QStringLiteral("dblclick")), 1);
    EXPECT_EQ(log.count(QStringLiteral("click")), 1);
    EXPECT_EQ(grid.Row(), 2);
}

TEST_F(GridEvents, DragWithTheLeftButtonMovesTheSelectionEndNotTheCurrentRow)
{
    int moves = 0;
    QObject::connect(&grid, &Grid::MouseMove, &grid, [&](Qt::MouseButtons buttons, Qt::KeyboardModifiers, int, int) {
        if (buttons & Qt::LeftButton)
            ++moves;
    });
    // The press makes row 1 current; the drag then moves only the far end of the range to row 4,
    // which is model row 3.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(1, 2));
    SendMove(CellCentre(4, 2), Qt::LeftButton);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.RowSel(), 4);
    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(3, {}));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(4, 2));

    // A move without a button only tracks the pointer.
    SendMove(CellCentre(6, 3), Qt::NoButton);
    EXPECT_EQ(grid.RowSel(), 4);
    EXPECT_EQ(grid.MouseRow(), 6);
    EXPECT_EQ(grid.MouseCol(), 3);
}

TEST_F(GridEvents, KeysMoveAsOperatorAndCharactersArriveAsKeyPress)
{
    grid.SetRow(1);
    log.clear();
    int released = 0;
    QObject::connect(&grid, &Grid::KeyUp, &grid, [&](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_X)
            ++released;
    });
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up); // already on the first data row
    QTest::keyClick(&grid, Qt::Key_X, Qt::NoModifier);
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Backspace);
    QTest::keyClick(&grid, Qt::Key_Space);
    // Arrow keys give no character, so they log no key. The second Key_Up would lead from row 1
    // into the header and is dropped. X without Shift arrives as 120, the code of a small x.
    EXPECT_EQ(log,
              QStringList({QStringLiteral("leave 1,0 operator"), QStringLiteral("enter 2,0 operator"),
                           QStringLiteral("leave 2,0 operator"), QStringLiteral("enter 1,0 operator"),
                           QStringLiteral("key 120"), QStringLiteral("key 13"), QStringLiteral("key 8"),
                           QStringLiteral("key 32")}));
    EXPECT_EQ(released, 1);
}

TEST_F(GridEvents, ClicksDoNotMoveTheCurrentCellWhileRedrawIsOff)
{
    grid.SetRedraw(false);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(3, 2));
    // Turning redraw on again must not make up for the missed move. The release and the click are
    // left open; only an enter is ruled out.
    grid.SetRedraw(true);
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_FALSE(log.join(QLatin1Char(' ')).contains(QLatin1String("enter")));
}

TEST_F(GridEvents, FocusRaisesGotFocusWithoutMovingTheCurrentCell)
{
    // Qt sends a focus event only on a real change in an active window, so focus is dropped and
    // the window activated first. The spy starts after that.
    grid.clearFocus();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    QSignalSpy focus(&grid, &Grid::GotFocus);
    grid.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(focus.count(), 1);
    EXPECT_EQ(grid.Row(), 0);
    // A Qt item view without a current index takes its first cell on focus; here the header cell
    // has to stay current.
    EXPECT_FALSE(grid.selectionModel()->currentIndex().isValid());
}

using GridDrawing = GridFixture;

TEST_F(GridDrawing, PictureIsKeptAndDrawnAtItsAlignment)
{
    FillFiles(3);
    QPixmap tick(10, 10);
    tick.fill(Qt::red);
    grid.SetRow(2);
    grid.SetCol(3);
    grid.SetCellPicture(tick);
    grid.SetCellPictureAlignment(Qt::AlignCenter);
    grid.SetRow(3);
    grid.SetCol(2);
    grid.SetCellPicture(tick);
    grid.SetCellPictureAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid.SetRow(1);

    QApplication::processEvents();
    const QImage image = grid.viewport()->grab().toImage();
    const QRect centred = grid.visualRect(grid.model()->index(1, 3));
    const QRect left = grid.visualRect(grid.model()->index(2, 2));
    EXPECT_EQ(image.pixelColor(centred.center()), QColor(Qt::red));
    // Three pixels in from the left edge lies inside the 10 pixel picture, while the middle of the
    // same cell must be free of it.
    EXPECT_EQ(image.pixelColor(left.left() + 3, left.center().y()), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(left.center()), QColor(Qt::red));

    grid.SetRow(2);
    grid.SetCol(3);
    EXPECT_FALSE(grid.CellPicture().isNull());
    EXPECT_EQ(grid.CellPictureAlignment(), Qt::AlignCenter);
    EXPECT_EQ(grid.Text(), QStringLiteral("2 KB")) << "the picture leaves the text alone";
    grid.SetCol(2);
    EXPECT_TRUE(grid.CellPicture().isNull());
    grid.SetCol(3);
    grid.SetCellPicture(QPixmap());
    EXPECT_TRUE(grid.CellPicture().isNull());
}

TEST_F(GridDrawing, SelectedRowsAreHighlightedWhole)
{
    FillFiles(4);
    grid.SetRow(2);
    grid.SetRowSel(3);
    QApplication::processEvents();
    const QImage image = grid.viewport()->grab().toImage();
    // Samples near the right edge of the size column, beyond the short text, so that the colour is
    // the cell's background.
    const auto blankOf = [&](int row) {
        const QRect cell = grid.visualRect(grid.model()->index(row - 1, 3));
        return image.pixelColor(cell.right() - 3, cell.center().y());
    };
    const QColor base = grid.palette().color(QPalette::Base);
    EXPECT_EQ(blankOf(1), base);
    EXPECT_NE(blankOf(2), base);
    EXPECT_NE(blankOf(3), base);
    EXPECT_EQ(blankOf(4), base);
}

using GridGeometry = GridFixture;

TEST_F(GridGeometry, CurrentCellRectangleInTwips)
{
    FillFiles(100);
    // 335 twips make 22 whole pixels, so column 2 starts 22 * 15 = 330 twips right of column 0,
    // not 335.
    grid.SetColWidth(0, 335);
    grid.SetColWidth(2, 1500);
    grid.SetRow(1);
    grid.SetCol(2);
    const int top1 = grid.CellTop();
    const int left2 = grid.CellLeft();
    EXPECT_EQ(grid.CellWidth(), 1500);
    EXPECT_EQ(grid.CellHeight(), grid.rowHeight(0) * TwipsPerPixel);
    grid.SetCol(0);
    EXPECT_EQ(left2 - grid.CellLeft(), 22 * TwipsPerPixel) << "column 1 is hidden";
    grid.SetRow(2);
    EXPECT_EQ(grid.CellTop() - top1, grid.rowHeight(0) * TwipsPerPixel);

    grid.SetRow(0);
    EXPECT_LT(grid.CellTop(), top1);
    EXPECT_GT(grid.CellHeight(), 0);

    // A cell scrolled out of view is brought back before its rectangle is given.
    grid.SetTopRow(1);
    grid.SetRow(90);
    // Scrolls back up after row 90 has become current, so that CellTop has to bring it into view
    // itself. The result must lie between the first data row's top and the grid's height.
    grid.SetTopRow(1);
    const int top = grid.CellTop();
    EXPECT_GE(top, top1);
    EXPECT_LT(top, grid.height() * TwipsPerPixel);
}

TEST_F(GridGeometry, TopRowScrollsToTheGivenRowAlsoAfterAFill)
{
    FillFiles(200);
    grid.SetTopRow(120);
    EXPECT_EQ(grid.TopRow(), 120);

    // With redraw off, TopRow must already return 150, and the position must survive the refresh.
    // Model row 149 at the top edge is grid row 150.
    grid.SetRedraw(false);
    grid.AddItem(FileLine(201));
    grid.SetTopRow(150);
    EXPECT_EQ(grid.TopRow(), 150);
    grid.SetRedraw(true);
    EXPECT_EQ(grid.TopRow(), 150);
    EXPECT_EQ(grid.rowAt(0), 149);
}

TEST_F(GridGeometry, ToolTipCoversEveryCell)
{
    FillFiles(2);
    grid.SetToolTipText(QStringLiteral("Archive file: \\DIR\\A.ZIP\\F1.JPG"));
    EXPECT_EQ(grid.ToolTipText(), QStringLiteral("Archive file: \\DIR\\A.ZIP\\F1.JPG"));
    // The text has to come from the model for a cell as well as from the widget itself.
    EXPECT_EQ(grid.model()->index(1, 2).data(Qt::ToolTipRole).toString(), grid.ToolTipText());
    EXPECT_EQ(grid.toolTip(), grid.ToolTipText());
}

} // namespace
} // namespace telva
