/*
 * Drives the report viewer as a real window over a temporary application folder and checks what
 * its grid lists, when it lists again, what a double-click opens and how the window is left. The
 * fixture points TELVA_HOME at that folder before the screens are registered, and a test that
 * needs reports writes them before it opens the viewer through the navigator. Messages, opened
 * documents and exits land in recorders instead of reaching the desktop or ending the process, so
 * assertions can read them back. Tear-down removes the windows before it drops the environment
 * variable.
 */
#include "report/frmReportViewer.h"

#include "RecordingServices.h"
#include "ScreenRegistry.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "shell/AppPaths.h"
#include "shell/Grid.h"
#include "shell/Screens.h"
#include "shell/frmMainMenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace telva {
namespace {

using test::RecordingDesktop;
using test::RecordingMessages;

const QString kNoReports = QStringLiteral("No reports were found in the TELVA reports directory.");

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
        // The pointer reads null once the window has been destroyed, as after Back, and then this
        // deletes nothing.
        delete viewer_.data();
        Screens().DeleteScreens();
        Screens().OpenReports = {};
        qunsetenv("TELVA_HOME");
    }

    // A fatal assertion here returns from the helper alone, so the calling test carries on. Making
    // the folder again for a later report does no harm.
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
        // Activation is asynchronous; returning sooner would let a test read the grid or the
        // messages before the viewer has reacted.
        ASSERT_TRUE(QTest::qWaitForWindowActive(viewer_));
    }
    // Another window of the program comes to the front and goes again, as About does.
    void ActivateElsewhereAndBack()
    {
        // The other window has to take the focus first; if the viewer simply stayed active, no new
        // activation would reach it.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        other.close();
        viewer_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(viewer_));
    }

    Grid* ReportGrid() const { return viewer_->findChild<Grid*>(QStringLiteral("gridReports")); }
    QStringList Names() const
    {
        QStringList names;
        // Column 1 holds the bare file name that the user sees; column 0 carries the full path at
        // width 0.
        for (int row = 0; row < ReportGrid()->Rows(); ++row)
            names.append(ReportGrid()->TextMatrix(row, 1));
        return names;
    }
    void DoubleClickRow(int row) const
    {
        Grid* grid = ReportGrid();
        // visualRect answers in viewport coordinates, which is why the clicks go to the viewport
        // and not to the grid.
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
    // REPORT.HTML and NOTES.TXT must stay out, so endings are compared with regard to case, while
    // htmlicon.jpg and old.html.bak have html somewhere other than at the end. Three of these nine
    // names remain.
    for (const char* name : { "zeta.txt", "Alpha.html", "alpha2.txt", "REPORT.HTML", "NOTES.TXT", "notes.doc",
                              "htmlicon.jpg", "backdrop.jpg", "old.html.bak" })
        PutReport(QLatin1String(name));
    // A folder whose name ends like a report must be left out, and so must the report inside it.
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
    EXPECT_EQ(grid->ColWidth(0), 0);
    EXPECT_EQ(grid->ColWidth(1), 8550);
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

TEST_F(ReportViewerTest, ListsAsSoonAsShownEvenWhenNotMadeActive)
{
    PutReport(QStringLiteral("first.html"));
    viewer_ = qobject_cast<frmReportViewer*>(Screens().OpenReports.Create(QPoint(40, 30)));
    ASSERT_NE(viewer_, nullptr);
    viewer_->show();
    // Polls through the event loop, because the listing need not have happened by the time show
    // returns.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Names() == QStringList { QStringLiteral("first.html") }; }));
    EXPECT_TRUE(messages_.Shown().isEmpty());
}

TEST_F(ReportViewerTest, EveryActivationReadsTheFolderAgain)
{
    PutReport(QStringLiteral("first.html"));
    Open();
    ASSERT_EQ(Names(), QStringList { QStringLiteral("first.html") });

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
    // Showing and activating the window together give one message, not two.
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(messages_.Shown().first().text, kNoReports);
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Information);
    EXPECT_TRUE(ReportGrid()->isVisible());
    EXPECT_EQ(ReportGrid()->Rows(), 0);

    QTest::mouseClick(ReportGrid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseDClick(ReportGrid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(desktop_.Opened().isEmpty());
    EXPECT_EQ(messages_.Shown().size(), 1);

    QDir().mkpath(ReportsFolder()); // an empty folder is no different
    ActivateElsewhereAndBack();
    EXPECT_EQ(messages_.Texts(), (QStringList { kNoReports, kNoReports }));
}

TEST_F(ReportViewerTest, DoubleClickOpensTheReportOfThatRow)
{
    PutReport(QStringLiteral("AB1.html"));
    PutReport(QStringLiteral("AB2.txt"));
    Open();

    DoubleClickRow(1);

    ASSERT_EQ(desktop_.Opened().size(), 1);
    EXPECT_EQ(desktop_.Opened().first(), QUrl::fromLocalFile(JoinPath(ReportsFolder(), QStringLiteral("AB2.txt"))));
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

TEST_F(ReportViewerTest, AReportGoneSinceListingGetsTheOpenersMessage)
{
    PutReport(QStringLiteral("gone.html"));
    Open();
    // The viewer stays active meanwhile, so the row of the deleted file is still there to be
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
    // The recorder takes the exit code and lets the process go on, so the same window can be
    // closed next and adds a second 0.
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
    // Moved away from the 40, 30 it was opened at, so the menu can match 70, 80 only by taking the
    // viewer's current place.
    viewer_->move(70, 80);

    viewer_->findChild<QPushButton*>(QStringLiteral("cmdPrevious"))->click();

    frmMainMenu* menu = Screens().MainMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), QPoint(70, 80));
    // The viewer need not be destroyed by the time the click returns, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([this] { return viewer_.isNull(); }));
    EXPECT_FALSE(desktop_.Ended());
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

} // namespace
} // namespace telva
