/*
 * Drives the scan summary screen through the process-wide wizard, navigator and session, and
 * checks what the operator would see, which files are written and where the buttons lead. A case
 * fills the session and deposits counts as label texts, shows or merely loads the summary, clicks
 * its buttons, then reads back labels, report files and what the recording message and desktop
 * seams caught. Because that state outlives a case, the base fixture clears it before and after
 * each one, and factories have to be cleared before the program's own are registered. A derived
 * fixture adds a real database for cases that return to the main menu or match programs against
 * the catalogue.
 */
#include "report/frmScanSummary.h"

#include "RecordingServices.h"
#include "ScreenRegistry.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "hash/ScanHashes.h"
#include "licence/LicenceAudit.h"
#include "scan/ScanWizard.h"
#include "scan/frmScanDisc.h"
#include "shell/AppPaths.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/Twips.h"
#include "shell/frmMainMenu.h"
#include "shell/frmOptions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace telva {
namespace {

using test::RecordingDesktop;
using test::RecordingMessages;
using test::TestDatabase;

// Compared whole with the recorded message, so the two spaces after the full stop are part of the
// expectation.
const QString kNoReportQuestion
    = QStringLiteral("A scan report has not been created.  Are you sure you want to continue?");
const QString kOverwriteQuestion
    = QStringLiteral("A report for this media already exists. Are you sure you want to overwrite this file?");

// The order counts: RegisterResultScreens pairs these entries by index with its list of names. The
// summary step is not among them, which is why ResetWizard clears it separately.
const WizardStep kResultSteps[] = {WizardStep::Applications, WizardStep::Video, WizardStep::Audio,
                                   WizardStep::Images,       WizardStep::Text,  WizardStep::External};

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// the content or check that it is not empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parent folders are made first, so callers can name nested paths such as disc/TOOLS/OTHER.EXE.
// The file closes when the function returns, which puts the content on disk before the code under
// test reads it. A failed assertion here leaves this helper but does not stop the calling case.
void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The wizard and the navigator are the process's own; every case starts them afresh with the
// program's registrations, a temporary application folder and recording seams.
class ScanSummaryTest : public ::testing::Test {
protected:
    // Qt widgets cannot be constructed before an application object exists, so this has to run
    // ahead of the first case.
    static void SetUpTestSuite() { test::EnsureApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        // Set before any screen is built, so that settings, reports and working files land in this
        // case's temporary folder.
        qputenv("TELVA_HOME", QFile::encodeName(home_.path()));
        Session() = ScanSession {};
        // Must come before RegisterScreens: the reset empties the summary's factory too, and in
        // the reverse order Summary() and ShowSummary() would have nothing to build from.
        ResetWizard();
        RegisterScreens();
        // Cases choose their own applications screen, or none.
        Wizard().SetFactory(WizardStep::Applications, {});
    }

    // Screens go first, while the set-up screen and the application folder still exist.
    // ResetWizard then drops the wizard's pointer to the set-up screen before scanDisc_ destroys
    // that object, so the wizard is not left pointing at freed memory.
    void TearDown() override
    {
        Wizard().DiscardResultScreens();
        Screens().DeleteScreens();
        ResetWizard();
        Screens().OpenReports = {};
        scanDisc_.reset();
        QTest::qWait(0); // deferred deletions of the discarded screens
        Session() = ScanSession {};
        qunsetenv("TELVA_HOME");
    }

    // An empty factory means the step has no screen to create. Cases rely on this to decide
    // whether the report finds an applications screen, creates one or does without.
    static void ResetWizard()
    {
        for (WizardStep step : kResultSteps)
            Wizard().SetFactory(step, {});
        Wizard().SetFactory(WizardStep::Summary, {});
        Wizard().SetScanDisc(nullptr);
        // Cases install callbacks that capture locals of the test body by reference. Those locals
        // are gone once the body returns, so the callback must not survive into the next case.
        Wizard().AuditResult = nullptr;
    }

    // Loads the summary without showing it, creating it if the wizard holds none. Settings must
    // therefore be written before the first call if the case is about how they are read.
    frmScanSummary* Summary() { return qobject_cast<frmScanSummary*>(Wizard().Ensure(WizardStep::Summary)); }
    frmScanSummary* ShowSummary()
    {
        // Cases that leave the summary compare the next window's position with this same point, so
        // the two must be changed together.
        QWidget* shown = Wizard().ShowStep(WizardStep::Summary, QPoint(50, 60), nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
        return qobject_cast<frmScanSummary*>(shown);
    }
    // Returns a value, so it cannot use the ASSERT macros, which need a void function. A missing
    // label is recorded as a failure and read as empty text.
    static QString Label(QWidget* screen, const QString& name)
    {
        const auto* label = screen->findChild<QLabel*>(name);
        EXPECT_NE(label, nullptr) << name.toStdString();
        return label != nullptr ? label->text() : QString();
    }
    // Looks up by type and object name together, so a widget with the right name but another class
    // counts as missing.
    template<typename T> static T* Child(QWidget* screen, const char* name)
    {
        T* child = screen->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // The click runs its handler before returning, so answers to any question it raises have to be
    // queued beforehand. Qt ignores a click on a disabled button, which would show up as missing
    // effects.
    static void Click(QWidget* screen, const char* button) { Child<QPushButton>(screen, button)->click(); }

    // A set-up screen with the six kind boxes, ticked as given.
    void MakeScanDisc(const QStringList& ticked)
    {
        // Owned by the fixture and not by the wizard, so it outlives the result screens that a
        // case discards.
        scanDisc_ = std::make_unique<frmScanDisc>();
        // Boxes not listed are unticked explicitly, so the screen's own defaults cannot influence
        // a case.
        for (QCheckBox* box : scanDisc_->findChildren<QCheckBox*>())
            box->setChecked(ticked.contains(box->objectName()));
    }

    // Result screens that are plain windows named after their step.
    void RegisterResultScreens()
    {
        // Runs parallel to kResultSteps: index 3, for example, gives the name Images to
        // WizardStep::Images. A new step needs an entry in both, at the same index.
        const char* names[] = {"Applications", "Video", "Audio", "Images", "Text", "External"};
        for (std::size_t i = 0; i < std::size(kResultSteps); ++i) {
            const QString name = QLatin1String(names[i]);
            // The name is captured by value because the factory is called later, when the loop
            // variable no longer exists.
            Wizard().SetFactory(kResultSteps[i], [name]() -> QWidget* {
                auto* screen = new QWidget;
                screen->setObjectName(name);
                return screen;
            });
        }
    }

    // Removed with its contents when the fixture object is destroyed, which is after TearDown has
    // closed the screens that may use it.
    QTemporaryDir home_;
    RecordingMessages messages_;
    RecordingDesktop desktop_;
    std::unique_ptr<frmScanDisc> scanDisc_;
};

TEST_F(ScanSummaryTest, FirstCountWrittenCreatesItHiddenWithEveryOtherCountAtZero)
{
    // Nothing has asked for the summary yet, so this write alone has to bring it into being.
    Wizard().SetSummaryLabel(QStringLiteral("lblVideoTotal"), QStringLiteral("4"));
    auto* summary = qobject_cast<frmScanSummary*>(Wizard().Screen(WizardStep::Summary));
    ASSERT_NE(summary, nullptr);
    EXPECT_FALSE(summary->isVisible());
    EXPECT_EQ(summary->windowTitle(), QStringLiteral("TELVA - Scan Results Summary"));
    EXPECT_EQ(Label(summary, QStringLiteral("lblVideoTotal")), QStringLiteral("4"));
    // Lists the counts that were not written, the video total being left out because it now holds
    // 4.
    for (const char* name : {"lblUnlicensedTotal", "lblLicensedTotal", "lblUnknownTotal", "lblAudioTotal",
                             "lblImagesTotal", "lblTextTotal", "lblExternalTotal", "lblVideoChecked", "lblAudioChecked",
                             "lblImagesChecked", "lblTextChecked", "lblExternalChecked"})
        EXPECT_EQ(Label(summary, QLatin1String(name)), QStringLiteral("0")) << name;
    // The three application rows show a dash where the other kinds show a checked count.
    for (const char* name : {"lblUnlicensedChecked", "lblLicensedChecked", "lblUnknownChecked"})
        EXPECT_EQ(Label(summary, QLatin1String(name)), QStringLiteral("-")) << name;
    EXPECT_FALSE(summary->ReportMade());
    EXPECT_EQ(summary->ChosenReportType(), ReportType::Html);

    // The design's places, in the area under the menu bar.
    ASSERT_EQ(ShowSummary(), summary);
    const QWidget* area = summary->centralWidget();
    EXPECT_EQ(area->size(), QSize(629, 394));
    // The button's place lies inside that of frmDetailedReport, which spans 2760 to 6615 across
    // and 3840 to 4695 down. It is thus expected in the same coordinates as the frame and not
    // relative to it.
    const struct {
        const char* name;
        QRect place;
    } places[] = {{"frmSummary", PxRect(2760, 840, 3855, 2895)},
                  {"frmDetailedReport", PxRect(2760, 3840, 3855, 855)},
                  {"cmdPrintReport", PxRect(5280, 4120, 1095, 375)},
                  {"cmdPrevious", PxRect(120, 5280, 1095, 375)},
                  {"cmdFinish", PxRect(8160, 5280, 1095, 375)}};
    for (const auto& place : places) {
        const auto* widget = summary->findChild<QWidget*>(QLatin1String(place.name));
        ASSERT_NE(widget, nullptr) << place.name;
        EXPECT_EQ(widget->geometry(), place.place) << place.name;
    }
    EXPECT_EQ(Child<QPushButton>(summary, "cmdPrintReport")->text(), QStringLiteral("&Full Report"));
}

// One settings file content and the report type the summary should start with.
struct ReportTypeCase {
    const char* name;
    const char* ini; // nullptr: no telva.ini
    ReportType expected;
};

class DefaultReportTypeTest : public ScanSummaryTest, public ::testing::WithParamInterface<ReportTypeCase> { };

TEST_P(DefaultReportTypeTest, ComparesTheFirstFourCharactersUpperCased)
{
    // Written before the summary is loaded, since the choice is taken from the settings when the
    // screen is created.
    if (GetParam().ini != nullptr)
        WriteFile(SettingsFile(), GetParam().ini);
    frmScanSummary* summary = Summary();
    EXPECT_EQ(summary->ChosenReportType(), GetParam().expected);
    // Two booleans that differ mean exactly one of these two buttons is checked.
    EXPECT_NE(Child<QRadioButton>(summary, "optHTML")->isChecked(),
              Child<QRadioButton>(summary, "optText")->isChecked());
    // A missing file or key is not an error: the default applies without a message.
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

// The value is cut to four characters and upper-cased: text becomes TEXT and TEXTUAL is cut to
// TEXT, so both choose plain text. HTMLX, PDF and a missing value end at HTML. The case names
// become part of the test names, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, DefaultReportTypeTest,
    ::testing::Values(ReportTypeCase {"LowerCaseText", "[Reports]\nDefaultReportType=text\n", ReportType::PlainText},
                      ReportTypeCase {"TextWithMore", "[Reports]\nDefaultReportType=TEXTUAL\n", ReportType::PlainText},
                      ReportTypeCase {"HtmlWithMore", "[Reports]\nDefaultReportType=HTMLX\n", ReportType::Html},
                      ReportTypeCase {"Other", "[Reports]\nDefaultReportType=PDF\n", ReportType::Html},
                      ReportTypeCase {"KeyMissing", "[Reports]\nDefaultReportContent=ALL\n", ReportType::Html},
                      ReportTypeCase {"NoFile", nullptr, ReportType::Html}),
    [](const ::testing::TestParamInfo<ReportTypeCase>& info) { return std::string(info.param.name); });

// Differs from the case without a file, which stays silent: here something exists at the path but
// cannot be read, and the operator is told once while the default stands.
TEST_F(ScanSummaryTest, UnreadableSettingsFileIsReportedAndHtmlStaysChosen)
{
    ASSERT_TRUE(QDir().mkpath(SettingsFile())); // a folder cannot be read as the file
    frmScanSummary* summary = Summary();
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(messages_.Shown().first().text,
              QStringLiteral("Could not get default report type from ") + ProductName() + QStringLiteral(" INI file."));
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Error);
    EXPECT_EQ(summary->ChosenReportType(), ReportType::Html);
}

TEST_F(ScanSummaryTest, ResetCheckedValuesClearsOnlyTheFiveCheckedCounts)
{
    frmScanSummary* summary = Summary();
    for (const char* kind : {"Video", "Audio", "Images", "Text", "External"}) {
        Wizard().SetSummaryLabel(QStringLiteral("lbl%1Total").arg(QLatin1String(kind)), QStringLiteral("7"));
        Wizard().SetSummaryLabel(QStringLiteral("lbl%1Checked").arg(QLatin1String(kind)), QStringLiteral("3"));
    }
    // A control value: an application total that a reset reaching too far would wipe.
    Wizard().SetSummaryLabel(QStringLiteral("lblUnknownTotal"), QStringLiteral("2"));

    // What the set-up screen does before the next scan.
    summary->ResetCheckedValues();

    for (const char* kind : {"Video", "Audio", "Images", "Text", "External"}) {
        EXPECT_EQ(Label(summary, QStringLiteral("lbl%1Checked").arg(QLatin1String(kind))), QStringLiteral("0"));
        EXPECT_EQ(Label(summary, QStringLiteral("lbl%1Total").arg(QLatin1String(kind))), QStringLiteral("7"));
    }
    EXPECT_EQ(Label(summary, QStringLiteral("lblUnknownTotal")), QStringLiteral("2"));
    EXPECT_EQ(Label(summary, QStringLiteral("lblUnknownChecked")), QStringLiteral("-"));
    // Counts() has to follow the labels after the reset, so both a cleared and a kept value are
    // read through it as well.
    EXPECT_EQ(summary->Counts().lblVideoChecked, QStringLiteral("0"));
    EXPECT_EQ(summary->Counts().lblVideoTotal, QStringLiteral("7"));
}

// One choice of kinds in the set-up screen and where Back should lead from it.
struct BackCase {
    const char* name;
    const char* ticked; // the set-up screen's boxes ticked, separated by commas
    const char* expected; // objectName of the screen Back shows
    // True when Back lands on a result screen, which leaves the summary loaded and hidden. False
    // when it lands on the set-up screen, where the scan's results are discarded.
    bool summaryKept;
};

class SummaryBackTest : public ScanSummaryTest, public ::testing::WithParamInterface<BackCase> { };

TEST_P(SummaryBackTest, GoesToTheLastKindTickedOrToTheSetUpScreen)
{
    // Skipping empty parts turns the empty string into an empty list instead of a list with one
    // empty name.
    MakeScanDisc(QString::fromLatin1(GetParam().ticked).split(QLatin1Char(','), Qt::SkipEmptyParts));
    RegisterResultScreens();
    frmScanSummary* summary = ShowSummary();
    ASSERT_NE(summary, nullptr);
    // A marker value, looked for again after going forward to tell the same summary from a rebuilt
    // one.
    Wizard().SetSummaryLabel(QStringLiteral("lblTextTotal"), QStringLiteral("9"));
    // Becomes null when the object is destroyed, so the case can tell a hidden summary from a
    // deleted one without touching freed memory.
    const QPointer<frmScanSummary> kept(summary);

    Click(summary, "cmdPrevious");

    // Looks at the application's top-level windows and not just the expected one, so a summary
    // left open behind the new screen fails the case too.
    QList<QWidget*> visible;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            visible.append(window);
    }
    ASSERT_EQ(visible.size(), 1);
    QWidget* shown = visible.first();
    EXPECT_EQ(shown->objectName(), QLatin1String(GetParam().expected));
    // The new screen takes over the position at which ShowSummary placed the summary.
    EXPECT_EQ(shown->pos(), QPoint(50, 60));
    if (GetParam().summaryKept) {
        ASSERT_FALSE(kept.isNull());
        EXPECT_FALSE(kept->isVisible());
        // Next from there shows the same summary with what it held.
        Wizard().Next(WizardStep::External, shown);
        EXPECT_TRUE(kept->isVisible());
        EXPECT_EQ(Label(kept, QStringLiteral("lblTextTotal")), QStringLiteral("9"));
    } else {
        // The wizard forgets the screen at once, but the object is deleted later from the event
        // loop, so its end has to be waited for.
        EXPECT_EQ(Wizard().Screen(WizardStep::Summary), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&kept] { return kept.isNull(); }));
    }
    // Hiding one window and showing another must not be taken for the operator closing the
    // program.
    EXPECT_FALSE(desktop_.Ended());
}

// The last ticked kind in the order applications, video, audio, images, text, external wins. With
// chkEXEFiles and chkImageFiles ticked, Back passes over the unticked external and text steps and
// stops at Images. With nothing ticked it falls through to the set-up screen.
INSTANTIATE_TEST_SUITE_P(Kinds, SummaryBackTest,
                         ::testing::Values(BackCase {"OnlyExternal", "chkOtherFiles", "External", true},
                                           BackCase {"ExternalAndText", "chkTextFiles,chkOtherFiles", "External", true},
                                           BackCase {"ExecutablesAndImages", "chkEXEFiles,chkImageFiles", "Images",
                                                     true},
                                           BackCase {"VideoAndAudio", "chkVideoFiles,chkAudioFiles", "Audio", true},
                                           BackCase {"OnlyExecutables", "chkEXEFiles", "Applications", true},
                                           BackCase {"NothingTicked", "", "frmScanDisc", false}),
                         [](const ::testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

// With both flags false the window is closed by its own control. The test looks at viaMenu first,
// so byProgram has no effect when both are set.
struct CloseCase {
    const char* name;
    bool byProgram; // CloseForSwitch rather than the operator
    bool viaMenu; // File > Exit rather than the close control
    bool ends;
};

class SummaryCloseTest : public ScanSummaryTest, public ::testing::WithParamInterface<CloseCase> { };

TEST_P(SummaryCloseTest, OnlyTheOperatorEndsTheProgram)
{
    frmScanSummary* summary = ShowSummary();
    ASSERT_NE(summary, nullptr);
    // The three ways end in the same window closing, and what separates them is whether
    // CloseForSwitch announced it as a change of screen.
    if (GetParam().viaMenu)
        Child<QAction>(summary, "mnuFileExit")->trigger();
    else if (GetParam().byProgram)
        CloseForSwitch(summary);
    else
        summary->close();
    // The seam only records the request to end, so the process lives on and the case can look at
    // what the exit path did.
    EXPECT_EQ(desktop_.Ended(), GetParam().ends);
    if (GetParam().ends) {
        // The exit path reset the working folder on the way.
        EXPECT_TRUE(QFileInfo(ExtractFolder()).isDir());
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SummaryCloseTest,
                         ::testing::Values(CloseCase {"CloseControl", false, false, true},
                                           CloseCase {"FileExit", false, true, true},
                                           CloseCase {"SwitchingScreens", true, false, false}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(ScanSummaryTest, OptionsOkSetsTheLoadedSummarysReportType)
{
    // The summary has to exist before the dialog opens, because the case is about updating a
    // loaded screen and not about reading the setting at creation.
    frmScanSummary* summary = Summary(); // loaded and hidden, as during a review
    ASSERT_EQ(summary->ChosenReportType(), ReportType::Html);
    {
        frmOptions dialog;
        Child<QRadioButton>(&dialog, "optText")->setChecked(true);
        Click(&dialog, "cmdOK");
    }
    EXPECT_EQ(summary->ChosenReportType(), ReportType::PlainText);
    {
        // A second dialog sets the choice back, which shows that OK carries it in both directions.
        // The scope ends the first dialog before this one is built.
        frmOptions dialog;
        Child<QRadioButton>(&dialog, "optHTML")->setChecked(true);
        Click(&dialog, "cmdOK");
    }
    EXPECT_EQ(summary->ChosenReportType(), ReportType::Html);
}

// The application results an applications screen would hold.
LicenceAuditResult SampleAudit()
{
    LicenceAuditResult audit;
    // Captions reach the report word for word as headings, with the group names below them. The
    // number inside is plain text, so it must be kept in step with UnlicensedCount by hand.
    audit.UnlicensedCaption = QStringLiteral("Unlicensed Applications - 1");
    audit.LicensedCaption = QStringLiteral("Licensed Applications - 0");
    audit.UnknownCaption = QStringLiteral("Unknown Programs - 0");
    ApplicationGroup group;
    group.AppName = QStringLiteral("Disc Player Pro");
    audit.UnlicensedGroups.append(group);
    audit.UnlicensedCount = 1;
    audit.GroupCountsWritten = true;
    return audit;
}

TEST_F(ScanSummaryTest, FullReportWritesTheDepositedCountsAndOpensTheReport)
{
    const QString movie = QDir::toNativeSeparators(home_.filePath(QStringLiteral("disc/MOVIE.AVI")));
    WriteFile(movie, QByteArray(2048, 'v'));
    // The slash and the colon cannot stay in a file name: the report is looked for as AB_12_3.txt,
    // while its text must still show AB/12:3.
    Session().CatalogueNumber = QStringLiteral("AB/12:3");
    Session().CurrentClientName = QStringLiteral("Acme Records");
    Session().FoundFiles.Append(movie);
    // The first field is the line as the report prints it, where the 2048 bytes written above read
    // as 2 KB. The second names the kind under which the file is listed.
    Session().CheckedFilesLog.Append({movie + QStringLiteral(" (2 KB)"), QStringLiteral("Video")});
    const LicenceAuditResult audit = SampleAudit();
    // With a result on offer the report needs no applications screen, and SetUp left that step
    // without a factory. The pointer refers to a local, so it holds only while this body runs.
    Wizard().AuditResult = [&audit] { return &audit; };
    // The review screens deposit their counts; the summary never recounts.
    Wizard().SetSummaryLabel(QStringLiteral("lblVideoTotal"), QStringLiteral("5"));
    Wizard().SetSummaryLabel(QStringLiteral("lblVideoChecked"), QStringLiteral("1"));
    Wizard().SetSummaryLabel(QStringLiteral("lblTextTotal"), QStringLiteral("3"));

    frmScanSummary* summary = ShowSummary();
    Child<QRadioButton>(summary, "optText")->setChecked(true);
    Click(summary, "cmdPrintReport");

    const QString report = JoinPath(ReportsFolder(), QStringLiteral("AB_12_3.txt"));
    const QString text = QString::fromUtf8(ReadAll(report));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("Catalogue Number: AB/12:3 Client: Acme Records\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Unlicensed Applications - 1\r\nDisc Player Pro\r\n")));
    // The session holds one found file but five were deposited, so a recount would print 1 and
    // fail here.
    EXPECT_TRUE(text.contains(QStringLiteral("Total Video Files - 5\r\nVideo Files Checked - 1\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("List of Checked Video Files:\r\n") + movie + QStringLiteral(" (2 KB)")));
    // No checked count was deposited for text, so the label's initial 0 is what gets printed.
    EXPECT_TRUE(text.contains(QStringLiteral("Total Text Files - 3\r\nText Files Checked - 0\r\n")));
    ASSERT_EQ(desktop_.Opened().size(), 1);
    // The report is opened as a file URL, so the comparison covers the full path and not just the
    // name.
    EXPECT_EQ(desktop_.Opened().first(), QUrl::fromLocalFile(report));
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    EXPECT_TRUE(summary->ReportMade());
    EXPECT_TRUE(summary->isVisible());
}

// The summary's line and the report's section tell the same: shown only when the scan had
// warnings, with their count.
TEST_F(ScanSummaryTest, IncompleteScanShowsOneLineThatAgreesWithTheReport)
{
    const LicenceAuditResult audit = SampleAudit();
    Wizard().AuditResult = [&audit] { return &audit; };
    Session().CatalogueNumber = QStringLiteral("INC-1");
    frmScanSummary* summary = ShowSummary();
    // This pointer is used again after the second showing, which works because hiding keeps the
    // same summary loaded.
    auto* line = Child<QLabel>(summary, "lblScanIncomplete");
    EXPECT_FALSE(line->isVisible()) << "a complete scan shows nothing new";
    // The warnings are set while the screen is hidden, so the next showing has to refresh the
    // line.
    summary->hide();

    Session().ScanWarnings = {
        {QStringLiteral("/disc/locked"), QStringLiteral("permission denied"), QStringLiteral("Error 13 /disc/locked")},
        {QStringLiteral("/disc/gone"), QStringLiteral("no longer there"), QStringLiteral("Error 2 /disc/gone")}};
    summary = ShowSummary();
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("Scan incomplete - 2 warnings"));

    Child<QRadioButton>(summary, "optText")->setChecked(true);
    Click(summary, "cmdPrintReport");
    const QString text = QString::fromUtf8(ReadAll(JoinPath(ReportsFolder(), QStringLiteral("INC-1.txt"))));
    // The section must close the report. Its heading line is taken from the label itself, so the
    // two cannot differ, and each warning prints its third field followed by its second in
    // brackets: Error 13 /disc/locked (permission denied).
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nSCAN WARNINGS\r\n-------------\r\n") + line->text()
                              + QStringLiteral("\r\nError 13 /disc/locked (permission denied)\r\n"
                                               "Error 2 /disc/gone (no longer there)\r\n")))
        << text.right(300).toStdString();
}

// The line of programs found by content and identified by version information: under the report
// choices, and only after a matching that wrote one, so other scans show the summary as it was.
TEST_F(ScanSummaryTest, ProgramFindingsLineShowsOnlyWhenTheMatchingWroteOne)
{
    frmScanSummary* summary = ShowSummary();
    auto* line = Child<QLabel>(summary, "lblProgramFindings");
    EXPECT_FALSE(line->isVisible());
    // The place is fixed even while the line is hidden. It starts at 4755, just below the report
    // frame's end at 4695, and ends at 5010, above the buttons at 5280.
    EXPECT_EQ(line->geometry(), PxRect(240, 4755, 8955, 255));
    summary->hide();

    const QString text = QStringLiteral("Programs found by content: 2, identified by version information: 1");
    // Uses the same route as the counts, but here the text also decides whether the label is
    // visible at the next showing.
    Wizard().SetSummaryLabel(QStringLiteral("lblProgramFindings"), text);
    summary = ShowSummary();
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), text);
    summary->hide();

    // A later matching that found none takes the line away again.
    Wizard().SetSummaryLabel(QStringLiteral("lblProgramFindings"), QString());
    summary = ShowSummary();
    EXPECT_FALSE(line->isVisible());
}

// JSON and CSV write the inventory of the scan, with the manifest beside it, instead of a report.
TEST_F(ScanSummaryTest, FullReportAsJsonOrCsvWritesTheInventoryAndTheManifest)
{
    const QString disc = home_.filePath(QStringLiteral("disc"));
    const QString movie = disc + QStringLiteral("/Movie.avi");
    WriteFile(movie, QByteArray(2048, 'v'));
    Session().CatalogueNumber = QStringLiteral("CAT9");
    // The manifest names files relative to this folder, hence Movie.avi there, while the inventory
    // keeps the full path.
    Session().ScanDrive = disc;
    Session().FoundFiles.Append(movie);
    // The log line carries a size suffix and the found file does not. The inventory must still
    // pair the two for its checked value to be true.
    Session().CheckedFilesLog.Append({ movie + QStringLiteral(" (2 KB)"), QStringLiteral("Video") });
    Session().ScanRanToEnd = true;
    Session().Hashes = std::make_shared<ScanHashes>();
    // Submitted before the report is requested, since both the inventory and the manifest are
    // expected to carry this file's digest.
    Session().Hashes->Submit(QFile::encodeName(movie));
    const LicenceAuditResult audit = SampleAudit();
    Wizard().AuditResult = [&audit] { return &audit; };

    frmScanSummary* summary = ShowSummary();
    Child<QRadioButton>(summary, "optJSON")->setChecked(true);
    Click(summary, "cmdPrintReport");
    const QString json = JoinPath(ReportsFolder(), QStringLiteral("CAT9.json"));
    // A missing or malformed file parses to an empty object, so the checks below fail on their
    // values instead of crashing.
    const QJsonObject inventory = QJsonDocument::fromJson(ReadAll(json)).object();
    EXPECT_EQ(inventory.value(QStringLiteral("catalogue")).toString(), QStringLiteral("CAT9"));
    EXPECT_TRUE(inventory.value(QStringLiteral("complete")).toBool());
    const QJsonArray files = inventory.value(QStringLiteral("files")).toArray();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.at(0).toObject().value(QStringLiteral("path")).toString(), movie);
    EXPECT_TRUE(files.at(0).toObject().value(QStringLiteral("checked")).toBool());
    EXPECT_EQ(files.at(0).toObject().value(QStringLiteral("sha256")).toString(),
              QString::fromLatin1(QCryptographicHash::hash(QByteArray(2048, 'v'), QCryptographicHash::Sha256).toHex()));
    // Compared in full: one line per file with the hexadecimal digest, two spaces, the relative
    // path and a line feed. A second entry or a carriage return would fail.
    EXPECT_EQ(ReadAll(JoinPath(ReportsFolder(), QStringLiteral("CAT9.sha256"))),
              QCryptographicHash::hash(QByteArray(2048, 'v'), QCryptographicHash::Sha256).toHex() + "  Movie.avi\n");
    // Choosing JSON replaces the HTML report and does not come on top of it.
    EXPECT_FALSE(QFile::exists(JoinPath(ReportsFolder(), QStringLiteral("CAT9.html"))));

    Child<QRadioButton>(summary, "optCSV")->setChecked(true);
    Click(summary, "cmdPrintReport");
    EXPECT_TRUE(ReadAll(JoinPath(ReportsFolder(), QStringLiteral("CAT9.csv"))).startsWith("path,kind,bytes,"));
    // Two clicks open two files, so the manifest is written without being opened.
    ASSERT_EQ(desktop_.Opened().size(), 2);
    EXPECT_EQ(desktop_.Opened().first(), QUrl::fromLocalFile(json));
    // The manifest from the JSON run is already there when the CSV is requested, and even so no
    // question may appear.
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

TEST_F(ScanSummaryTest, WithoutExecutablesTheReportCreatesTheApplicationsScreenHiddenOnce)
{
    // Executables are not ticked, so the operator has not been through the applications screen and
    // the report has to obtain its result by itself.
    MakeScanDisc({QStringLiteral("chkVideoFiles")});
    Session().CatalogueNumber = QStringLiteral("CAT1");
    int created = 0;
    LicenceAuditResult audit = SampleAudit();
    // Lets the callback below return null once the screen is gone, tying the result's availability
    // to the life of the screen that offers it.
    QPointer<QWidget> applications;
    // Capturing by reference is sound here because the factory is called by the clicks in this
    // body, while the locals still exist.
    Wizard().SetFactory(WizardStep::Applications, [&]() -> QWidget* {
        ++created;
        auto* screen = new QWidget;
        applications = screen;
        // Its matching writes the three application counts and it hands out its result.
        Wizard().SetSummaryLabel(QStringLiteral("lblUnlicensedTotal"), QStringLiteral("1"));
        Wizard().SetSummaryLabel(QStringLiteral("lblLicensedTotal"), QStringLiteral("0"));
        Wizard().SetSummaryLabel(QStringLiteral("lblUnknownTotal"), QStringLiteral("0"));
        Wizard().AuditResult = [&audit, &applications]() -> const LicenceAuditResult* {
            return applications.isNull() ? nullptr : &audit;
        };
        return screen;
    });
    frmScanSummary* summary = ShowSummary();

    Click(summary, "cmdPrintReport");
    // Queued between the clicks because the first one writes a new file and asks nothing. The
    // second finds CAT1.html in place and needs the answer.
    messages_.SetNextAnswers({MessageAnswer::Yes});
    Click(summary, "cmdPrintReport");

    // The second report must use the screen that the first one created; building another would
    // repeat the matching.
    EXPECT_EQ(created, 1);
    ASSERT_FALSE(applications.isNull());
    EXPECT_FALSE(applications->isVisible());
    EXPECT_TRUE(summary->isVisible());
    EXPECT_EQ(Label(summary, QStringLiteral("lblUnlicensedTotal")), QStringLiteral("1"));
    const QString html = QString::fromUtf8(ReadAll(JoinPath(ReportsFolder(), QStringLiteral("CAT1.html"))));
    EXPECT_TRUE(html.contains(QStringLiteral("Unlicensed Applications - 1</FONT></B><BR>\r\nDisc Player Pro<BR>")));
    EXPECT_EQ(messages_.Texts(), QStringList {kOverwriteQuestion});
    EXPECT_EQ(desktop_.Opened().size(), 2);
}

TEST_F(ScanSummaryTest, ApplicationsScreenThatCannotMatchFailsTheReport)
{
    Session().CatalogueNumber = QStringLiteral("CAT2");
    // This screen is created but never installs an AuditResult, so the report still has no
    // application results after asking for them.
    Wizard().SetFactory(WizardStep::Applications, []() -> QWidget* { return new QWidget; });
    frmScanSummary* summary = ShowSummary();

    Click(summary, "cmdPrintReport");

    ASSERT_EQ(messages_.Shown().size(), 1);
    // Only the end is compared, which leaves the error named at the start of the message open.
    EXPECT_TRUE(messages_.LastText().endsWith(QStringLiteral("occured while saving report.  Can not display report.")));
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Error);
    EXPECT_FALSE(QFileInfo::exists(JoinPath(ReportsFolder(), QStringLiteral("CAT2.html"))));
    EXPECT_TRUE(desktop_.Opened().isEmpty());
    // Records that Full Report was used, not that it succeeded; Finish depends on this to ask
    // nothing afterwards.
    EXPECT_TRUE(summary->ReportMade());
}

// Cases that return to the main menu need its client list, from a real database.
class SummaryWithDatabaseTest : public ScanSummaryTest {
protected:
    void SetUp() override
    {
        // The base goes first because it replaces the whole session, which would wipe the client
        // and catalogue number set below.
        ScanSummaryTest::SetUp();
        database_ = std::make_unique<TestDatabase>(db::Engine::SQLite);
        ASSERT_TRUE(database_->IsReady()) << database_->Error().toStdString();
        // The client used by the cases sits in the middle, both by name and by insertion, so a
        // menu that simply selected its first or last entry would be noticed.
        for (const char* name : {"Alpha Discs", "Beta Media", "Gamma Sound"})
            ASSERT_EQ(database_->Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"),
                                      {QLatin1String(name)}),
                      QString());
        // The key is read back instead of assumed, and kept as text because the session stores the
        // client code that way.
        betaCode_ = database_
                        ->Value(QStringLiteral("SELECT CLIENT_ID FROM TELVA_CLIENTS WHERE CLIENT_NAME = ?"),
                                {QStringLiteral("Beta Media")})
                        .toString();
        Session().CurrentClientCode = betaCode_;
        Session().CurrentClientName = QStringLiteral("Beta Media");
        Session().CatalogueNumber = QStringLiteral("BM-100");
    }
    void TearDown() override
    {
        // The screens are taken down before the database, so none of them outlives the connection
        // it may use.
        ScanSummaryTest::TearDown();
        database_.reset();
    }

    // The main menu visible at the summary's place with the scan's client chosen.
    void ExpectMainMenuWithBeta()
    {
        frmMainMenu* menu = Screens().MainMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        // The same point that ShowSummary uses, handed on from window to window.
        EXPECT_EQ(menu->pos(), QPoint(50, 60));
        EXPECT_EQ(Child<QComboBox>(menu, "cmbClientName")->currentText(), QStringLiteral("Beta Media"));
        // Filling the client list must not change the session's client, which a selection signal
        // could otherwise do.
        EXPECT_EQ(Session().CurrentClientCode, betaCode_);
        EXPECT_EQ(Session().CurrentClientName, QStringLiteral("Beta Media"));
    }

    // An application the catalogue knows, on the disc with an executable it does not know.
    void SeedPlayerAndDisc();
    void ExpectMatchedCountsAndReport(frmScanSummary* summary);

    std::unique_ptr<TestDatabase> database_;
    QString betaCode_;
};

TEST_F(SummaryWithDatabaseTest, FinishWithoutReportAsksAndYesReturnsToTheMainMenu)
{
    MakeScanDisc({QStringLiteral("chkVideoFiles")});
    frmScanSummary* summary = ShowSummary();
    const QPointer<frmScanSummary> watched(summary);
    // A value other than zero, so that the fresh summary at the end can be told from this one.
    Wizard().SetSummaryLabel(QStringLiteral("lblVideoChecked"), QStringLiteral("2"));

    messages_.SetNextAnswers({MessageAnswer::No});
    Click(summary, "cmdFinish");
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(messages_.Shown().first().text, kNoReportQuestion);
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Warning);
    EXPECT_EQ(messages_.Shown().first().buttons, MessageButtons::YesNo);
    EXPECT_TRUE(summary->isVisible());
    // After No nothing may have been prepared for leaving: the menu is created only once the
    // operator confirms.
    EXPECT_EQ(Screens().MainMenu(), nullptr);

    messages_.SetNextAnswers({MessageAnswer::Yes});
    Click(summary, "cmdFinish");
    EXPECT_EQ(messages_.Texts(), (QStringList {kNoReportQuestion, kNoReportQuestion}));
    ExpectMainMenuWithBeta();
    // Finishing drops the scan's screens: the wizard lets go at once and the object follows from
    // the event loop.
    EXPECT_EQ(Wizard().Screen(WizardStep::Summary), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&watched] { return watched.isNull(); }));
    // The set-up screen stays for the next scan, hidden, with its choices.
    EXPECT_EQ(Wizard().ScanDisc(), scanDisc_.get());
    EXPECT_TRUE(Child<QCheckBox>(scanDisc_.get(), "chkVideoFiles")->isChecked());
    // A later scan builds the summary afresh, every count at "0".
    EXPECT_EQ(Label(Summary(), QStringLiteral("lblVideoChecked")), QStringLiteral("0"));
    EXPECT_FALSE(Summary()->ReportMade());
    EXPECT_FALSE(desktop_.Ended());
}

// One outcome of Full Report, followed by Finish, with the messages expected from the two clicks
// in order.
struct ReportThenFinishCase {
    const char* name;
    bool earlierReport; // a report of this catalogue number is already there
    MessageAnswer overwrite; // the answer to the overwrite question
    bool reportsFolderIsFile; // the folder cannot be made
    QStringList messages; // shown by Full Report and Finish together
    bool opened;
};

class ReportThenFinishTest : public SummaryWithDatabaseTest,
                             public ::testing::WithParamInterface<ReportThenFinishCase> { };

TEST_P(ReportThenFinishTest, FinishAsksNothingOnceFullReportWasUsed)
{
    const ReportThenFinishCase& c = GetParam();
    const QString report = JoinPath(ReportsFolder(), QStringLiteral("BM-100.html"));
    if (c.earlierReport)
        WriteFile(report, "earlier report");
    // A plain file at the folder's path makes creating the folder fail on any platform, without
    // touching permissions.
    if (c.reportsFolderIsFile)
        WriteFile(ReportsFolder(), "not a folder");
    const LicenceAuditResult audit = SampleAudit();
    Wizard().AuditResult = [&audit] { return &audit; };
    frmScanSummary* summary = ShowSummary();

    // Queued for each case, though the question comes up only when an earlier report exists.
    messages_.SetNextAnswers({c.overwrite});
    Click(summary, "cmdPrintReport");
    // Holds for refused and failed reports too, and this is why Finish goes straight to the menu
    // in each case.
    EXPECT_TRUE(summary->ReportMade());
    EXPECT_TRUE(summary->isVisible());
    Click(summary, "cmdFinish");

    EXPECT_EQ(messages_.Texts(), c.messages);
    EXPECT_EQ(desktop_.Opened().size(), c.opened ? 1 : 0);
    // Refusing must leave the earlier file byte for byte as it was.
    if (c.earlierReport && c.overwrite != MessageAnswer::Yes) {
        EXPECT_EQ(ReadAll(report), QByteArray("earlier report"));
    }
    ExpectMainMenuWithBeta();
}

// The message lists carry the real check: if Finish still asked about a missing report, its
// question would be appended. In OverwriteRefused the list therefore ends with the overwrite
// question, and in FolderCannotBeMade with the save error.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ReportThenFinishTest,
    ::testing::Values(
        ReportThenFinishCase {"Written", false, MessageAnswer::Yes, false, {}, true},
        ReportThenFinishCase {"OverwriteRefused", true, MessageAnswer::No, false, {kOverwriteQuestion}, false},
        ReportThenFinishCase {"Overwritten", true, MessageAnswer::Yes, false, {kOverwriteQuestion}, true},
        ReportThenFinishCase {"FolderCannotBeMade",
                              false,
                              MessageAnswer::Yes,
                              true,
                              {QStringLiteral("Error 75 occured while saving report.  Can not display report.")},
                              false}),
    [](const ::testing::TestParamInfo<ReportThenFinishCase>& info) { return std::string(info.param.name); });

// With neither a factory for the applications step nor a result on offer, the summary has to do
// the matching itself and deposit the three application counts.
TEST_F(SummaryWithDatabaseTest, WithoutAnApplicationsScreenTheSummaryMatchesAndShowsTheCounts)
{
    SeedPlayerAndDisc();
    frmScanSummary* summary = ShowSummary();

    Click(summary, "cmdPrintReport");

    ExpectMatchedCountsAndReport(summary);
}

TEST_F(SummaryWithDatabaseTest, WithoutExecutablesInTheScanTheReportCreatesTheApplicationsScreenHidden)
{
    // Puts back the applications factory that SetUp removed, so the real screen does the matching
    // here.
    RegisterScreens(); // the program's own applications screen
    MakeScanDisc({QStringLiteral("chkImageFiles")});
    SeedPlayerAndDisc();
    frmScanSummary* summary = ShowSummary();

    Click(summary, "cmdPrintReport");

    QWidget* applications = Wizard().Screen(WizardStep::Applications);
    ASSERT_NE(applications, nullptr);
    EXPECT_EQ(applications->objectName(), QStringLiteral("frmScanResultsEXEs"));
    EXPECT_FALSE(applications->isVisible());
    EXPECT_TRUE(summary->isVisible());
    // The same expectations as without the screen: both routes must give the same counts and
    // report.
    ExpectMatchedCountsAndReport(summary);
}

void SummaryWithDatabaseTest::SeedPlayerAndDisc()
{
    // Needing a licence while the client holds none is what makes this application count as
    // unlicensed.
    ASSERT_EQ(database_->Exec(QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_REQUIRES_LICENSE) VALUES (?, ?)"),
                              {QStringLiteral("Disc Player Pro"), true}),
              QString());
    // In this new database the row just inserted has the highest key, which the component row
    // needs in order to refer to it.
    const QVariant app = database_->Value(QStringLiteral("SELECT MAX(APP_ID) FROM TELVA_APPS"));
    ASSERT_EQ(database_->Exec(QStringLiteral("INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME) VALUES (?, ?)"),
                              {app, QStringLiteral("PLAYER.EXE")}),
              QString());
    for (const char* name : {"disc/PLAYER.EXE", "disc/TOOLS/OTHER.EXE"}) {
        const QString path = QDir::toNativeSeparators(home_.filePath(QLatin1String(name)));
        // Both files get the same two bytes, so content cannot tell them apart and the difference
        // in the result comes from the name.
        WriteFile(path, "MZ");
        Session().FoundFiles.Append(path);
    }
}

void SummaryWithDatabaseTest::ExpectMatchedCountsAndReport(frmScanSummary* summary)
{
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    // PLAYER.EXE belongs to the application that needs a licence, giving one unlicensed and no
    // licensed; OTHER.EXE is in no component row and gives one unknown. The labels must show this
    // although no case deposited the counts.
    EXPECT_EQ(Label(summary, QStringLiteral("lblUnlicensedTotal")), QStringLiteral("1"));
    EXPECT_EQ(Label(summary, QStringLiteral("lblLicensedTotal")), QStringLiteral("0"));
    EXPECT_EQ(Label(summary, QStringLiteral("lblUnknownTotal")), QStringLiteral("1"));
    const QString html = QString::fromUtf8(ReadAll(JoinPath(ReportsFolder(), QStringLiteral("BM-100.html"))));
    EXPECT_TRUE(html.contains(QStringLiteral("Unlicensed Applications - 1</FONT></B><BR>\r\nDisc Player Pro<BR>")));
    // The unknown program lies in a subfolder, so the report has to reach files below the top of
    // the disc too.
    EXPECT_TRUE(html.contains(QStringLiteral("OTHER.EXE")));
    EXPECT_EQ(desktop_.Opened().size(), 1);
}

} // namespace
} // namespace telva
