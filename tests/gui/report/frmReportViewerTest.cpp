/*
 * Exercises the report list and the replica check started from it, in a temporary home, with
 * messages, opened files, folder choices and program exits recorded instead of carried out. The
 * viewer reads the reports folder when it is shown and again on each later activation, so files
 * are put in place before Open() or picked up by switching windows. The second fixture adds a disc
 * and a manifest of its hashes beside one report. Its check runs on after the click that starts
 * it, so those tests wait on Running() before they read results. Some screens go away through the
 * event loop, which is why their disappearance is waited for too.
 */
#include "report/frmReportViewer.h"

#include "FixtureDisc.h"
#include "RecordingServices.h"
#include "ScreenRegistry.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "hash/Manifest.h"
#include "hash/ManifestVerify.h"
#include "shell/AppPaths.h"
#include "shell/Grid.h"
#include "shell/Screens.h"
#include "shell/frmMainMenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace telva {
namespace {

using test::RecordingDesktop;
using test::RecordingMessages;

const QString kNoReports = QStringLiteral("No reports were found in the TELVA reports directory.");

// The viewer is held by a QPointer because it may delete itself, as it does after Back; the
// pointer then turns null instead of dangling.
class ReportViewerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qputenv("TELVA_HOME", QFile::encodeName(home_.path()));
        RegisterScreens();
    }
    void TearDown() override
    {
        // Deleting null does nothing, so this also suits tests whose viewer has already gone or
        // was never opened.
        delete viewer_.data();
        Screens().DeleteScreens();
        // The registry is shared by the whole process. Emptying the entry makes the IsSet() check
        // in Open() depend on the current test's own registration.
        Screens().OpenReports = {};
        qunsetenv("TELVA_HOME");
    }

    // Makes the reports folder on first use, so a test that never calls this has no such folder at
    // all. A name may include a subfolder, provided that it exists already.
    static void PutReport(const QString& name)
    {
        QDir().mkpath(ReportsFolder());
        QFile file(JoinPath(ReportsFolder(), name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("report");
    }

    // Opens the viewer as the main menu's Reports does and waits until it is the active window.
    void Open()
    {
        ASSERT_TRUE(Screens().OpenReports.IsSet());
        viewer_ = qobject_cast<frmReportViewer*>(Screens().OpenReports.Create(QPoint(40, 30)));
        ASSERT_NE(viewer_, nullptr);
        viewer_->show();
        viewer_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(viewer_));
    }
    // Another window of the program comes to the front and goes again, as About does.
    void ActivateElsewhereAndBack()
    {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        other.close();
        viewer_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(viewer_));
    }

    Grid* ReportGrid() const { return viewer_->findChild<Grid*>(QStringLiteral("gridReports")); }
    // The grid has no heading row, so reading starts at row 0. Column 1 carries the file name;
    // column 0 has the full path.
    QStringList Names() const
    {
        QStringList names;
        for (int row = 0; row < ReportGrid()->Rows(); ++row)
            names.append(ReportGrid()->TextMatrix(row, 1));
        return names;
    }
    void DoubleClickRow(int row) const
    {
        // The cell's position is taken from the grid's layout in viewport coordinates, so the row
        // must exist and be laid out.
        Grid* grid = ReportGrid();
        const QPoint cell = grid->visualRect(grid->model()->index(row, 1)).center();
        // As the window system delivers it: the first click, then the double-click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    }

    QTemporaryDir home_;
    RecordingMessages messages_;
    RecordingDesktop desktop_;
    QPointer<frmReportViewer> viewer_;
};

TEST_F(ReportViewerTest, ListsOnlyExactReportEndingsInGenericOrder)
{
    // Written out of order, with zeta.txt first. REPORT.HTML and NOTES.TXT must be left out
    // because of their capitals, and old.html.bak because .html is not its ending.
    for (const char* name : { "zeta.txt", "Alpha.html", "alpha2.txt", "REPORT.HTML", "NOTES.TXT", "notes.doc",
                              "htmlicon.jpg", "backdrop.jpg", "old.html.bak" })
        PutReport(QLatin1String(name));
    // A folder with a matching name must not be listed, nor may the search go down to the text
    // file inside it.
    QDir().mkpath(JoinPath(ReportsFolder(), QStringLiteral("archive.html")));
    PutReport(QStringLiteral("archive.html/inner.txt"));

    Open();

    EXPECT_EQ(viewer_->windowTitle(), QStringLiteral("TELVA - Report Viewer"));
    EXPECT_EQ(viewer_->pos(), QPoint(40, 30));
    EXPECT_EQ(Names(),
              (QStringList { QStringLiteral("Alpha.html"), QStringLiteral("alpha2.txt"), QStringLiteral("zeta.txt") }));
    Grid* grid = ReportGrid();
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->Cols(), 2);
    EXPECT_EQ(grid->FixedRows(), 0);
    EXPECT_EQ(grid->TextMatrix(0, 0), JoinPath(ReportsFolder(), QStringLiteral("Alpha.html")));
    // The full path sits in a column of zero width, where code can read it but the operator does
    // not see it.
    EXPECT_EQ(grid->ColWidth(0), 0);
    EXPECT_EQ(grid->ColWidth(1), 8550);
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

TEST_F(ReportViewerTest, ListsAsSoonAsShownEvenWhenNotMadeActive)
{
    PutReport(QStringLiteral("first.html"));
    // Does what Open() does, except for activating the window, so showing it has to be enough to
    // fill the list.
    viewer_ = qobject_cast<frmReportViewer*>(Screens().OpenReports.Create(QPoint(40, 30)));
    ASSERT_NE(viewer_, nullptr);
    viewer_->show();
    EXPECT_TRUE(QTest::qWaitFor([this] { return Names() == QStringList { QStringLiteral("first.html") }; }));
    EXPECT_TRUE(messages_.Shown().isEmpty());
}

TEST_F(ReportViewerTest, EveryActivationReadsTheFolderAgain)
{
    PutReport(QStringLiteral("first.html"));
    Open();
    ASSERT_EQ(Names(), QStringList { QStringLiteral("first.html") });

    // Added while the list is open; the test expects it only after the next activation.
    PutReport(QStringLiteral("second.txt"));
    ActivateElsewhereAndBack();
    EXPECT_EQ(Names(), (QStringList { QStringLiteral("first.html"), QStringLiteral("second.txt") }));

    ASSERT_TRUE(QFile::remove(JoinPath(ReportsFolder(), QStringLiteral("first.html"))));
    ActivateElsewhereAndBack();
    EXPECT_EQ(Names(), QStringList { QStringLiteral("second.txt") });
}

TEST_F(ReportViewerTest, WithoutReportsEachActivationSaysSoAndDoubleClickDoesNothing)
{
    Open(); // no reports folder at all
    // Exactly one message, although Open() both shows and activates the window: the two together
    // must not report twice.
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(messages_.Shown().first().text, kNoReports);
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Information);
    EXPECT_TRUE(ReportGrid()->isVisible());
    EXPECT_EQ(ReportGrid()->Rows(), 0);

    // There is no row whose rectangle could be asked for, so a fixed point near the top left is
    // clicked, where a first row would be.
    QTest::mouseClick(ReportGrid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseDClick(ReportGrid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(desktop_.Opened().isEmpty());
    EXPECT_EQ(messages_.Shown().size(), 1);

    QDir().mkpath(ReportsFolder()); // an empty folder is no different
    ActivateElsewhereAndBack();
    // The second entry comes from coming back to the viewer; an empty folder gives the same text
    // as an absent one.
    EXPECT_EQ(messages_.Texts(), (QStringList { kNoReports, kNoReports }));
}

TEST_F(ReportViewerTest, DoubleClickOpensTheReportOfThatRow)
{
    PutReport(QStringLiteral("AB1.html"));
    PutReport(QStringLiteral("AB2.txt"));
    Open();

    // Row 0 is current after opening, so using row 1 shows that the clicked row decides which
    // report is opened.
    DoubleClickRow(1);

    ASSERT_EQ(desktop_.Opened().size(), 1);
    EXPECT_EQ(desktop_.Opened().first(), QUrl::fromLocalFile(JoinPath(ReportsFolder(), QStringLiteral("AB2.txt"))));
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

TEST_F(ReportViewerTest, AReportGoneSinceListingGetsTheOpenersMessage)
{
    PutReport(QStringLiteral("gone.html"));
    Open();
    // No activation follows the removal, so row 0 still names the missing file when it is
    // double-clicked.
    ASSERT_TRUE(QFile::remove(JoinPath(ReportsFolder(), QStringLiteral("gone.html"))));

    DoubleClickRow(0);

    EXPECT_TRUE(desktop_.Opened().isEmpty());
    EXPECT_EQ(messages_.Texts(), QStringList { QStringLiteral("No program is associated with this file-extension.") });
}

TEST_F(ReportViewerTest, OperatorsCloseAndFileExitEndTheProgramAtOnce)
{
    PutReport(QStringLiteral("a.html"));
    Open();
    viewer_->findChild<QAction*>(QStringLiteral("mnuFileExit"))->trigger();
    // The recording desktop only notes the exit code and the program goes on, which is why the
    // same viewer can then be closed for a second 0.
    EXPECT_EQ(desktop_.ExitCodes(), QList<int> { 0 });
    viewer_->close();
    EXPECT_EQ(desktop_.ExitCodes(), (QList<int> { 0, 0 }));
    // Ended at once: the working folder is left as it was.
    EXPECT_FALSE(QFileInfo::exists(ExtractFolder()));
}

TEST_F(ReportViewerTest, BackShowsTheMainMenuInItsPlace)
{
    test::TestDatabase database(db::Engine::SQLite);
    ASSERT_TRUE(database.IsReady()) << database.Error().toStdString();
    PutReport(QStringLiteral("a.html"));
    Open();
    // Moved away from where Open() placed it, so the menu's position can match only if it is taken
    // from the viewer's present one.
    viewer_->move(70, 80);

    viewer_->findChild<QPushButton*>(QStringLiteral("cmdPrevious"))->click();

    frmMainMenu* menu = Screens().MainMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), QPoint(70, 80));
    // The viewer is deleted through the event loop, so the test waits for the pointer to clear.
    // Unlike the operator's own close, this way out must not end the program.
    EXPECT_TRUE(QTest::qWaitFor([this] { return viewer_.isNull(); }));
    EXPECT_FALSE(desktop_.Ended());
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

} // namespace
} // namespace telva

namespace telva {
namespace {

// A report of the fixture disc with its manifest, and a replica made from the disc.
class VerifyReplicaTest : public ReportViewerTest {
protected:
    void SetUp() override
    {
        // Has to come first: the base sets TELVA_HOME, on which the reports folder depends.
        ReportViewerTest::SetUp();
        PutReport(QStringLiteral("AB123.html"));
        PutReport(QStringLiteral("CD456.txt")); // written without a manifest
        const FolderManifest master = HashFolder(disc_.Drive());
        // A result that tests true means failure here, so false is the good case. The manifest is
        // tied to its report by the base name: AB123.sha256 goes with AB123.html.
        ASSERT_FALSE(WriteManifest(JoinPath(ReportsFolder(), QStringLiteral("AB123.sha256")), master.Entries));
    }

    // Starts a check from the current report and returns once it has stopped, or after 30 seconds
    // at most. It uses EXPECT because ASSERT cannot be used in a function that returns a value, so
    // callers test the result for null.
    frmVerifyReplica* VerifyOnto(const QByteArray& replica)
    {
        auto* verify = viewer_->findChild<QPushButton*>(QStringLiteral("cmdVerifyReplica"));
        EXPECT_NE(verify, nullptr);
        if (verify == nullptr)
            return nullptr;
        EXPECT_EQ(verify->text(), QStringLiteral("Verify Replica..."));
        EXPECT_TRUE(verify->isEnabled());
        // The answer to the folder dialog must be lined up before the click. Without one, the
        // dialog counts as cancelled and no screen opens.
        desktop_.SetNextFolder(QFile::decodeName(replica));
        QTest::mouseClick(verify, Qt::LeftButton);
        frmVerifyReplica* screen = viewer_->VerifyScreen();
        EXPECT_NE(screen, nullptr);
        if (screen != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([screen] { return !screen->Running(); }, 30000));
        }
        return screen;
    }
    static QStringList Rows(frmVerifyReplica* screen)
    {
        auto* grid = screen->findChild<Grid*>(QStringLiteral("gridResult"));
        QStringList rows;
        // Row 0 holds the headings, so results start at row 1. The two columns are joined by a
        // tab, the form used in the expected lists.
        for (int row = 1; row < grid->Rows(); ++row)
            rows.append(grid->TextMatrix(row, 0) + u'\t' + grid->TextMatrix(row, 1));
        return rows;
    }
    static QString Summary(frmVerifyReplica* screen)
    {
        return screen->findChild<QLabel*>(QStringLiteral("lblSummary"))->text();
    }

    test::FixtureDisc disc_;
};

TEST_F(VerifyReplicaTest, OfferedOnlyForAReportWithAManifest)
{
    Open();
    ASSERT_EQ(Names(), (QStringList {QStringLiteral("AB123.html"), QStringLiteral("CD456.txt")}));
    auto* verify = viewer_->findChild<QPushButton*>(QStringLiteral("cmdVerifyReplica"));
    ASSERT_NE(verify, nullptr);
    EXPECT_TRUE(verify->isEnabled());
    // Makes CD456.txt current, the report without a manifest; the button has to follow the current
    // row both ways.
    ReportGrid()->SetRow(1);
    EXPECT_FALSE(verify->isEnabled());
    ReportGrid()->SetRow(0);
    EXPECT_TRUE(verify->isEnabled());

    // A cancelled folder dialog opens nothing.
    QTest::mouseClick(verify, Qt::LeftButton);
    EXPECT_EQ(desktop_.FolderDialogTitles(), QStringList {QStringLiteral("Choose The Replica To Verify")});
    EXPECT_EQ(viewer_->VerifyScreen(), nullptr);
    EXPECT_TRUE(viewer_->isVisible());
}

TEST_F(VerifyReplicaTest, ShowsWhatDiffersOnTheReplicaAndBackReturnsToTheList)
{
    // The disc holds 9 files. In the second case one is changed and one removed, leaving 9 - 1 - 1
    // = 7 identical; the extra file is counted on top, since the manifest does not know it.
    const struct {
        const char* what;
        std::function<void(const QByteArray&)> change;
        QStringList rows;
        QString summary;
    } cases[] = {
        {"exact copy",
         [](const QByteArray&) {},
         {},
         QStringLiteral("9 identical, 0 changed, 0 missing, 0 extra, 0 unreadable: the replica is identical to the "
                        "master")},
        {"changed, missing and extra",
         [](const QByteArray& replica) {
             QFile clip(QFile::decodeName(replica + "/VIDEO/clip.mpg"));
             // ReadWrite keeps the existing contents, whereas WriteOnly would empty the file.
             ASSERT_TRUE(clip.open(QIODevice::ReadWrite));
             // Byte 2 * 1,048,576 + 5 = 2,097,157 is the only one touched, so a check that read
             // just the first 2 MiB would miss the change.
             ASSERT_TRUE(clip.seek(2 * 1024 * 1024 + 5));
             ASSERT_TRUE(clip.putChar('\x5a'));
             clip.close();
             // The name contains a real line feed. The expected row shows it as a backslash and an
             // n, which keeps one file on one line.
             ASSERT_EQ(std::remove(QByteArray(replica + "/two\nlines.txt").constData()), 0);
             test::FixtureDisc::Write(replica + "/deep/a/extra.txt", "more");
         },
         {QStringLiteral("Missing\ttwo\\nlines.txt"), QStringLiteral("Changed\tVIDEO/clip.mpg"),
          QStringLiteral("Extra\tdeep/a/extra.txt")},
         QStringLiteral("7 identical, 1 changed, 1 missing, 1 extra, 0 unreadable: the replica differs from the "
                        "master")},
    };
    int copy = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives each case its own copy, replica1 and then replica2, so changes made
        // for one do not carry over.
        const QByteArray replica = disc_.Copy(QByteArray("replica" + QByteArray::number(++copy)).constData());
        c.change(replica);
        Open();
        frmVerifyReplica* screen = VerifyOnto(replica);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->isVisible());
        EXPECT_FALSE(viewer_->isVisible());
        EXPECT_EQ(screen->pos(), viewer_->pos());
        EXPECT_EQ(screen->windowTitle(), QStringLiteral("TELVA - Verify Replica"));
        EXPECT_EQ(Rows(screen), c.rows);
        EXPECT_EQ(Summary(screen), c.summary);
        // Cancel is only for a running check and is disabled again once that has finished.
        EXPECT_FALSE(screen->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isEnabled());
        EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();

        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("cmdPrevious")), Qt::LeftButton);
        EXPECT_TRUE(viewer_->isVisible());
        // Back shows the viewer at once, but the check's screen is deleted later by the event
        // loop.
        EXPECT_TRUE(QTest::qWaitFor([this] { return viewer_->VerifyScreen() == nullptr; }));
        EXPECT_FALSE(desktop_.Ended());
        // Each pass opens its own viewer, and Open() would overwrite this pointer and leave the
        // old window behind.
        delete viewer_.data();
    }
}

// A replica whose one file takes a while to hash: the screen answers Cancel meanwhile.
TEST_F(VerifyReplicaTest, CancelStopsTheCheckWhileItRuns)
{
    const QByteArray replica = disc_.Scratch("large-replica");
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(replica)));
    QFile large(QFile::decodeName(replica + "/large.vob"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // The cast comes before the shift because 4 << 30 is 4,294,967,296, too large for a 32-bit
    // int.
    ASSERT_TRUE(large.resize(qint64(4) << 30)); // sparse: no disk space, read as zeros
    large.close();
    // Replaces the manifest from SetUp so that the large file is the only entry. The hash just
    // needs the 64 hex digits of a SHA-256; the check is cancelled before a result counts.
    ASSERT_FALSE(
        WriteManifest(JoinPath(ReportsFolder(), QStringLiteral("AB123.sha256")), {{"large.vob", QByteArray(64, '0')}}));
    Open();
    auto* verify = viewer_->findChild<QPushButton*>(QStringLiteral("cmdVerifyReplica"));
    ASSERT_NE(verify, nullptr);
    desktop_.SetNextFolder(QFile::decodeName(replica));
    // VerifyOnto() is no use here because it waits for the end. The check must still be running
    // when the click returns, or there would be nothing to cancel.
    QTest::mouseClick(verify, Qt::LeftButton);
    frmVerifyReplica* screen = viewer_->VerifyScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->Running());
    auto* cancel = screen->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    ASSERT_TRUE(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([screen] { return !screen->Running(); }, 10000));
    EXPECT_EQ(Summary(screen), QStringLiteral("Verification cancelled."));
    // A cancelled check leaves no partial results in the grid.
    EXPECT_TRUE(Rows(screen).isEmpty());
    EXPECT_FALSE(cancel->isEnabled());
}

TEST_F(VerifyReplicaTest, AReplicaThatCannotBeReadIsSaid)
{
    Open();
    // Scratch() only names the folder and nothing creates it. The screen still opens and stops by
    // itself, so the helper returns it and the failure shows as a message with an empty grid.
    frmVerifyReplica* screen = VerifyOnto(disc_.Scratch("no-such-replica"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(messages_.LastText(), QStringLiteral("Device is not available or media is not loaded."));
    EXPECT_TRUE(Rows(screen).isEmpty());
}

} // namespace
} // namespace telva
