/*
 * Checks how the clients screen edits its grid through a text box laid over the current cell, and
 * how the edits reach the database. A key or a double click opens the box and marks the row, a
 * further key, a move or a button commits the text to the grid, and saving writes the marked rows
 * and reloads them. The marker in a hidden column carries the state: Original, Update or Insert.
 * The tests therefore compare names, markers, the state of the box and the number of stored
 * records.
 */
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "maintenance/frmClientControl.h"
#include "maintenance/frmOwnerEntry.h"
#include "shell/Grid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace telva {
namespace {

// The clients screen on three stored clients: Acme, Beta, Gamma (rows 0 to 2).
class GridEditingTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        // A skip in the base set-up does not end this function by itself; without the return the
        // inserts below would still run.
        if (IsSkipped())
            return;
        // The names are in alphabetical order as well as in insertion order, so the row numbers
        // used by the tests hold under either sorting.
        for (const QString& name : {QStringLiteral("Acme"), QStringLiteral("Beta"), QStringLiteral("Gamma")})
            ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"), {name}),
                      QString());
        screen_ = std::make_unique<frmClientControl>();
        screen_->show();
        screen_->activateWindow();
        // Keyboard focus can be given only in an active window, and the tests depend on the grid
        // having it before the first key.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.get()));
        grid_ = screen_->findChild<Grid*>(QStringLiteral("gridClients"));
        editor_ = screen_->findChild<QLineEdit*>(QStringLiteral("txtEdit"));
        ASSERT_NE(grid_, nullptr);
        ASSERT_NE(editor_, nullptr);
        grid_->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid_->hasFocus(); }));
    }
    void TearDown() override
    {
        // The screen goes before the database it works on is torn down. The grid and editor
        // pointers belong to it and are not valid afterwards.
        screen_.reset();
        test::DatabaseTest::TearDown();
    }

    // Column 0 holds the hidden id, column 1 the name and column 2 the hidden marker.
    QString Marker(int row) const { return grid_->TextMatrix(row, 2); }
    QString Name(int row) const { return grid_->TextMatrix(row, 1); }
    QPushButton* Button(const char* name) const { return screen_->findChild<QPushButton*>(QLatin1String(name)); }

    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
    std::unique_ptr<frmClientControl> screen_;
    Grid* grid_ = nullptr;
    QLineEdit* editor_ = nullptr;
};

TEST_P(GridEditingTest, LoadsEveryRowAsOriginalWithHiddenIdAndMarker)
{
    ASSERT_EQ(grid_->Rows(), 3);
    EXPECT_EQ(Name(0), QStringLiteral("Acme"));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Marker(row), QStringLiteral("Original"));
    // A width of 0 is what hides the id and marker columns, leaving the name as the one visible
    // column.
    EXPECT_EQ(grid_->ColWidth(0), 0);
    EXPECT_EQ(grid_->ColWidth(1), 7240);
    EXPECT_EQ(grid_->ColWidth(2), 0);
    EXPECT_FALSE(editor_->isVisible());
    // Delete stays disabled after loading until a row is clicked, while saving is possible at once
    // because there are rows.
    EXPECT_FALSE(Button("cmdDeleteRecord")->isEnabled());
    EXPECT_TRUE(Button("cmdSaveRecords")->isEnabled());
}

// A key on the grid opens the box; a second key in the box ends or moves the edit.
struct KeyCase {
    // Shown as the trace text, so a failure inside the loop names its case.
    const char* Label;
    int StartRow;
    int GridKey; // Qt key pressed on the grid
    QString Typed; // typed into the box afterwards
    int BoxKey; // Qt key pressed in the box, 0 for none
    int Row; // current row afterwards
    // Names and markers are listed by row and need three entries, one for each stored client. They
    // describe the grid, not the database, as nothing is saved here.
    QStringList Names;
    QStringList Markers;
    // While the box is still open its text has not reached the grid. In the Backspace case the box
    // holds Beta? but the name in row 1 is still Beta.
    bool BoxOpen;
};

TEST_P(GridEditingTest, KeysOfTheGridAndTheEditBox)
{
    // Opening the box is what marks a row, not a changed text: after Escape the name is Acme
    // again, yet the marker stays at Update.
    const QString o = QStringLiteral("Original");
    const QString u = QStringLiteral("Update");
    const QList<KeyCase> cases = {
        {"a letter replaces the text; Enter commits",
         0,
         Qt::Key_X,
         QString(),
         Qt::Key_Return,
         0,
         {QStringLiteral("x"), QStringLiteral("Beta"), QStringLiteral("Gamma")},
         {u, o, o},
         false},
        {"space edits the text, caret at the end",
         0,
         Qt::Key_Space,
         QStringLiteral("s"),
         Qt::Key_Return,
         0,
         {QStringLiteral("Acmes"), QStringLiteral("Beta"), QStringLiteral("Gamma")},
         {u, o, o},
         false},
        {"Enter on the grid edits the text",
         1,
         Qt::Key_Return,
         QStringLiteral("!"),
         Qt::Key_Return,
         1,
         {QStringLiteral("Acme"), QStringLiteral("Beta!"), QStringLiteral("Gamma")},
         {o, u, o},
         false},
        {"Backspace on the grid edits the text",
         1,
         Qt::Key_Backspace,
         QStringLiteral("?"),
         0,
         1,
         {QStringLiteral("Acme"), QStringLiteral("Beta"), QStringLiteral("Gamma")},
         {o, u, o},
         true},
        {"Escape drops the text but the row stays marked",
         0,
         Qt::Key_Z,
         QString(),
         Qt::Key_Escape,
         0,
         {QStringLiteral("Acme"), QStringLiteral("Beta"), QStringLiteral("Gamma")},
         {u, o, o},
         false},
        {"Down commits, moves and marks the new row",
         0,
         Qt::Key_Q,
         QString(),
         Qt::Key_Down,
         1,
         {QStringLiteral("q"), QStringLiteral("Beta"), QStringLiteral("Gamma")},
         {u, u, o},
         false},
        {"Up commits and moves up",
         2,
         Qt::Key_Q,
         QString(),
         Qt::Key_Up,
         1,
         {QStringLiteral("Acme"), QStringLiteral("Beta"), QStringLiteral("q")},
         {o, u, u},
         false},
        {"Up on the first row only commits",
         0,
         Qt::Key_Q,
         QString(),
         Qt::Key_Up,
         0,
         {QStringLiteral("q"), QStringLiteral("Beta"), QStringLiteral("Gamma")},
         {u, o, o},
         false},
        {"Down on the last row only commits",
         2,
         Qt::Key_Q,
         QString(),
         Qt::Key_Down,
         2,
         {QStringLiteral("Acme"), QStringLiteral("Beta"), QStringLiteral("q")},
         {o, o, u},
         false},
        {"Right only commits: no visible column to the right",
         1,
         Qt::Key_Q,
         QString(),
         Qt::Key_Right,
         1,
         {QStringLiteral("Acme"), QStringLiteral("q"), QStringLiteral("Gamma")},
         {o, u, o},
         false},
        {"Left edits inside the box",
         1,
         Qt::Key_Space,
         QStringLiteral("["),
         Qt::Key_Left,
         1,
         {QStringLiteral("Acme"), QStringLiteral("Beta"), QStringLiteral("Gamma")},
         {o, u, o},
         true},
    };
    for (const KeyCase& keyCase : cases) {
        SCOPED_TRACE(keyCase.Label);
        // Reloading brings back the stored names and the Original markers, so no case builds on
        // the unsaved edits of the one before.
        screen_->ShowDBClients();
        grid_->setFocus();
        grid_->SetRow(keyCase.StartRow);
        grid_->SetCol(1);
        // The key is sent without Shift, so Key_X arrives as a small x. A letter starts a new text
        // with itself, while Space, Enter and Backspace open the existing text.
        QTest::keyClick(grid_, Qt::Key(keyCase.GridKey));
        ASSERT_TRUE(editor_->isVisible());
        EXPECT_TRUE(editor_->hasFocus());
        if (!keyCase.Typed.isEmpty())
            QTest::keyClicks(editor_, keyCase.Typed);
        // Traced for Down from row 0 after Q: the box closes, q goes into row 0, the current row
        // becomes 1, and row 1 is marked Update although its name is still Beta.
        if (keyCase.BoxKey != 0)
            QTest::keyClick(editor_, Qt::Key(keyCase.BoxKey));
        EXPECT_EQ(grid_->Row(), keyCase.Row);
        EXPECT_EQ(editor_->isVisible(), keyCase.BoxOpen);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(Name(row), keyCase.Names.at(row)) << row;
            EXPECT_EQ(Marker(row), keyCase.Markers.at(row)) << row;
        }
    }
}

TEST_P(GridEditingTest, TheBoxSitsInsideTheCurrentCell)
{
    grid_->SetRow(1);
    QTest::keyClick(grid_, Qt::Key_A);
    // The box is positioned relative to its own parent, so the grid's origin is mapped into that
    // widget before the cell offset is added.
    const QPoint cell = grid_->mapTo(editor_->parentWidget(), QPoint(0, 0));
    EXPECT_NEAR(editor_->x(), cell.x() + grid_->CellLeft() / 15, 1);
    EXPECT_NEAR(editor_->y(), cell.y() + grid_->CellTop() / 15, 1);
    // Cell measures count fifteen units to a pixel, and 8 units are taken off the width first. A
    // cell of 7240 units gives 7232 / 15, about 482 pixels; the tolerance of 1 absorbs rounding.
    EXPECT_NEAR(editor_->width(), (grid_->CellWidth() - 8) / 15, 1);
    EXPECT_EQ(editor_->text(), QStringLiteral("a"));
    EXPECT_EQ(editor_->cursorPosition(), 1);
}

TEST_P(GridEditingTest, DoubleClickOpensTheNameAndClickEnablesDelete)
{
    grid_->SetRow(2);
    // Emitting the signals directly acts on the current row, without working out where that row
    // lies on the screen.
    Q_EMIT grid_->Click();
    EXPECT_TRUE(Button("cmdDeleteRecord")->isEnabled());
    Q_EMIT grid_->DblClick();
    ASSERT_TRUE(editor_->isVisible());
    EXPECT_EQ(editor_->text(), QStringLiteral("Gamma"));
    // The caret stands behind the five letters of Gamma, so further typing appends to the name.
    EXPECT_EQ(editor_->cursorPosition(), 5);
    EXPECT_EQ(Marker(2), QStringLiteral("Update"));
}

TEST_P(GridEditingTest, MovingToAnotherCellCommitsTheOpenBox)
{
    QTest::keyClick(grid_, Qt::Key_N);
    // Changing the row from code commits as well, and the text must land in row 0, where the box
    // was opened, not in the new row 2.
    grid_->SetRow(2);
    EXPECT_FALSE(editor_->isVisible());
    EXPECT_EQ(Name(0), QStringLiteral("n"));
}

TEST_P(GridEditingTest, AddingOpensAnEmptyInsertRowAndDeletingItTouchesNoRecord)
{
    QTest::mouseClick(Button("cmdAddRecord"), Qt::LeftButton);
    ASSERT_EQ(grid_->Rows(), 4);
    EXPECT_EQ(grid_->Row(), 3);
    EXPECT_EQ(Marker(3), QStringLiteral("Insert"));
    EXPECT_TRUE(editor_->isVisible());
    EXPECT_TRUE(editor_->text().isEmpty());
    QTest::keyClicks(editor_, QStringLiteral("Delta"));
    QTest::keyClick(editor_, Qt::Key_Return);
    EXPECT_EQ(Name(3), QStringLiteral("Delta"));
    // Typing a name must not turn the marker into Update, because the row has no record yet that
    // could be updated.
    EXPECT_EQ(Marker(3), QStringLiteral("Insert"));

    // The answer is set before the click because the question is asked and answered while the
    // click is being handled.
    messages_.SetNextAnswers({MessageAnswer::Yes});
    QTest::mouseClick(Button("cmdDeleteRecord"), Qt::LeftButton);
    EXPECT_EQ(messages_.LastText(), QStringLiteral("Are you sure you want to delete this record?"));
    EXPECT_EQ(messages_.Shown().last().buttons, MessageButtons::YesNo);
    EXPECT_EQ(grid_->Rows(), 3);
    // The row had not been saved, so removing it from the grid leaves the three stored clients as
    // they were.
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_CLIENTS")), 3);
}

TEST_P(GridEditingTest, DeletingTheRowsOneByOneDeletesTheRecordsAndDisablesTheButtons)
{
    // Answering No must leave the row in place; the loop then starts from the full three rows.
    messages_.SetNextAnswers({MessageAnswer::No});
    Q_EMIT grid_->Click();
    QTest::mouseClick(Button("cmdDeleteRecord"), Qt::LeftButton);
    EXPECT_EQ(grid_->Rows(), 3);
    for (int left = 2; left >= 0; --left) {
        messages_.SetNextAnswers({MessageAnswer::Yes});
        // No row is clicked again between the rounds. A click on a disabled button would do
        // nothing, so the falling counts also show that Delete stays enabled until the last row is
        // gone.
        QTest::mouseClick(Button("cmdDeleteRecord"), Qt::LeftButton);
        EXPECT_EQ(grid_->Rows(), left);
        EXPECT_EQ(Db().Count(QStringLiteral("TELVA_CLIENTS")), left);
    }
    EXPECT_FALSE(Button("cmdDeleteRecord")->isEnabled());
    EXPECT_FALSE(Button("cmdSaveRecords")->isEnabled());
}

TEST_P(GridEditingTest, SavingWritesTheMarkedRowsAndReloadsThemAsOriginal)
{
    QTest::keyClick(grid_, Qt::Key_Space);
    QTest::keyClicks(editor_, QStringLiteral("'s"));
    // Adding a row while the box is open commits the pending Acme's first, and the click on Save
    // does the same for the new client.
    QTest::mouseClick(Button("cmdAddRecord"), Qt::LeftButton);
    QTest::keyClicks(editor_, QStringLiteral("New; client"));
    QTest::mouseClick(Button("cmdSaveRecords"), Qt::LeftButton);
    EXPECT_EQ(messages_.LastText(), QStringLiteral("Clients updated in TELVA database"));
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Information);
    ASSERT_EQ(grid_->Rows(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Marker(row), QStringLiteral("Original"));
    // In an updated name the apostrophe is dropped, so Acme's comes back as Acmes. The semicolon
    // in the new name is stored as typed.
    EXPECT_EQ(Name(0), QStringLiteral("Acmes"));
    EXPECT_EQ(Name(3), QStringLiteral("New; client"));
}

TEST_P(GridEditingTest, AFailedSaveKeepsTheMarkersAndTheRowsBeforeItStored)
{
    QTest::keyClick(grid_, Qt::Key_Space);
    editor_->clear();
    // Down commits the empty text to row 0 and moves on to row 1, which leaves two rows marked
    // Update before the new one is added.
    QTest::keyClick(editor_, Qt::Key_Down); // Acme emptied, Beta opened for editing: marked
    QTest::mouseClick(Button("cmdAddRecord"), Qt::LeftButton);
    QTest::keyClicks(editor_, QStringLiteral("Never"));
    QTest::mouseClick(Button("cmdSaveRecords"), Qt::LeftButton);
    EXPECT_EQ(messages_.LastText(), QStringLiteral("All fields must be completed before saving."));
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Warning);
    EXPECT_EQ(Marker(0), QStringLiteral("Update"));
    EXPECT_EQ(Marker(1), QStringLiteral("Update"));
    EXPECT_EQ(Marker(3), QStringLiteral("Insert"));
    // The empty name in row 0 is refused, and the new client in row 3 has not been inserted. The
    // markers are kept, so the edits are still pending.
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_CLIENTS")), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, GridEditingTest, ::testing::ValuesIn(test::DatabaseEngines()), test::EngineParamName);

} // namespace
} // namespace telva
