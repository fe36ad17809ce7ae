/*
 * Drives the licence list and its entry window with clicks, grid signals and menu actions, then
 * compares widgets, recorded messages and stored rows, once for each database engine. Tests insert
 * applications and licences first and call Open afterwards, because the list is filled when it is
 * opened. From there the list owns the entry screen, which hides the list while it is up and hands
 * position and control back through its Back button. One test goes through the main menu instead
 * and finds the list among the application's windows.
 */
#include "maintenance/frmLicenseControl.h"

#include "CatalogueFixture.h"
#include "ScreenRegistry.h"
#include "maintenance/frmLicenseEntry.h"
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

// The licences list and the licence entry it opens, for client 7, "Acme Discs".
class frmLicenseControlTest : public test::CatalogueTest {
protected:
    // The client is set here, before any test calls Open, because the code 7 selects the rows
    // listed and the name appears in headings such as "Licenses for Acme Discs".
    void SetUp() override
    {
        test::CatalogueTest::SetUp();
        Session().CurrentClientCode = QStringLiteral("7");
        Session().CurrentClientName = QStringLiteral("Acme Discs");
    }
    void TearDown() override
    {
        // The list is destroyed while the screen registry and the base fixture are still in place;
        // the base fixture is torn down last.
        list_.reset();
        Screens().DeleteScreens();
        test::CatalogueTest::TearDown();
    }
    // Rows must be in the database before this call, since DisplayLicenseDetails loads them and
    // only then is the window shown. The grid pointer is looked up afresh for each list created.
    void Open()
    {
        list_ = std::make_unique<frmLicenseControl>();
        list_->DisplayLicenseDetails();
        list_->show();
        grid_ = list_->findChild<Grid*>(QStringLiteral("gridLicenses"));
    }
    // Returns the new licence's id as text, read back as the highest LICENSE_ID, which works
    // because nothing else inserts between the two statements. An omitted date is passed as an
    // invalid QDate. The fixed added date of 3 February 2001 lets a test tell an untouched row
    // from one stamped with today's date.
    QString AddLicence(const QString& client, const QString& app, bool permanent = true, const QDate& from = {},
                       const QDate& to = {})
    {
        EXPECT_EQ(
            Db().Exec(QStringLiteral("INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP, LICENSE_PERMINANT, "
                                     "LICENSE_VALID_FROM, LICENSE_VALID_TO, LICENSE_DATE_ADDED) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                      { client, app.toLongLong(), db::BoolParameter(permanent), db::DateParameter(from),
                        db::DateParameter(to), db::DateParameter(QDate(2001, 2, 3)) }),
            QString());
        return Db().Value(QStringLiteral("SELECT MAX(LICENSE_ID) FROM TELVA_LICENSES")).toString();
    }
    // Tests index the columns by position: 0 client, 1 application, 2 date added, 3 valid from, 4
    // valid to, 5 permanent. Rows come in id order, which is insertion order and may differ from
    // the name order in the grid.
    QList<QVariantList> Licences()
    {
        return Db().Select(
            QStringLiteral("SELECT LICENSE_CLIENT, LICENSE_APP, LICENSE_DATE_ADDED, LICENSE_VALID_FROM, "
                           "LICENSE_VALID_TO, LICENSE_PERMINANT FROM TELVA_LICENSES ORDER BY LICENSE_ID"));
    }
    bool Enabled(const char* name) { return Find<QPushButton>(list_.get(), name)->isEnabled(); }
    // The click goes to the viewport because that child widget receives the mouse events of a
    // scrolling view. It sends both press and release, and the release is what enables delete.
    void ReleaseOverGrid(Qt::MouseButton button) { QTest::mouseClick(grid_->viewport(), button, {}, QPoint(20, 8)); }
    // Asked anew each time, since the entry screen goes away after Back and the next edit or add
    // provides another. It is null while no entry is open, so tests assert on it before using it.
    frmLicenseEntry* Entry() { return list_->EntryScreen(); }
    // Searches inside the current entry screen, so an entry has to be open.
    QComboBox* Applications() { return Find<QComboBox>(Entry(), "drpLicenseFile"); }

    std::unique_ptr<frmLicenseControl> list_;
    // Owned by the list as its child, so it is usable only while list_ lives.
    Grid* grid_ = nullptr;
};

// Four licences are stored but two are listed: one belongs to client 8 and one refers to an
// application that has been removed. Zed is inserted before Able, so finding Able in row 0 proves
// the sort by name.
TEST_P(frmLicenseControlTest, ListsTheClientsLicencesByApplicationName)
{
    const QString zed = AddApp(QStringLiteral("Zed"));
    const QString able = AddApp(QStringLiteral("Able"));
    const QString gone = AddApp(QStringLiteral("Gone"));
    AddLicence(QStringLiteral("7"), zed);
    const QString ableLicence = AddLicence(QStringLiteral("7"), able);
    AddLicence(QStringLiteral("8"), able);
    AddLicence(QStringLiteral("7"), gone);
    // Deleting straight from the table leaves the licence row behind with no application to supply
    // its name.
    ASSERT_EQ(Db().Exec(QStringLiteral("DELETE FROM TELVA_APPS WHERE APP_ID = ?"), { gone.toLongLong() }), QString());
    Open();
    EXPECT_EQ(list_->windowTitle(), QStringLiteral("TELVA - License Control"));
    EXPECT_EQ(Find<QLabel>(list_.get(), "lblResultComment")->text(), QStringLiteral("Licenses for Acme Discs"));
    ASSERT_EQ(grid_->Rows(), 2);
    EXPECT_EQ(grid_->TextMatrix(0, 0), ableLicence);
    EXPECT_EQ(grid_->TextMatrix(0, 1), QStringLiteral("Able"));
    EXPECT_EQ(grid_->TextMatrix(1, 1), QStringLiteral("Zed"));
    // Column 0 carries the licence id for edit and delete to use, and its zero width keeps it out
    // of sight.
    EXPECT_EQ(grid_->ColWidth(0), 0);
    EXPECT_EQ(grid_->ColWidth(1), 7500);
    EXPECT_FALSE(Enabled("cmdEditRecord"));
    EXPECT_FALSE(Enabled("cmdDeleteRecord"));
    // A click enables edit, a released button delete.
    Q_EMIT grid_->Click();
    EXPECT_TRUE(Enabled("cmdEditRecord"));
    EXPECT_FALSE(Enabled("cmdDeleteRecord"));
    ReleaseOverGrid(Qt::LeftButton);
    EXPECT_TRUE(Enabled("cmdDeleteRecord"));
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_LICENSES")), 4) << "a hidden licence stays stored";
}

// Client 8 has a licence, so the empty grid comes from filtering by client and not from an empty
// table. Every way of starting an edit or delete is then tried with no row to act on.
TEST_P(frmLicenseControlTest, AClientWithoutLicencesHasNothingToEditOrDelete)
{
    const QString able = AddApp(QStringLiteral("Able"));
    AddLicence(QStringLiteral("8"), able);
    Open();
    EXPECT_EQ(grid_->Rows(), 0);
    Q_EMIT grid_->DblClick();
    ReleaseOverGrid(Qt::RightButton);
    list_->ConfirmDelete();
    list_->EditRecord();
    EXPECT_FALSE(Enabled("cmdDeleteRecord"));
    EXPECT_EQ(Entry(), nullptr);
    EXPECT_FALSE(Find<QMenu>(list_.get(), "mnuLicenseGridContext")->isVisible());
    // Not even the delete confirmation may appear when there is no row.
    EXPECT_TRUE(messages_.Shown().isEmpty());
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_LICENSES")), 1);
}

// Delete is refused once and then confirmed twice, taking the grid from two rows to one to none.
// The button has to follow the row count and not just the last click.
TEST_P(frmLicenseControlTest, DeletingTheLastLicenceLeavesAnEmptyGridAndDeleteDisabled)
{
    const QString able = AddApp(QStringLiteral("Able"));
    const QString zed = AddApp(QStringLiteral("Zed"));
    AddLicence(QStringLiteral("7"), able);
    AddLicence(QStringLiteral("7"), zed);
    Open();
    ReleaseOverGrid(Qt::LeftButton);
    // Answers are queued before the click because the question is asked while the click is being
    // handled.
    messages_.SetNextAnswers({ MessageAnswer::No });
    Click(list_.get(), "cmdDeleteRecord");
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("Are you sure you want to delete this record?") });
    EXPECT_EQ(messages_.Shown().last().buttons, MessageButtons::YesNo);
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Warning);
    EXPECT_EQ(grid_->Rows(), 2);
    // Refusing changes nothing, so the next delete needs no new click on the grid.
    EXPECT_TRUE(Enabled("cmdDeleteRecord"));

    // Each deletion asks its own question: the first Yes answers the button, the second the menu
    // action below.
    messages_.SetNextAnswers({ MessageAnswer::Yes, MessageAnswer::Yes });
    Click(list_.get(), "cmdDeleteRecord");
    ASSERT_EQ(grid_->Rows(), 1);
    EXPECT_EQ(grid_->TextMatrix(0, 1), QStringLiteral("Zed"));
    // With Zed moved up into row 0 delete stays enabled, which lets the menu action remove it
    // without selecting again.
    EXPECT_TRUE(Enabled("cmdDeleteRecord"));
    list_->findChild<QAction*>(QStringLiteral("mnuDeleteRecord"))->trigger();
    EXPECT_EQ(grid_->Rows(), 0);
    EXPECT_FALSE(Enabled("cmdDeleteRecord"));
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_LICENSES")), 0);
}

// The first two applications differ from the default ones in the flags given to AddApp, and
// neither may be offered. Adding therefore reports that there are none, although the table holds
// two.
TEST_P(frmLicenseControlTest, AddingOffersOnlyApplicationsLicensedPerClient)
{
    AddApp(QStringLiteral("Per product"), QStringLiteral("0"), true, true);
    AddApp(QStringLiteral("Free"), QStringLiteral("0"), false, false);
    Open();
    Click(list_.get(), "cmdAddRecord");
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("There are no applications in the TELVA database!") });
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Warning);
    EXPECT_EQ(Entry(), nullptr);
    // The failed attempt leaves the list on screen, ready for the second try below.
    EXPECT_TRUE(list_->isVisible());

    // Added with the default flags and in reverse order, so the drop-down must both leave out the
    // first two and sort these by name.
    AddApp(QStringLiteral("Zed"));
    AddApp(QStringLiteral("Able"));
    Click(list_.get(), "cmdAddRecord");
    ASSERT_NE(Entry(), nullptr);
    QStringList offered;
    for (int index = 0; index < Applications()->count(); ++index)
        offered.append(Applications()->itemText(index));
    EXPECT_EQ(offered, (QStringList { QStringLiteral("Able"), QStringLiteral("Zed") }));
}

// Follows one visit to the entry screen in add mode: a save without a choice, two good saves, and
// the way back to the list.
TEST_P(frmLicenseControlTest, EachSaveInAddModeAddsAPermanentLicenceWithoutDates)
{
    const QString able = AddApp(QStringLiteral("Able"));
    Open();
    // An unusual position, so that the entry opening at the same point cannot be a coincidence.
    list_->move(21, 31);
    Click(list_.get(), "cmdAddRecord");
    frmLicenseEntry* entry = Entry();
    ASSERT_NE(entry, nullptr);
    // A widget reports keyboard focus only in the active window, so the focus checks below depend
    // on this.
    Activate(entry);
    EXPECT_EQ(entry->windowTitle(), QStringLiteral("TELVA - License Entry"));
    EXPECT_EQ(entry->pos(), QPoint(21, 31));
    EXPECT_FALSE(list_->isVisible());
    EXPECT_EQ(Find<QLabel>(entry, "lblEditMode")->text(), QStringLiteral("Add"));
    EXPECT_EQ(Find<QLabel>(entry, "lblResultComment")->text(), QStringLiteral("Add License for Acme Discs"));
    EXPECT_TRUE(Applications()->hasFocus());
    // isHidden is true only for a widget that is itself hidden, so this does not depend on whether
    // the window is showing.
    EXPECT_TRUE(Find<QLineEdit>(entry, "txtStartDate")->isHidden());
    EXPECT_TRUE(Find<QCheckBox>(entry, "chkPerminantLicense")->isHidden());

    // Nothing is preselected in add mode, so the first save must stop at the warning and store no
    // row.
    Click(entry, "cmdSave");
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("You must select an application to license") });
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_LICENSES")), 0);

    messages_.Clear();
    Applications()->setCurrentIndex(0);
    // Two clicks with no change in between give two rows: the screen stays in add mode after a
    // save and does not turn to editing the record just added.
    Click(entry, "cmdSave");
    Click(entry, "cmdSave");
    EXPECT_EQ(messages_.Texts(),
              (QStringList { QStringLiteral("Record added to TELVA database"),
                             QStringLiteral("Record added to TELVA database") }));
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Information);
    EXPECT_TRUE(Find<QPushButton>(entry, "cmdSave")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(entry, "cmdSave")->hasFocus());
    const QList<QVariantList> licences = Licences();
    ASSERT_EQ(licences.size(), 2);
    // The date added is today's, both validity dates are null and the licence is permanent,
    // although the screen showed no fields for these.
    for (const QVariantList& licence : licences) {
        EXPECT_EQ(licence[0].toString(), QStringLiteral("7"));
        EXPECT_EQ(licence[1].toString(), able);
        EXPECT_EQ(db::ToDate(licence[2]), QDate::currentDate());
        EXPECT_TRUE(licence[3].isNull());
        EXPECT_TRUE(licence[4].isNull());
        EXPECT_TRUE(db::ToBool(licence[5]));
    }

    // Back shows the list refreshed, with edit and delete waiting again.
    ReleaseOverGrid(Qt::LeftButton);
    // The entry is moved so that the list has to reappear at the entry's last position, not at its
    // own old one of 21, 31.
    entry->move(41, 51);
    Click(entry, "cmdBack");
    EXPECT_TRUE(list_->isVisible());
    EXPECT_EQ(list_->pos(), QPoint(41, 51));
    EXPECT_EQ(grid_->Rows(), 2);
    EXPECT_FALSE(Enabled("cmdDeleteRecord"));
    // Waits with events running, because the entry screen need not be gone the moment the click
    // returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Entry() == nullptr; }));
    // Leaving by Back must not count as closing the program.
    EXPECT_FALSE(desktop_.Ended());
}

// One licence is edited three times, each time by another route, and switched between the two
// applications. The passes go Able to Zed, Zed to Able, Able to Zed, so the row must end on Zed.
TEST_P(frmLicenseControlTest, EditingFromTheButtonOrTheContextMenuChangesOnlyTheApplication)
{
    const QString able = AddApp(QStringLiteral("Able"));
    const QString zed = AddApp(QStringLiteral("Zed"));
    const QString licence = AddLicence(QStringLiteral("7"), able);
    Open();
    // The button route needs a grid click first because edit starts out disabled. The double click
    // and the menu action act on the current row without one.
    const QList<std::function<void()>> waysIn = {
        [&] {
            Q_EMIT grid_->Click();
            Click(list_.get(), "cmdEditRecord");
        },
        [&] { Q_EMIT grid_->DblClick(); },
        [&] { list_->findChild<QAction*>(QStringLiteral("mnuEditRecord"))->trigger(); },
    };
    for (qsizetype way = 0; way < waysIn.size(); ++way) {
        SCOPED_TRACE(way);
        // Cleared for each pass so that the exact message comparison below sees this pass alone.
        messages_.Clear();
        waysIn[way]();
        frmLicenseEntry* entry = Entry();
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isVisible());
        EXPECT_FALSE(list_->isVisible());
        EXPECT_EQ(Find<QLabel>(entry, "lblEditMode")->text(), QStringLiteral("Entry"));
        EXPECT_EQ(Find<QLabel>(entry, "lblResultComment")->text(), QStringLiteral("Edit License for Acme Discs"));
        // Even passes start from Able and odd ones from Zed, so this also proves that the previous
        // pass was stored and is loaded again.
        const QString current = way % 2 == 0 ? QStringLiteral("Able") : QStringLiteral("Zed");
        EXPECT_EQ(Applications()->currentText(), current);
        Applications()->setCurrentIndex(
            Applications()->findText(way % 2 == 0 ? QStringLiteral("Zed") : QStringLiteral("Able")));
        Click(entry, "cmdSave");
        EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("Record updated in TELVA database") });
        Click(entry, "cmdBack");
        // The old entry must be gone before the next pass, otherwise Entry could still return it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Entry() == nullptr; }));
    }
    const QList<QVariantList> licences = Licences();
    ASSERT_EQ(licences.size(), 1);
    EXPECT_EQ(licences[0][0].toString(), QStringLiteral("7"));
    EXPECT_EQ(licences[0][1].toString(), zed);
    // The update must leave the added date alone; a row written anew would carry today's date.
    EXPECT_EQ(db::ToDate(licences[0][2]), QDate(2001, 2, 3));
    EXPECT_TRUE(licences[0][3].isNull());
    EXPECT_TRUE(db::ToBool(licences[0][5]));
    // The same id shows that the row was updated in place and not deleted and inserted again.
    EXPECT_EQ(grid_->TextMatrix(0, 0), licence);
}

// Able has both dates and sits in grid row 0; Zed lacks its end date and sits in row 1. Neither is
// permanent, so the dates matter when saving.
TEST_P(frmLicenseControlTest, ALicenceWithDatesKeepsThemAndOneLackingADateCannotBeSaved)
{
    const QString able = AddApp(QStringLiteral("Able"));
    const QString zed = AddApp(QStringLiteral("Zed"));
    AddLicence(QStringLiteral("7"), able, false, QDate(2020, 1, 2), QDate(2021, 3, 4));
    AddLicence(QStringLiteral("7"), zed, false, QDate(2020, 1, 2), {});
    Open();
    // No row has been picked, so the edit falls on the first one, Able.
    list_->EditRecord();
    ASSERT_NE(Entry(), nullptr);
    // Saved without touching a field, so whatever the screen loaded is written back and must match
    // what was there.
    Click(Entry(), "cmdSave");
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("Record updated in TELVA database") });
    QList<QVariantList> licences = Licences();
    EXPECT_EQ(db::ToDate(licences[0][3]), QDate(2020, 1, 2));
    EXPECT_EQ(db::ToDate(licences[0][4]), QDate(2021, 3, 4));
    EXPECT_FALSE(db::ToBool(licences[0][5]));
    Click(Entry(), "cmdBack");

    messages_.Clear();
    // Moves to Zed, whose missing end date must stop the save with a warning.
    grid_->SetRow(1);
    list_->EditRecord();
    ASSERT_NE(Entry(), nullptr);
    Click(Entry(), "cmdSave");
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("You must enter a start and end date") });
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Warning);
}

// Covers a record deleted elsewhere while the list still shows it. The entry opens despite the
// message, so saving has to notice the loss a second time.
TEST_P(frmLicenseControlTest, ALicenceGoneBeforeTheEditIsReportedAndNotWrittenLater)
{
    const QString able = AddApp(QStringLiteral("Able"));
    const QString licence = AddLicence(QStringLiteral("7"), able);
    Open();
    // Done behind the list's back: the grid is not reloaded, so its row still carries the id of
    // the deleted licence.
    ASSERT_EQ(Db().Exec(QStringLiteral("DELETE FROM TELVA_LICENSES WHERE LICENSE_ID = ?"), { licence.toLongLong() }),
              QString());
    list_->EditRecord();
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("Record no longer exists") });
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Warning);
    ASSERT_NE(Entry(), nullptr);
    EXPECT_TRUE(Entry()->isVisible());
    messages_.Clear();
    Applications()->setCurrentIndex(0);
    Click(Entry(), "cmdSave");
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("Record no longer exists") });
    // The count would be 1 if the save had fallen back to inserting a new record.
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_LICENSES")), 0);
}

// The choice is made first and the application renamed afterwards, so the drop-down still says
// "Able" while the table no longer has that name.
TEST_P(frmLicenseControlTest, AnApplicationRenamedAwayCannotBeLicensed)
{
    const QString able = AddApp(QStringLiteral("Able"));
    Open();
    Click(list_.get(), "cmdAddRecord");
    ASSERT_NE(Entry(), nullptr);
    Applications()->setCurrentIndex(0);
    ASSERT_EQ(Db().Exec(QStringLiteral("UPDATE TELVA_APPS SET APP_NAME = 'Renamed'")), QString());
    Click(Entry(), "cmdSave");
    EXPECT_EQ(messages_.Texts(),
              QStringList { QStringLiteral("Error: could not find selected EXE in database, can not save record.") });
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::None);
    // Unlike the save without a choice or a successful one, this failure leaves the save button
    // disabled.
    EXPECT_FALSE(Find<QPushButton>(Entry(), "cmdSave")->isEnabled());
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_LICENSES")), 0);
}

// Uses the real route through the menu, so list_ and grid_ stay unset and the list is found among
// the open windows. Position travels both ways: 60, 70 from menu to list and 80, 90 back.
TEST_P(frmLicenseControlTest, TheMainMenuOpensTheChosenClientsLicencesAndBackReturnsThere)
{
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES ('Best Press')")), QString());
    const QString client = Db().Value(QStringLiteral("SELECT MAX(CLIENT_ID) FROM TELVA_CLIENTS")).toString();
    AddLicence(client, AddApp(QStringLiteral("Able")));
    // Wipes client 7 set by SetUp, so the heading and rows can only come from the client selected
    // in the menu.
    Session() = ScanSession();
    RegisterScreens();
    frmMainMenu* menu = Screens().ShowMainMenu(QPoint(60, 70));
    menu->SelectClientByCode(client);
    menu->LicenseControl();
    // QPointer turns null when the widget is destroyed, which the wait at the end of the test
    // relies on.
    QPointer<frmLicenseControl> list;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* screen = qobject_cast<frmLicenseControl*>(window); screen != nullptr && screen->isVisible())
            list = screen;
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->pos(), QPoint(60, 70));
    EXPECT_EQ(Find<QLabel>(list, "lblResultComment")->text(), QStringLiteral("Licenses for Best Press"));
    auto* grid = Find<Grid>(list, "gridLicenses");
    ASSERT_EQ(grid->Rows(), 1);
    EXPECT_EQ(grid->TextMatrix(0, 1), QStringLiteral("Able"));
    list->move(80, 90);
    Click(list, "cmdPrevious");
    ASSERT_NE(Screens().MainMenu(), nullptr);
    EXPECT_TRUE(Screens().MainMenu()->isVisible());
    EXPECT_EQ(Screens().MainMenu()->pos(), QPoint(80, 90));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list == nullptr; }));
    EXPECT_FALSE(desktop_.Ended());
}

// The recording desktop only notes the exit code, so the process lives on and the second window
// can be closed too. Each close adds one code 0, unlike Back, which ends nothing.
TEST_P(frmLicenseControlTest, TheCloseBoxOfEitherScreenEndsTheProgram)
{
    AddApp(QStringLiteral("Able"));
    Open();
    Click(list_.get(), "cmdAddRecord");
    ASSERT_NE(Entry(), nullptr);
    Entry()->close();
    EXPECT_EQ(desktop_.ExitCodes(), QList<int> { 0 });
    list_->close();
    EXPECT_EQ(desktop_.ExitCodes(), (QList<int> { 0, 0 }));
}

INSTANTIATE_TEST_SUITE_P(Engines, frmLicenseControlTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva
