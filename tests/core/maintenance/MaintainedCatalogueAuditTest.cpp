/*
 * Enters an owner, an application with two executables and a licence through the maintenance
 * functions, then lists files of those names as found and runs the licence match for two clients.
 * The database is the only link between the two halves, and no SQL is written here, so a change in
 * how names are stored or in how they are matched shows up as a failure. The session is shared
 * state that the test fills and the fixture resets.
 */
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "licence/MatchExecutables.h"
#include "maintenance/ApplicationRecords.h"
#include "maintenance/LicenceRecords.h"
#include "maintenance/OwnerRecords.h"
#include "maintenance/SaveMarker.h"
#include "shell/ScanSession.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace telva::maintenance {
namespace {

// What the maintenance statements store is what the audit of a disc reads.
class MaintainedCatalogueAuditTest : public test::DatabaseTest {
protected:
    void TearDown() override
    {
        // Session() outlives the test, so the found files and the client code would otherwise be
        // carried into the next one.
        Session() = ScanSession();
        test::DatabaseTest::TearDown();
    }
    // A failed ASSERT leaves only this helper: the test would go on with the file missing from the
    // found list.
    void AddFound(const QString& name)
    {
        const QString real = QDir(HomeFolder()).filePath(QStringLiteral("disc/") + name);
        QDir().mkpath(QFileInfo(real).path());
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("MZ");
        Session().FoundFiles.Append(real);
    }

    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
};

TEST_P(MaintainedCatalogueAuditTest, AnApplicationAndALicenceEnteredHereAreFoundForTheRightClient)
{
    ASSERT_FALSE(SaveNameGrid(OwnerWriter, {{QString(), QStringLiteral("Acme"), MarkerInsert()}}, {}).Failure);
    const QString owner = LoadOwners().Rows.value(0).Id;
    // The application is typed as Acme's Burner and stored as Acmes Burner, which is the spelling
    // the licence below has to give.
    const ApplicationSaveOutcome app
        = AddApplication({QStringLiteral("Acme's Burner"), owner, QString(), true, false},
                         {{QString(), QStringLiteral("BURN.EXE"), QStringLiteral("burner"), MarkerInsert()},
                          {QString(), QStringLiteral("BURNHELP.EXE"), QStringLiteral("help"), MarkerInsert()}});
    ASSERT_FALSE(app.Failure);
    ASSERT_FALSE(AddLicence({QStringLiteral("7"), QStringLiteral("Acmes Burner"), true, {}, {}}).Failure);

    AddFound(QStringLiteral("burn.exe"));
    AddFound(QStringLiteral("burnhelp.exe"));
    // Only client 7 holds the licence, so the same two files must form one licensed group for 7
    // and one unlicensed group for 8. The files are lower case and the catalogue names upper case,
    // so the match must ignore case.
    for (const auto& [client, licensed] :
         {std::pair {QStringLiteral("7"), true}, std::pair {QStringLiteral("8"), false}}) {
        SCOPED_TRACE(client.toStdString());
        Session().CurrentClientCode = client;
        const LicenceAuditOutcome outcome = MatchExecutables(Session(), Session().CurrentClientCode);
        ASSERT_TRUE(outcome.Succeeded()) << outcome.Error.toStdString();
        const QList<ApplicationGroup>& groups
            = licensed ? outcome.Result.LicensedGroups : outcome.Result.UnlicensedGroups;
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(groups[0].AppName, QStringLiteral("Acmes Burner"));
        EXPECT_EQ(groups[0].Executables.size(), 2);
        EXPECT_TRUE((licensed ? outcome.Result.UnlicensedGroups : outcome.Result.LicensedGroups).isEmpty());
        EXPECT_TRUE(outcome.Result.UnknownPrograms.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, MaintainedCatalogueAuditTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva::maintenance
