#include "scan/frmScanDisc.h"

#include "../../core/scan/ContainerFixtures.h"
#include "ScanScreenFixture.h"
#include "TestDatabase.h"
#include "scan/ScanWizard.h"
#include "scan/frmScanProgress.h"
#include "shell/AppPaths.h"
#include "shell/DriveList.h"
#include "shell/Main.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/SmallWindows.h"
#include "shell/Twips.h"
#include "shell/frmMainMenu.h"
#include "shell/frmOptions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace telva;
using namespace telva::test;

namespace {

// The tests compare whole message texts, so a changed word or full stop in the program fails them.
const QString kNothingChosen = QStringLiteral("You must select something to scan.");
const QString kDeviceNotAvailable = QStringLiteral("Device is not available or media is not loaded.");
// The order matters: the opening test pairs these names with its captions by index.
const QStringList kAllBoxes {QStringLiteral("chkEXEFiles"),   QStringLiteral("chkVideoFiles"),
                             QStringLiteral("chkAudioFiles"), QStringLiteral("chkImageFiles"),
                             QStringLiteral("chkTextFiles"),  QStringLiteral("chkOtherFiles")};

// Takes the root form of the drive, which callers get from RootOf, and not the text shown in the
// drive list.
QString DefaultDeviceMessage(const QString& driveRoot)
{
    return QStringLiteral("Default device ") + driveRoot + QStringLiteral(" is not ready or available.");
}

// Goes through the list's own text form first, so the root is derived the same way as for an entry
// the operator picked.
QString RootOf(const QString& folder)
{
    return DriveList::RootPath(DriveList::DriveText(folder));
}

// Finds the list by object name, and callers use the result without a null check, so renaming
// Drive1 crashes these tests instead of failing them.
DriveList* DriveOf(QWidget* screen)
{
    return screen->findChild<DriveList*>(QStringLiteral("Drive1"));
}

// Counts hidden windows too, so it turns false only when the progress window has really been
// deleted. Where that deletion is deferred, Settle has to run first.
bool AnyProgressWindow()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](QWidget* window) { return qobject_cast<frmScanProgress*>(window) != nullptr; });
}

QWidget* VisibleScreen()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName().startsWith(QLatin1String("frm")))
            return window;
    }
    return nullptr;
}

// The empty subclass gives these tests a suite name of their own, apart from the parameterized
// suites built on the same fixture.
class ScanDiscTest : public ScanScreenTest { };

TEST_F(ScanDiscTest, OpensWithCaptionSizeAndAllSixKindsChecked)
{
    SetDefaultDevice(disc_.Root);
    frmScanDisc* screen = OpenScanDisc();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("TELVA - Scan Disc"));
    // The central widget is measured rather than the window, so a menu bar or window frame does
    // not enter into the size.
    EXPECT_EQ(screen->centralWidget()->size(), PxSize(9435, 5910));
    const QStringList captions {QStringLiteral("&EXE Files"),  QStringLiteral("&Video Files"),
                                QStringLiteral("Audio Files"), QStringLiteral("&Image Files"),
                                QStringLiteral("&Text Files"), QStringLiteral("E&xternal Files")};
    // Box i must carry caption i. The null check comes first because a missing box would otherwise
    // be dereferenced in the lines after it.
    for (qsizetype i = 0; i < kAllBoxes.size(); ++i) {
        const auto* box = screen->findChild<QCheckBox*>(kAllBoxes.at(i));
        ASSERT_NE(box, nullptr) << kAllBoxes.at(i).toStdString();
        EXPECT_EQ(box->text(), captions.at(i));
        EXPECT_TRUE(box->isChecked()) << kAllBoxes.at(i).toStdString();
    }
    EXPECT_EQ(Wizard().ScanDisc(), screen);
}

// The load step: the drive list takes the default device, or says why it cannot.
struct LoadCase {
    const char* Name;
    // Each value selects one branch of the switch in the test body, which prepares the settings
    // and works out the drive and message to expect.
    enum { NoSettingsFile, DefaultIsDisc, DefaultIsUnlistedFolder, DefaultGone, DriveGivenOnCommandLine } Setting;
};

class ScanDiscLoadTest : public ScanScreenTest, public ::testing::WithParamInterface<LoadCase> { };

TEST_P(ScanDiscLoadTest, DefaultDevice)
{
    // Left empty, this means that no message box at all may appear.
    QString expectedMessage;
    // The starting expectation is the fixture's disc. DefaultIsDisc leaves it alone, and
    // DefaultGone replaces it only if the machine has a medium loaded.
    QString expectedDrive = DriveList::DriveText(disc_.Root);
    switch (GetParam().Setting) {
    case LoadCase::NoSettingsFile: {
        // A settings file left in the application folder would silently turn this into one of the
        // other cases.
        ASSERT_FALSE(QFile::exists(JoinPath(ApplicationFolder(), QStringLiteral("telva.ini"))));
        // A first start names no drive letter: the first disc in is taken, else nothing,
        // never the folder offered beside the discs.
        DriveList media;
        // The expectation comes from a separate list on the same machine, so the case holds with
        // or without a disc in a real drive. Without one, the expected drive is an empty string.
        expectedDrive = media.SelectFirstMedium() ? media.Drive() : QString();
        break;
    }
    case LoadCase::DefaultIsDisc:
        SetDefaultDevice(disc_.Root);
        break;
    case LoadCase::DefaultIsUnlistedFolder: {
        // A folder chosen with Browse... on an earlier run is the default device.
        const QString chosen = QDir(home_.path()).filePath(QStringLiteral("chosen folder"));
        ASSERT_TRUE(QDir().mkpath(chosen));
        SetDefaultDevice(chosen);
        expectedDrive = DriveList::DriveText(chosen);
        break;
    }
    case LoadCase::DriveGivenOnCommandLine: {
        // --drive names this run's drive: chosen ahead of the default device, without a message.
        SetDefaultDevice(disc_.Root);
        const QString given = QDir(home_.path()).filePath(QStringLiteral("given folder"));
        ASSERT_TRUE(QDir().mkpath(given));
        // The default device is set to the disc while a different folder is given here, so the
        // drive shown at the end tells which of the two won.
        SetExtraScanDrive(given);
        expectedDrive = DriveList::DriveText(given);
        break;
    }
    case LoadCase::DefaultGone: {
        const QString gone = QDir(home_.path()).filePath(QStringLiteral("unplugged"));
        ASSERT_TRUE(QDir().mkpath(gone));
        // The folder is offered and saved while it still exists and removed only afterwards. The
        // load step then meets a default device that is named in the settings but has nothing
        // behind it.
        DriveList::AddDrive(gone);
        SetDefaultDevice(gone);
        ASSERT_TRUE(QDir(gone).removeRecursively());
        expectedMessage = DefaultDeviceMessage(RootOf(gone));
        // The list keeps its first entry: a disc in the machine's drive, else the scan folder.
        DriveList media;
        // When no medium is found, expectedDrive keeps the disc set at the top of the test.
        if (media.SelectFirstMedium())
            expectedDrive = media.Drive();
        break;
    }
    }

    frmScanDisc* screen = OpenScanDisc();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible()); // the screen opens in every case
    // Otherwise the list shows the drive it has: the scan folder, the only one offered here.
    EXPECT_EQ(DriveOf(screen)->Drive(), expectedDrive);
    // The root of the file system must not be taken as a drive in any of the cases.
    EXPECT_NE(DriveOf(screen)->Drive(), QStringLiteral("/"));
    if (expectedMessage.isEmpty()) {
        EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    } else {
        // Comparing the whole list also proves that there was just one box, which makes the call
        // to first() below valid.
        ASSERT_EQ(messages_.Texts(), QStringList {expectedMessage});
        EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Error);
    }
    // With nothing chosen Next walks nothing: the operator is told and the screen stays.
    if (DriveOf(screen)->Drive().isEmpty()) {
        // Clearing the recorder lets the comparison below cover only what Next reports.
        messages_.Clear();
        ClickNext(screen);
        Settle();
        EXPECT_EQ(messages_.Texts(), QStringList{kDeviceNotAvailable});
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(Session().FilesScanned, 0);
    }
}

// The last argument turns the Name field into the test's suffix, so a failure names its case
// instead of a number. GoogleTest needs these names to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Settings, ScanDiscLoadTest,
                         ::testing::Values(LoadCase {"NoSettingsFile", LoadCase::NoSettingsFile},
                                           LoadCase {"DefaultIsDisc", LoadCase::DefaultIsDisc},
                                           LoadCase {"DefaultIsUnlistedFolder", LoadCase::DefaultIsUnlistedFolder},
                                           LoadCase {"DefaultGone", LoadCase::DefaultGone},
                                           LoadCase {"DriveGivenOnCommandLine", LoadCase::DriveGivenOnCommandLine}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ScanDiscTest, NextWithNothingChosenStartsNothing)
{
    SetDefaultDevice(disc_.Root);
    frmScanDisc* screen = OpenScanDisc();
    ASSERT_NE(screen, nullptr);
    // This file is a marker: it must still be there after Next has been refused.
    const QString leftOver = JoinPath(ExtractFolder(), QStringLiteral("LEFT.TXT"));
    ASSERT_TRUE(QDir().mkpath(ExtractFolder()));
    // The unnamed QFile creates an empty file and closes it again when it is destroyed at the end
    // of the statement.
    QFile(leftOver).open(QIODevice::WriteOnly);
    Uncheck(screen, kAllBoxes);

    ClickNext(screen);

    ASSERT_EQ(messages_.Texts(), QStringList {kNothingChosen});
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Warning);
    EXPECT_TRUE(QFile::exists(leftOver)); // the extract folder is not touched
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(AnyProgressWindow());
    EXPECT_EQ(Session().FilesScanned, 0);
}

// Here the drive disappears while the set-up screen is waiting, so Next itself has to notice. The
// following test takes it away later, when the progress window is already up.
TEST_F(ScanDiscTest, DriveGoneBeforeNextKeepsTheScreen)
{
    SetDefaultDevice(disc_.Root);
    frmScanDisc* screen = OpenScanDisc();
    ASSERT_NE(screen, nullptr);
    // Deletes the folder from disk while the list still shows its entry. If the removal failed,
    // the scan would simply succeed, hence the assertion.
    ASSERT_TRUE(discFolder_.remove());

    ClickNext(screen);
    Settle();

    ASSERT_EQ(messages_.Texts(), QStringList {kDeviceNotAvailable});
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Error);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(AnyProgressWindow());
    // The operator can choose another drive and go on.
    EXPECT_TRUE(screen->findChild<QPushButton*>(QStringLiteral("cmdNext"))->isEnabled());
}

TEST_F(ScanDiscTest, DriveGoneWhenTheWalkStartsBringsTheScreenBack)
{
    SetDefaultDevice(disc_.Root);
    RegisterStandIns({WizardStep::Video});
    frmScanDisc* screen = OpenScanDisc();
    ASSERT_NE(screen, nullptr);
    // The probe has to exist before ClickNext, because the walk runs within that call and the
    // probe can look only while events are being processed.
    ScanProbe probe;
    // True at once, so the disc is removed on the first look that finds the progress window.
    probe.When = [](frmScanProgress&) { return true; };
    probe.Act = [this](frmScanProgress&) { discFolder_.remove(); };

    ClickNext(screen);
    Settle();

    // Without this check the test could not tell a late removal from a probe that never got its
    // turn.
    EXPECT_TRUE(probe.Acted());
    ASSERT_EQ(messages_.Texts(), QStringList {kDeviceNotAvailable});
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Error);
    EXPECT_EQ(VisibleScreen(), screen);
    // A factory for the video step is registered, so a null screen shows that the wizard did not
    // move on to the results after the failure.
    EXPECT_EQ(Wizard().Screen(WizardStep::Video), nullptr);
    EXPECT_FALSE(AnyProgressWindow());
}

// Where Next leads once the walk is over: the first chosen step that has a screen.
struct LandingCase {
    const char* Name;
    std::vector<WizardStep> StandIns;
    QStringList Unchecked;
    const char* Expected;
};

class ScanDiscLandingTest : public ScanScreenTest, public ::testing::WithParamInterface<LandingCase> { };

TEST_P(ScanDiscLandingTest, NextScansAndShowsTheFirstChosenScreen)
{
    SetDefaultDevice(disc_.Root);
    // Only the steps listed in the case get a screen; any other chosen step has to be passed over.
    RegisterStandIns(GetParam().StandIns);
    frmScanDisc* screen = OpenScanDisc();
    ASSERT_NE(screen, nullptr);
    Uncheck(screen, GetParam().Unchecked);

    ClickNext(screen);
    Settle();

    QWidget* shown = VisibleScreen();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->objectName(), QLatin1String(GetParam().Expected));
    // The result screen must appear at the position the fixture uses for the set-up screen, so
    // that the wizard seems to stay in place.
    EXPECT_EQ(shown->pos(), at_);
    // The set-up screen may be visible only when it is itself the landing place, as in
    // NoResultScreenYet. In the other cases it must be hidden.
    EXPECT_EQ(screen->isVisible(), QLatin1String(GetParam().Expected) == QLatin1String("frmScanDisc"));
    EXPECT_EQ(Wizard().ScanDisc(), screen); // kept, hidden, for the later screens
    EXPECT_FALSE(AnyProgressWindow());
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    // Every file of the disc and of its archive is in one of the two lists.
    EXPECT_EQ(Session().FilesScanned, disc_.AllFiles());
    EXPECT_EQ(Session().FoundFiles.Count() + Session().ExternalFiles.Count(), disc_.AllFiles());
    EXPECT_EQ(Session().ScanDrive, DriveList::DriveText(disc_.Root));
}

// In VideoNotChosen both Video and Text have screens, but chkVideoFiles is cleared, so Next must
// skip Video and land on frmScanResultsText. In OnlyExternalEndsOnSummary just chkOtherFiles stays
// checked, so the registered Video screen is skipped as well and the summary is the first one
// left.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ScanDiscLandingTest,
    ::testing::Values(
        // The applications screen has no factory in this suite and is passed over.
        LandingCase {"AllKinds", {WizardStep::Video, WizardStep::Text, WizardStep::Summary}, {}, "frmScanResultsVideo"},
        LandingCase {"VideoNotChosen",
                     {WizardStep::Video, WizardStep::Text},
                     {QStringLiteral("chkVideoFiles")},
                     "frmScanResultsText"},
        LandingCase {"OnlyExternalEndsOnSummary",
                     {WizardStep::Video, WizardStep::Summary},
                     {QStringLiteral("chkEXEFiles"), QStringLiteral("chkVideoFiles"), QStringLiteral("chkAudioFiles"),
                      QStringLiteral("chkImageFiles"), QStringLiteral("chkTextFiles")},
                     "frmScanSummary"},
        LandingCase {"NoResultScreenYet", {}, {}, "frmScanDisc"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ScanDiscTest, OpeningAgainClosesTheEarlierResultScreensWithoutMakingASummary)
{
    SetDefaultDevice(disc_.Root);
    RegisterStandIns({WizardStep::Video});
    int summariesMade = 0;
    // Registered by hand instead of through RegisterStandIns, because the factory has to count its
    // calls. Closing the earlier screens must not create a summary merely to close it.
    Wizard().SetFactory(WizardStep::Summary, [&summariesMade] {
        ++summariesMade;
        return MakeStandIn(QStringLiteral("frmScanSummary"));
    });
    frmScanDisc* screen = OpenScanDisc();
    ASSERT_NE(screen, nullptr);
    ClickNext(screen);
    // The guarded pointer turns null when the widget is deleted, which is how the end of the test
    // sees that the old screen is gone.
    const QPointer<QWidget> video = Wizard().Screen(WizardStep::Video);
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(video->isVisible());
    video->hide(); // the summary's Finish: back on the main menu

    // The same set-up screen object is reused; only the result screens are thrown away.
    EXPECT_EQ(OpenScanDisc(), screen);
    // Deferred deletions have to run before the guarded pointer is read.
    Settle();

    EXPECT_EQ(video, nullptr);
    EXPECT_EQ(Wizard().Screen(WizardStep::Video), nullptr);
    EXPECT_EQ(summariesMade, 0);
}

TEST_F(ScanDiscTest, AfterTheWizardTheNextOpeningKeepsKindsAndDrive)
{
    // A default device that has gone: the load step has its message to show, once.
    const QString gone = QDir(home_.path()).filePath(QStringLiteral("unplugged"));
    ASSERT_TRUE(QDir().mkpath(gone));
    SetDefaultDevice(gone);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    const QString second = QDir(home_.path()).filePath(QStringLiteral("second disc"));
    TestDisc secondDisc;
    ASSERT_TRUE(MakeTestDisc(second, 1, 1, 3, secondDisc));
    // Added before the screen opens, so that the list offers this folder when SetDrive is called
    // below.
    DriveList::AddDrive(second);
    RegisterStandIns({WizardStep::Video});
    frmScanDisc* screen = OpenScanDisc();
    ASSERT_NE(screen, nullptr);
    // Exactly one message here is the baseline: the count must still be 1 after the second
    // opening, whereas a repeated load step would make it 2.
    ASSERT_EQ(messages_.Shown().size(), 1);
    Uncheck(screen, {QStringLiteral("chkAudioFiles"), QStringLiteral("chkTextFiles")});
    ASSERT_TRUE(DriveOf(screen)->SetDrive(second));

    ClickNext(screen);
    Settle();
    ASSERT_EQ(VisibleScreen(), Wizard().Screen(WizardStep::Video));
    // The total is checked against the second disc, so the walk must have followed the drive
    // picked in the list and not the one in the settings.
    EXPECT_EQ(Session().FilesScanned, secondDisc.AllFiles());
    Wizard().Screen(WizardStep::Video)->hide();

    frmScanDisc* again = OpenScanDisc();
    EXPECT_EQ(again, screen);
    EXPECT_EQ(messages_.Shown().size(), 1); // the load step did not run again
    EXPECT_EQ(DriveOf(again)->Drive(), DriveList::DriveText(second));
    for (const QString& name : kAllBoxes) {
        // Only the two boxes cleared before the scan may be unchecked; the other four must still
        // be checked.
        const bool expected = name != QLatin1String("chkAudioFiles") && name != QLatin1String("chkTextFiles");
        EXPECT_EQ(again->findChild<QCheckBox*>(name)->isChecked(), expected) << name.toStdString();
    }
}

// Browse... offers a folder after the discs; it can be saved as the default device and is
// taken again on the next start while it exists.
TEST_F(ScanDiscTest, BrowseOffersAChosenFolderThatCanBecomeTheDefaultDevice)
{
    SetDefaultDevice(disc_.Root);
    frmScanDisc* screen = OpenScanDisc();
    ASSERT_NE(screen, nullptr);
    auto* browse = screen->findChild<QPushButton*>(QStringLiteral("cmdBrowse"));
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->text(), QStringLiteral("Browse..."));
    EXPECT_TRUE(browse->isVisible());
    DriveList* drives = DriveOf(screen);
    EXPECT_FALSE(browse->geometry().intersects(drives->geometry()));
    // The count depends on the drives of the machine, so later checks are relative to it.
    const int offered = drives->count();

    // Cancelled, or the root: nothing changes.
    QTest::mouseClick(browse, Qt::LeftButton);
    desktop_.SetNextFolder(QStringLiteral("/"));
    QTest::mouseClick(browse, Qt::LeftButton);
    // Both clicks did open the dialog, so the unchanged list below is not the result of a button
    // that does nothing.
    EXPECT_EQ(desktop_.FolderDialogTitles().size(), 2);
    EXPECT_EQ(drives->count(), offered);
    EXPECT_EQ(drives->Drive(), DriveList::DriveText(disc_.Root));

    const QString chosen = QDir(home_.path()).filePath(QStringLiteral("Client Master"));
    TestDisc chosenDisc;
    ASSERT_TRUE(MakeTestDisc(chosen, 1, 1, 2, chosenDisc));
    desktop_.SetNextFolder(chosen);
    QTest::mouseClick(browse, Qt::LeftButton);
    // The chosen folder adds one entry, at the end, and becomes the selected drive.
    EXPECT_EQ(drives->count(), offered + 1);
    EXPECT_EQ(drives->itemText(drives->count() - 1), DriveList::DriveText(chosen));
    EXPECT_EQ(drives->Drive(), DriveList::DriveText(chosen));

    {
        // The options window has a drive list of its own. That it accepts the folder shows that a
        // folder added through Browse... is offered to other lists too. The block destroys the
        // window before the restart is imitated.
        frmOptions options(nullptr);
        ASSERT_TRUE(options.findChild<DriveList*>(QStringLiteral("Drive1"))->SetDrive(chosen));
        QTest::mouseClick(options.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    }

    // The next start knows only the discs and --drive; the default folder is taken all the same.
    CloseForSwitch(screen);
    // Deleting the screen makes the next opening build a new one and run its load step again.
    // Clearing the added drives removes what Browse... had offered, so the folder can now come
    // only from the saved setting.
    delete screen;
    DriveList::ClearAddedDrives();
    frmScanDisc* next = OpenScanDisc();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(DriveOf(next)->Drive(), DriveList::DriveText(chosen));
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

// Browse... takes a disc image as well as a folder: Next walks the image as the disc it was made
// from, and an image with no ISO 9660 side is named before the drive is refused.
TEST_F(ScanDiscTest, BrowseTakesADiscImageAndNextScansItAsTheDisc)
{
    const QString iso = QDir(home_.path()).filePath(QStringLiteral("master.iso"));
    QProcess xorriso;
    // Needs the xorriso program on the machine. It packs the fixture's disc into an ISO image with
    // Rock Ridge (-R) and Joliet (-J) names, so the image should give the same file counts as the
    // folder.
    xorriso.start(QStringLiteral("xorriso"),
                  {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"), QStringLiteral("-R"),
                   QStringLiteral("-J"), QStringLiteral("-o"), iso, disc_.Root});
    // Waits up to 60 seconds; it also returns false if the program could not be started.
    ASSERT_TRUE(xorriso.waitForFinished(60000));
    ASSERT_EQ(xorriso.exitCode(), 0) << xorriso.readAllStandardError().toStdString();
    SetDefaultDevice(disc_.Root);
    RegisterStandIns({WizardStep::Video, WizardStep::Text, WizardStep::Summary});
    frmScanDisc* screen = OpenScanDisc();
    ASSERT_NE(screen, nullptr);
    // The recorder's next folder may also be the path of a file, which is how the image gets
    // picked.
    desktop_.SetNextFolder(iso);
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("cmdBrowse")), Qt::LeftButton);
    // The size is asserted first because front() on an empty list is undefined.
    ASSERT_EQ(desktop_.DriveDialogFilters().size(), 1);
    EXPECT_TRUE(desktop_.DriveDialogFilters().front().contains(QStringLiteral("*.iso")));
    EXPECT_EQ(DriveOf(screen)->Drive(), DriveList::DriveText(iso));

    ClickNext(screen);
    Settle();
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    EXPECT_EQ(Session().ScanDrive, iso);
    EXPECT_EQ(Session().FilesScanned, disc_.AllFiles());
    EXPECT_EQ(Session().FoundFiles.Count() + Session().ExternalFiles.Count(), disc_.AllFiles());
    ASSERT_FALSE(Session().FoundFiles.IsEmpty());
    // Files inside the image are listed as if the image were a folder, with its path, a separator
    // and then the name.
    EXPECT_TRUE(Session().FoundFiles.At(0).startsWith(iso + QDir::separator()));

    const QString udf = QDir(home_.path()).filePath(QStringLiteral("dvd.iso"));
    QFile file(udf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ContainerFixtures::UdfOnlyImage());
    // Closing flushes the data, so the scan reads the complete image from disk.
    file.close();
    screen = OpenScanDisc();
    ASSERT_NE(screen, nullptr);
    desktop_.SetNextFolder(udf);
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("cmdBrowse")), Qt::LeftButton);
    ASSERT_EQ(DriveOf(screen)->Drive(), DriveList::DriveText(udf));
    ClickNext(screen);
    Settle();
    // No box had been shown up to the end of the first scan, so the texts gathered here belong to
    // the second image. The first must give the reason and the last the refusal.
    QStringList shown;
    for (const auto& message : messages_.Shown())
        shown.append(message.text);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.front().contains(QStringLiteral("holds a UDF file system only")))
        << shown.join(u'|').toStdString();
    EXPECT_EQ(shown.back(), QStringLiteral("Device is not available or media is not loaded."));
}

TEST_F(ScanDiscTest, BackShowsTheMainMenuAndForgetsTheChoices)
{
    TestDatabase database(db::Engine::SQLite);
    ASSERT_TRUE(database.IsReady()) << database.Error().toStdString();
    SetDefaultDevice(disc_.Root);
    // A guarded pointer, because Back is expected to delete the screen and the test asks about it
    // afterwards.
    QPointer<frmScanDisc> screen = OpenScanDisc();
    ASSERT_NE(screen, nullptr);
    Uncheck(screen, {QStringLiteral("chkEXEFiles")});

    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("cmdPrevious")), Qt::LeftButton);
    Settle();

    EXPECT_TRUE(screen.isNull());
    EXPECT_EQ(Wizard().ScanDisc(), nullptr);
    ASSERT_NE(Screens().MainMenu(), nullptr);
    EXPECT_TRUE(Screens().MainMenu()->isVisible());
    EXPECT_EQ(Screens().MainMenu()->pos(), at_);
    // Leaving through Back must not be taken for the close control, which would end the process.
    EXPECT_FALSE(desktop_.Ended());
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();

    // With the old screen deleted, this one is new and has its boxes in their first state. After a
    // finished wizard the screen is only hidden, and so keeps its choices.
    frmScanDisc* rebuilt = OpenScanDisc();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(rebuilt->findChild<QCheckBox*>(QStringLiteral("chkEXEFiles"))->isChecked());
}

// File > Exit and the close control end the process at once.
class ScanDiscExitTest : public ScanScreenTest, public ::testing::WithParamInterface<bool> { };

// The parameter is true for the menu item and false for the close control. The exit goes to the
// desktop recorder, so the test process itself goes on.
TEST_P(ScanDiscExitTest, EndsTheProcess)
{
    SetDefaultDevice(disc_.Root);
    frmScanDisc* screen = OpenScanDisc();
    ASSERT_NE(screen, nullptr);
    if (GetParam())
        screen->findChild<QAction*>(QStringLiteral("mnuFileExit"))->trigger();
    else
        screen->close();
    // Comparing the whole list catches a second exit request as well as a wrong code.
    EXPECT_EQ(desktop_.ExitCodes(), QList<int> {0});
}

INSTANTIATE_TEST_SUITE_P(Ways, ScanDiscExitTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FileExit" : "CloseControl"; });

} // namespace
