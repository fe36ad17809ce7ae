/*
 * Enters an owner, an application and a licence through the maintenance screens, then runs the
 * licence audit on what they stored. The owner comes first because the application entry picks it
 * from a list, and the application must exist before a licence can be given for it. Two files are
 * then written to a disc folder and audited for the client with the licence and for another one.
 * Screens and audit meet through the database and the shared scan session.
 */
#include "CatalogueFixture.h"
#include "licence/MatchExecutables.h"
#include "maintenance/frmFileControl.h"
#include "maintenance/frmFileEntry.h"
#include "maintenance/frmLicenseControl.h"
#include "maintenance/frmLicenseEntry.h"
#include "maintenance/frmOwnerEntry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <memory>

namespace telva {
namespace {

// What the operator enters on the maintenance screens is what the audit of a disc reads.
class CatalogueThroughScreensTest : public test::CatalogueTest {
protected:
    void AddFound(const QString& name)
    {
        const QString real = QDir(HomeFolder()).filePath(QStringLiteral("disc/") + name);
        // Opening a file for writing does not create its folder, so the folder has to be made
        // first.
        QDir().mkpath(QFileInfo(real).path());
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("MZ");
        Session().FoundFiles.Append(real);
    }
};

TEST_P(CatalogueThroughScreensTest, AnApplicationAndALicenceEnteredOnTheScreensAreFoundForTheRightClient)
{
    auto files = std::make_unique<frmFileControl>();
    files->show();

    // The owner, on the owners screen.
    Click(files.get(), "cmdOwners");
    frmOwnerEntry* owners = nullptr;
    // The owners screen is looked up among the application's top-level windows; the visibility
    // test passes over a hidden one.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* screen = qobject_cast<frmOwnerEntry*>(window); screen != nullptr && screen->isVisible())
            owners = screen;
    }
    ASSERT_NE(owners, nullptr);
    Click(owners, "cmdAddRecord");
    QTest::keyClicks(owners->findChild<QLineEdit*>(QStringLiteral("txtEdit")), QStringLiteral("Acme"));
    Click(owners, "cmdSaveRecords");
    Click(owners, "cmdBack");

    // The application with two executables, on the entry screen.
    Click(files.get(), "cmdAddRecord");
    frmFileEntry* entry = files->EntryScreen();
    ASSERT_NE(entry, nullptr);
    // Typing a cell moves the keyboard focus from the grid to the editor, which needs an active
    // window.
    Activate(entry);
    QTest::keyClicks(Find<QLineEdit>(entry, "txtAppName"), QStringLiteral("Acme's Burner"));
    auto* ownerList = Find<QComboBox>(entry, "drpOwnerName");
    ownerList->setCurrentIndex(ownerList->findText(QStringLiteral("Acme")));
    auto* grid = Find<Grid>(entry, "gridAppComponents");
    auto* editor = Find<QLineEdit>(entry, "txtEdit");
    TypeCell(grid, editor, 1, 1, QStringLiteral("BURN.EXE"));
    TypeCell(grid, editor, 1, 2, QStringLiteral("burner"));
    // The second component needs a row of its own before row 2 can be typed into.
    Click(entry, "cmdAddAppCompRecord");
    TypeCell(grid, editor, 2, 1, QStringLiteral("burnhelp.exe"));
    TypeCell(grid, editor, 2, 2, QStringLiteral("help"));
    Click(entry, "cmdSave");
    ASSERT_EQ(messages_.LastText(), QStringLiteral("Record added to TELVA database"));
    // The entry screen may go away only once events are processed, so the test waits until its
    // pointer is cleared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->EntryScreen() == nullptr; }));

    // The licence, for client 7 only.
    Session().CurrentClientCode = QStringLiteral("7");
    Session().CurrentClientName = QStringLiteral("Acme Discs");
    auto licences = std::make_unique<frmLicenseControl>();
    // The session must name the client before this call, since the licence is entered for the
    // current client.
    licences->DisplayLicenseDetails();
    licences->show();
    Click(licences.get(), "cmdAddRecord");
    frmLicenseEntry* licence = licences->EntryScreen();
    ASSERT_NE(licence, nullptr);
    Find<QComboBox>(licence, "drpLicenseFile")->setCurrentIndex(0);
    Click(licence, "cmdSave");
    ASSERT_EQ(messages_.LastText(), QStringLiteral("Record added to TELVA database"));
    Click(licence, "cmdBack");

    AddFound(QStringLiteral("burn.exe"));
    AddFound(QStringLiteral("BurnHelp.exe"));
    // Client 7 holds the licence and expects the group among the licensed ones; client 8 has none
    // and expects the same group among the unlicensed ones.
    for (const auto& [client, licensed] :
         {std::pair {QStringLiteral("7"), true}, std::pair {QStringLiteral("8"), false}}) {
        SCOPED_TRACE(client.toStdString());
        Session().CurrentClientCode = client;
        const LicenceAuditOutcome outcome = MatchExecutables(Session(), Session().CurrentClientCode);
        ASSERT_TRUE(outcome.Succeeded()) << outcome.Error.toStdString();
        const QList<ApplicationGroup>& groups
            = licensed ? outcome.Result.LicensedGroups : outcome.Result.UnlicensedGroups;
        ASSERT_EQ(groups.size(), 1);
        // The apostrophe typed in Acme's Burner is gone from the stored name. Both files on the
        // disc match although their case differs from the typed BURN.EXE and burnhelp.exe.
        EXPECT_EQ(groups[0].AppName, QStringLiteral("Acmes Burner"));
        EXPECT_EQ(groups[0].Executables.size(), 2);
        EXPECT_TRUE((licensed ? outcome.Result.UnlicensedGroups : outcome.Result.LicensedGroups).isEmpty());
        EXPECT_TRUE(outcome.Result.UnknownPrograms.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogueThroughScreensTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva
