/*
 * Drives the applications result screen through the scan wizard on a real database, with message
 * boxes and desktop calls recorded instead of shown. The fixture resets the shared session and
 * wizard, a test then adds catalogue rows and files, and CreateScreen or ShowScreen has the wizard
 * build the screen, which matches the files while it is being built. Seeding must therefore come
 * before the screen is created, since later changes to the tables or file lists do not reach a
 * finished screen. Checks read the two trees, the grid, the summary labels and the recorders,
 * while menus that block are answered by a timer-driven watcher.
 */
#include "licence/frmScanResultsEXEs.h"

#include "PeFixtures.h"
#include "RecordingServices.h"
#include "ScreenRegistry.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "licence/VersionInfo.h"
#include "scan/ScanWizard.h"
#include "scan/frmScanDisc.h"
#include "shell/AppPaths.h"
#include "shell/FileHelpers.h"
#include "shell/Grid.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/Settings.h"
#include "shell/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrlQuery>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace telva {
namespace {

using test::RecordingDesktop;
using test::RecordingMessages;

// Text the stub summary labels start with. It differs from "0" and from an empty string, so a test
// can tell a label that was never written from one written with nothing.
const QString kUnset = QStringLiteral("unset");

QString PeFixture(const char* name)
{
    // TELVA_TEST_DATA has to expand to a string literal, because it is joined to "/pe/" when the
    // code is compiled.
    return QStringLiteral(TELVA_TEST_DATA "/pe/") + QLatin1String(name);
}

// The version panel of basic32.exe, line by line, its original file name as given.
QString MasteringSuitePanel(const QString& originalFileName = QStringLiteral("MASTER.EXE"))
{
    // The labels and blank lines are part of the expected text, as tests compare the whole panel.
    // The product version stands last and has no line break after it.
    const QString panel = QString::fromUtf8(
        "Company Name:\nSoci\u00e9t\u00e9 G\u00e9n\u00e9rale de Logiciels\n\n"
        "File Description:\nDisc mastering helper\n\n"
        "File Version:\n3.1.4.1\n\n"
        "Internal Name:\nmastering\n\n"
        "Legal Copyright:\nCopyright \u00a9 2003 Soci\u00e9t\u00e9 G\u00e9n\u00e9rale \u4e2d\u6587\n\n"
        "Original FileName:\nMASTER.EXE\n\n"
        "Product Name:\nMastering Suite\n\n"
        "Product Version:\n3.1.0.0");
    // The name occurs once in the text and the replacement is case-sensitive, so "mastering" and
    // "Mastering Suite" stay as they are. With the default argument the text comes back unchanged.
    return QString(panel).replace(QStringLiteral("MASTER.EXE"), originalFileName);
}

// Watches for the pop-up menus the screen opens (they block in exec), notes each one with
// its items' enabled states, then triggers the chosen item, or none, and closes it.
class PopupWatcher final {
public:
    // A record of one menu, taken before it is closed, so a test can check the enabled states
    // after the click has returned.
    struct Seen {
        QString Menu;
        QList<QPair<QString, bool>> Items; // caption and enabled state, separators left out
    };

    // Must exist before the click that opens a menu: that click does not return until the menu
    // closes, and only the timer, running inside the menu's own event loop, can close it.
    PopupWatcher()
    {
        timer_.setInterval(5);
        // The timer is a member, so the connection ends together with the watcher and the captured
        // pointer cannot outlive it.
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    // Arms the watcher for one menu only, as Poll forgets the caption after each menu. Call it
    // before the right click. Without it the next menu is noted and closed with nothing triggered.
    void TriggerNext(const QString& caption) { trigger_ = caption; }
    [[nodiscard]] const QList<Seen>& SeenMenus() const { return seen_; }

private:
    // Runs on each timer tick and handles at most one menu per tick. It notes the items first,
    // then closes the menu and triggers the chosen action.
    void Poll()
    {
        // The cast gives null both when no popup is open and when the popup is not a menu, so such
        // ticks do nothing.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        Seen seen {menu->objectName(), {}};
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            seen.Items.append({action->text(), action->isEnabled()});
            // A disabled item is never chosen, even when its caption matches, so a test cannot set
            // off an action the operator could not reach.
            if (action->text() == trigger_ && action->isEnabled())
                chosen = action;
        }
        seen_.append(seen);
        // Cleared whether or not the caption was found, so a request that matched nothing does not
        // leak into a later menu.
        trigger_.clear();
        // Closing comes first, so the action runs with the popup gone. The trigger call runs
        // directly connected handlers before it returns, so their effects can be checked as soon
        // as the test's click is over.
        menu->close();
        if (chosen != nullptr)
            chosen->trigger();
    }

    QTimer timer_;
    QString trigger_;
    QList<Seen> seen_;
};

// Describes one file to create. PutFile looks at calledAs first, then at fixture, then falls back
// to size plain bytes, so {"disc/A&B #1.exe", nullptr, 0, "NOBODY.EXE"} never uses its size.
struct FileSeed {
    const char* path; // below the application folder; extract/... lies in ExtractFolder
    const char* fixture; // a PE file of tests/data/pe, or nullptr for plain bytes
    int size = 0; // bytes of a plain file
    const char* calledAs = nullptr; // else basic32.exe with this original file name
};

// A scan of a folder holding licensed, unlicensed and unknown executables, on a real database.
class ApplicationsScreenTest : public test::DatabaseTest {
protected:
    // Widgets and pixmaps need a QApplication, so it is ensured before the first test of the suite
    // builds one.
    static void SetUpTestSuite() { test::EnsureApplication(); }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip inside the base SetUp only leaves that function. Without this check the set-up
        // would carry on for a test that is not going to run.
        if (IsSkipped())
            return;
        Session() = ScanSession();
        // AddLicence writes its rows for this same client code. If the two differed, no seeded
        // licence would count for the scan.
        Session().CurrentClientCode = QStringLiteral("7");
        // Has to come before the SetFactory calls below, because it also clears the factories.
        ResetWizard();
        // A bare widget with four named labels takes the place of the summary screen, so the
        // counts written there can be read back without building the real one.
        Wizard().SetFactory(WizardStep::Summary, [] {
            auto* summary = new QWidget;
            for (const char* name :
                 {"lblUnlicensedTotal", "lblLicensedTotal", "lblUnknownTotal", "lblProgramFindings"}) {
                auto* label = new QLabel(kUnset, summary);
                label->setObjectName(QLatin1String(name));
            }
            return summary;
        });
        Wizard().SetFactory(WizardStep::Applications, [] { return new frmScanResultsEXEs(nullptr); });
    }

    void TearDown() override
    {
        // The screens go before the session is emptied and before the base class tears down, so no
        // result screen outlives the data it was built from. This also runs after a skipped SetUp.
        ResetWizard();
        Session() = ScanSession();
        DatabaseTest::TearDown();
    }

    // Brings the shared wizard back to having no screens, no factories and no scan disc, so that
    // nothing passes from one test to the next.
    static void ResetWizard()
    {
        Wizard().DiscardResultScreens();
        // Objects released with deleteLater wait for an event loop, and none is running at this
        // point. Sending the deferred deletions by hand destroys them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Covers more steps than SetUp fills, because a test may add a factory of its own, as the
        // Images one does.
        for (WizardStep step : {WizardStep::Applications, WizardStep::Video, WizardStep::Audio, WizardStep::Images,
                                WizardStep::Text, WizardStep::External, WizardStep::Summary})
            Wizard().SetFactory(step, nullptr);
        Wizard().SetScanDisc(nullptr);
    }

    // Adds a catalogue application with one component row per executable name and returns its id,
    // which AddLicence takes. Leaving out web stores NULL as the web licence.
    qint64 AddApp(const QString& name, bool requiresLicence, const QStringList& exes, const QVariant& web = {})
    {
        // Exec answers with an error text that is empty on success, hence the comparison with
        // QString(). A missing web value is bound as a null of string type, so that the parameter
        // still has a type.
        EXPECT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_REQUIRES_LICENSE, APP_WEB_LICENSE) "
                                           "VALUES (?, ?, ?)"),
                            {name, requiresLicence, web.isValid() ? web : QVariant(QMetaType::fromType<QString>())}),
                  QString());
        // The highest id is the row just inserted only as long as ids grow with each insert and
        // nothing else inserts at the same time.
        const qint64 id = Db().Value(QStringLiteral("SELECT MAX(APP_ID) FROM TELVA_APPS")).toLongLong();
        for (const QString& exe : exes)
            EXPECT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME) VALUES (?, ?)"),
                                {id, exe}),
                      QString());
        return id;
    }

    void AddLicence(qint64 app)
    {
        // The client is the code SetUp puts into the session.
        EXPECT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP) VALUES (?, ?)"),
                            {QStringLiteral("7"), app}),
                  QString());
    }

    [[nodiscard]] QString RealPath(const char* relative) const
    {
        return QDir::toNativeSeparators(HomeFolder() + QLatin1Char('/') + QLatin1String(relative));
    }
    // The screen is expected to show exactly the paths the seeding put into the session, so this
    // is RealPath under the name the expectations use.
    [[nodiscard]] QString Listed(const char* relative) const { return RealPath(relative); }

    // Puts the file on disk and lists it in FoundFiles under its upper-case path, as the scan does.
    void AddFound(const FileSeed& seed)
    {
        PutFile(seed);
        // The path goes in as RealPath builds it, with its case kept, which is why Listed can
        // return the same text.
        Session().FoundFiles.Append(RealPath(seed.path));
    }

    // Creates the file without listing it in the session, so a caller can enter it in another
    // list, such as ProgramsByContent. A failed ASSERT leaves only this function, but the test is
    // marked as failed by then.
    void PutFile(const FileSeed& seed)
    {
        const QString real = RealPath(seed.path);
        // Neither opening nor copying a file creates missing folders, so the whole path is made
        // first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(real).path()));
        if (seed.calledAs != nullptr) {
            QFile file(real);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The file is flushed and closed when it goes out of scope at the end of this branch,
            // so its content is complete before a screen reads it.
            file.write(test::ProgramCalled(seed.calledAs));
        } else if (seed.fixture != nullptr) {
            // QFile::copy refuses to overwrite, so a path can be seeded from a fixture only once
            // per folder.
            ASSERT_TRUE(QFile::copy(PeFixture(seed.fixture), real)) << seed.path;
        } else {
            QFile file(real);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Only the length matters here: 5 * 1024 bytes are later listed as "5 KB" and 10 bytes
            // as "1 KB". The content is not a program, so no version information can be read from
            // it.
            file.write(QByteArray(seed.size, 'x'));
        }
    }

    // Known, licensed and unknown executables, a path with blanks, an archive member and a hidden file.
    // A&B #1.exe names no catalogue executable in its version information, so it stays unknown.
    void SeedScan()
    {
        // The catalogue says master.exe and the disk Master.exe, so the match must ignore case.
        // This application needs a licence and has one, which puts it in the licensed group.
        AddLicence(AddApp(QStringLiteral("Mastering Suite"), true, {QStringLiteral("master.exe")}));
        // Needs a licence and has none, which makes it the one unlicensed application. It owns two
        // executables, so application and file counts differ.
        AddApp(QStringLiteral("Pro Editor"), true, {QStringLiteral("EDIT.EXE"), QStringLiteral("EDITHELP.EXE")});
        AddApp(QStringLiteral("Free Viewer"), false, {QStringLiteral("VIEWER.EXE")},
               QStringLiteral("https://viewer.example/licence?lang=en"));
        // The web licence is a local path on purpose: the menu test expects it to be refused with
        // a message and not handed to the desktop.
        AddApp(QStringLiteral("Shady Tool"), false, {QStringLiteral("SHADY.EXE")}, QStringLiteral("/bin/sh"));
        // Nine executables and one text file. Five match the catalogue by name and four stay
        // unknown, while readme.txt appears in none of the lists. The type is spelled out because
        // nested braces alone give the loop nothing to deduce it from.
        for (const FileSeed& seed : std::initializer_list<FileSeed> {
                 {"disc/Master.exe", "basic32.exe"},
                 {"disc/Pro Tools/Edit.exe", "no_version.dll"},
                 {"disc/Pro Tools/EditHelp.exe", "blank_product_version.dll"},
                 {"extract/TOOLS.ZIP/Viewer.exe", "basic32.exe"},
                 {"disc/Shady.exe", nullptr, 10},
                 {"disc/A&B #1.exe", nullptr, 0, "NOBODY.EXE"},
                 {"disc/Blank.exe", "blank_product_version.dll"},
                 {"disc/.hidden.exe", nullptr, 5 * 1024},
                 {"extract/TOOLS.ZIP/Helper.exe", nullptr, 40 * 1024},
                 {"disc/readme.txt", nullptr, 10},
             })
            AddFound(seed);
    }

    // Has the wizard build the screen but does not show it, which is enough for tests that read
    // texts and counts. The matching is finished when this returns.
    frmScanResultsEXEs* CreateScreen()
    {
        auto* screen = qobject_cast<frmScanResultsEXEs*>(Wizard().Ensure(WizardStep::Applications));
        // ASSERT macros work only in functions returning void, so this notes the failure and hands
        // back null, which the callers then check with ASSERT_NE.
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // For tests that click or press keys: simulated mouse events need laid-out widgets, so it
    // waits until the window is exposed.
    frmScanResultsEXEs* ShowScreen()
    {
        frmScanResultsEXEs* screen = CreateScreen();
        if (screen == nullptr)
            return nullptr;
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen));
        return screen;
    }

    template<typename T> static T* Child(const QWidget* screen, const char* name)
    {
        // Looks the child up by type and object name at any depth, so the names the tests use must
        // match those set on the screen's widgets.
        auto* child = screen->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Flattens the tree into one line per application with its executables behind the colon, such
    // as "Shady Tool: SHADY.EXE (1 KB)". One comparison thus covers texts, grouping and order.
    static QStringList Texts(const QTreeWidget* tree)
    {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* app = tree->topLevelItem(i);
            QString line = app->text(0) + QStringLiteral(":");
            for (int c = 0; c < app->childCount(); ++c)
                line += QLatin1Char(' ') + app->child(c)->text(0);
            texts.append(line);
        }
        return texts;
    }

    static QTreeWidgetItem* Node(const QTreeWidget* tree, const QString& text)
    {
        // Searches children too, whether or not they are expanded. The text must be unique in the
        // tree, and when nothing matches the result is null.
        const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << text.toStdString();
        return found.value(0);
    }

    static void ClickNode(QTreeWidget* tree, QTreeWidgetItem* node, Qt::MouseButton button = Qt::LeftButton)
    {
        // A child of a collapsed node has no rectangle on screen, so the parent is opened and the
        // node scrolled into view before its position is asked for.
        if (node->parent() != nullptr)
            node->parent()->setExpanded(true);
        tree->scrollToItem(node);
        // The item rectangle is in viewport coordinates, so the click has to go to the viewport
        // and not to the tree itself.
        QTest::mouseClick(tree->viewport(), button, {}, tree->visualItemRect(node).center());
    }

    // Reads the data rows only. Grid rows are numbered with the header included, so the first one
    // read is FixedRows().
    static QStringList GridColumn(const Grid* grid, int col)
    {
        QStringList texts;
        for (int row = grid->FixedRows(); row < grid->Rows(); ++row)
            texts.append(grid->TextMatrix(row, col));
        return texts;
    }

    static int GridRowOf(const Grid* grid, const QString& fileName)
    {
        // Starts at 1 to skip the header and compares column 2, the file name. Returns -1 when no
        // row has that name.
        for (int row = 1; row < grid->Rows(); ++row) {
            if (grid->TextMatrix(row, 2) == fileName)
                return row;
        }
        return -1;
    }

    // Makes a data row current as the operator's click would.
    static void ClickGridRow(Grid* grid, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        // Scrolls the row into view first, as a row outside the visible part could not be hit by
        // the click.
        grid->SetTopRow(row);
        // The model does not count the header, so grid row 1 is model row 0. Column 2 is used
        // because column 1, the path, is zero wide and offers nothing to click.
        const QPoint point = grid->visualRect(grid->model()->index(row - grid->FixedRows(), 2)).center();
        QTest::mouseClick(grid->viewport(), button, {}, point);
    }

    static void ClickGridHeader(Grid* grid, int col)
    {
        QHeaderView* header = grid->horizontalHeader();
        // Aims at the middle of the section, away from its edges, where a press would start a
        // resize instead of a click.
        const QPoint point(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
    }

    // Members of the fixture exist before SetUp runs and until after TearDown, so whatever the
    // screen does in between is covered by the recorders.
    RecordingMessages messages_;
    RecordingDesktop desktop_;
};

TEST_P(ApplicationsScreenTest, ShowsTheThreeListsCaptionsAndCounts)
{
    SeedScan();
    frmScanResultsEXEs* screen = CreateScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();

    // The first two captions count applications and the third counts files: Pro Editor has two
    // executables here but adds 1.
    EXPECT_EQ(Child<QLabel>(screen, "lblUnlicensedPrograms")->text(), QStringLiteral("Unlicensed Applications - 1"));
    // One application with a licence and two that need none make up the three.
    EXPECT_EQ(Child<QLabel>(screen, "lblLicensedPrograms")->text(), QStringLiteral("Licensed Applications - 3"));
    EXPECT_EQ(Child<QLabel>(screen, "lblUnknownPrograms")->text(), QStringLiteral("Unknown Programs - 4"));

    auto* unlicensed = Child<QTreeWidget>(screen, "treUnlicensedEXEs");
    auto* licensed = Child<QTreeWidget>(screen, "treLicensedEXEs");
    const QString size3k = FileSizeText(RealPath("disc/Master.exe"));
    EXPECT_EQ(Texts(unlicensed),
              QStringList {QStringLiteral("Pro Editor: EDIT.EXE (%1) EDITHELP.EXE (%2)")
                               .arg(FileSizeText(RealPath("disc/Pro Tools/Edit.exe")), size3k)});
    // Mastering Suite was added to the catalogue before Free Viewer, so this order shows that the
    // nodes are sorted by name.
    EXPECT_EQ(Texts(licensed),
              (QStringList {QStringLiteral("Free Viewer: VIEWER.EXE (%1)").arg(size3k),
                            QStringLiteral("Mastering Suite: MASTER.EXE (%1)").arg(size3k),
                            QStringLiteral("Shady Tool: SHADY.EXE (1 KB)")}));
    // Application nodes carry no path; executable nodes carry theirs; all start collapsed.
    const QTreeWidgetItem* editor = unlicensed->topLevelItem(0);
    EXPECT_FALSE(editor->isExpanded());
    // Qt::UserRole + 1 is where a node keeps its file path. An empty one marks an application
    // node.
    EXPECT_TRUE(editor->data(0, Qt::UserRole + 1).toString().isEmpty());
    EXPECT_EQ(editor->child(0)->data(0, Qt::UserRole + 1).toString(), Listed("disc/Pro Tools/Edit.exe"));

    auto* grid = Child<Grid>(screen, "gridUnknownEXEs");
    // One header row and four unknown programs.
    ASSERT_EQ(grid->Rows(), 5);
    EXPECT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(grid->Cols(), 4);
    EXPECT_EQ(
        (QStringList {grid->TextMatrix(0, 0), grid->TextMatrix(0, 1), grid->TextMatrix(0, 2), grid->TextMatrix(0, 3)}),
        (QStringList {QString(), QStringLiteral("Path"), QStringLiteral("File Name"), QStringLiteral("File Size")}));
    EXPECT_EQ(grid->ColWidth(0), 335);
    // The path column is present but has no width: it carries the full path of the row without
    // showing it.
    EXPECT_EQ(grid->ColWidth(1), 0);
    EXPECT_EQ(grid->ColWidth(2), 4110);
    EXPECT_EQ(grid->ColWidth(3), 1240);
    // Sorted by file name and not by seeding order: .hidden.exe was added after A&B #1.exe and
    // Blank.exe but comes first.
    EXPECT_EQ(GridColumn(grid, 2),
              (QStringList {QStringLiteral(".hidden.exe"), QStringLiteral("A&B #1.exe"), QStringLiteral("Blank.exe"),
                            QStringLiteral("Helper.exe")}));
    EXPECT_EQ(GridColumn(grid, 1),
              (QStringList {Listed("disc/.hidden.exe"), Listed("disc/A&B #1.exe"), Listed("disc/Blank.exe"),
                            Listed("extract/TOOLS.ZIP/Helper.exe")}));
    EXPECT_EQ(GridColumn(grid, 3), (QStringList {QStringLiteral("5 KB"), size3k, size3k, QStringLiteral("40 KB")}));

    // The archive picture for the expanded file, the hidden-file picture for the hidden one.
    const QPixmap zip = Child<QLabel>(screen, "picZipIcon")->pixmap();
    const QPixmap hidden = Child<QLabel>(screen, "picHiddenIcon")->pixmap();
    ASSERT_FALSE(zip.isNull());
    ASSERT_FALSE(hidden.isNull());
    // CellPicture reads the current cell, so the lambda moves the current row and column as a side
    // effect. Images are compared because pixmaps have no comparison by content.
    auto pictureAt = [grid](int row) {
        grid->SetRow(row);
        grid->SetCol(0);
        return grid->CellPicture().toImage();
    };
    // Row 1 is .hidden.exe, row 2 the plain A&B #1.exe without a picture, and row 4 is Helper.exe
    // from the archive folder.
    EXPECT_EQ(pictureAt(1), hidden.toImage());
    EXPECT_TRUE(pictureAt(2).isNull());
    EXPECT_EQ(pictureAt(4), zip.toImage());

    // The summary's Found counts, and the result the report reads.
    EXPECT_EQ(Wizard().SummaryLabel(QStringLiteral("lblUnlicensedTotal")), QStringLiteral("1"));
    EXPECT_EQ(Wizard().SummaryLabel(QStringLiteral("lblLicensedTotal")), QStringLiteral("3"));
    EXPECT_EQ(Wizard().SummaryLabel(QStringLiteral("lblUnknownTotal")), QStringLiteral("4"));
    // Nothing found by content or identified by version information: no line for them.
    EXPECT_EQ(Wizard().SummaryLabel(QStringLiteral("lblProgramFindings")), QString());
    // AuditResult is a callable that can be empty, so it is tested before it is called. It must
    // lead to the screen's own result object, not to a copy, or later sorting would not reach the
    // report.
    ASSERT_TRUE(Wizard().AuditResult);
    ASSERT_EQ(Wizard().AuditResult(), &screen->AuditResult());
    // The matching cannot run without this table, as the failure test shows by dropping it, yet it
    // must leave no rows behind.
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APP_RESULTS")), 0);
}

TEST_P(ApplicationsScreenTest, WithoutUnknownProgramsTheGridHasNoRowsAndNoMenu)
{
    AddApp(QStringLiteral("Free Viewer"), false, {QStringLiteral("VIEWER.EXE")});
    AddFound({"disc/Viewer.exe", "basic32.exe"});
    frmScanResultsEXEs* screen = ShowScreen();
    ASSERT_NE(screen, nullptr);
    auto* grid = Child<Grid>(screen, "gridUnknownEXEs");
    // With nothing to list even the header row is gone, so this is 0 and not 1.
    EXPECT_EQ(grid->Rows(), 0);
    EXPECT_EQ(Child<QLabel>(screen, "lblUnknownPrograms")->text(), QStringLiteral("Unknown Programs - 0"));
    EXPECT_EQ(Wizard().SummaryLabel(QStringLiteral("lblUnknownTotal")), QStringLiteral("0"));

    // Set up even though no menu is expected: if one did open, the click below would hang without
    // a watcher to close it.
    PopupWatcher popups;
    // A menu would block inside the click until the watcher closes it.
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, QPoint(20, 10));
    EXPECT_TRUE(popups.SeenMenus().isEmpty());
}

TEST_P(ApplicationsScreenTest, EmptyCatalogueKeepsTheGroupCaptionsAndLeavesTheirCountsUnwritten)
{
    AddFound({"disc/Master.exe", "basic32.exe"});
    frmScanResultsEXEs* screen = CreateScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Child<QLabel>(screen, "lblUnlicensedPrograms")->text(), QStringLiteral("Un-licensed Programs"));
    EXPECT_EQ(Child<QLabel>(screen, "lblLicensedPrograms")->text(),
              QStringLiteral("Licensed Programs / No License Required"));
    EXPECT_EQ(Child<QLabel>(screen, "lblUnknownPrograms")->text(), QStringLiteral("Unknown Programs - 1"));
    // Still the stub's starting text, which shows that the label was left alone and not set to
    // "0".
    EXPECT_EQ(Wizard().SummaryLabel(QStringLiteral("lblUnlicensedTotal")), kUnset);
    EXPECT_EQ(Wizard().SummaryLabel(QStringLiteral("lblLicensedTotal")), kUnset);
    EXPECT_EQ(Wizard().SummaryLabel(QStringLiteral("lblUnknownTotal")), QStringLiteral("1"));
}

TEST_P(ApplicationsScreenTest, FailingMatchingShowsTheDatabaseErrorAndAnEmptyResult)
{
    SeedScan();
    // Dropped after the seeding and before the screen is built, so the matching itself meets the
    // error while the rest of the database is usable.
    ASSERT_EQ(Db().Exec(QStringLiteral("DROP TABLE TELVA_APP_RESULTS")), QString());
    frmScanResultsEXEs* screen = CreateScreen();
    ASSERT_NE(screen, nullptr);
    // One message for the whole run, not one per file.
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_TRUE(messages_.LastText().startsWith(
        QStringLiteral("Error occurred while matching the programs with the database: ")));
    // The case is ignored because database engines may report table names in a different case.
    EXPECT_TRUE(messages_.LastText().contains(QStringLiteral("TELVA_APP_RESULTS"), Qt::CaseInsensitive))
        << messages_.LastText().toStdString();
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Error);
    EXPECT_EQ(Child<QTreeWidget>(screen, "treUnlicensedEXEs")->topLevelItemCount(), 0);
    EXPECT_EQ(Child<QTreeWidget>(screen, "treLicensedEXEs")->topLevelItemCount(), 0);
    // The seeded files must not all turn up as unknown after a failure: the result is empty, not
    // half filled.
    EXPECT_EQ(Child<Grid>(screen, "gridUnknownEXEs")->Rows(), 0);
    EXPECT_TRUE(screen->AuditResult().UnknownPrograms.isEmpty());
}

// The information panel and the tooltips follow the selected node or row.
TEST_P(ApplicationsScreenTest, InformationPanelAndTooltipsFollowTheSelection)
{
    SeedScan();
    frmScanResultsEXEs* screen = ShowScreen();
    ASSERT_NE(screen, nullptr);
    auto* panel = Child<QPlainTextEdit>(screen, "txtFileInfo");
    auto* licensed = Child<QTreeWidget>(screen, "treLicensedEXEs");
    auto* unlicensed = Child<QTreeWidget>(screen, "treUnlicensedEXEs");
    EXPECT_TRUE(panel->toPlainText().isEmpty());
    EXPECT_TRUE(licensed->toolTip().isEmpty());

    const QString size3k = FileSizeText(RealPath("disc/Master.exe"));
    struct NodeCase {
        QTreeWidget* tree;
        QString node;
        QString panel;
        QString toolTip;
    };
    // Order matters here: the application node comes right after an executable, so the panel and
    // tooltip must be cleared again and not merely start out empty.
    const QList<NodeCase> cases = {
        {licensed, QStringLiteral("MASTER.EXE (%1)").arg(size3k), MasteringSuitePanel(), Listed("disc/Master.exe")},
        {licensed, QStringLiteral("Mastering Suite"), QString(), QString()},
        // Known by its name; its version information names another application's executable.
        {licensed, QStringLiteral("VIEWER.EXE (%1)").arg(size3k), MasteringSuitePanel(),
         QStringLiteral("Archive file: ") + QDir::toNativeSeparators(QStringLiteral("/TOOLS.ZIP/Viewer.exe"))
             + QStringLiteral("\nits version information names MASTER.EXE of Mastering Suite")},
        {unlicensed, QStringLiteral("EDIT.EXE (%1)").arg(FileSizeText(RealPath("disc/Pro Tools/Edit.exe"))),
         NoVersionInformationText, Listed("disc/Pro Tools/Edit.exe")},
        // Version information whose product version is blank counts as none.
        {unlicensed, QStringLiteral("EDITHELP.EXE (%1)").arg(size3k), NoVersionInformationText,
         Listed("disc/Pro Tools/EditHelp.exe")},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.node.toStdString());
        ClickNode(c.tree, Node(c.tree, c.node));
        EXPECT_EQ(panel->toPlainText(), c.panel);
        EXPECT_EQ(c.tree->toolTip(), c.toolTip);
    }

    // Keys move the selection too; the panel follows on the key's release.
    licensed->collapseAll();
    ClickNode(licensed, Node(licensed, QStringLiteral("Mastering Suite")));
    // The panel has to be empty before the keys are pressed, or the text expected afterwards could
    // be left over from an earlier click.
    ASSERT_TRUE(panel->toPlainText().isEmpty());
    QTest::keyClick(licensed, Qt::Key_Right);
    QTest::keyClick(licensed, Qt::Key_Down);
    EXPECT_EQ(panel->toPlainText(), MasteringSuitePanel());

    auto* grid = Child<Grid>(screen, "gridUnknownEXEs");
    ClickGridRow(grid, GridRowOf(grid, QStringLiteral("A&B #1.exe")));
    EXPECT_EQ(panel->toPlainText(), MasteringSuitePanel(QStringLiteral("NOBODY.EXE")));
    ClickGridRow(grid, GridRowOf(grid, QStringLiteral("Blank.exe")));
    EXPECT_EQ(panel->toPlainText(), NoVersionInformationText);
    // The rows are in name order, so the one above Blank.exe is A&B #1.exe.
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(panel->toPlainText(), MasteringSuitePanel(QStringLiteral("NOBODY.EXE")));
    // Rows of executables matched by their name alone carry no tooltip.
    EXPECT_TRUE(grid->ToolTipText().isEmpty());
}

TEST_P(ApplicationsScreenTest, TreeMenusEnableByNodeAndActOnTheSelectedNode)
{
    SeedScan();
    frmScanResultsEXEs* screen = ShowScreen();
    ASSERT_NE(screen, nullptr);
    auto* licensed = Child<QTreeWidget>(screen, "treLicensedEXEs");
    auto* unlicensed = Child<QTreeWidget>(screen, "treUnlicensedEXEs");
    const QString launch = QStringLiteral("La&unch Exe");
    const QString webLicense = QStringLiteral("Show &Web License");
    PopupWatcher popups;

    // An executable node: only Launch. It starts the program itself, blanks and all, in its folder.
    QTreeWidgetItem* edit = unlicensed->topLevelItem(0)->child(0);
    ClickNode(unlicensed, edit);
    popups.TriggerNext(launch);
    // The pointer is over the application node while the executable stays selected. The enabled
    // states and the program started show that the menu goes by the selection.
    ClickNode(unlicensed, unlicensed->topLevelItem(0), Qt::RightButton);
    ASSERT_EQ(popups.SeenMenus().size(), 1);
    EXPECT_EQ(popups.SeenMenus().last().Menu, QStringLiteral("mnuUnlicensedPopup"));
    EXPECT_EQ(popups.SeenMenus().last().Items, (QList<QPair<QString, bool>> {{launch, true}, {webLicense, false}}));
    ASSERT_EQ(desktop_.Started().size(), 1);
    // The path with its blank must arrive as one program name. If it were split at the blank, the
    // rest would appear in the arguments.
    EXPECT_EQ(desktop_.Started().first().program, RealPath("disc/Pro Tools/Edit.exe"));
    EXPECT_TRUE(desktop_.Started().first().arguments.isEmpty());
    EXPECT_EQ(desktop_.Started().first().workingFolder, HomeFolder() + QStringLiteral("/disc/Pro Tools"));
    // The right click did not select the node under the pointer.
    EXPECT_EQ(unlicensed->selectedItems(), QList<QTreeWidgetItem*> {edit});

    // From here on the recorder reports that a start failed, which lets the test see the error
    // message. The attempt is recorded all the same.
    desktop_.startSucceeds = false;
    popups.TriggerNext(launch);
    ClickNode(unlicensed, edit, Qt::RightButton);
    EXPECT_EQ(messages_.LastText(), QStringLiteral("Program can not run - it may be corrupt."));
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Error);

    // An application node: only Show Web License.
    struct WebCase {
        QString app;
        QString opened; // the page opened, or empty
        QString message; // the message shown, or empty
    };
    // Covers a usable address, no address at all and a value that is not a web address. In the
    // last two cases nothing may be opened and the message says why.
    const QList<WebCase> cases = {
        {QStringLiteral("Free Viewer"), QStringLiteral("https://viewer.example/licence?lang=en"), QString()},
        {QStringLiteral("Mastering Suite"), QString(), QStringLiteral("No web-site listed for this program.")},
        {QStringLiteral("Shady Tool"), QString(),
         QStringLiteral("The web-site listed for this program is not a web address: /bin/sh")},
    };
    for (const WebCase& c : cases) {
        SCOPED_TRACE(c.app.toStdString());
        // Emptied in each round, so that a case expecting no message does not see the one from the
        // round before.
        messages_.Clear();
        // The recorder keeps its list across rounds, so each case checks how much it grew and not
        // its total length.
        const qsizetype openedBefore = desktop_.Opened().size();
        ClickNode(licensed, Node(licensed, c.app));
        popups.TriggerNext(webLicense);
        ClickNode(licensed, Node(licensed, c.app), Qt::RightButton);
        EXPECT_EQ(popups.SeenMenus().last().Menu, QStringLiteral("mnuLicensedPopup"));
        EXPECT_EQ(popups.SeenMenus().last().Items, (QList<QPair<QString, bool>> {{launch, false}, {webLicense, true}}));
        if (c.opened.isEmpty()) {
            EXPECT_EQ(desktop_.Opened().size(), openedBefore);
        } else {
            ASSERT_EQ(desktop_.Opened().size(), openedBefore + 1);
            EXPECT_EQ(desktop_.Opened().last(), QUrl(c.opened));
        }
        EXPECT_EQ(messages_.LastText(), c.message);
    }
    // The two Launch attempts above, the failed one included. None of the web licence cases may
    // start a program.
    EXPECT_EQ(desktop_.Started().size(), 2);
}

TEST_P(ApplicationsScreenTest, GridMenuLaunchesAndSearchesTheWebForTheCurrentRow)
{
    SeedScan();
    frmScanResultsEXEs* screen = ShowScreen();
    ASSERT_NE(screen, nullptr);
    auto* grid = Child<Grid>(screen, "gridUnknownEXEs");
    const QString launch = QStringLiteral("La&unch Exe");
    const QString search = QStringLiteral("Search On &Web");
    PopupWatcher popups;

    const int row = GridRowOf(grid, QStringLiteral("A&B #1.exe"));
    // This click does more than select the row: it also fills the panel, and the company name read
    // for it becomes part of the search below.
    ClickGridRow(grid, row);
    popups.TriggerNext(search);
    // Over another row: the menu still works on the current one.
    ClickGridRow(grid, GridRowOf(grid, QStringLiteral("Blank.exe")), Qt::RightButton);
    ASSERT_EQ(popups.SeenMenus().size(), 1);
    EXPECT_EQ(popups.SeenMenus().first().Menu, QStringLiteral("mnuUnknownPopup"));
    EXPECT_EQ(popups.SeenMenus().first().Items, (QList<QPair<QString, bool>> {{launch, true}, {search, true}}));
    ASSERT_EQ(desktop_.Opened().size(), 1);
    const QUrl url = desktop_.Opened().first();
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("www.google.com"));
    EXPECT_EQ(url.path(), QStringLiteral("/search"));
    // The company name read for the panel, a blank and the file name, as one query value.
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
              QString::fromUtf8("Soci\u00e9t\u00e9 G\u00e9n\u00e9rale de Logiciels A&B #1.exe"));
    // A raw & would end the query value and a raw # would begin the fragment, so both must be
    // encoded, as %26 and %23, for the whole file name to reach the search.
    EXPECT_TRUE(url.query(QUrl::FullyEncoded).endsWith(QStringLiteral("%20A%26B%20%231.exe")))
        << url.toString(QUrl::FullyEncoded).toStdString();
    EXPECT_TRUE(url.fragment().isEmpty());

    // The search engine comes from telva.ini; without a company name the file name alone is searched.
    ASSERT_TRUE(WriteSetting(QStringLiteral("Web"), QStringLiteral("WebSearchBaseUrl"),
                             QStringLiteral("https://search.example")));
    // Helper.exe is made of plain bytes and has no version information, hence no company name to
    // put before the file name.
    ClickGridRow(grid, GridRowOf(grid, QStringLiteral("Helper.exe")));
    popups.TriggerNext(search);
    ClickGridRow(grid, GridRowOf(grid, QStringLiteral("Helper.exe")), Qt::RightButton);
    ASSERT_EQ(desktop_.Opened().size(), 2);
    EXPECT_EQ(desktop_.Opened().last(), QUrl(QStringLiteral("https://search.example/search?q=Helper.exe")));

    popups.TriggerNext(launch);
    ClickGridRow(grid, GridRowOf(grid, QStringLiteral("Helper.exe")), Qt::RightButton);
    ASSERT_EQ(desktop_.Started().size(), 1);
    EXPECT_EQ(desktop_.Started().first().program, RealPath("extract/TOOLS.ZIP/Helper.exe"));
    EXPECT_EQ(desktop_.Started().first().workingFolder, HomeFolder() + QStringLiteral("/extract/TOOLS.ZIP"));
}

// Programs found by content carry their own picture; every program found or identified otherwise
// than by its name says how in its tooltip, with control characters escaped; the summary counts them.
TEST_P(ApplicationsScreenTest, ProgramsFoundByContentOrIdentifiedByVersionInformationSaySo)
{
    // The three applications separate the ways of matching: Mastering Suite by name and by
    // content, Setup Kit by version information alone, Pro Editor by a file name that wins over
    // what the version information says.
    AddLicence(AddApp(QStringLiteral("Mastering Suite"), true, {QStringLiteral("MASTER.EXE")}));
    AddApp(QStringLiteral("Setup Kit"), false, {QStringLiteral("SETUP.EXE")});
    AddApp(QStringLiteral("Pro Editor"), true, {QStringLiteral("EDIT.EXE")});
    AddFound({"disc/install.exe", nullptr, 0, "SETUP.EXE"}); // a known program renamed
    AddFound({"disc/Edit.exe", "basic32.exe"}); // its version information says MASTER.EXE
    AddFound({"disc/Master.exe", "basic32.exe"});
    // The walk lists programs not named .EXE apart, as it found them by their content.
    for (const FileSeed& seed : {FileSeed {"disc/SETUP.DAT", "basic32.exe"},
                                 FileSeed {"disc/Pro\tTools/INSTALL", nullptr, 0, "NOBO\x01.EXE"}}) {
        // PutFile and not AddFound, so that these two stand in ProgramsByContent only and are not
        // listed among the found files as well.
        PutFile(seed);
        Session().ProgramsByContent.Append(RealPath(seed.path));
    }

    frmScanResultsEXEs* screen = ShowScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    auto* licensed = Child<QTreeWidget>(screen, "treLicensedEXEs");
    auto* unlicensed = Child<QTreeWidget>(screen, "treUnlicensedEXEs");
    const QString size3k = FileSizeText(RealPath("disc/Master.exe"));
    EXPECT_EQ(Texts(licensed),
              (QStringList {QStringLiteral("Mastering Suite: MASTER.EXE (%1) SETUP.DAT (%1)").arg(size3k),
                            QStringLiteral("Setup Kit: INSTALL.EXE (%1)").arg(size3k)}));
    EXPECT_EQ(Texts(unlicensed), QStringList {QStringLiteral("Pro Editor: EDIT.EXE (%1)").arg(size3k)});

    const QImage content = Child<QLabel>(screen, "picContentIcon")->pixmap().toImage();
    ASSERT_FALSE(content.isNull());
    // The two pictures must differ, or the picture comparisons below would pass with the wrong
    // one.
    EXPECT_NE(content, Child<QLabel>(screen, "picZipIcon")->pixmap().toImage());
    struct NodeCase {
        QTreeWidget* tree;
        QString node;
        bool contentPicture;
        QString toolTip;
    };
    const QList<NodeCase> cases = {
        {licensed, QStringLiteral("MASTER.EXE (%1)").arg(size3k), false, Listed("disc/Master.exe")},
        {licensed, QStringLiteral("SETUP.DAT (%1)").arg(size3k), true,
         Listed("disc/SETUP.DAT")
             + QStringLiteral("\nfound by content: MASTER.EXE; identified by version information as MASTER.EXE")},
        {licensed, QStringLiteral("INSTALL.EXE (%1)").arg(size3k), false,
         Listed("disc/install.exe") + QStringLiteral("\nidentified by version information as SETUP.EXE")},
        {unlicensed, QStringLiteral("EDIT.EXE (%1)").arg(size3k), false,
         Listed("disc/Edit.exe") + QStringLiteral("\nits version information names MASTER.EXE of Mastering Suite")},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.node.toStdString());
        QTreeWidgetItem* node = Node(c.tree, c.node);
        ASSERT_NE(node, nullptr);
        // Only a program found by content has a picture on its node. INSTALL.EXE was identified by
        // version information but keeps its .exe name, so it has none.
        EXPECT_EQ(!node->icon(0).isNull(), c.contentPicture);
        if (c.contentPicture) {
            // The pixmap is requested at the size of the original picture, so that scaling cannot
            // make equal pictures differ.
            EXPECT_EQ(node->icon(0).pixmap(content.size()).toImage(), content);
        }
        ClickNode(c.tree, node);
        EXPECT_EQ(c.tree->toolTip(), c.toolTip);
    }

    // The unknown one, found by content: its picture, and its tooltip once its row is chosen.
    auto* grid = Child<Grid>(screen, "gridUnknownEXEs");
    ASSERT_EQ(grid->Rows(), 2);
    // The tab in the folder name is escaped in the hidden path column too, so this text is for
    // display and is not the path on disk.
    EXPECT_EQ(grid->TextMatrix(1, 1), EscapeControlCharacters(Listed("disc/Pro\tTools/INSTALL")));
    grid->SetRow(1);
    grid->SetCol(0);
    EXPECT_EQ(grid->CellPicture().toImage(), content);
    // Making the row current from code, as above, serves for the picture. The tooltip is expected
    // after a real click on the row.
    ClickGridRow(grid, 1);
    // Path and name are escaped separately and joined by a real line break, so the break between
    // them is meant to stay while the tab and the \x01 must not.
    EXPECT_EQ(grid->ToolTipText(),
              EscapeControlCharacters(Listed("disc/Pro\tTools/INSTALL")) + QStringLiteral("\nfound by content: ")
                  + EscapeControlCharacters(QStringLiteral("NOBO\x01.EXE")));
    EXPECT_FALSE(grid->ToolTipText().contains(QLatin1Char('\t')));
    EXPECT_FALSE(grid->ToolTipText().contains(QChar(1)));

    // Each program is counted once: SETUP.DAT and INSTALL as found by content, install.exe as
    // identified by version information. SETUP.DAT was also identified that way, but it does not
    // raise the second number.
    EXPECT_EQ(Wizard().SummaryLabel(QStringLiteral("lblProgramFindings")),
              QStringLiteral("Programs found by content: 2, identified by version information: 1"));
    EXPECT_EQ(Wizard().SummaryLabel(QStringLiteral("lblLicensedTotal")), QStringLiteral("2"));
    EXPECT_EQ(Wizard().SummaryLabel(QStringLiteral("lblUnknownTotal")), QStringLiteral("1"));
}

TEST_P(ApplicationsScreenTest, HeaderClicksSortEachColumnByItsOwnDirectionAndTheReportFollows)
{
    SeedScan();
    frmScanResultsEXEs* screen = ShowScreen();
    ASSERT_NE(screen, nullptr);
    auto* grid = Child<Grid>(screen, "gridUnknownEXEs");
    const QString size3k = FileSizeText(RealPath("disc/Master.exe"));
    const QStringList byNameAscending = {QStringLiteral(".hidden.exe"), QStringLiteral("A&B #1.exe"),
                                         QStringLiteral("Blank.exe"), QStringLiteral("Helper.exe")};
    // Reads the list through the wizard, the way the report gets it, so a sort that changed only
    // the grid would be noticed.
    auto reportNames = [] {
        QStringList names;
        for (const UnknownProgram& program : Wizard().AuditResult()->UnknownPrograms)
            names.append(program.FileName);
        return names;
    };

    struct Click {
        int col;
        QStringList sizes; // or empty to check names
        QStringList names;
    };
    // Sizes sort by number and not by text, where "40 KB" would come before "5 KB". The second
    // click on the column reverses the order and the third restores it.
    const QList<Click> clicks = {
        {3, {size3k, size3k, QStringLiteral("5 KB"), QStringLiteral("40 KB")}, {}},
        {3, {QStringLiteral("40 KB"), QStringLiteral("5 KB"), size3k, size3k}, {}},
        {3, {size3k, size3k, QStringLiteral("5 KB"), QStringLiteral("40 KB")}, {}},
        // The first name click sorts ascending: the name column has its own direction.
        {2, {}, byNameAscending},
        {2, {}, {byNameAscending.rbegin(), byNameAscending.rend()}},
        {0, {}, byNameAscending},
    };
    for (qsizetype i = 0; i < clicks.size(); ++i) {
        SCOPED_TRACE(i);
        ClickGridHeader(grid, clicks.at(i).col);
        // Two rows have the same size, so their order among themselves is left open and only the
        // size texts are compared for that column.
        if (!clicks.at(i).sizes.isEmpty())
            EXPECT_EQ(GridColumn(grid, 3), clicks.at(i).sizes);
        else
            EXPECT_EQ(GridColumn(grid, 2), clicks.at(i).names);
        // After each sort the current column is back at 0, whichever header was clicked.
        EXPECT_EQ(grid->Col(), 0);
        EXPECT_EQ(reportNames(), GridColumn(grid, 2));
    }
    // Pictures travel with their rows.
    grid->SetRow(GridRowOf(grid, QStringLiteral("Helper.exe")));
    grid->SetCol(0);
    EXPECT_EQ(grid->CellPicture().toImage(), Child<QLabel>(screen, "picZipIcon")->pixmap().toImage());
}

TEST_P(ApplicationsScreenTest, NextKeepsTheScreenAndBackDiscardsIt)
{
    SeedScan();
    frmScanDisc scanDisc;
    // With these unticked, Next passes over the steps between and goes straight to Images.
    for (const char* name : {"chkVideoFiles", "chkAudioFiles", "chkTextFiles", "chkOtherFiles"})
        scanDisc.findChild<QCheckBox*>(QLatin1String(name))->setChecked(false);
    // An empty widget is enough here, as the test only checks which step is shown and where.
    // ResetWizard clears this factory again.
    Wizard().SetFactory(WizardStep::Images, [] {
        auto* images = new QWidget;
        images->setObjectName(QStringLiteral("testImages"));
        return images;
    });

    frmScanResultsEXEs* screen = ShowScreen();
    ASSERT_NE(screen, nullptr);
    // Moved to a place of its own, so that the position checks below show it being handed from
    // screen to screen.
    screen->move(40, 30);
    QTest::mouseClick(Child<QPushButton>(screen, "cmdNext"), Qt::LeftButton);
    QWidget* images = Wizard().Screen(WizardStep::Images);
    ASSERT_NE(images, nullptr);
    EXPECT_TRUE(images->isVisible());
    EXPECT_EQ(images->pos(), screen->pos());
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(Wizard().Screen(WizardStep::Applications), screen);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Back from the images screen finds it as it was left; the matching does not run again.
    ASSERT_EQ(Db().Exec(QStringLiteral("DELETE FROM TELVA_APP_COMPONENTS")), QString());
    Wizard().Back(WizardStep::Images, images);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->AuditResult().UnlicensedCount, 1);

    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching the freed screen.
    QPointer<frmScanResultsEXEs> discarded = screen;
    QTest::mouseClick(Child<QPushButton>(screen, "cmdPrevious"), Qt::LeftButton);
    EXPECT_TRUE(scanDisc.isVisible());
    EXPECT_EQ(scanDisc.pos(), QPoint(40, 30));
    // The wizard lets go of the screen at once, while the object itself is destroyed only by the
    // deferred deletion sent next.
    EXPECT_EQ(Wizard().Screen(WizardStep::Applications), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(discarded.isNull());
    // The callable led to a result held by the screen, so it must be empty once that screen is
    // gone.
    EXPECT_FALSE(static_cast<bool>(Wizard().AuditResult));
    EXPECT_FALSE(desktop_.Ended()) << "a program-made close must not end the process";

    // The next visit matches afresh.
    frmScanResultsEXEs* again = CreateScreen();
    ASSERT_NE(again, nullptr);
    // The component rows were deleted above, so all nine seeded executables are unknown now: the
    // five known before and the four others.
    EXPECT_EQ(again->AuditResult().UnknownCount, 9);
    // scanDisc is a local that is destroyed at the end of this test, before TearDown runs, so the
    // wizard is made to let go of it first.
    Wizard().SetScanDisc(nullptr);
}

TEST_P(ApplicationsScreenTest, OperatorCloseAndFileExitEndTheProgramAtOnce)
{
    frmScanResultsEXEs* screen = ShowScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("TELVA - Application Viewer"));

    auto* exit = screen->findChild<QAction*>(QStringLiteral("mnuFileExit"));
    ASSERT_NE(exit, nullptr);
    // The recorder notes the exit code and the process goes on, which lets the same screen be
    // closed afterwards and add a second code.
    exit->trigger();
    EXPECT_EQ(desktop_.ExitCodes(), QList<int> {0});
    screen->close();
    EXPECT_EQ(desktop_.ExitCodes(), (QList<int> {0, 0}));
}

// Runs each test of this suite once per engine the helper lists, with the engine's name in the
// test name.
INSTANTIATE_TEST_SUITE_P(Engines, ApplicationsScreenTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

// The layout does not depend on the database: one engine is enough.
class ApplicationsScreenLayoutTest : public ApplicationsScreenTest { };

TEST_P(ApplicationsScreenLayoutTest, ControlsStandWhereTheDesignPutsThem)
{
    frmScanResultsEXEs* screen = ShowScreen();
    ASSERT_NE(screen, nullptr);
    // The design is in twips, of which 1440 make an inch, or 15 a pixel at 96 dpi. Expected sizes
    // go through the program's own conversion, so rounding agrees on both sides.
    EXPECT_EQ(screen->centralWidget()->size(), PxSize(9435, 5910));
    EXPECT_EQ(screen->width(), Px(9435));
    EXPECT_FALSE(screen->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    struct Place {
        const char* name;
        QRect twips;
    };
    // Positions are relative to each control's parent, as geometry() reports them, and are listed
    // as left, top, width and height.
    const QList<Place> places = {
        {"picBanner", {0, 0, 9495, 495}},
        {"lblUnlicensedPrograms", {240, 720, 6135, 255}},
        {"treUnlicensedEXEs", {240, 1080, 6015, 975}},
        {"lblLicensedPrograms", {240, 2160, 6135, 255}},
        {"treLicensedEXEs", {240, 2520, 6015, 975}},
        {"lblUnknownPrograms", {240, 3600, 6015, 255}},
        {"gridUnknownEXEs", {240, 3840, 6015, 1060}},
        {"lblFileInfoCaption", {6480, 720, 2175, 255}},
        {"txtFileInfo", {6480, 960, 2655, 3855}},
        {"cmdPrevious", {120, 5280, 1095, 375}},
        {"cmdNext", {8160, 5280, 1095, 375}},
    };
    for (const Place& place : places) {
        auto* widget = screen->findChild<QWidget*>(QLatin1String(place.name));
        ASSERT_NE(widget, nullptr) << place.name;
        const QRect& t = place.twips;
        EXPECT_EQ(widget->geometry(), PxRect(t.x(), t.y(), t.width(), t.height())) << place.name;
        EXPECT_TRUE(widget->isVisible()) << place.name;
    }
    EXPECT_EQ(Child<QPushButton>(screen, "cmdPrevious")->text(), QStringLiteral("< &Back"));
    EXPECT_EQ(Child<QPushButton>(screen, "cmdNext")->text(), QStringLiteral("&Next >"));
    EXPECT_EQ(Child<QLabel>(screen, "lblFileInfoCaption")->text(), QStringLiteral("File Information"));
    EXPECT_TRUE(Child<QPlainTextEdit>(screen, "txtFileInfo")->isReadOnly());
    EXPECT_EQ(Child<QLabel>(screen, "lblUnlicensedPrograms")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(Child<QLabel>(screen, "lblLicensedPrograms")->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    // These labels only hold the pictures that the grid copies into its cells, so they stay hidden
    // even while the screen is shown.
    EXPECT_FALSE(Child<QLabel>(screen, "picZipIcon")->isVisible());
    EXPECT_FALSE(Child<QLabel>(screen, "picHiddenIcon")->isVisible());
    EXPECT_EQ(Child<QLabel>(screen, "picZipIcon")->pixmap().width(), Px(255));
    // The common menu bar, its Scan Engine and Database items disabled here.
    for (const char* name : {"mnuScanDisc", "mnuReports", "mnuLicenses", "mnuApplications", "mnuClients"})
        EXPECT_FALSE(Child<QAction>(screen, name)->isEnabled()) << name;
    for (const char* name : {"mnuFileExit", "mnuOptions", "mnuHelpContents", "mnuHelpAbout"})
        EXPECT_TRUE(Child<QAction>(screen, name)->isEnabled()) << name;
}

TEST_P(ApplicationsScreenLayoutTest, TheProgramRegistersTheScreenWithTheWizard)
{
    // Removes the factory set by the fixture, so the screen can only come from the one
    // RegisterScreens installs.
    Wizard().SetFactory(WizardStep::Applications, nullptr);
    RegisterScreens();
    EXPECT_NE(qobject_cast<frmScanResultsEXEs*>(Wizard().Ensure(WizardStep::Applications)), nullptr);
}

// A suite of its own, so that it can be given a single engine. The tests of the base fixture
// belong to the other suite and are not repeated here.
INSTANTIATE_TEST_SUITE_P(Engines, ApplicationsScreenLayoutTest, ::testing::Values(db::Engine::SQLite),
                         test::EngineParamName);

} // namespace
} // namespace telva
