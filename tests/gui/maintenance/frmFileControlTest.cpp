/*
 * Exercises the applications list through its own widgets: tests seed the database, open the list,
 * click or trigger its commands, then check the windows, the recorded messages and the tables. The
 * first fixture owns the list and borrows its grid, and a second one derived from it covers the
 * way into the entry screen and back. Rows have to be seeded before the list is opened, because it
 * does not pick up later additions by itself. Message answers are likewise queued before the click
 * that asks the question. Each test runs once per database engine.
 */
#include "maintenance/frmFileControl.h"

#include "CatalogueFixture.h"
#include "ScreenRegistry.h"
#include "maintenance/frmFileEntry.h"
#include "maintenance/frmOwnerEntry.h"
#include "shell/Screens.h"
#include "shell/frmMainMenu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace telva {
namespace {

class frmFileControlTest : public test::CatalogueTest {
protected:
    // Called by a test after its seeding rather than from a set-up step, since the grid shows the
    // applications that existed when the list was opened.
    void Open()
    {
        list_ = std::make_unique<frmFileControl>();
        list_->show();
        grid_ = list_->findChild<Grid*>(QStringLiteral("gridFiles"));
    }
    void TearDown() override
    {
        // The list goes before the registered screens and before the base fixture is torn down.
        // Where a test has released the list, the pointer is already null and this does nothing.
        list_.reset();
        Screens().DeleteScreens();
        test::CatalogueTest::TearDown();
    }
    // The row of the grid holding an application, made current by a click as the operator does.
    void ChooseRow(int row)
    {
        // Setting the row is not enough: row 0 is current as soon as a filled list opens, yet edit
        // and delete stay disabled until the Click signal arrives.
        grid_->SetRow(row);
        Q_EMIT grid_->Click();
    }
    bool Enabled(const char* name) { return Find<QPushButton>(list_.get(), name)->isEnabled(); }
    // Null while no entry screen is open, and null again once a screen that was left has been
    // destroyed.
    frmFileEntry* Entry() { return list_->EntryScreen(); }

    std::unique_ptr<frmFileControl> list_;
    // Borrowed from the list, which owns it as a child widget; null until Open() has run.
    Grid* grid_ = nullptr;
};

TEST_P(frmFileControlTest, ListsTheApplicationsByNameWithEditAndDeleteWaitingForAClick)
{
    // Added in reverse order, so finding Alpha in row 0 shows that the list sorts by name and not
    // by insertion.
    AddApp(QStringLiteral("Zeta"));
    AddApp(QStringLiteral("Alpha"));
    Open();
    EXPECT_EQ(list_->windowTitle(), QStringLiteral("TELVA - Application Control"));
    // Two applications give two rows, so this grid has no heading row, unlike the components grid
    // of the entry screen.
    ASSERT_EQ(grid_->Rows(), 2);
    EXPECT_EQ(grid_->Cols(), 2);
    EXPECT_EQ(grid_->TextMatrix(0, 1), QStringLiteral("Alpha"));
    EXPECT_EQ(grid_->ColWidth(0), 0);
    EXPECT_EQ(grid_->ColWidth(1), 7505);
    EXPECT_EQ(grid_->Row(), 0);
    EXPECT_FALSE(Enabled("cmdEditRecord"));
    EXPECT_FALSE(Enabled("cmdDeleteRecord"));
    Q_EMIT grid_->Click();
    EXPECT_TRUE(Enabled("cmdEditRecord"));
    EXPECT_TRUE(Enabled("cmdDeleteRecord"));
}

TEST_P(frmFileControlTest, AnEmptyListLeavesEveryCommandWithoutEffect)
{
    Open();
    EXPECT_EQ(grid_->Rows(), 0);
    // The signals are emitted directly, which reaches the handlers even though there is no row to
    // hit with the mouse.
    Q_EMIT grid_->Click();
    Q_EMIT grid_->DblClick();
    EXPECT_FALSE(Enabled("cmdEditRecord"));
    auto* menu = Find<QMenu>(list_.get(), "mnuFileGridContext");
    // QAction::trigger() does nothing on a disabled action, so this holds whether the items are
    // disabled or their handlers find no row to act on.
    for (QAction* item : menu->actions())
        item->trigger();
    EXPECT_TRUE(messages_.Shown().isEmpty());
    EXPECT_EQ(Entry(), nullptr);
    EXPECT_TRUE(list_->isVisible());
}

TEST_P(frmFileControlTest, DeletingAnApplicationLeavesItsComponentsAndLicences)
{
    const QString app = AddApp(QStringLiteral("Burner"));
    AddComponent(app, QStringLiteral("BURN.EXE"), QStringLiteral("burner"));
    // Exec() hands back an error text, so comparing it with an empty string asserts that the
    // statement succeeded.
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP) VALUES ('7', ?)"),
                        { app.toLongLong() }),
              QString());
    AddApp(QStringLiteral("Player"));
    Open();
    ChooseRow(0);
    // The answer is queued first because the question is asked, and answered, while the click is
    // still being handled.
    messages_.SetNextAnswers({ MessageAnswer::No });
    Click(list_.get(), "cmdDeleteRecord");
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APPS")), 2);
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(messages_.LastText(), QStringLiteral("Are you sure you want to delete this record?"));
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Warning);
    EXPECT_EQ(messages_.Shown().last().buttons, MessageButtons::YesNo);

    messages_.SetNextAnswers({ MessageAnswer::Yes });
    // Row 0 is still chosen after the No, so the menu item deletes the same application without
    // another click on the grid.
    Find<QMenu>(list_.get(), "mnuFileGridContext")->findChild<QAction*>(QStringLiteral("mnuDeleteRecord"))->trigger();
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APPS")), 1);
    // Burner's component and licence rows outlive it: only the row in TELVA_APPS goes, taking that
    // count from 2 to 1.
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APP_COMPONENTS")), 1);
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_LICENSES")), 1);
    // The grid is refreshed by the deletion itself, which moves Player up from row 1 to row 0.
    ASSERT_EQ(grid_->Rows(), 1);
    EXPECT_EQ(grid_->TextMatrix(0, 1), QStringLiteral("Player"));
}

TEST_P(frmFileControlTest, TheRightButtonOpensTheContextMenuOverARow)
{
    AddApp(QStringLiteral("Burner"));
    Open();
    auto* menu = Find<QMenu>(list_.get(), "mnuFileGridContext");
    EXPECT_EQ(menu->title(), QStringLiteral("File Grid Context Menu"));
    QStringList items;
    for (QAction* item : menu->actions())
        items.append(item->text());
    EXPECT_EQ(items, (QStringList { QStringLiteral("&Edit Record"), QStringLiteral("&Delete Record") }));
    // The click goes to the viewport, since that is the widget that receives the mouse events of a
    // scroll area. The point lies near the top left corner, inside the single row.
    QTest::mouseClick(grid_->viewport(), Qt::RightButton, {}, QPoint(20, 8));
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    // An open popup grabs the mouse, so it is closed before the test ends.
    menu->hide();
}

// Adds nothing to its base; it gives the edit tests a suite name of their own, which is why they
// need their own instantiation below.
class frmFileControlEditTest : public frmFileControlTest { };

TEST_P(frmFileControlEditTest, EditingFillsTheEntryScreenFromEveryWayIn)
{
    const QString acme = AddOwner(QStringLiteral("Acme"));
    AddOwner(QStringLiteral("Best"));
    // The two flags are the stored "requires licence" (false) and "licensed per product" (true).
    // This pair lets the test see the second one override the first.
    const QString burner = AddApp(QStringLiteral("Burner"), acme, false, true, QStringLiteral("http://acme/terms"));
    const QString exe = AddComponent(burner, QStringLiteral("BURN.EXE"), QStringLiteral("burner"));
    AddComponent(burner, QStringLiteral("HELP.EXE"), QStringLiteral("help"));
    AddApp(QStringLiteral("Player"), acme, false, false);
    Open();
    list_->move(33, 44);
    const QList<std::function<void()>> waysIn = {
        [&] { Click(list_.get(), "cmdEditRecord"); },
        [&] { Q_EMIT grid_->DblClick(); },
        [&] { list_->findChild<QAction*>(QStringLiteral("mnuEditRecord"))->trigger(); },
    };
    for (qsizetype way = 0; way < waysIn.size(); ++way) {
        SCOPED_TRACE(way);
        // Needed on each pass, because coming back from the entry screen disables edit and delete
        // again.
        ChooseRow(0);
        waysIn[way]();
        frmFileEntry* entry = Entry();
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isVisible());
        EXPECT_FALSE(list_->isVisible());
        // The entry screen opens where the list stood, so the operator sees one window change its
        // content.
        EXPECT_EQ(entry->pos(), QPoint(33, 44));
        EXPECT_EQ(Find<QLabel>(entry, "lblEditMode")->text(), QStringLiteral("Edit"));
        EXPECT_EQ(Find<QLabel>(entry, "lblResultComment")->text(), QStringLiteral("Edit Application"));
        EXPECT_EQ(Find<QLineEdit>(entry, "txtAppName")->text(), QStringLiteral("Burner"));
        EXPECT_EQ(Find<QLineEdit>(entry, "txtWebLicense")->text(), QStringLiteral("http://acme/terms"));
        EXPECT_EQ(Find<QComboBox>(entry, "drpOwnerName")->currentText(), QStringLiteral("Acme"));
        // Licensed per product: the licence is required and the box locked, whatever was stored.
        EXPECT_TRUE(Find<QCheckBox>(entry, "chkPerProductLicense")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(entry, "chkRequiresLicense")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(entry, "chkRequiresLicense")->isEnabled());
        EXPECT_TRUE(Find<QPushButton>(entry, "cmdSave")->isEnabled());
        EXPECT_TRUE(Find<QPushButton>(entry, "cmdDelete")->isEnabled());
        auto* components = Find<Grid>(entry, "gridAppComponents");
        // One heading row plus two components. Column 0 carries the component's id and column 3
        // tells a stored row ("Update") from a new one ("Insert").
        ASSERT_EQ(components->Rows(), 3);
        EXPECT_EQ(components->TextMatrix(0, 1), QStringLiteral("File Name"));
        EXPECT_EQ(components->TextMatrix(1, 0), exe);
        EXPECT_EQ(components->TextMatrix(1, 1), QStringLiteral("BURN.EXE"));
        EXPECT_EQ(components->TextMatrix(1, 2), QStringLiteral("burner"));
        EXPECT_EQ(components->TextMatrix(2, 3), QStringLiteral("Update"));
        // Back reinitialises the list: edit and delete wait for a click again.
        Click(entry, "cmdBack");
        EXPECT_TRUE(list_->isVisible());
        EXPECT_FALSE(Enabled("cmdEditRecord"));
        // The screen is destroyed through the event loop some time after Back, so the next pass
        // waits until the list has let go of it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Entry() == nullptr; }));
    }
    EXPECT_FALSE(desktop_.Ended());
    EXPECT_TRUE(messages_.Shown().isEmpty());
}

TEST_P(frmFileControlEditTest, AnApplicationWithoutComponentsOrOwnerOpensWithOneRowToFillAndAsksForAnOwner)
{
    const QString gone = AddOwner(QStringLiteral("Gone"));
    AddOwner(QStringLiteral("Acme"));
    AddApp(QStringLiteral("Burner"), gone, true, false);
    // Deleting the owner behind the application leaves it with an owner id that matches no entry,
    // so the box lists Acme alone and selects nothing.
    ASSERT_EQ(Db().Exec(QStringLiteral("DELETE FROM TELVA_OWNERS WHERE OWNER_ID = ?"), { gone.toLongLong() }),
              QString());
    Open();
    ChooseRow(0);
    Click(list_.get(), "cmdEditRecord");
    frmFileEntry* entry = Entry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Find<QLineEdit>(entry, "txtAppName")->text(), QStringLiteral("Burner"));
    auto* owners = Find<QComboBox>(entry, "drpOwnerName");
    EXPECT_EQ(owners->count(), 1);
    EXPECT_EQ(owners->currentIndex(), -1);
    EXPECT_TRUE(Find<QCheckBox>(entry, "chkRequiresLicense")->isEnabled());
    auto* components = Find<Grid>(entry, "gridAppComponents");
    // With no stored components the grid still offers one blank row below the heading, flagged for
    // insertion.
    ASSERT_EQ(components->Rows(), 2);
    EXPECT_EQ(components->TextMatrix(1, 3), QStringLiteral("Insert"));
    // The blank component row is incomplete as well, but the owner is checked first, so a single
    // message appears.
    Click(entry, "cmdSave");
    EXPECT_EQ(messages_.Texts(),
              QStringList { QStringLiteral("You must select an application owner.  Create application owners on the "
                                           "previous screen, if none are available.") });
    EXPECT_TRUE(entry->isVisible());
}

TEST_P(frmFileControlEditTest, AnApplicationGoneBeforeTheEditOpensEmptyAndIsNotStoredLater)
{
    const QString acme = AddOwner(QStringLiteral("Acme"));
    const QString app = AddApp(QStringLiteral("Burner"), acme);
    Open();
    // Deleted after the list was read, so row 0 still shows Burner and can be chosen for editing.
    ASSERT_EQ(Db().Exec(QStringLiteral("DELETE FROM TELVA_APPS WHERE APP_ID = ?"), { app.toLongLong() }), QString());
    ChooseRow(0);
    Click(list_.get(), "cmdEditRecord");
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("Record no longer exists") });
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Warning);
    frmFileEntry* entry = Entry();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(Find<QLineEdit>(entry, "txtAppName")->text().isEmpty());

    // Filled in and saved, it is neither updated into thin air nor given orphan components.
    messages_.Clear();
    Activate(entry);
    Find<QLineEdit>(entry, "txtAppName")->setText(QStringLiteral("Burner"));
    // The owners are loaded even though the application was not found, so index 0 is Acme.
    Find<QComboBox>(entry, "drpOwnerName")->setCurrentIndex(0);
    TypeCell(Find<Grid>(entry, "gridAppComponents"), Find<QLineEdit>(entry, "txtEdit"), 1, 1, QStringLiteral("B.EXE"));
    TypeCell(Find<Grid>(entry, "gridAppComponents"), Find<QLineEdit>(entry, "txtEdit"), 1, 2, QStringLiteral("b"));
    Click(entry, "cmdSave");
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("Record no longer exists") });
    // Both counts matter: the save must not create the application anew, nor store the typed
    // component under an id that no longer exists.
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APP_COMPONENTS")), 0);
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APPS")), 0);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(Find<QPushButton>(entry, "cmdSave")->isEnabled());
}

TEST_P(frmFileControlTest, OwnersComeBackToTheListAsItWasAndBackGoesToTheMainMenu)
{
    AddApp(QStringLiteral("Burner"));
    AddOwner(QStringLiteral("Acme"));
    Open();
    list_->move(25, 35);
    ChooseRow(0);
    Click(list_.get(), "cmdOwners");
    EXPECT_FALSE(list_->isVisible());
    QPointer<frmOwnerEntry> owners;
    // The owners screen is looked for among the top-level windows, and the visibility test skips
    // any that is hidden.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* screen = qobject_cast<frmOwnerEntry*>(window); screen != nullptr && screen->isVisible())
            owners = screen;
    }
    ASSERT_NE(owners, nullptr);
    EXPECT_EQ(owners->pos(), QPoint(25, 35));
    EXPECT_EQ(owners->findChild<Grid*>(QStringLiteral("gridOwners"))->TextMatrix(0, 1), QStringLiteral("Acme"));
    // An application added meanwhile does not show: the list is not refreshed.
    AddApp(QStringLiteral("Aardvark"));
    Click(owners, "cmdBack");
    EXPECT_TRUE(list_->isVisible());
    // Coming back from the owners leaves the chosen row and its buttons alone, whereas Back on the
    // entry screen resets them.
    EXPECT_TRUE(Enabled("cmdEditRecord"));
    EXPECT_EQ(grid_->Rows(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return owners == nullptr; }));

    // With WA_DeleteOnClose the window deletes itself, so the unique_ptr has to give it up or it
    // would be deleted twice. The QPointer turns null when that happens, which is what the wait
    // below looks for.
    QPointer<frmFileControl> list = list_.release();
    list->setAttribute(Qt::WA_DeleteOnClose);
    Click(list, "cmdPrevious");
    ASSERT_NE(Screens().MainMenu(), nullptr);
    EXPECT_TRUE(Screens().MainMenu()->isVisible());
    EXPECT_EQ(Screens().MainMenu()->pos(), QPoint(25, 35));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list == nullptr; }));
    EXPECT_FALSE(desktop_.Ended());
}

TEST_P(frmFileControlTest, TheMainMenuOpensTheListAndTheCloseBoxEndsTheProgram)
{
    AddApp(QStringLiteral("Burner"));
    RegisterScreens();
    frmMainMenu* menu = Screens().ShowMainMenu(QPoint(60, 70));
    menu->FileControl();
    // This list is created by way of the menu, not by Open(), so the fixture's own pointer stays
    // null and the window has to be searched for.
    QPointer<frmFileControl> list;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* screen = qobject_cast<frmFileControl*>(window); screen != nullptr && screen->isVisible())
            list = screen;
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->pos(), QPoint(60, 70));
    EXPECT_EQ(list->findChild<Grid*>(QStringLiteral("gridFiles"))->Rows(), 1);
    EXPECT_FALSE(desktop_.Ended());
    list->close();
    // The end of the program is recorded as an exit code by the fixture's desktop object, so the
    // test process carries on.
    EXPECT_EQ(desktop_.ExitCodes(), QList<int> { 0 });
    // If the window is already gone the QPointer is null, and deleting null is harmless.
    delete list;
}

// GoogleTest binds parameters to a suite by name, so the derived fixture does not inherit this
// instantiation and has one of its own.
INSTANTIATE_TEST_SUITE_P(Engines, frmFileControlTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);
INSTANTIATE_TEST_SUITE_P(Engines, frmFileControlEditTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva
