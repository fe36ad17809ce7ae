/*
 * Plays the operator in whole-program tests: it starts the program on a disc built in a temporary
 * folder and drives its windows with simulated clicks and keys. Set-up resets the session and
 * offers the disc as a drive, StartProgram brings up the main menu, and tear-down takes the
 * windows apart before the database goes. Helpers that return a value report a failure without
 * stopping the test, so callers have to check what they get. EnterCatalogueThroughScreens combines
 * them to fill the database a later scan is judged against. A background thread can free a screen
 * stuck on a named pipe.
 */
#include "JourneyFixture.h"

#include "ScreenRegistry.h"
#include "maintenance/frmClientControl.h"
#include "maintenance/frmFileControl.h"
#include "maintenance/frmFileEntry.h"
#include "maintenance/frmLicenseControl.h"
#include "maintenance/frmLicenseEntry.h"
#include "maintenance/frmOwnerEntry.h"
#include "scan/ScanWizard.h"
#include "scan/frmScanDisc.h"
#include "shell/ApplicationFiles.h"
#include "shell/DriveList.h"
#include "shell/Grid.h"
#include "shell/GridModel.h"
#include "shell/Main.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/SmallWindows.h"
#include "shell/frmMainMenu.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace telva::test {
// The thread starts in the constructor's body, when the pipe list, the flag and the counter it
// reads are already initialised.
PipeWatch::PipeWatch(const QStringList& pipes) : pipes_(pipes)
{
    watcher_ = std::thread([this] {
        while (!done_) {
            // 40 naps of 50 ms make the two seconds between rounds. The flag is tested after each
            // nap, so the destructor waits for about one nap rather than a whole round.
            for (int i = 0; i < 40 && !done_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (const QString& pipe : pipes_) {
                // With O_NONBLOCK, opening a pipe for writing fails at once when nobody has it
                // open for reading. A valid descriptor therefore means that a reader is there, and
                // this thread cannot get stuck itself.
                const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    // Counted before the close: a reader blocked in read() gets its end of file
                    // from the close, so by then the rescue is already in the count.
                    ++rescues_;
                    ::close(writer);
                }
            }
        }
    });
}

PipeWatch::~PipeWatch()
{
    // The flag has to be set before the join, or the loop would never end and the join would never
    // return. A std::thread destroyed while still joinable would end the process.
    done_ = true;
    watcher_.join();
}

void JourneyTest::SetUpTestSuite()
{
    EnsureApplication();
    // The screens' openers are the program's own, hooked in once as Main does.
    static const bool registered = [] {
        // The static's initialiser runs once per process, while SetUpTestSuite runs for each suite
        // built on this fixture, so the openers are not registered twice.
        RegisterScreens();
        return true;
    }();
    (void)registered;
}

void JourneyTest::SetUp()
{
    DatabaseTest::SetUp();
    // A skip inside the base class returns from that function only, so it has to be asked for
    // here; otherwise the disc would be built for a test that will not run.
    if (IsSkipped())
        return;
    disc_ = std::make_unique<FixtureDisc>();
    // A fatal failure here keeps the test body from running, but GoogleTest still calls TearDown,
    // which must therefore cope with a program that was never started.
    ASSERT_TRUE(disc_->IsReady()) << disc_->Error().toStdString();
    Session() = ScanSession {};
    // Emptied before the disc is added, so that no drive from an earlier test stays on offer
    // beside it.
    DriveList::ClearAddedDrives();
    // What --drive does: the fixture folder is offered as a drive.
    DriveList::AddDrive(disc_->Root());
}

void JourneyTest::TearDown()
{
    // The wizard keeps its screens from one scan to the next; the next journey starts anew.
    Wizard().DiscardResultScreens();
    if (QWidget* scanDisc = Wizard().ScanDisc()) {
        // The wizard lets go of the screen before it is deleted, so that it is not left holding a
        // pointer to a dead widget.
        Wizard().SetScanDisc(nullptr);
        CloseForSwitch(scanDisc);
        delete scanDisc;
    }
    Screens().DeleteScreens();
    // Catches what neither the wizard nor the screen registry owned. Windows with a parent are
    // passed over, since they belong to that parent.
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isWindow() && window->parentWidget() == nullptr && window->isVisible())
            CloseForSwitch(window);
    }
    // Objects given to deleteLater() normally die when control returns to an event loop, and none
    // runs between tests. Flushing them here destroys them while the session and the database
    // still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DriveList::ClearAddedDrives();
    Session() = ScanSession {};
    DatabaseTest::TearDown();
}

void JourneyTest::StartProgram()
{
    // StartUp's null result means there is no main menu to work with. A start that shows a message
    // or ends the program counts as a failure too, although the test goes on after those two.
    frmMainMenu* shown = StartUp();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(desktop_.Ended());
}

QStringList JourneyTest::VisibleWindowNames()
{
    QStringList names;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // The window type is compared exactly, so dialogs, popups and tool tips are left out of
        // the list.
        if (window->isVisible() && window->windowType() == Qt::Window)
            names.append(window->objectName());
    }
    return names;
}

QWidget* JourneyTest::VisibleWindow(const QString& objectName)
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // Goes by object name alone, so unlike VisibleWindowNames it also finds dialogs. The first
        // match wins.
        if (window->isVisible() && window->objectName() == objectName)
            return window;
    }
    return nullptr;
}

QWidget* JourneyTest::WaitForWindow(const QString& objectName)
{
    QWidget* found = nullptr;
    // qWaitFor keeps the event loop running between polls, which lets a window opened by a queued
    // event appear. After a timeout the last poll has left the pointer null, and the caller gets
    // that null.
    const bool shown = QTest::qWaitFor([&] {
        found = VisibleWindow(objectName);
        return found != nullptr;
    });
    EXPECT_TRUE(shown) << objectName.toStdString()
                       << " never came on view; visible: " << VisibleWindowNames().join(QLatin1Char(' ')).toStdString();
    return found;
}

void JourneyTest::ClickRow(Grid* grid, int row, int col, bool doubleClick)
{
    ASSERT_NE(grid, nullptr);
    // Rows are counted with the fixed ones, as GridRowOf and Column count them, but the model
    // leaves those out. With one fixed row, row 1 is model row 0, and row 0 gives -1, an invalid
    // index that fails the next check.
    const QModelIndex index = grid->model()->index(row - grid->FixedRows(), col);
    ASSERT_TRUE(index.isValid()) << "row " << row;
    // Scrolled first, because the rectangle of a row out of view lies outside the viewport and the
    // click would miss it.
    grid->scrollTo(index);
    const QPoint centre = grid->visualRect(index).center();
    // A double-click starts with a click, as the operator's does.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    if (doubleClick)
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

QStringList JourneyTest::Column(const Grid* grid, int col)
{
    QStringList texts;
    if (grid == nullptr)
        return texts;
    // Starting at the first non-fixed row keeps headings out of the list. A missing grid gives an
    // empty list rather than a crash.
    for (int row = grid->FixedRows(); row < grid->Rows(); ++row)
        texts.append(grid->TextMatrix(row, col));
    return texts;
}

void JourneyTest::SetOptions(QWidget* screen, const QString& drive, bool html, bool allFiles)
{
    ASSERT_NE(screen, nullptr);
    auto* options = screen->findChild<QAction*>(QStringLiteral("mnuOptions"));
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->isEnabled());
    // Set just before OK is pressed, so it stays false when the dialog did not appear in time or
    // has no such button, and the check after the trigger reports it.
    bool answered = false;
    // The dialog is modal: the operator's part runs from inside its event loop.
    QTimer::singleShot(0, screen, [&] {
        QWidget* dialog = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            dialog = QApplication::activeModalWidget();
            return dialog != nullptr && dialog->objectName() == QLatin1String("frmOptions");
        });
        if (!shown)
            return;
        auto* drives = dialog->findChild<QComboBox*>(QStringLiteral("Drive1"));
        if (drives != nullptr)
            drives->setCurrentIndex(drives->findText(drive));
        if (auto* type
            = dialog->findChild<QAbstractButton*>(html ? QStringLiteral("optHTML") : QStringLiteral("optText")))
            ClickOption(type);
        if (auto* content = dialog->findChild<QAbstractButton*>(allFiles ? QStringLiteral("optAllFiles")
                                                                         : QStringLiteral("optCheckedFiles")))
            ClickOption(content);
        if (auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("cmdOK"))) {
            answered = true;
            QTest::mouseClick(ok, Qt::LeftButton);
        }
    });
    // Blocks until the dialog closes, which is why the answer had to be queued beforehand.
    options->trigger();
    EXPECT_TRUE(answered) << "the Options dialog was not answered";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// On the indicator: a radio button or check box takes clicks on its indicator and caption
// only, not on the empty rest of its width.
void JourneyTest::ClickOption(QAbstractButton* option)
{
    ASSERT_NE(option, nullptr);
    // A disabled widget ignores mouse clicks, so without this check the failure would show up
    // later as an option that did not change.
    ASSERT_TRUE(option->isEnabled()) << option->objectName().toStdString();
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

bool JourneyTest::Click(const QWidget* screen, const char* name)
{
    auto* button = Find<QAbstractButton>(screen, name);
    if (button == nullptr)
        return false;
    EXPECT_TRUE(button->isVisible()) << name;
    EXPECT_TRUE(button->isEnabled()) << name;
    // The expectations above record a failure but do not stop. A function returning bool cannot
    // use the fatal ASSERT macros, so it returns false and callers wrap the call in ASSERT_TRUE.
    if (!button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// A key on the grid opens the editor with that character, the rest goes into the editor,
// Enter commits - as the operator types a cell.
void JourneyTest::TypeCell(Grid* grid, QLineEdit* editor, int row, int col, const QString& text)
{
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(editor, nullptr);
    // For "BURN.EXE" the grid gets "B", which must bring up the editor, and the editor gets
    // "URN.EXE". Typing the whole text into either one would lose or misplace characters.
    grid->setFocus();
    grid->SetRow(row);
    grid->SetCol(col);
    QTest::keyClicks(grid, text.left(1));
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
}

void JourneyTest::Choose(QComboBox* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setFocus();
    box->setCurrentIndex(index);
    // Qt emits activated() for a choice made by the user, not for setCurrentIndex(), so it is
    // emitted by hand for handlers that listen to it.
    Q_EMIT box->activated(index);
}

int JourneyTest::GridRowOf(const Grid* grid, int col, const QString& text)
{
    if (grid == nullptr)
        return -1;
    // Searches from row 0, fixed rows included, for an exact, case-sensitive match. The result can
    // go straight to ClickRow; -1 stands for a missing grid as well as for a missing text.
    for (int row = 0; row < grid->Rows(); ++row) {
        if (grid->TextMatrix(row, col) == text)
            return row;
    }
    return -1;
}

void JourneyTest::EnterCatalogueThroughScreens()
{
    frmMainMenu* menu = WaitForScreen<frmMainMenu>();
    ASSERT_NE(menu, nullptr);

    // Clients, typed into the grid and saved together.
    ASSERT_TRUE(Click(menu, "cmdClients"));
    auto* clients = WaitForScreen<frmClientControl>();
    ASSERT_NE(clients, nullptr);
    for (const QString& name : {QStringLiteral("Oakley Media"), QStringLiteral("Northwind Discs")}) {
        ASSERT_TRUE(Click(clients, "cmdAddRecord"));
        QTest::keyClicks(Find<QLineEdit>(clients, "txtEdit"), name);
    }
    // Emptied before each save, so that the comparison afterwards proves that exactly one message
    // came from that save.
    messages_.Clear();
    ASSERT_TRUE(Click(clients, "cmdSaveRecords"));
    EXPECT_EQ(messages_.Texts(), QStringList {QStringLiteral("Clients updated in TELVA database")});
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_CLIENTS")), 2);
    ASSERT_TRUE(Click(clients, "cmdPrevious"));
    menu = WaitForScreen<frmMainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Find<QComboBox>(menu, "cmbClientName")->count(), 2);

    // The owner, from the applications list.
    ASSERT_TRUE(Click(menu, "cmdFileControl"));
    auto* files = WaitForScreen<frmFileControl>();
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(Click(files, "cmdOwners"));
    auto* owners = WaitForScreen<frmOwnerEntry>();
    ASSERT_NE(owners, nullptr);
    ASSERT_TRUE(Click(owners, "cmdAddRecord"));
    QTest::keyClicks(Find<QLineEdit>(owners, "txtEdit"), QStringLiteral("Acme Software"));
    messages_.Clear();
    ASSERT_TRUE(Click(owners, "cmdSaveRecords"));
    EXPECT_EQ(messages_.Texts(), QStringList {QStringLiteral("Owners updated in TELVA database")});
    ASSERT_TRUE(Click(owners, "cmdBack"));
    // The same window has to come back, because the loop below goes on using this pointer.
    ASSERT_EQ(WaitForScreen<frmFileControl>(), files);

    // The three applications, each with its executable.
    struct Application {
        QString name;
        bool requiresLicence;
        QString executable;
        QString description;
        QString webLicence;
    };
    const QList<Application> applications = {
        {QStringLiteral("Acme Burner"), true, QStringLiteral("BURN.EXE"), QStringLiteral("burning engine"),
         QStringLiteral("www.acme.example/licence")},
        {QStringLiteral("Warez Tools"), true, QStringLiteral("CRACK.EXE"), QStringLiteral("key generator"), {}},
        {QStringLiteral("Free Viewer"), false, QStringLiteral("VIEWER.EXE"), QStringLiteral("picture viewer"), {}},
    };
    for (const Application& application : applications) {
        SCOPED_TRACE(application.name.toStdString());
        ASSERT_TRUE(Click(files, "cmdAddRecord"));
        auto* entry = WaitForScreen<frmFileEntry>();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Find<QLabel>(entry, "lblResultComment")->text(), QStringLiteral("Add Application"));
        QTest::keyClicks(Find<QLineEdit>(entry, "txtAppName"), application.name);
        Choose(Find<QComboBox>(entry, "drpOwnerName"), QStringLiteral("Acme Software"));
        QTest::keyClicks(Find<QLineEdit>(entry, "txtWebLicense"), application.webLicence);
        auto* needsLicence = Find<QCheckBox>(entry, "chkRequiresLicense");
        ASSERT_NE(needsLicence, nullptr);
        ASSERT_TRUE(needsLicence->isChecked());
        // The box starts ticked, so it is clicked just for "Free Viewer", the one application that
        // needs no licence.
        if (!application.requiresLicence)
            ClickOption(needsLicence);
        EXPECT_EQ(needsLicence->isChecked(), application.requiresLicence);
        auto* grid = Find<Grid>(entry, "gridAppComponents");
        auto* editor = Find<QLineEdit>(entry, "txtEdit");
        TypeCell(grid, editor, 1, 1, application.executable);
        TypeCell(grid, editor, 1, 2, application.description);
        messages_.Clear();
        ASSERT_TRUE(Click(entry, "cmdSave"));
        EXPECT_EQ(messages_.Texts(), QStringList {QStringLiteral("Record added to TELVA database")});
        // The entry screen must be out of view before the next round, or WaitForScreen would find
        // the old one at once and type into it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return VisibleScreen<frmFileEntry>() == nullptr; }));
        ASSERT_EQ(WaitForScreen<frmFileControl>(), files);
    }
    auto* appGrid = Find<Grid>(files, "gridFiles");
    ASSERT_NE(appGrid, nullptr);
    // Three applications make three rows, so this grid has no fixed row in its count. The licence
    // grid further down is likewise read from row 0.
    EXPECT_EQ(appGrid->Rows(), 3);
    ASSERT_TRUE(Click(files, "cmdPrevious"));
    menu = WaitForScreen<frmMainMenu>();
    ASSERT_NE(menu, nullptr);

    // Northwind's licence for the burner, on the licence screens of the chosen client.
    auto* clientBox = Find<QComboBox>(menu, "cmbClientName");
    clientBox->setFocus();
    // Typing "North" moves the box to "Northwind Discs", and the session must follow at once,
    // since the licence screens work for the session's client.
    QTest::keyClicks(clientBox, QStringLiteral("North"));
    ASSERT_EQ(Session().CurrentClientName, QStringLiteral("Northwind Discs"));
    ASSERT_TRUE(Click(menu, "cmdLicenseControl"));
    auto* licences = WaitForScreen<frmLicenseControl>();
    ASSERT_NE(licences, nullptr);
    EXPECT_EQ(Find<QLabel>(licences, "lblResultComment")->text(), QStringLiteral("Licenses for Northwind Discs"));
    ASSERT_TRUE(Click(licences, "cmdAddRecord"));
    auto* licence = WaitForScreen<frmLicenseEntry>();
    ASSERT_NE(licence, nullptr);
    Choose(Find<QComboBox>(licence, "drpLicenseFile"), QStringLiteral("Acme Burner"));
    messages_.Clear();
    ASSERT_TRUE(Click(licence, "cmdSave"));
    EXPECT_EQ(messages_.Texts(), QStringList {QStringLiteral("Record added to TELVA database")});
    // Saving may close the entry screen by itself or leave it open; both are accepted, and Back is
    // pressed only in the second case.
    if (VisibleScreen<frmLicenseEntry>() != nullptr) {
        ASSERT_TRUE(Click(licence, "cmdBack"));
    }
    ASSERT_EQ(WaitForScreen<frmLicenseControl>(), licences);
    auto* licenceGrid = Find<Grid>(licences, "gridLicenses");
    ASSERT_NE(licenceGrid, nullptr);
    ASSERT_EQ(licenceGrid->Rows(), 1);
    EXPECT_EQ(licenceGrid->TextMatrix(0, 1), QStringLiteral("Acme Burner"));
    ASSERT_TRUE(Click(licences, "cmdPrevious"));
    ASSERT_NE(WaitForScreen<frmMainMenu>(), nullptr);

    // Three applications with one executable each and a single licence: a scan for Northwind
    // should then find the burner licensed and "Warez Tools" not.
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APPS")), 3);
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APP_COMPONENTS")), 3);
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_LICENSES")), 1);
    EXPECT_FALSE(desktop_.Ended());
}

} // namespace telva::test
