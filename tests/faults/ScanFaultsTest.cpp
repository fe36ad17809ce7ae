#include "JourneyFixture.h"
#include "shell/AppPaths.h"
#include "shell/DriveList.h"
#include "shell/Grid.h"
#include "shell/GridModel.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/frmMainMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTreeWidget>

#include <sys/stat.h>

namespace telva::test {
namespace {

const QString kCatalogue = QStringLiteral("FAULT-7");

// Faults met on the road of one scan, each against the real component: the real database
// server, the real file system, the program's own screens.
class ScanFaults : public JourneyTest {
protected:
    // From a started program with the catalogue entered: a scan of the fixture disc with
    // only these kinds ticked, up to the first result screen.
    QWidget* ScanWithKinds(const QStringList& kinds, const QStringList& firstScreens)
    {
        auto* menu = WaitForScreen<frmMainMenu>();
        if (menu == nullptr)
            return nullptr;
        auto* clientBox = Find<QComboBox>(menu, "cmbClientName");
        clientBox->setFocus();
        QTest::keyClicks(clientBox, QStringLiteral("North"));
        QTest::keyClicks(Find<QLineEdit>(menu, "txtCatNo"), kCatalogue);
        if (!Click(menu, "cmdScanDisc"))
            return nullptr;
        QWidget* scanDisc = WaitForWindow(QStringLiteral("frmScanDisc"));
        if (scanDisc == nullptr)
            return nullptr;
        auto* drives = Find<QComboBox>(scanDisc, "Drive1");
        drives->setCurrentIndex(drives->findText(DriveList::DriveText(disc_->Root())));
        for (const char* name :
             {"chkEXEFiles", "chkVideoFiles", "chkAudioFiles", "chkImageFiles", "chkTextFiles", "chkOtherFiles"}) {
            auto* box = Find<QCheckBox>(scanDisc, name);
            if (box != nullptr && box->isChecked() != kinds.contains(QLatin1String(name)))
                ClickOption(box);
        }
        if (!Click(scanDisc, "cmdNext"))
            return nullptr;
        QWidget* first = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            for (const QString& name : firstScreens) {
                if ((first = VisibleWindow(name)) != nullptr)
                    return true;
            }
            return false;
        });
        EXPECT_TRUE(shown) << "visible: " << VisibleWindowNames().join(QLatin1Char(' ')).toStdString();
        return first;
    }
};

// The server drops the connection while the audit writes its results: the operator is
// told, nothing of the run stays in the results table, and no report presents the
// unfinished audit as a finished one.
class LostConnection : public ScanFaults { };

TEST_P(LostConnection, WhileTheAuditRunsNothingIsReportedAsAudited)
{
    StartProgram();
    EnterCatalogueThroughScreens();
    // The first result row written ends the audit's own server process.
    ASSERT_EQ(Db().Exec(QStringLiteral("CREATE FUNCTION telva_lose_connection() RETURNS trigger AS $$ BEGIN "
                                       "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$ "
                                       "LANGUAGE plpgsql")),
              QString());
    ASSERT_EQ(Db().Exec(QStringLiteral("CREATE TRIGGER telva_lose_connection BEFORE INSERT ON TELVA_APP_RESULTS "
                                       "FOR EACH ROW EXECUTE FUNCTION telva_lose_connection()")),
              QString());
    messages_.Clear();

    QWidget* applications = ScanWithKinds({QStringLiteral("chkEXEFiles")}, {QStringLiteral("frmScanResultsEXEs")});
    ASSERT_NE(applications, nullptr) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(messages_.Shown().size(), 1) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages_.LastText().startsWith(
        QStringLiteral("Error occurred while matching the programs with the database: ")))
        << messages_.LastText().toStdString();
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Error);
    EXPECT_EQ(Find<QTreeWidget>(applications, "treUnlicensedEXEs")->topLevelItemCount(), 0);
    EXPECT_EQ(Find<QTreeWidget>(applications, "treLicensedEXEs")->topLevelItemCount(), 0);

    ASSERT_EQ(Db().Exec(QStringLiteral("DROP TRIGGER telva_lose_connection ON TELVA_APP_RESULTS")), QString());
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APP_RESULTS")), 0);

    // The summary's Full Report must not print "Unlicensed Applications - 0" for a disc
    // whose audit never finished.
    ASSERT_TRUE(Click(applications, "cmdNext"));
    QWidget* summary = WaitForWindow(QStringLiteral("frmScanSummary"));
    ASSERT_NE(summary, nullptr);
    messages_.Clear();
    ASSERT_TRUE(Click(summary, "cmdPrintReport"));
    const QString reports = QDir(HomeFolder()).filePath(QStringLiteral("reports"));
    EXPECT_FALSE(QFile::exists(QDir(reports).filePath(kCatalogue + QStringLiteral(".html"))));
    EXPECT_TRUE(desktop_.Opened().isEmpty());
    ASSERT_EQ(messages_.Shown().size(), 1) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages_.LastText().endsWith(QStringLiteral(" while saving report.  Can not display report.")))
        << messages_.LastText().toStdString();
    EXPECT_FALSE(desktop_.Ended());
}

// The reports folder cannot be written when the operator asks for the Full Report: the
// message, nothing opened; once the folder is writable again the report is made.
TEST_P(ScanFaults, ReportsFolderReadOnlyWhenTheFullReportRuns)
{
    StartProgram();
    EnterCatalogueThroughScreens();
    QWidget* text = ScanWithKinds({QStringLiteral("chkTextFiles")},
                                  {QStringLiteral("frmScanResultsText"), QStringLiteral("frmScanSummary")});
    QWidget* summary = text;
    if (text != nullptr && text->objectName() != QLatin1String("frmScanSummary")) {
        ASSERT_TRUE(Click(text, "cmdNext"));
        summary = WaitForWindow(QStringLiteral("frmScanSummary"));
    }
    ASSERT_NE(summary, nullptr);

    const QString reports = QDir(HomeFolder()).filePath(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(reports));
    QFile::setPermissions(reports, QFile::ReadOwner | QFile::ExeOwner);
    // Permission bits do not stop root; the immutable attribute does.
    const bool immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), reports}) == 0;
    bool writable = false;
    const auto makeWritable = [&] {
        if (writable)
            return;
        writable = true;
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), reports});
        QFile::setPermissions(reports, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const auto undo = qScopeGuard(makeWritable);
    {
        QFile probe(QDir(reports).filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            GTEST_SKIP() << "cannot make a folder read-only here (root without chattr)";
        }
    }

    auto* html = Find<QAbstractButton>(summary, "optHTML");
    ClickOption(html);
    messages_.Clear();
    ASSERT_TRUE(Click(summary, "cmdPrintReport"));
    ASSERT_EQ(messages_.Shown().size(), 1) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages_.LastText(), QStringLiteral("Error 75occured while saving report.  Can not display report."));
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Error);
    EXPECT_TRUE(desktop_.Opened().isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(reports).filePath(kCatalogue + QStringLiteral(".html"))));

    makeWritable();
    messages_.Clear();
    ASSERT_TRUE(Click(summary, "cmdPrintReport"));
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFile::exists(QDir(reports).filePath(kCatalogue + QStringLiteral(".html"))));
    ASSERT_EQ(desktop_.Opened().size(), 1);
    EXPECT_FALSE(desktop_.Ended());
}

// A disc may carry a named pipe (Rock Ridge keeps them). Selecting one on a result screen
// must not wait for a writer that never comes: it is refused like any unreadable file.
class PipeOnDisc : public ScanFaults { };

TEST_P(PipeOnDisc, SelectingOneIsRefusedWithoutWaiting)
{
    struct PipeCase {
        const char* screen;
        const char* grid;
        const char* file;
        const char* message; // none on the applications screen: its panel says it
        bool ticks;
    };
    // In the wizard's order: applications, images, text.
    const PipeCase cases[] = {
        {"frmScanResultsEXEs", "gridUnknownEXEs", "Programs/STALL.EXE", nullptr, false},
        {"frmScanResultsImages", "gridImageResults", "Pics/STALL.JPG", "Can not display image - it may be corrupt.",
         true},
        {"frmScanResultsText", "gridTextResults", "Docs/STALL.TXT", "Can not display file as text.", true},
    };
    QStringList pipes;
    for (const PipeCase& c : cases) {
        pipes.append(disc_->Real(QLatin1String(c.file)));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipes.last()).constData(), 0644), 0);
    }
    PipeWatch watch(pipes);

    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"),
                        {QStringLiteral("Northwind Discs")}),
              QString());
    StartProgram();
    QWidget* screen = ScanWithKinds(
        {QStringLiteral("chkEXEFiles"), QStringLiteral("chkImageFiles"), QStringLiteral("chkTextFiles")},
        {QLatin1String(cases[0].screen)});
    for (const PipeCase& c : cases) {
        SCOPED_TRACE(c.screen);
        if (screen == nullptr || screen->objectName() != QLatin1String(c.screen)) {
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(Click(screen, "cmdNext"));
            screen = WaitForWindow(QLatin1String(c.screen));
            ASSERT_NE(screen, nullptr);
        }
        auto* grid = Find<Grid>(screen, c.grid);
        const int row = GridRowOf(grid, 1, disc_->Listed(QLatin1String(c.file)));
        ASSERT_GE(row, 0);
        messages_.Clear();
        watch.Reset();
        ClickRow(grid, row, 2);
        EXPECT_EQ(watch.Rescues(), 0) << "the screen waited on the pipe until a writer came";
        EXPECT_EQ(messages_.Texts(), c.message == nullptr ? QStringList() : QStringList {QLatin1String(c.message)});
        if (!c.ticks) {
            auto* panel = Find<QPlainTextEdit>(screen, "txtFileInfo");
            EXPECT_EQ(panel->toPlainText(), QStringLiteral("(No version information for this file)"));
        }
        if (c.ticks) {
            EXPECT_TRUE(grid->Model()->Picture(row, grid->Cols() - 1).isNull());
        }
    }
}

// Only a database server has a connection to lose.
INSTANTIATE_TEST_SUITE_P(PostgreSQL, LostConnection, ::testing::Values(Engine::PostgreSQL), EngineParamName);
INSTANTIATE_TEST_SUITE_P(SQLite, PipeOnDisc, ::testing::Values(Engine::SQLite), EngineParamName);

INSTANTIATE_TEST_SUITE_P(Engines, ScanFaults, ::testing::ValuesIn(DatabaseEngines()), EngineParamName);

} // namespace
} // namespace telva::test
