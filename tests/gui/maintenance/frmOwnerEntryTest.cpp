/*
 * Checks the owners grid, where rows are changed through a text editor laid over the grid and
 * written to the database by a separate save. Each test opens the screen on a prepared table, acts
 * through clicks, keys or grid signals, and reads back the widgets and the stored rows. The
 * recorders for messages and desktop take the place of real prompts and of ending the program. The
 * whole set runs once per database engine.
 */
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "maintenance/frmOwnerEntry.h"
#include "shell/Grid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace telva {
namespace {

class frmOwnerEntryTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    // The grid and editor belong to the screen, so both pointers are valid only until it is reset.
    // Owners inserted after this call are not in the grid yet.
    void Open()
    {
        screen_ = std::make_unique<frmOwnerEntry>();
        screen_->show();
        grid_ = screen_->findChild<Grid*>(QStringLiteral("gridOwners"));
        editor_ = screen_->findChild<QLineEdit*>(QStringLiteral("txtEdit"));
    }
    void TearDown() override
    {
        screen_.reset();
        test::DatabaseTest::TearDown();
    }
    void Click(const char* name) { QTest::mouseClick(screen_->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton); }

    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
    std::unique_ptr<frmOwnerEntry> screen_;
    Grid* grid_ = nullptr;
    QLineEdit* editor_ = nullptr;
};

// "Acme's Tools" is typed and "Acmes Tools" must be stored. The row reading "Original" afterwards
// shows that the grid was loaded again, not left with its edited state.
TEST_P(frmOwnerEntryTest, ANewOwnerLosesItsApostrophesAndTheGridReloads)
{
    Open();
    EXPECT_EQ(screen_->windowTitle(), QStringLiteral("TELVA - Owner Entry"));
    EXPECT_EQ(screen_->findChild<QLabel*>(QStringLiteral("lblResultComment"))->text(), QStringLiteral("Owner Details"));
    Click("cmdAddRecord");
    QTest::keyClicks(editor_, QStringLiteral("Acme's Tools"));
    Click("cmdSaveRecords");
    EXPECT_EQ(messages_.LastText(), QStringLiteral("Owners updated in TELVA database"));
    EXPECT_EQ(Db().Value(QStringLiteral("SELECT OWNER_NAME FROM TELVA_OWNERS")).toString(), QStringLiteral("Acmes Tools"));
    ASSERT_EQ(grid_->Rows(), 1);
    EXPECT_EQ(grid_->TextMatrix(0, 2), QStringLiteral("Original"));
}

// Column 2 holds the state of a row: it stays "Original" after the double click and turns to
// "Update" once a key starts an edit.
TEST_P(frmOwnerEntryTest, ADoubleClickOpensNothingButTypingDoes)
{
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_OWNERS (OWNER_NAME) VALUES (?)"), {QStringLiteral("Acme")}),
              QString());
    Open();
    Q_EMIT grid_->DblClick();
    EXPECT_FALSE(editor_->isVisible());
    EXPECT_EQ(grid_->TextMatrix(0, 2), QStringLiteral("Original"));
    QTest::keyClick(grid_, Qt::Key_B);
    EXPECT_TRUE(editor_->isVisible());
    EXPECT_EQ(grid_->TextMatrix(0, 2), QStringLiteral("Update"));
}

TEST_P(frmOwnerEntryTest, DeletingAnOwnerLeavesItsApplications)
{
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_OWNERS (OWNER_NAME) VALUES (?)"), {QStringLiteral("Acme")}),
              QString());
    // The owner inserted above is the first in its table, so it has id 1.
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_OWNER) VALUES (?, 1)"), {QStringLiteral("App")}),
              QString());
    Open();
    messages_.SetNextAnswers({MessageAnswer::Yes});
    Q_EMIT grid_->Click();
    Click("cmdDeleteRecord");
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_OWNERS")), 0);
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APPS")), 1);
    EXPECT_FALSE(screen_->findChild<QPushButton*>(QStringLiteral("cmdDeleteRecord"))->isEnabled());
}

// The return screen is a plain widget that was never shown, so its visibility and position can
// only come from Back.
TEST_P(frmOwnerEntryTest, BackShowsTheScreenItCameFromAsItWas)
{
    QWidget list;
    Open();
    screen_->SetReturnScreen(&list);
    screen_->move(40, 50);
    Click("cmdBack");
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.pos(), QPoint(40, 50));
    EXPECT_FALSE(screen_->isVisible());
    EXPECT_FALSE(desktop_.Ended());
}

INSTANTIATE_TEST_SUITE_P(Engines, frmOwnerEntryTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva
