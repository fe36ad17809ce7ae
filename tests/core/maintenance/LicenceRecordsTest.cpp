/*
 * Checks which applications can be licensed to a client and how licences are added, edited, listed
 * and deleted, on each database engine. Licences are saved with the application's name, which the
 * save turns into an id, so the tests insert applications first and compare the stored id with the
 * one AddApp returned. Stored rows are read back with plain SQL, because the dates and the
 * permanent flag follow rules that the save outcome does not show.
 */
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "db/Values.h"
#include "maintenance/LicenceRecords.h"

#include <gtest/gtest.h>

namespace telva::maintenance {
namespace {

class LicenceRecordsTest : public test::DatabaseTest {
protected:
    // The defaults describe an application that needs a licence per client, the kind that can be
    // offered. The owner is fixed at 1 without an owner row being added here. The id returned is
    // the highest in the table, which is the new row as long as ids grow.
    QString AddApp(const QString& name, bool requiresLicense = true, bool perMedia = false)
    {
        EXPECT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_OWNER, APP_REQUIRES_LICENSE, "
                                           "APP_LICENSE_PER_MEDIA) VALUES (?, 1, ?, ?)"),
                            {name, db::BoolParameter(requiresLicense), db::BoolParameter(perMedia)}),
                  QString());
        return Db().Value(QStringLiteral("SELECT MAX(APP_ID) FROM TELVA_APPS")).toString();
    }
    // The tests address these columns by position: 0 client, 1 application, 2 date added, 3 valid
    // from, 4 valid to, 5 permanent. Changing the order of the query means changing those numbers
    // too.
    QList<QVariantList> Licences()
    {
        return Db().Select(QStringLiteral("SELECT LICENSE_CLIENT, LICENSE_APP, LICENSE_DATE_ADDED, LICENSE_VALID_FROM, "
                                          "LICENSE_VALID_TO, LICENSE_PERMINANT FROM TELVA_LICENSES ORDER BY LICENSE_ID"));
    }

    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
};

// "Free" needs no licence and "Per product" is licensed per media, so neither is offered. The
// other two are added out of order to show that the list is sorted by name.
TEST_P(LicenceRecordsTest, OffersOnlyApplicationsNeedingALicencePerClient)
{
    AddApp(QStringLiteral("Zed"));
    AddApp(QStringLiteral("Per product"), true, true);
    AddApp(QStringLiteral("Free"), false, false);
    AddApp(QStringLiteral("Able"));
    const LoadResult<QString> names = ListLicensableApplications();
    ASSERT_FALSE(names.Failure);
    EXPECT_EQ(names.Rows, (QList<QString>{QStringLiteral("Able"), QStringLiteral("Zed")}));
}

TEST_P(LicenceRecordsTest, AddingStoresAPermanentLicenceWithoutDatesTwiceOnTwoSaves)
{
    const QString app = AddApp(QStringLiteral("App"));
    // The dates are filled in although the licence is permanent. They must be dropped on saving,
    // so both date columns are expected to be null.
    const LicenceFields fields{QStringLiteral("7"), QStringLiteral("App"), true, QDate(2020, 1, 1), QDate(2021, 1, 1)};
    EXPECT_FALSE(AddLicence(fields).Failure);
    // The same fields are saved a second time on purpose. There is no check for duplicates, so a
    // second row appears.
    EXPECT_FALSE(AddLicence(fields).Failure);
    const QList<QVariantList> licences = Licences();
    ASSERT_EQ(licences.size(), 2);
    for (const QVariantList& licence : licences) {
        EXPECT_EQ(licence[0].toString(), QStringLiteral("7"));
        EXPECT_EQ(licence[1].toString(), app);
        EXPECT_EQ(db::ToDate(licence[2]), QDate::currentDate());
        EXPECT_TRUE(licence[3].isNull());
        EXPECT_TRUE(licence[4].isNull());
        EXPECT_TRUE(db::ToBool(licence[5]));
    }
}

TEST_P(LicenceRecordsTest, EditingWritesDatesOnlyForALicenceThatIsNotPermanent)
{
    const QString first = AddApp(QStringLiteral("First"));
    const QString second = AddApp(QStringLiteral("Second"));
    // Inserted directly so that the date added lies in the past. An edit that stamped the current
    // date would then show.
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP, LICENSE_DATE_ADDED, "
                                       "LICENSE_VALID_FROM, LICENSE_VALID_TO, LICENSE_PERMINANT) VALUES (?, ?, ?, ?, ?, ?)"),
                        {QStringLiteral("3"), first.toLongLong(), db::DateParameter(QDate(2019, 5, 6)),
                         db::DateParameter(QDate(2020, 1, 1)), db::DateParameter(QDate(2020, 12, 31)),
                         db::BoolParameter(false)}),
              QString());
    const QString id = Db().Value(QStringLiteral("SELECT LICENSE_ID FROM TELVA_LICENSES")).toString();
    // The load turns the stored application id back into a name, which is the form an update
    // expects.
    LicenceLoad load = LoadLicence(id);
    ASSERT_TRUE(load.Licence);
    EXPECT_EQ(load.Licence->AppName, QStringLiteral("First"));
    EXPECT_EQ(load.Licence->ValidFrom, QDate(2020, 1, 1));
    EXPECT_FALSE(load.Licence->Permanent);

    EXPECT_FALSE(UpdateLicence(id, {QStringLiteral("3"), QStringLiteral("Second"), false, load.Licence->ValidFrom,
                                    load.Licence->ValidTo})
                     .Failure);
    QList<QVariantList> licences = Licences();
    // The update was given the name "Second" and must store that application's id. The date added
    // stays as it was.
    EXPECT_EQ(licences[0][1].toString(), second);
    EXPECT_EQ(db::ToDate(licences[0][2]), QDate(2019, 5, 6));
    EXPECT_EQ(db::ToDate(licences[0][3]), QDate(2020, 1, 1));
    EXPECT_EQ(db::ToDate(licences[0][4]), QDate(2020, 12, 31));

    // A permanent licence keeps whatever dates it had.
    EXPECT_FALSE(UpdateLicence(id, {QStringLiteral("3"), QStringLiteral("First"), true, {}, {}}).Failure);
    licences = Licences();
    EXPECT_EQ(licences[0][1].toString(), first);
    // The update passed empty dates, yet the old end date is still there. Date columns are left
    // out of the update for a permanent licence and are not cleared.
    EXPECT_EQ(db::ToDate(licences[0][4]), QDate(2020, 12, 31));
    EXPECT_TRUE(db::ToBool(licences[0][5]));
}

// Names need not be unique. Of two applications called "Twin", the licence goes to the one added
// first.
TEST_P(LicenceRecordsTest, ARepeatedNameLicencesTheFirstApplicationAndAMissingOneNothing)
{
    const QString first = AddApp(QStringLiteral("Twin"));
    AddApp(QStringLiteral("Twin"));
    EXPECT_FALSE(AddLicence({QStringLiteral("1"), QStringLiteral("Twin"), true, {}, {}}).Failure);
    EXPECT_EQ(Licences().at(0).at(1).toString(), first);
    // An unknown name is reported through ApplicationMissing and stores nothing, so the one
    // licence from before remains alone.
    const LicenceSaveOutcome missing = AddLicence({QStringLiteral("1"), QStringLiteral("Nothing"), true, {}, {}});
    EXPECT_TRUE(missing.ApplicationMissing);
    EXPECT_EQ(Licences().size(), 1);
}

TEST_P(LicenceRecordsTest, ListsTheClientsLicencesByApplicationNameWithoutThoseOfDeletedApplications)
{
    AddApp(QStringLiteral("Zed"));
    AddApp(QStringLiteral("Able"));
    const QString gone = AddApp(QStringLiteral("Gone"));
    // The licences are added while "Gone" still exists, because saving looks the application up by
    // name. Its row is deleted afterwards, which leaves a licence without an application.
    for (const QString& name : {QStringLiteral("Zed"), QStringLiteral("Able"), QStringLiteral("Gone")})
        AddLicence({QStringLiteral("5"), name, true, {}, {}});
    AddLicence({QStringLiteral("6"), QStringLiteral("Zed"), true, {}, {}});
    ASSERT_EQ(Db().Exec(QStringLiteral("DELETE FROM TELVA_APPS WHERE APP_ID = ?"), {gone.toLongLong()}), QString());

    LoadResult<NameRecord> list = ListClientLicences(QStringLiteral("5"));
    ASSERT_FALSE(list.Failure);
    // Client 5 has three licences, but the one whose application was deleted has no name to show
    // and is left out.
    ASSERT_EQ(list.Rows.size(), 2);
    EXPECT_EQ(list.Rows[0].Name, QStringLiteral("Able"));
    EXPECT_EQ(list.Rows[1].Name, QStringLiteral("Zed"));
    // The id in a listed row is the licence's, while its name is the application's. Deleting "Zed"
    // for client 5 therefore leaves client 6's licence for the same application in place.
    EXPECT_FALSE(DeleteLicence(list.Rows[1].Id));
    list = ListClientLicences(QStringLiteral("5"));
    ASSERT_EQ(list.Rows.size(), 1);
    EXPECT_EQ(ListClientLicences(QStringLiteral("6")).Rows.size(), 1);
    // An id without a stored licence gives a load with no licence in it.
    EXPECT_FALSE(LoadLicence(QStringLiteral("999999")).Licence);
}

// Repeats each test for every engine returned by the test support, so date and boolean values are
// checked in each engine's own storage form.
INSTANTIATE_TEST_SUITE_P(Engines, LicenceRecordsTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva::maintenance
