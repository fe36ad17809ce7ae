/*
 * Exercises the clients screen as a whole: loading, saving new rows, importing a text file,
 * showing progress, surviving a lost connection and leaving the screen. A test stores what it
 * needs, calls Open, works the controls by name, and then compares the grid, the recorded messages
 * and the stored names. Saving runs through the rows in grid order and stores them one by one, so
 * a failure part of the way leaves the earlier rows in the database. Several tests rest on that
 * order.
 */
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "maintenance/frmClientControl.h"
#include "shell/Grid.h"
#include "shell/Screens.h"
#include "shell/SmallWindows.h"
#include "shell/frmMainMenu.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace telva {
namespace {

class frmClientControlTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    // Called by the test rather than in the set-up, because clients must be in the database before
    // the screen loads them. The grid and editor pointers are valid only while this screen lives.
    void Open()
    {
        screen_ = std::make_unique<frmClientControl>();
        screen_->show();
        grid_ = screen_->findChild<Grid*>(QStringLiteral("gridClients"));
        editor_ = screen_->findChild<QLineEdit*>(QStringLiteral("txtEdit"));
    }
    void TearDown() override
    {
        // The screen is destroyed while the database is still there. In the test that releases it
        // the pointer may already be empty, which does no harm.
        screen_.reset();
        test::DatabaseTest::TearDown();
    }
    void AddClient(const QString& name)
    {
        ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"), {name}), QString());
    }
    QStringList StoredNames()
    {
        QStringList names;
        // Sorting by id gives the order in which the rows were stored, and duplicates stay
        // visible.
        for (const QVariantList& row :
             Db().Select(QStringLiteral("SELECT CLIENT_NAME FROM TELVA_CLIENTS ORDER BY CLIENT_ID")))
            names.append(row.value(0).toString());
        return names;
    }
    void Click(const char* name) { QTest::mouseClick(screen_->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton); }
    QString WriteFile(const QByteArray& contents)
    {
        // The path is the same for each call, so a second call overwrites the file whose path the
        // screen already shows.
        const QString path = QDir(files_.path()).filePath(QStringLiteral("clients.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }
    // The name is left in the open box without Enter; the next click on Add or Save commits it.
    void TypeNewClient(const QString& name)
    {
        Click("cmdAddRecord");
        QTest::keyClicks(editor_, name);
    }

    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
    QTemporaryDir files_;
    std::unique_ptr<frmClientControl> screen_;
    Grid* grid_ = nullptr;
    QLineEdit* editor_ = nullptr;
};

TEST_P(frmClientControlTest, OpensWithTheClientsAndItsControls)
{
    AddClient(QStringLiteral("Zeta"));
    AddClient(QStringLiteral("Alpha"));
    Open();
    EXPECT_EQ(screen_->windowTitle(), QStringLiteral("TELVA - Client Control"));
    // Form sizes count fifteen units to a pixel, so 9435 becomes 629 pixels.
    EXPECT_EQ(screen_->width(), 9435 / 15);
    ASSERT_EQ(grid_->Rows(), 2);
    // Zeta was stored first, so Alpha in row 0 shows that the grid sorts by name and not by id.
    EXPECT_EQ(grid_->TextMatrix(0, 1), QStringLiteral("Alpha"));
    EXPECT_TRUE(screen_->findChild<QRadioButton*>(QStringLiteral("optAppend"))->isChecked());
    EXPECT_FALSE(screen_->findChild<QPushButton*>(QStringLiteral("cmdDeleteRecord"))->isEnabled());
    // The lookup goes by QObject because the list also has menu entries, which need not be
    // widgets.
    for (const char* name : {"picBanner", "fraImportOptions", "lblFilePath", "txtFilePath", "cmdBrowse", "optReplace",
                             "cmdImport", "cmdPrevious", "mnuFileExit", "mnuClients"})
        EXPECT_NE(screen_->findChild<QObject*>(QLatin1String(name)), nullptr) << name;
}

TEST_P(frmClientControlTest, ANewNameWithAnApostropheIsRefusedAfterTheRowsBeforeAreStored)
{
    Open();
    TypeNewClient(QStringLiteral("Good"));
    TypeNewClient(QStringLiteral("O'Neill"));
    TypeNewClient(QStringLiteral("Later"));
    // Good is stored, O'Neill stops the save, and Later is not reached. Row 1 keeps its Insert
    // marker, so it is still waiting to be saved.
    Click("cmdSaveRecords");
    EXPECT_EQ(messages_.LastText(), QStringLiteral("Can not use ' character in filenames or descriptions."));
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Warning);
    EXPECT_EQ(StoredNames(), QStringList{QStringLiteral("Good")});
    EXPECT_EQ(grid_->TextMatrix(1, 2), QStringLiteral("Insert"));
}

TEST_P(frmClientControlTest, SavingWithNothingChangedRunsNoStatementAndStillReports)
{
    AddClient(QStringLiteral("Alpha"));
    Open();
    Click("cmdSaveRecords");
    // Comparing the whole list shows that exactly one message appeared.
    EXPECT_EQ(messages_.Texts(), QStringList{QStringLiteral("Clients updated in TELVA database")});
    EXPECT_EQ(StoredNames(), QStringList{QStringLiteral("Alpha")});
}

TEST_P(frmClientControlTest, ImportsTheBrowsedFileByAppendOrReplace)
{
    AddClient(QStringLiteral("Alpha"));
    Open();
    // The contents mix both kinds of line ending and leave the last line without one; three names
    // must still come out.
    desktop_.SetNextFileName(WriteFile("Alpha\nBeta\r\nO'Hara"));
    Click("cmdBrowse");
    auto* path = screen_->findChild<QLineEdit*>(QStringLiteral("txtFilePath"));
    EXPECT_EQ(path->text(), QDir(files_.path()).filePath(QStringLiteral("clients.txt")));
    Click("cmdImport");
    EXPECT_EQ(messages_.LastText(), QStringLiteral("Import completed sucessfully."));
    // Appending does not look for duplicates, so Alpha is there twice. Unlike a name typed on the
    // screen, an imported one keeps its apostrophe.
    EXPECT_EQ(StoredNames(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                          QStringLiteral("O'Hara")}));
    EXPECT_EQ(grid_->Rows(), 4);

    // A cancelled dialog keeps the path.
    Click("cmdBrowse");
    EXPECT_FALSE(path->text().isEmpty());

    // The file at the path already shown is now empty. Replacing therefore removes the four stored
    // clients and adds none, and with no rows left Save is disabled.
    WriteFile(QByteArray());
    screen_->findChild<QRadioButton*>(QStringLiteral("optReplace"))->setChecked(true);
    Click("cmdImport");
    EXPECT_TRUE(StoredNames().isEmpty());
    EXPECT_EQ(grid_->Rows(), 0);
    EXPECT_FALSE(screen_->findChild<QPushButton*>(QStringLiteral("cmdSaveRecords"))->isEnabled());
}

TEST_P(frmClientControlTest, AMissingFileOrARefusedLineIsReported)
{
    Open();
    // No path has been entered yet, and that is reported in the same way as a file that is not
    // there.
    Click("cmdImport");
    EXPECT_EQ(messages_.LastText(), QStringLiteral("File does not exist!"));
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Warning);

    screen_->findChild<QLineEdit*>(QStringLiteral("txtFilePath"))->setText(WriteFile("One\n\nThree\n"));
    Click("cmdImport");
    EXPECT_TRUE(messages_.LastText().contains(QLatin1String(" occurred.  Line 2 of the file was not imported.")))
        << messages_.LastText().toStdString();
    EXPECT_EQ(messages_.Shown().last().icon, MessageIcon::Error);
    EXPECT_EQ(grid_->Rows(), 1);
    EXPECT_EQ(grid_->TextMatrix(0, 1), QStringLiteral("One"));
}

TEST_P(frmClientControlTest, TheProgressWindowCountsAlongATwentyFiveRowSave)
{
    Open();
    for (int index = 0; index < 25; ++index)
        TypeNewClient(QStringLiteral("Client %1").arg(index, 2, 10, QLatin1Char('0')));
    // The shared progress box, made once so that its bar can be watched.
    ShowProgress(0, QString());
    // Closing hides the box but keeps the object, so it can still be found among the top-level
    // windows and is used again by the save.
    CloseProgress();
    QWidget* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("frmProgressBox"))
            box = widget;
    }
    ASSERT_NE(box, nullptr);
    auto* bar = box->findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    auto* status = box->findChild<QLabel*>(QStringLiteral("lblStatus"));
    ASSERT_NE(bar, nullptr);
    QList<QPair<int, qint64>> shown; // percentage, rows stored by then
    // The handler runs in the middle of the save, so the count it takes is the number of rows
    // stored at that moment.
    const QMetaObject::Connection watch = QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        EXPECT_EQ(status->text(), QStringLiteral("Saving Client Information..."));
        shown.append({value, Db().Count(QStringLiteral("TELVA_CLIENTS"))});
    });
    Click("cmdSaveRecords");
    // The box outlives this test while the handler refers to local variables, so the connection
    // must be cut before they go out of scope.
    QObject::disconnect(watch);
    // After 11 of 25 rows the bar shows 11 * 100 / 25 = 44, and after 21 rows it shows 84.
    EXPECT_EQ(shown, (QList<QPair<int, qint64>>{{44, 11}, {84, 21}}));
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_CLIENTS")), 25);
    EXPECT_EQ(messages_.LastText(), QStringLiteral("Clients updated in TELVA database"));
}

TEST_P(frmClientControlTest, ALostConnectionMidSaveLeavesTheScreenUsable)
{
    if (GetParam() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "only a server connection can be lost";
    Open();
    TypeNewClient(QStringLiteral("One"));
    TypeNewClient(QStringLiteral("Two"));
    TypeNewClient(QStringLiteral("Three"));
    // Runs when the save first lets events through: after the first row.
    QTimer::singleShot(0, [&] {
        // The server is told to end the sessions open on the test database, which is picked out by
        // its name.
        EXPECT_EQ(Db().AdminExec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '")
                                 + Db().DatabaseName() + QLatin1Char('\'')),
                  QString());
    });
    Click("cmdSaveRecords");
    EXPECT_TRUE(messages_.LastText().endsWith(QLatin1String(" occurred.  Can not save record.")))
        << messages_.LastText().toStdString();
    // A lost connection is reported as an ordinary save error and must not end the program. One
    // was stored before the loss, and Two in row 1 keeps its Insert marker.
    EXPECT_FALSE(desktop_.Ended());
    EXPECT_EQ(StoredNames(), QStringList{QStringLiteral("One")});
    EXPECT_EQ(grid_->TextMatrix(1, 2), QStringLiteral("Insert"));

    // The screen goes on: the next save opens a fresh connection. The first row goes again.
    messages_.Clear();
    Click("cmdSaveRecords");
    EXPECT_EQ(messages_.Texts(), QStringList{QStringLiteral("Clients updated in TELVA database")});
    EXPECT_EQ(StoredNames(), (QStringList{QStringLiteral("One"), QStringLiteral("One"), QStringLiteral("Two"),
                                          QStringLiteral("Three")}));
}

TEST_P(frmClientControlTest, BackShowsTheMainMenuInItsPlaceAndTheCloseBoxEndsTheProgram)
{
    Open();
    screen_->move(30, 40);
    // With delete-on-close set, Qt destroys the screen itself, so the unique pointer has to give
    // it up or it would be deleted twice. The QPointer turns null when that happens.
    QPointer<frmClientControl> screen = screen_.release();
    screen->setAttribute(Qt::WA_DeleteOnClose);
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("cmdPrevious")), Qt::LeftButton);
    ASSERT_NE(Screens().MainMenu(), nullptr);
    EXPECT_TRUE(Screens().MainMenu()->isVisible());
    // The menu opens where the clients screen stood, which is why the screen was moved to a known
    // position first.
    EXPECT_EQ(Screens().MainMenu()->pos(), QPoint(30, 40));
    // Qt puts off the deletion until events are processed, so the pointer is not null straight
    // after the click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen == nullptr; }));
    EXPECT_FALSE(desktop_.Ended());
    Screens().DeleteScreens();
    Open();
    // This second screen does not have delete-on-close set, so it stays with the unique pointer.
    // Closing it directly, not through the Back button, asks for the program to end, which is
    // recorded as exit code 0.
    screen_->close();
    EXPECT_EQ(desktop_.ExitCodes(), QList<int>{0});
}

INSTANTIATE_TEST_SUITE_P(Engines, frmClientControlTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva
