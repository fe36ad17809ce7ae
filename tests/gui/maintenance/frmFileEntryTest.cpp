/*
 * Tests the application entry screen, reached as the operator reaches it: by opening the list and
 * clicking its add or edit button. The fixture keeps the list alive behind the entry screen and
 * caches the entry's component grid and cell editor, through which the tests type. They then save,
 * delete or go back, and compare the recorded messages, the screen and the stored rows. An entry
 * screen that is left destroys itself, so the cached grid and editor may be used only while it is
 * open. Each test runs once per database engine.
 */
#include "maintenance/frmFileEntry.h"

#include "CatalogueFixture.h"
#include "maintenance/frmFileControl.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace telva {
namespace {

// The entry screen as the applications list opens it.
class frmFileEntryTest : public test::CatalogueTest {
protected:
    void TearDown() override
    {
        list_.reset();
        test::CatalogueTest::TearDown();
    }
    void OpenList()
    {
        list_ = std::make_unique<frmFileControl>();
        list_->show();
    }
    // The result has to be checked with ASSERT_NE by the caller, because the other helpers use the
    // entry screen without testing it for null.
    frmFileEntry* OpenToAdd()
    {
        OpenList();
        QTest::mouseClick(Find<QPushButton>(list_.get(), "cmdAddRecord"), Qt::LeftButton);
        return Opened();
    }
    // Rows count from 0 in name order, as the list shows them, and the applications must be stored
    // before the call.
    frmFileEntry* OpenToEdit(int row)
    {
        OpenList();
        auto* grid = Find<Grid>(list_.get(), "gridFiles");
        grid->SetRow(row);
        // The edit button is disabled until this signal arrives, and a mouse click on a disabled
        // button has no effect.
        Q_EMIT grid->Click();
        QTest::mouseClick(Find<QPushButton>(list_.get(), "cmdEditRecord"), Qt::LeftButton);
        return Opened();
    }
    frmFileEntry* Opened()
    {
        entry_ = list_->EntryScreen();
        // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in
        // a function returning a pointer. The null check below keeps a failure from turning into a
        // crash.
        EXPECT_NE(entry_, nullptr);
        if (entry_ != nullptr) {
            components_ = Find<Grid>(entry_, "gridAppComponents");
            editor_ = Find<QLineEdit>(entry_, "txtEdit");
            // Activated so that the keystrokes and focus checks of the tests reach this window.
            Activate(entry_);
        }
        return entry_;
    }
    QLineEdit* Text(const char* name) { return Find<QLineEdit>(entry_, name); }
    QCheckBox* Box(const char* name) { return Find<QCheckBox>(entry_, name); }
    QComboBox* Owners() { return Find<QComboBox>(entry_, "drpOwnerName"); }
    void ChooseOwner(const QString& name)
    {
        Owners()->setCurrentIndex(Owners()->findText(name));
        // QComboBox emits activated() only for a choice made by the user, so after setting the
        // index in code the signal is sent by hand.
        Q_EMIT Owners()->activated(Owners()->currentIndex());
    }
    void Type(int row, int col, const QString& text) { TypeCell(components_, editor_, row, col, text); }
    QList<QVariantList> StoredComponents()
    {
        // Ordered by id so that rows can be compared by position. In each result, index 0 is the
        // application's id, 1 the file name and 2 the description.
        return Db().Select(
            QStringLiteral("SELECT EXE_APP, EXE_NAME, EXE_DESCRIPTION FROM TELVA_APP_COMPONENTS ORDER BY EXE_ID"));
    }

    std::unique_ptr<frmFileControl> list_;
    // Guarded, because the screen is destroyed after a save or Back. Tests wait for it to turn
    // null.
    QPointer<frmFileEntry> entry_;
    // This and the editor are children of the entry screen and are not guarded, so they dangle
    // once it is destroyed.
    Grid* components_ = nullptr;
    QLineEdit* editor_ = nullptr;
};

TEST_P(frmFileEntryTest, OpensToAddInItsDesignState)
{
    // Zed is added before Acme so that the order by name differs from the order of creation.
    const QString zed = AddOwner(QStringLiteral("Zed"));
    const QString acme = AddOwner(QStringLiteral("Acme"));
    ASSERT_NE(OpenToAdd(), nullptr);
    EXPECT_EQ(entry_->windowTitle(), QStringLiteral("TELVA - Application Entry"));
    EXPECT_FALSE(list_->isVisible());
    EXPECT_EQ(Find<QLabel>(entry_, "lblEditMode")->text(), QStringLiteral("Add"));
    EXPECT_FALSE(Find<QLabel>(entry_, "lblEditMode")->isVisible());
    EXPECT_EQ(Find<QLabel>(entry_, "lblResultComment")->text(), QStringLiteral("Add Application"));
    EXPECT_TRUE(Text("txtAppName")->hasFocus());
    EXPECT_TRUE(Text("txtWebLicense")->text().isEmpty());
    EXPECT_TRUE(Box("chkRequiresLicense")->isChecked());
    EXPECT_FALSE(Box("chkPerProductLicense")->isChecked());
    EXPECT_FALSE(Box("lblCheckClipboard")->isChecked());
    auto* timer = entry_->findChild<QTimer*>(QStringLiteral("tmrClipboardCheck"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_FALSE(timer->isActive());
    // Save waits for a first change, while delete is enabled at once because the blank component
    // row can already be removed.
    EXPECT_FALSE(Find<QPushButton>(entry_, "cmdSave")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(entry_, "cmdDelete")->isEnabled());
    // The owners by name, their ids at the same positions.
    ASSERT_EQ(Owners()->count(), 2);
    EXPECT_EQ(Owners()->itemText(0), QStringLiteral("Acme"));
    // The hidden box runs parallel to the visible one: the owner at index n has its id at index n
    // here. Sorting or filling one without the other would attach the wrong owner.
    auto* ids = Find<QComboBox>(entry_, "drpOwnerID");
    EXPECT_FALSE(ids->isVisible());
    EXPECT_EQ(ids->itemText(0), acme);
    EXPECT_EQ(ids->itemText(1), zed);
    // No owner is preselected, so the operator has to choose one before saving.
    EXPECT_EQ(Owners()->currentIndex(), -1);
    ASSERT_EQ(components_->Rows(), 2);
    EXPECT_EQ(components_->FixedRows(), 1);
    EXPECT_EQ(components_->Cols(), 4);
    // Columns 0 and 3, the id and the flag, have no width: they carry data for the save and are
    // not shown.
    EXPECT_EQ((QList<int> { components_->ColWidth(0), components_->ColWidth(1), components_->ColWidth(2),
                            components_->ColWidth(3) }),
              (QList<int> { 0, 2280, 4380, 0 }));
    EXPECT_EQ(components_->TextMatrix(0, 2), QStringLiteral("File Description"));
    EXPECT_EQ(components_->TextMatrix(0, 3), QStringLiteral("Flag noting whether Update or Insert required"));
    EXPECT_EQ(components_->TextMatrix(1, 3), QStringLiteral("Insert"));
    // Typing enables the save.
    QTest::keyClicks(Text("txtAppName"), QStringLiteral("B"));
    EXPECT_TRUE(Find<QPushButton>(entry_, "cmdSave")->isEnabled());
}

TEST_P(frmFileEntryTest, TheThreeChecksComeInOrderOfPrecedence)
{
    AddOwner(QStringLiteral("Acme"));
    ASSERT_NE(OpenToAdd(), nullptr);
    // Typing here enables Save while the application name is still empty, which is needed to
    // provoke the first message.
    QTest::keyClicks(Text("txtWebLicense"), QStringLiteral("x"));
    // A file name without a description leaves the row half filled, so the component check would
    // fail from the start and stays hidden behind the two checks before it.
    Type(1, 1, QStringLiteral("BURN.EXE"));
    const QString noName = QStringLiteral("You must enter a filename");
    const QString noOwner
        = QStringLiteral("You must select an application owner.  Create application owners on the previous screen, if "
                         "none are available.");
    const QString incomplete = QStringLiteral("All application component fields must be completed before saving.");
    // The steps build on one another: with nothing fixed the name is missing, with the name set
    // the owner is missing, and with the owner chosen the incomplete component remains.
    const QList<std::pair<std::function<void()>, QString>> steps = {
        { [] {}, noName },
        { [&] { Text("txtAppName")->setText(QStringLiteral("Burner")); }, noOwner },
        { [&] { ChooseOwner(QStringLiteral("Acme")); }, incomplete },
    };
    for (const auto& [fix, message] : steps) {
        fix();
        messages_.Clear();
        Click(entry_, "cmdSave");
        EXPECT_EQ(messages_.Texts(), QStringList { message });
        // value(0) gives a default entry for an empty list, so a missing message shows up as a
        // failed comparison and not as an out-of-range access.
        EXPECT_EQ(messages_.Shown().value(0).icon, MessageIcon::Warning);
        EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APPS")), 0);
        EXPECT_TRUE(entry_->isVisible());
    }
}

TEST_P(frmFileEntryTest, AddingStoresTheApplicationWithoutApostrophesAndReturnsToTheList)
{
    const QString acme = AddOwner(QStringLiteral("Acme"));
    ASSERT_NE(OpenToAdd(), nullptr);
    entry_->move(12, 34);
    QTest::keyClicks(Text("txtAppName"), QStringLiteral("Acme's Burner"));
    QTest::keyClicks(Text("txtWebLicense"), QStringLiteral("http://acme/it's"));
    ChooseOwner(QStringLiteral("Acme"));
    // The box starts ticked, so one click clears it, and the stored flag is expected to be false.
    Box("chkRequiresLicense")->click();
    Type(1, 1, QStringLiteral("BURN'S.EXE"));
    Type(1, 2, QStringLiteral("the burner's core"));
    Click(entry_, "cmdAddAppCompRecord");
    ASSERT_EQ(components_->Rows(), 3);
    EXPECT_EQ(components_->Row(), 1) << "an added row is not made current";
    EXPECT_FALSE(editor_->isVisible());
    // The row is passed explicitly because the new row is not the current one.
    Type(2, 1, QStringLiteral("HELP.EXE"));
    // The last edit is still open when Save is clicked: the save commits it.
    components_->SetRow(2);
    components_->SetCol(2);
    // The first key goes to the grid, which opens the editor with it; the remaining keys go to the
    // editor. "h" and "elp" must end up stored as "help".
    QTest::keyClicks(components_, QStringLiteral("h"));
    QTest::keyClicks(editor_, QStringLiteral("elp"));
    Click(entry_, "cmdSave");
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("Record added to TELVA database") });
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Information);

    const QList<QVariantList> apps
        = Db().Select(QStringLiteral("SELECT APP_ID, APP_NAME, APP_OWNER, APP_WEB_LICENSE, APP_REQUIRES_LICENSE, "
                                     "APP_LICENSE_PER_MEDIA, APP_DATE_EDITED FROM TELVA_APPS"));
    ASSERT_EQ(apps.size(), 1);
    // Apostrophes are dropped from each text on its way to the database: "Acme's Burner" becomes
    // "Acmes Burner", and the same happens to the web address and the component fields.
    EXPECT_EQ(apps[0][1].toString(), QStringLiteral("Acmes Burner"));
    EXPECT_EQ(apps[0][2].toString(), acme);
    EXPECT_EQ(apps[0][3].toString(), QStringLiteral("http://acme/its"));
    EXPECT_FALSE(db::ToBool(apps[0][4]));
    EXPECT_FALSE(db::ToBool(apps[0][5]));
    // Adding stamps the application with today's date; the editing test below expects a save to
    // leave that date alone.
    EXPECT_EQ(db::ToDate(apps[0][6]), QDate::currentDate());
    const QList<QVariantList> components = StoredComponents();
    ASSERT_EQ(components.size(), 2);
    // The components carry the id of the application row created by the same save.
    EXPECT_EQ(components[0][0].toString(), apps[0][0].toString());
    EXPECT_EQ(components[0][1].toString(), QStringLiteral("BURNS.EXE"));
    EXPECT_EQ(components[0][2].toString(), QStringLiteral("the burners core"));
    EXPECT_EQ(components[1][2].toString(), QStringLiteral("help"));

    EXPECT_TRUE(list_->isVisible());
    EXPECT_EQ(list_->pos(), QPoint(12, 34));
    EXPECT_EQ(Find<Grid>(list_.get(), "gridFiles")->TextMatrix(0, 1), QStringLiteral("Acmes Burner"));
    // The list is shown again first; the entry screen goes later, once the event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry_ == nullptr; }));
    EXPECT_FALSE(desktop_.Ended());
}

TEST_P(frmFileEntryTest, TheEmptyFirstComponentMustBeFilledOrDeleted)
{
    AddOwner(QStringLiteral("Acme"));
    ASSERT_NE(OpenToAdd(), nullptr);
    Text("txtAppName")->setText(QStringLiteral("Burner"));
    ChooseOwner(QStringLiteral("Acme"));
    messages_.SetNextAnswers({ MessageAnswer::No });
    Click(entry_, "cmdDelete");
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("Are you sure you want to delete this component?") });
    EXPECT_EQ(messages_.Shown().last().buttons, MessageButtons::YesNo);
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Warning);
    EXPECT_EQ(components_->Rows(), 2);
    messages_.SetNextAnswers({ MessageAnswer::Yes });
    // This row was never stored, so deleting it only takes it out of the grid.
    Click(entry_, "cmdDelete");
    EXPECT_EQ(components_->Rows(), 1);
    // Only the heading is left, so there is nothing more to delete.
    EXPECT_FALSE(Find<QPushButton>(entry_, "cmdDelete")->isEnabled());
    // A grid without component rows counts as complete, which is how an application can be saved
    // with no components at all.
    EXPECT_TRUE(entry_->GridIsFullyPopulated());
    messages_.Clear();
    Click(entry_, "cmdSave");
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("Record added to TELVA database") });
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APPS")), 1);
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APP_COMPONENTS")), 0);
}

TEST_P(frmFileEntryTest, LicensedPerProductLocksRequiresLicenseTicked)
{
    ASSERT_NE(OpenToAdd(), nullptr);
    QCheckBox* requiresBox = Box("chkRequiresLicense");
    auto* label = Find<QLabel>(entry_, "lblRequiresLicense");
    EXPECT_EQ(label->text(), QStringLiteral("Requires License"));
    // Cleared first, so that the tick seen after the next click can only come from the per-product
    // box.
    requiresBox->click();
    ASSERT_FALSE(requiresBox->isChecked());
    Box("chkPerProductLicense")->click();
    EXPECT_TRUE(requiresBox->isChecked());
    EXPECT_FALSE(requiresBox->isEnabled());
    EXPECT_FALSE(label->isEnabled()) << "drawn in the grey-text colour";
    Box("chkPerProductLicense")->click();
    // Unlocking does not bring back the earlier state: the box was clear before the lock and stays
    // ticked after it.
    EXPECT_TRUE(requiresBox->isChecked());
    EXPECT_TRUE(requiresBox->isEnabled());
    EXPECT_TRUE(label->isEnabled());
}

TEST_P(frmFileEntryTest, TheClipboardMonitorTakesWebAddressesAndEmptiesTheClipboard)
{
    ASSERT_NE(OpenToAdd(), nullptr);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Text already on the clipboard must be thrown away at the start, or the first tick could take
    // something copied before monitoring began.
    clipboard->setText(QStringLiteral("left over"));
    Box("lblCheckClipboard")->click();
    EXPECT_TRUE(clipboard->text().isEmpty()) << "emptied when the monitor starts";
    auto* timer = entry_->findChild<QTimer*>(QStringLiteral("tmrClipboardCheck"));
    EXPECT_TRUE(timer->isActive());

    const struct {
        const char* copied;
        bool taken;
    } cases[] = {
        { "www.acme.example/terms", true },
        { "WwW.Acme.example/Terms", true },
        { "http://acme.example/licence", true },
        { "HTTP://ACME.EXAMPLE/", true },
        { "https://acme.example/licence", false },
        { "ftp://acme.example/", false },
        { "acme terms", false },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.copied);
        const QString copied = QLatin1String(testCase.copied);
        // Reset before the clipboard is filled, so that a rejected text can be told from one that
        // was taken.
        Text("txtWebLicense")->setText(QStringLiteral("before"));
        clipboard->setText(copied);
        // The clipboard is emptied for rejected text too, so an empty clipboard means that a timer
        // tick has dealt with this case. The timer runs every 100 milliseconds, hence the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard->text().isEmpty(); }));
        // The comparison is exact: the prefix is matched without regard to case, but the text is
        // taken over as it was copied.
        EXPECT_EQ(Text("txtWebLicense")->text(), testCase.taken ? copied : QStringLiteral("before"));
    }

    Box("lblCheckClipboard")->click();
    EXPECT_FALSE(timer->isActive());
}

TEST_P(frmFileEntryTest, EditingWritesBackEveryComponentAndKeepsTheEditDate)
{
    const QString acme = AddOwner(QStringLiteral("Acme"));
    const QString best = AddOwner(QStringLiteral("Best"));
    const QString app = AddApp(QStringLiteral("Burner"), acme);
    AddComponent(app, QStringLiteral("BURN.EXE"), QStringLiteral("burner"));
    AddComponent(app, QStringLiteral("HELP.EXE"), QStringLiteral("help"));
    ASSERT_NE(OpenToEdit(0), nullptr);
    // A component changed behind the screen's back is written back as the screen shows it.
    ASSERT_EQ(Db().Exec(QStringLiteral("UPDATE TELVA_APP_COMPONENTS SET EXE_DESCRIPTION = 'changed'")), QString());
    // Row 0 is the heading, so row 2 is the second component, HELP.EXE.
    Type(2, 2, QStringLiteral("help's pages"));
    Click(entry_, "cmdAddAppCompRecord");
    Type(3, 1, QStringLiteral("NEW.EXE"));
    Type(3, 2, QStringLiteral("new"));
    ChooseOwner(QStringLiteral("Best"));
    Click(entry_, "cmdSave");
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("Record updated in TELVA database") });
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APPS")), 1);
    EXPECT_EQ(Db().Value(QStringLiteral("SELECT APP_OWNER FROM TELVA_APPS")).toString(), best);
    // The date the application had before the edit; a save that stamped the current date would
    // fail here.
    EXPECT_EQ(db::ToDate(Db().Value(QStringLiteral("SELECT APP_DATE_EDITED FROM TELVA_APPS"))), QDate(2001, 2, 3));
    const QList<QVariantList> components = StoredComponents();
    ASSERT_EQ(components.size(), 3);
    // This row was not touched on the screen, yet its "changed" is overwritten with "burner", so
    // the save writes each existing row and not just the edited ones.
    EXPECT_EQ(components[0][2].toString(), QStringLiteral("burner"));
    EXPECT_EQ(components[1][2].toString(), QStringLiteral("helps pages"));
    // The row added on the screen is inserted under the id of the application being edited.
    EXPECT_EQ(components[2][0].toString(), app);
    EXPECT_EQ(components[2][1].toString(), QStringLiteral("NEW.EXE"));
    EXPECT_TRUE(list_->isVisible());
}

TEST_P(frmFileEntryTest, ASavedComponentDeletedGoesAtOnceEvenWithoutASave)
{
    const QString acme = AddOwner(QStringLiteral("Acme"));
    const QString app = AddApp(QStringLiteral("Burner"), acme);
    AddComponent(app, QStringLiteral("BURN.EXE"), QStringLiteral("burner"));
    AddComponent(app, QStringLiteral("HELP.EXE"), QStringLiteral("help"));
    ASSERT_NE(OpenToEdit(0), nullptr);
    // Delete acts on the current row, so BURN.EXE in row 1 is made current first.
    components_->SetRow(1);
    messages_.SetNextAnswers({ MessageAnswer::Yes });
    Click(entry_, "cmdDelete");
    ASSERT_EQ(components_->Rows(), 2);
    EXPECT_EQ(components_->TextMatrix(1, 1), QStringLiteral("HELP.EXE"));
    EXPECT_TRUE(Find<QPushButton>(entry_, "cmdDelete")->isEnabled());
    // Leaving by Back, without a save, shows that the row was removed from the table when the
    // question was answered.
    Click(entry_, "cmdBack");
    // The deletion's question is the only message, so Back itself asks for no confirmation.
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("Are you sure you want to delete this component?") });
    const QList<QVariantList> components = StoredComponents();
    ASSERT_EQ(components.size(), 1);
    EXPECT_EQ(components[0][1].toString(), QStringLiteral("HELP.EXE"));
    EXPECT_TRUE(list_->isVisible());
}

TEST_P(frmFileEntryTest, AFailingSaveKeepsTheScreenWithItsMessageByKind)
{
    const QString acme = AddOwner(QStringLiteral("Acme"));
    // A description the database refuses: a name of nothing but an apostrophe, stored empty.
    {
        ASSERT_NE(OpenToAdd(), nullptr);
        Text("txtAppName")->setText(QStringLiteral("Burner"));
        ChooseOwner(QStringLiteral("Acme"));
        // A lone apostrophe passes the screen's own completeness check, since the cell is not
        // empty. Dropping apostrophes then leaves an empty name, which the database refuses, and
        // the operator gets the same text as from the check.
        Type(1, 1, QStringLiteral("'"));
        Type(1, 2, QStringLiteral("quote"));
        Click(entry_, "cmdSave");
        EXPECT_EQ(messages_.Texts(),
                  QStringList { QStringLiteral("All application component fields must be completed before saving.") });
        EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Warning);
        EXPECT_TRUE(entry_->isVisible());
        EXPECT_TRUE(Find<QPushButton>(entry_, "cmdSave")->isEnabled());
        // No transaction: the application row went in before its component failed.
        EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APPS")), 1);
    }
    // A statement the database cannot run: its own description, critical.
    {
        ASSERT_EQ(Db().Exec(QStringLiteral("DROP TABLE TELVA_APP_COMPONENTS")), QString());
        messages_.Clear();
        // Written straight into the cell, so that the name is valid and the missing table is the
        // one thing left to fail.
        components_->SetTextMatrix(1, 1, QStringLiteral("BURN.EXE"));
        Click(entry_, "cmdSave");
        ASSERT_EQ(messages_.Shown().size(), 1);
        // The icon separates the two kinds: a refused value is a warning the operator can correct,
        // a statement that cannot run is an error.
        EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Error);
        // The wording comes from the database and differs between engines, so only the table's
        // name is looked for, in whatever case it is reported.
        EXPECT_TRUE(messages_.LastText().contains(QLatin1String("TELVA_APP_COMPONENTS"), Qt::CaseInsensitive))
            << messages_.LastText().toStdString();
        EXPECT_TRUE(entry_->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, frmFileEntryTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva
