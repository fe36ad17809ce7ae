/*
 * Checks how applications and their component rows are added, loaded, edited, deleted and listed,
 * against each database engine the test support offers. The tests go through the maintenance
 * functions and then read the tables with plain SQL, so a save is judged by what was stored and
 * not by its outcome alone. Component rows carry a marker and an id: loading yields rows marked
 * for update, and new rows are appended with the insert marker and an empty id. Rows that a test
 * needs in a state the functions would not produce are inserted directly.
 */
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "db/Values.h"
#include "maintenance/ApplicationRecords.h"
#include "maintenance/SaveMarker.h"

#include <gtest/gtest.h>

namespace telva::maintenance {
namespace {

// Adds helpers for owner rows and for reading components back to the database fixture. The tests
// below work on the whole table, for example by expecting exactly one application, so they depend
// on starting without applications of their own.
class ApplicationRecordsTest : public test::DatabaseTest {
protected:
    // Returns the new owner's id as text, the form ApplicationFields takes. The highest id is
    // taken to be the row just inserted, which holds as long as ids grow and nothing else adds
    // owners in between.
    QString AddOwner(const QString& name)
    {
        EXPECT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_OWNERS (OWNER_NAME) VALUES (?)"), {name}), QString());
        return Db().Value(QStringLiteral("SELECT MAX(OWNER_ID) FROM TELVA_OWNERS")).toString();
    }
    // Reads the name and description of an application's components in order of id, so the
    // expected lists can be written in the order the rows were inserted.
    QList<QVariantList> Components(const QString& appId)
    {
        return Db().Select(
            QStringLiteral("SELECT EXE_NAME, EXE_DESCRIPTION FROM TELVA_APP_COMPONENTS WHERE EXE_APP = ? ORDER BY EXE_ID"),
            {appId.toLongLong()});
    }

    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
};

// Apostrophes are removed from the name, the web address and the component texts before they are
// stored: "Disc 'Burner'" becomes "Disc Burner".
TEST_P(ApplicationRecordsTest, AddingStoresTheApplicationWithoutApostrophesAndEveryComponentUnderItsNewId)
{
    const QString owner = AddOwner(QStringLiteral("Acme"));
    const ApplicationFields fields{QStringLiteral("Disc 'Burner'"), owner, QStringLiteral("http://acme/it's"), true,
                                   false};
    // The second component carries the update marker although it has no stored row yet. It is
    // expected in the table all the same, so adding an application must insert each component
    // whatever its marker says.
    const ApplicationSaveOutcome outcome =
        AddApplication(fields, {{QString(), QStringLiteral("BURN.EXE"), QStringLiteral("Acme's burner"), MarkerInsert()},
                                {QString(), QStringLiteral("x');DROP TABLE TELVA_APPS;--"), QStringLiteral("d"),
                                 MarkerUpdate()}});
    // Failure and HeaderMissing are checked first, since the id in the outcome is used for the
    // reads that follow.
    ASSERT_FALSE(outcome.Failure);
    ASSERT_FALSE(outcome.HeaderMissing);
    const QList<QVariantList> apps = Db().Select(
        QStringLiteral("SELECT APP_ID, APP_NAME, APP_OWNER, APP_WEB_LICENSE, APP_DATE_EDITED, APP_REQUIRES_LICENSE, "
                       "APP_LICENSE_PER_MEDIA FROM TELVA_APPS"));
    // The statement in the second component's name must not run. If it did, this table would be
    // gone.
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0][0].toString(), outcome.AppId);
    EXPECT_EQ(apps[0][1].toString(), QStringLiteral("Disc Burner"));
    EXPECT_EQ(apps[0][2].toString(), owner);
    EXPECT_EQ(apps[0][3].toString(), QStringLiteral("http://acme/its"));
    EXPECT_EQ(db::ToDate(apps[0][4]), QDate::currentDate());
    EXPECT_TRUE(db::ToBool(apps[0][5]));
    EXPECT_FALSE(db::ToBool(apps[0][6]));
    // Apart from the apostrophe, the text is stored unchanged, semicolons and dashes included.
    // Both rows hang on the id the outcome reported.
    EXPECT_EQ(Components(outcome.AppId),
              (QList<QVariantList>{{QStringLiteral("BURN.EXE"), QStringLiteral("Acmes burner")},
                                   {QStringLiteral("x);DROP TABLE TELVA_APPS;--"), QStringLiteral("d")}}));
}

// The id returned by a save must come from its own insert. Finding it by name would be ambiguous
// here, because three rows end up being called "Same".
TEST_P(ApplicationRecordsTest, TheNewIdIsTheRowJustAddedWhenAnotherApplicationHasTheSameName)
{
    const QString owner = AddOwner(QStringLiteral("Acme"));
    const ApplicationFields fields{QStringLiteral("Same"), owner, QString(), true, false};
    const ApplicationSaveOutcome first =
        AddApplication(fields, {{QString(), QStringLiteral("ONE.EXE"), QStringLiteral("one"), MarkerInsert()}});
    // A later row of the same name with a lower id than a look-up by name would expect.
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_APPS (APP_ID, APP_NAME, APP_OWNER) VALUES (?, ?, ?)"),
                        {first.AppId.toLongLong() + 100, QStringLiteral("Same"), owner.toLongLong()}),
              QString());
    // With a first id of 1, the row inserted by hand has id 101. Components saved now must go
    // neither to 1 nor to 101 but to the row this call creates.
    const ApplicationSaveOutcome second =
        AddApplication(fields, {{QString(), QStringLiteral("TWO.EXE"), QStringLiteral("two"), MarkerInsert()}});
    ASSERT_FALSE(first.Failure);
    ASSERT_FALSE(second.Failure);
    EXPECT_NE(second.AppId, first.AppId);
    // Reading both lists shows that the second save neither added to nor replaced the first
    // application's components.
    EXPECT_EQ(Components(first.AppId), (QList<QVariantList>{{QStringLiteral("ONE.EXE"), QStringLiteral("one")}}));
    EXPECT_EQ(Components(second.AppId), (QList<QVariantList>{{QStringLiteral("TWO.EXE"), QStringLiteral("two")}}));
}

TEST_P(ApplicationRecordsTest, EditingRewritesTheFieldsInsertsNewComponentsAndKeepsTheDate)
{
    const QString owner = AddOwner(QStringLiteral("Acme"));
    const QString other = AddOwner(QStringLiteral("Other"));
    // Inserted directly because AddApplication stamps the current date. The test needs an old date
    // to show that an edit leaves it alone.
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_OWNER, APP_DATE_EDITED, "
                                       "APP_REQUIRES_LICENSE, APP_LICENSE_PER_MEDIA) VALUES (?, ?, ?, ?, ?)"),
                        {QStringLiteral("Old"), owner.toLongLong(), db::DateParameter(QDate(2001, 2, 3)),
                         db::BoolParameter(true), db::BoolParameter(false)}),
              QString());
    const QString appId = Db().Value(QStringLiteral("SELECT APP_ID FROM TELVA_APPS")).toString();
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME, EXE_DESCRIPTION) "
                                       "VALUES (?, ?, ?)"),
                        {appId.toLongLong(), QStringLiteral("OLD.EXE"), QStringLiteral("old")}),
              QString());

    // Loading before editing supplies the component ids and markers that the update relies on,
    // just as a caller would get them.
    ApplicationLoad load = LoadApplication(appId);
    ASSERT_FALSE(load.Failure);
    ASSERT_TRUE(load.Application.Found);
    EXPECT_EQ(load.Application.OwnerName, QStringLiteral("Acme"));
    ASSERT_EQ(load.Application.Components.size(), 1);
    EXPECT_EQ(load.Application.Components[0].Marker, MarkerUpdate());

    // Works on a copy of the loaded rows, so the first one keeps its id and update marker while
    // its name changes. The appended row has no id and the insert marker, and so becomes a new
    // row.
    QList<ComponentRow> components = load.Application.Components;
    components[0].Name = QStringLiteral("NEW'.EXE");
    components.append({QString(), QStringLiteral("ADDED.EXE"), QStringLiteral("added"), MarkerInsert()});
    const ApplicationSaveOutcome outcome = UpdateApplication(
        appId, {QStringLiteral("New'name"), other, QStringLiteral("www.x"), true, true}, components);
    ASSERT_FALSE(outcome.Failure);
    load = LoadApplication(appId);
    EXPECT_EQ(load.Application.Fields.Name, QStringLiteral("Newname"));
    EXPECT_EQ(load.Application.Fields.OwnerId, other);
    EXPECT_EQ(load.Application.Fields.WebLicense, QStringLiteral("www.x"));
    EXPECT_TRUE(load.Application.Fields.PerMedia);
    // The edit changed name, owner, address and per-media flag, but the date is still the one
    // inserted above.
    EXPECT_EQ(load.Application.DateEdited, QDate(2001, 2, 3));
    // The first row took its new name without the apostrophe and kept the description "old". There
    // are two rows in all, so the update did not store a second copy of the edited component.
    EXPECT_EQ(Components(appId), (QList<QVariantList>{{QStringLiteral("NEW.EXE"), QStringLiteral("old")},
                                                      {QStringLiteral("ADDED.EXE"), QStringLiteral("added")}}));
}

// A missing owner must not hide the application, so the load can't depend on finding a matching
// owner row. An application that is missing itself is reported through Found being false.
TEST_P(ApplicationRecordsTest, AnApplicationWhoseOwnerIsGoneLoadsWithoutOwnerAndAMissingOneIsNotFound)
{
    const QString owner = AddOwner(QStringLiteral("Gone"));
    const ApplicationSaveOutcome added = AddApplication({QStringLiteral("App"), owner, QString(), true, false}, {});
    ASSERT_EQ(Db().Exec(QStringLiteral("DELETE FROM TELVA_OWNERS")), QString());
    const ApplicationLoad load = LoadApplication(added.AppId);
    ASSERT_FALSE(load.Failure);
    EXPECT_TRUE(load.Application.Found);
    // The owner name has no value here, which a caller can tell apart from an owner whose name is
    // empty.
    EXPECT_FALSE(load.Application.OwnerName);
    EXPECT_TRUE(load.Application.Components.isEmpty());

    // The table holds a single application, so the next id up belongs to none.
    EXPECT_FALSE(LoadApplication(QString::number(added.AppId.toLongLong() + 1)).Application.Found);
}

// Deleting a component takes effect at once, without a later UpdateApplication. Deleting the
// application removes its own row and leaves component rows behind.
TEST_P(ApplicationRecordsTest, DeletingAnApplicationLeavesItsComponentsAndDeletingAComponentIsImmediate)
{
    const QString owner = AddOwner(QStringLiteral("Acme"));
    const ApplicationSaveOutcome added = AddApplication(
        {QStringLiteral("App"), owner, QString(), true, false},
        {{QString(), QStringLiteral("A.EXE"), QStringLiteral("a"), MarkerInsert()},
         {QString(), QStringLiteral("B.EXE"), QStringLiteral("b"), MarkerInsert()}});
    const QList<ComponentRow> loaded = LoadApplication(added.AppId).Application.Components;
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_FALSE(DeleteComponent(loaded[0].Id));
    EXPECT_EQ(Components(added.AppId), (QList<QVariantList>{{QStringLiteral("B.EXE"), QStringLiteral("b")}}));
    EXPECT_FALSE(DeleteApplication(added.AppId));
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APPS")), 0);
    // A.EXE was deleted on its own before, so the one row left is B.EXE, which still refers to the
    // deleted application.
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APP_COMPONENTS")), 1);
}

// The name "''" is not empty as given but becomes so once the apostrophes are removed, and the
// database then refuses it. Rows are stored in order, so A.EXE stays, the second row fails and
// C.EXE is never reached.
TEST_P(ApplicationRecordsTest, AComponentWithoutNameStopsTheSaveAsAConstraintFailureWithTheRowsBeforeStored)
{
    const QString owner = AddOwner(QStringLiteral("Acme"));
    const ApplicationSaveOutcome outcome =
        AddApplication({QStringLiteral("App"), owner, QString(), true, false},
                       {{QString(), QStringLiteral("A.EXE"), QStringLiteral("a"), MarkerInsert()},
                        {QString(), QStringLiteral("''"), QStringLiteral("b"), MarkerInsert()},
                        {QString(), QStringLiteral("C.EXE"), QStringLiteral("c"), MarkerInsert()}});
    ASSERT_TRUE(outcome.Failure);
    EXPECT_EQ(outcome.Failure->Kind, FailureKind::Constraint);
    // The outcome carries the application's id even though the save failed, because the
    // application row was stored before its components.
    EXPECT_EQ(Components(outcome.AppId), (QList<QVariantList>{{QStringLiteral("A.EXE"), QStringLiteral("a")}}));
    // For a constraint failure the message is the text supplied by the caller, not the database's
    // own description.
    const std::optional<Message> message = SaveFailureMessage(
        *outcome.Failure, QStringLiteral("All application component fields must be completed before saving."));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, QStringLiteral("All application component fields must be completed before saving."));
}

// The names are added in reverse order, so a list in order of insertion would fail.
TEST_P(ApplicationRecordsTest, ListsApplicationsByName)
{
    const QString owner = AddOwner(QStringLiteral("Acme"));
    AddApplication({QStringLiteral("Zed"), owner, QString(), true, false}, {});
    AddApplication({QStringLiteral("Able"), owner, QString(), true, false}, {});
    const LoadResult<NameRecord> list = ListApplications();
    ASSERT_FALSE(list.Failure);
    ASSERT_EQ(list.Rows.size(), 2);
    EXPECT_EQ(list.Rows[0].Name, QStringLiteral("Able"));
    EXPECT_EQ(list.Rows[1].Name, QStringLiteral("Zed"));
}

// Runs each test of the suite once per engine, with the engine in the test's name. Expectations
// therefore have to hold on all of them.
INSTANTIATE_TEST_SUITE_P(Engines, ApplicationRecordsTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva::maintenance
