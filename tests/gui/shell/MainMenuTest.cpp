/*
 * Works the main menu with keys and clicks and checks what it puts in the session and which
 * screens it opens. One SQLite database with two clients and one temporary TELVA_HOME serve the
 * whole suite, while session, openers and menu are set up anew for each test. The openers are
 * replaced by recording ones that hand out plain widgets, so a command leaves its trail in
 * opened_, openedAt_ and afterShown_. Refusals land in messages_ and requests to end the program
 * in desktop_.
 */
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/frmMainMenu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace telva;
using telva::test::RecordingDesktop;
using telva::test::RecordingMessages;
using telva::test::TestDatabase;

namespace {

const QString kNoClient = QStringLiteral("You must select a client to work with.");
const QString kNoCatalogue = QStringLiteral("You must enter a catalogue number.");

class MainMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::EnsureApplication();
        home_ = new QTemporaryDir;
        // An optional keeps "was not set" apart from "was set to nothing", so the suite's end can
        // restore either.
        if (qEnvironmentVariableIsSet("TELVA_HOME"))
            previousHome_ = qgetenv("TELVA_HOME");
        qputenv("TELVA_HOME", QFile::encodeName(home_->path()));
        database_ = new TestDatabase(db::Engine::SQLite);
        // No failure is raised here: the assertion in SetUp reports it, with the database's error,
        // for each test.
        if (!database_->IsReady())
            return;
        // Alpha has the higher code, so list order and code order differ.
        for (const auto& [code, name] : {std::pair {7, "Alpha"}, std::pair {3, "Beta"}}) {
            const QString failure
                = database_->Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_ID, CLIENT_NAME) VALUES (?, ?)"),
                                  {code, QString::fromLatin1(name)});
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        delete database_;
        database_ = nullptr;
        delete home_;
        home_ = nullptr;
        if (previousHome_)
            qputenv("TELVA_HOME", *previousHome_);
        else
            qunsetenv("TELVA_HOME");
    }

    void SetUp() override
    {
        ASSERT_TRUE(home_->isValid());
        ASSERT_TRUE(database_->IsReady()) << database_->Error().toStdString();
        // Shared by the whole program; a client chosen in one test would otherwise still be
        // current in the next.
        Session() = ScanSession{};
        RegisterRecordingOpeners();
        Load();
    }

    void TearDown() override
    {
        // Screens go first, then the openers, which hold this fixture's address and must not
        // outlive it, and last the widgets they handed out.
        Screens().DeleteScreens();
        Screens().OpenScanDisc = {};
        Screens().OpenReports = {};
        Screens().OpenFileControl = {};
        Screens().OpenLicenseControl = {};
        Screens().OpenClientControl = {};
        targets_.clear();
    }

    void Load()
    {
        menu_ = Screens().ShowMainMenu(QPoint(40, 30));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu_));
    }

    // Every opener records its screen's name and the position it was given.
    void RegisterRecordingOpeners()
    {
        // Makes an opener whose Create notes the call and whose AfterShown notes whether the
        // screen was visible by then; "Reports visible" in afterShown_ thus proves that it ran
        // after the screen was shown.
        auto opener = [this](const QString& name) {
            ScreenOpener result;
            result.Create = [this, name](const QPoint& at) {
                opened_.append(name);
                openedAt_ = at;
                targets_.push_back(std::make_unique<QWidget>());
                targets_.back()->setObjectName(name);
                // The caller gets a bare pointer; ownership stays in targets_ until TearDown.
                return targets_.back().get();
            };
            result.AfterShown = [this, name](QWidget* screen) {
                afterShown_.append(name + (screen->isVisible() ? QStringLiteral(" visible") : QString()));
            };
            return result;
        };
        Screens().OpenScanDisc = opener(QStringLiteral("ScanDisc"));
        Screens().OpenReports = opener(QStringLiteral("Reports"));
        Screens().OpenFileControl = opener(QStringLiteral("FileControl"));
        Screens().OpenLicenseControl = opener(QStringLiteral("LicenseControl"));
        Screens().OpenClientControl = opener(QStringLiteral("ClientControl"));
    }

    template<typename T> T* Find(const char* name) const
    {
        T* child = menu_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Keys go to the combo box, which has the focus and passes them to its text box.
    QComboBox* ClientBox() const { return Find<QComboBox>("cmbClientName"); }
    QLineEdit* ClientEdit() const { return ClientBox()->lineEdit(); }
    QLineEdit* CatalogueBox() const { return Find<QLineEdit>("txtCatNo"); }

    // Starts from the box's present row. On a fresh menu no row is chosen, so one press gives
    // Alpha (row 0) and two give Beta (row 1).
    void ChooseFromList(int downPresses)
    {
        ClientBox()->setFocus();
        for (int i = 0; i < downPresses; ++i)
            QTest::keyClick(ClientBox(), Qt::Key_Down);
    }

    static TestDatabase* database_;
    static QTemporaryDir* home_;
    static std::optional<QByteArray> previousHome_;
    RecordingMessages messages_;
    RecordingDesktop desktop_;
    QPointer<frmMainMenu> menu_;
    QStringList opened_;
    QStringList afterShown_;
    QPoint openedAt_;
    std::vector<std::unique_ptr<QWidget>> targets_;
};

TestDatabase* MainMenuTest::database_ = nullptr;
QTemporaryDir* MainMenuTest::home_ = nullptr;
std::optional<QByteArray> MainMenuTest::previousHome_;

TEST_F(MainMenuTest, LoadListsClientsByNameAndStartsEmpty)
{
    EXPECT_EQ(menu_->windowTitle(), QStringLiteral("TELVA - Main Menu"));
    EXPECT_EQ(menu_->centralWidget()->size(), QSize(629, 394));
    // The hidden code box runs parallel to the name box: row 0 is Alpha and 7, row 1 Beta and 3.
    // Sorted by code the rows would be the other way round.
    QComboBox* codes = Find<QComboBox>("cmbClientCode");
    ASSERT_EQ(ClientBox()->count(), 2);
    EXPECT_EQ(ClientBox()->itemText(0), QStringLiteral("Alpha"));
    EXPECT_EQ(codes->itemText(0), QStringLiteral("7"));
    EXPECT_EQ(ClientBox()->itemText(1), QStringLiteral("Beta"));
    EXPECT_EQ(codes->itemText(1), QStringLiteral("3"));
    EXPECT_FALSE(codes->isVisible());
    EXPECT_TRUE(ClientBox()->currentText().isEmpty());
    EXPECT_TRUE(CatalogueBox()->text().isEmpty());
    // Loading the list must not choose a client behind the operator's back.
    EXPECT_TRUE(Session().CurrentClientCode.isEmpty());
    // Looked up by exact name, so picLicencesHover has to keep its spelling beside
    // picLicensesNormal.
    for (const char* name : {"cmdScanDisc",
                             "lblScanDisc",
                             "cmdReports",
                             "lblReports",
                             "cmdFileControl",
                             "lblFileControl",
                             "cmdLicenseControl",
                             "lblLicenseControl",
                             "cmdClients",
                             "lblClientControl",
                             "lblClientName",
                             "lblCatNo",
                             "picLogo",
                             "shpSlip",
                             "picScanEngineTitle",
                             "picDatabaseTitle",
                             "linDivider",
                             "picScanDiscNormal",
                             "picScanDiscHover",
                             "picReportsNormal",
                             "picReportsHover",
                             "picApplicationsNormal",
                             "picApplicationsHover",
                             "picLicensesNormal",
                             "picLicencesHover",
                             "picClientsNormal",
                             "picClientsHover"})
        EXPECT_NE(menu_->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(MainMenuTest, ChoosingFromTheListSetsCodeAndNameByPosition)
{
    ChooseFromList(2);
    EXPECT_EQ(ClientBox()->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(Session().CurrentClientCode, QStringLiteral("3"));
    EXPECT_EQ(Session().CurrentClientName, QStringLiteral("Beta"));

    QTest::keyClick(ClientBox(), Qt::Key_Up);
    EXPECT_EQ(Session().CurrentClientCode, QStringLiteral("7"));
    EXPECT_EQ(Session().CurrentClientName, QStringLiteral("Alpha"));
}

TEST_F(MainMenuTest, TypingProposesTheFirstNameBeginningWithTheText)
{
    // Two letters are typed, the first match "Alpha" fills the box, and the proposed rest "pha" is
    // selected from position 2, ready to be typed over. The proposal already counts as a choice,
    // hence code 7.
    QTest::keyClicks(ClientBox(), QStringLiteral("al"));
    EXPECT_EQ(ClientEdit()->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(ClientEdit()->selectedText(), QStringLiteral("pha"));
    EXPECT_EQ(ClientEdit()->selectionStart(), 2);
    EXPECT_TRUE(ClientBox()->view()->isVisible());
    EXPECT_EQ(Session().CurrentClientCode, QStringLiteral("7"));
    EXPECT_EQ(Session().CurrentClientName, QStringLiteral("Alpha"));

    // With the list open the keyboard goes to the list; typing must still edit the box.
    QTest::keyClick(ClientBox()->view(), Qt::Key_P);
    // P replaces the selected "pha", giving "Alp", and the completion runs again with "ha"
    // selected.
    EXPECT_EQ(ClientEdit()->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(ClientEdit()->selectedText(), QStringLiteral("ha"));

    // A letter that leads nowhere closes the list and keeps what was typed (over the
    // proposed entry's own first letters).
    QTest::keyClick(ClientBox(), Qt::Key_X);
    // "Alp" stays, x replaces the selected "ha", and four letters put the cursor at 4.
    EXPECT_EQ(ClientEdit()->text(), QStringLiteral("Alpx"));
    EXPECT_EQ(ClientEdit()->cursorPosition(), 4);
    EXPECT_FALSE(ClientBox()->view()->isVisible());
}

TEST_F(MainMenuTest, BackspaceDoesNotCompleteAgain)
{
    // "be" becomes "Beta" with "ta" selected, so Backspace removes just the proposal. Completing
    // again would put "ta" back and make it impossible to shorten the text.
    QTest::keyClicks(ClientBox(), QStringLiteral("be"));
    ASSERT_EQ(ClientEdit()->text(), QStringLiteral("Beta"));
    QTest::keyClick(ClientBox(), Qt::Key_Backspace);
    EXPECT_EQ(ClientEdit()->text(), QStringLiteral("Be"));
}

TEST_F(MainMenuTest, TypedTextThatNamesNoClientIsRefused)
{
    ChooseFromList(1); // Alpha
    ASSERT_EQ(Session().CurrentClientCode, QStringLiteral("7"));
    ClientEdit()->selectAll();
    QTest::keyClicks(ClientBox(), QStringLiteral("Zeta"));
    QTest::keyClicks(CatalogueBox(), QStringLiteral("CAT-1"));

    // The check goes by the text in the box: the session still has a client and the catalogue
    // number is filled in, yet the command is refused.
    Find<QToolButton>("cmdScanDisc")->click();
    EXPECT_EQ(messages_.LastText(), kNoClient);
    EXPECT_TRUE(opened_.isEmpty());
    // The session keeps the last real choice.
    EXPECT_EQ(Session().CurrentClientCode, QStringLiteral("7"));
}

TEST_F(MainMenuTest, CatalogueBoxCopiesEveryChange)
{
    // The box itself is empty, so the typed text has to replace OLD in the session, not follow it.
    Session().CatalogueNumber = QStringLiteral("OLD");
    QTest::keyClicks(CatalogueBox(), QStringLiteral("CAT-42"));
    EXPECT_EQ(Session().CatalogueNumber, QStringLiteral("CAT-42"));
    // CAT-42 has six characters; the sixth Backspace empties the box, and the empty text has to
    // reach the session as well.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(CatalogueBox(), Qt::Key_Backspace);
    EXPECT_EQ(Session().CatalogueNumber, QString());
}

TEST_F(MainMenuTest, SelectClientByCodeChoosesAsTheListWould)
{
    menu_->SelectClientByCode(QStringLiteral("3"));
    EXPECT_EQ(ClientBox()->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(Session().CurrentClientCode, QStringLiteral("3"));
    EXPECT_EQ(Session().CurrentClientName, QStringLiteral("Beta"));
    // Licences need a client but no catalogue number, so this shows that a choice made by code
    // satisfies the command's check too.
    Find<QToolButton>("cmdLicenseControl")->click();
    EXPECT_EQ(opened_, QStringList {QStringLiteral("LicenseControl")});
}

TEST_F(MainMenuTest, SelectClientByUnknownCodeChangesNothing)
{
    menu_->SelectClientByCode(QStringLiteral("99"));
    EXPECT_TRUE(ClientBox()->currentText().isEmpty());
    EXPECT_TRUE(Session().CurrentClientCode.isEmpty());
}

// A new menu clears the scan's lists but leaves client code and catalogue number in the session.
// Its own boxes start blank, so the operator has to choose again before a scan.
TEST_F(MainMenuTest, ReloadStartsEmptyButSessionKeepsTheChoice)
{
    ChooseFromList(1);
    QTest::keyClicks(CatalogueBox(), QStringLiteral("CAT-7"));
    Session().FoundFiles.Append(QStringLiteral("/DISC/A.EXE"));
    Session().ExternalFiles.Append(QStringLiteral("/DISC/B.DOC"));
    Session().CheckedFilesLog.Append({QStringLiteral("/DISC/C.TXT (1 KB)"), QStringLiteral("Text")});

    Load();
    EXPECT_TRUE(ClientBox()->currentText().isEmpty());
    EXPECT_TRUE(CatalogueBox()->text().isEmpty());
    EXPECT_TRUE(Session().FoundFiles.IsEmpty());
    EXPECT_TRUE(Session().ExternalFiles.IsEmpty());
    EXPECT_TRUE(Session().CheckedFilesLog.IsEmpty());
    EXPECT_EQ(Session().CurrentClientCode, QStringLiteral("7"));
    EXPECT_EQ(Session().CatalogueNumber, QStringLiteral("CAT-7"));

    Find<QToolButton>("cmdScanDisc")->click();
    EXPECT_EQ(messages_.LastText(), kNoClient);
}

// One command and what it needs. The catalogue text is typed as it stands, and screen is read only
// when message is empty, so refusals leave it blank.
struct CommandCase {
    const char* button;
    const char* menuItem;
    bool withClient;
    const char* catalogue;
    QString message; // empty: the screen opens
    const char* screen;
};

class MainMenuCommandTest : public MainMenuTest, public ::testing::WithParamInterface<CommandCase> { };

TEST_P(MainMenuCommandTest, ChecksThenOpensTheScreenInPlace)
{
    const CommandCase& c = GetParam();
    // Button and menu item must behave alike, so the same checks run for both.
    for (const char* trigger : {c.button, c.menuItem}) {
        SCOPED_TRACE(trigger);
        // A command that succeeds closes its menu, so the second trigger needs a new one, with the
        // records of the first cleared.
        Load();
        opened_.clear();
        afterShown_.clear();
        messages_.Clear();
        if (c.withClient)
            ChooseFromList(2);
        QTest::keyClicks(CatalogueBox(), QString::fromLatin1(c.catalogue));
        // Taken now, because the menu is gone once the screen has opened.
        const QPoint menuPosition = menu_->pos();

        // Compares pointers, not text: trigger is a copy of one of the two pointers in c.
        if (trigger == c.button) {
            Find<QToolButton>(trigger)->click();
        } else {
            auto* item = Find<QAction>(trigger);
            ASSERT_TRUE(item->isEnabled());
            item->trigger();
        }

        if (!c.message.isEmpty()) {
            ASSERT_EQ(messages_.Shown().size(), 1);
            EXPECT_EQ(messages_.Shown().first().text, c.message);
            EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Warning);
            EXPECT_TRUE(opened_.isEmpty());
            EXPECT_TRUE(menu_->isVisible());
            continue;
        }
        EXPECT_TRUE(messages_.Shown().isEmpty());
        ASSERT_EQ(opened_, QStringList {QString::fromLatin1(c.screen)});
        EXPECT_EQ(openedAt_, menuPosition);
        EXPECT_EQ(afterShown_, QStringList {QString::fromLatin1(c.screen) + QStringLiteral(" visible")});
        // The main menu closes for the new screen without ending the program.
        QTRY_VERIFY(menu_ == nullptr);
        EXPECT_FALSE(desktop_.Ended());
    }
}

// Scanning needs a client and a catalogue number, licences a client, and the other three nothing.
// The first row has a catalogue number but no client, the second the reverse, so either message
// has a single cause.
INSTANTIATE_TEST_SUITE_P(
    Commands, MainMenuCommandTest,
    ::testing::Values(CommandCase {"cmdScanDisc", "mnuScanDisc", false, "CAT-1", kNoClient, ""},
                      CommandCase {"cmdScanDisc", "mnuScanDisc", true, "", kNoCatalogue, ""},
                      CommandCase {"cmdScanDisc", "mnuScanDisc", true, "CAT-1", QString(), "ScanDisc"},
                      CommandCase {"cmdLicenseControl", "mnuLicenses", false, "", kNoClient, ""},
                      CommandCase {"cmdLicenseControl", "mnuLicenses", true, "", QString(), "LicenseControl"},
                      CommandCase {"cmdReports", "mnuReports", false, "", QString(), "Reports"},
                      CommandCase {"cmdFileControl", "mnuApplications", false, "", QString(), "FileControl"},
                      CommandCase {"cmdClients", "mnuClients", false, "", QString(), "ClientControl"}));

TEST_F(MainMenuTest, ScreenWithoutOpenerOpensNothing)
{
    // Cleared after the menu is up and still effective, so the menu looks the opener up at the
    // click.
    Screens().OpenReports = {};
    Find<QToolButton>("cmdReports")->click();
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_TRUE(menu_->isVisible());
    EXPECT_TRUE(Find<QWidget>("shpSlip")->isVisible());
}

TEST_F(MainMenuTest, OperatorCloseEndsTheProgramSwitchingNever)
{
    // Closing for a switch of screens must add no exit code; the two real exits below bring the
    // list to {0} and then {0, 0}.
    CloseForSwitch(menu_);
    EXPECT_FALSE(desktop_.Ended());

    Load();
    menu_->close();
    EXPECT_EQ(desktop_.ExitCodes(), QList<int> {0});

    Load();
    Find<QAction>("mnuFileExit")->trigger();
    EXPECT_EQ(desktop_.ExitCodes(), (QList<int> {0, 0}));
}

} // namespace
