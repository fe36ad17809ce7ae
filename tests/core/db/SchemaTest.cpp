/*
 * Runs the schema check, the creation of missing tables and the value conversions against a real
 * database of each engine. SetUp opens the program's connection; the tests then change tables or
 * rows, partly through Db() and partly through Run, and look at what CheckSchema,
 * CreateMissingTables or a query gives. Run turns a failed execution into text, so statements
 * meant to be refused are checked the same way as those meant to pass. The round-trip tests write
 * with BoolParameter and DateParameter and read with ToBool, ToDate and NullToEmpty, so each pair
 * is tested through the driver in between.
 */
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Schema.h"
#include "db/Values.h"
#include "shell/FileHelpers.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace telva::db {
namespace {

// Each case runs on a connection opened the program's way.
class SchemaTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before a connection is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(OpenDatabase());
    }
    void TearDown() override
    {
        // TearDown runs even after a skipped or failed SetUp, when there may be no connection to
        // close.
        if (DbConnection().isValid()) {
            EXPECT_TRUE(CloseDatabase());
        }
        test::DatabaseTest::TearDown();
    }

    // Runs a statement; gives the SQLSTATE when it fails, empty when it runs.
    static QString Run(const QString& statement, const QVariantList& values)
    {
        QSqlQuery query(DbConnection());
        // ASSERT cannot be used in a function that returns a value, so a failed prepare is
        // recorded and the run goes on.
        EXPECT_TRUE(query.prepare(statement)) << statement.toStdString();
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (query.exec())
            return {};
        const QString state = SqlStateOf(query);
        // An empty result means success, so a failure without an SQLSTATE needs some text of its
        // own.
        return state.isEmpty() ? QStringLiteral("(no SQLSTATE)") : state;
    }

    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
};

TEST_P(SchemaTest, CreatesEveryTableAndLeavesExistingOnesAndTheirRowsAlone)
{
    // The schema is already complete once SetUp is through, so the call below meets only existing
    // tables.
    EXPECT_TRUE(CheckSchema(DbConnection()).IsComplete());
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"), {QStringLiteral("Kept")}),
              QString());
    // An empty text means no error. Running it over existing tables must neither fail nor touch
    // the row just added.
    EXPECT_EQ(CreateMissingTables(DbConnection()), QString());
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_CLIENTS")), 1);
}

TEST_P(SchemaTest, CreatesOnlyTheMissingTable)
{
    ASSERT_EQ(Db().Exec(QStringLiteral("DROP TABLE TELVA_LICENSES")), QString());
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME) VALUES (?)"), {QStringLiteral("Kept")}),
              QString());
    SchemaStatus status = CheckSchema(DbConnection());
    EXPECT_EQ(status.MissingTables, QStringList{QStringLiteral("TELVA_LICENSES")});
    // A missing table is reported once, as a table, and not again through each of its columns.
    EXPECT_TRUE(status.MissingColumns.isEmpty());

    EXPECT_EQ(CreateMissingTables(DbConnection()), QString());
    EXPECT_TRUE(CheckSchema(DbConnection()).IsComplete());
    // The row in TELVA_APPS shows that only the dropped table was made anew.
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APPS")), 1);
}

// The index of the audit's runs comes with the tables, and with the next init where it is missing;
// dropping it succeeds only while it is there.
TEST_P(SchemaTest, IndexesTheAuditsRunsAndAddsTheIndexWhereItIsMissing)
{
    ASSERT_EQ(Db().Exec(QStringLiteral("DROP INDEX TELVA_APP_RESULTS_RUN")), QString());
    // Tests the probe itself: if dropping an absent index succeeded, the last drop would prove
    // nothing about the index being back.
    EXPECT_NE(Db().Exec(QStringLiteral("DROP INDEX TELVA_APP_RESULTS_RUN")), QString());
    EXPECT_EQ(CreateMissingTables(DbConnection()), QString());
    EXPECT_EQ(Db().Exec(QStringLiteral("DROP INDEX TELVA_APP_RESULTS_RUN")), QString());
}

TEST_P(SchemaTest, NamesAMissingColumn)
{
    ASSERT_EQ(Db().Exec(QStringLiteral("ALTER TABLE TELVA_APPS DROP COLUMN APP_WEB_LICENSE")), QString());
    const SchemaStatus status = CheckSchema(DbConnection());
    EXPECT_TRUE(status.MissingTables.isEmpty());
    // A missing column is named as table, dot, column, and its table does not count as missing.
    EXPECT_EQ(status.MissingColumns, QStringList{QStringLiteral("TELVA_APPS.APP_WEB_LICENSE")});
    EXPECT_FALSE(status.IsComplete());
}

// The table and key names are put into the SELECT as text, since identifiers cannot be bound as
// parameters.
struct KeyedTable {
    const char* table;
    const char* key;
    const char* insert; // one row, the key left out
};

const KeyedTable kKeyedTables[] = {
    {"TELVA_CLIENTS", "CLIENT_ID", "INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES ('A')"},
    {"TELVA_OWNERS", "OWNER_ID", "INSERT INTO TELVA_OWNERS (OWNER_NAME) VALUES ('A')"},
    {"TELVA_APPS", "APP_ID", "INSERT INTO TELVA_APPS (APP_NAME) VALUES ('A')"},
    {"TELVA_APP_COMPONENTS", "EXE_ID", "INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME) VALUES (1, 'A.EXE')"},
    {"TELVA_LICENSES", "LICENSE_ID", "INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP) VALUES ('1', 1)"},
};

TEST_P(SchemaTest, TheDatabaseAssignsTheIdentifiers)
{
    for (const KeyedTable& table : kKeyedTables) {
        SCOPED_TRACE(table.table);
        // Identical rows twice: only the key tells them apart.
        ASSERT_EQ(Run(QLatin1String(table.insert), {}), QString());
        ASSERT_EQ(Run(QLatin1String(table.insert), {}), QString());
        const QList<QVariantList> rows = Db().Select(QStringLiteral("SELECT ") + QLatin1String(table.key)
                                                     + QStringLiteral(" FROM ") + QLatin1String(table.table)
                                                     + QStringLiteral(" ORDER BY ") + QLatin1String(table.key));
        // Exactly two rows are expected, so the table must have been empty before the two inserts.
        ASSERT_EQ(rows.size(), 2);
        EXPECT_FALSE(rows[0][0].isNull());
        // The rows are already sorted by key, so this fails just when both keys are equal.
        EXPECT_LT(rows[0][0].toLongLong(), rows[1][0].toLongLong());
    }
}

struct NameColumn {
    const char* column;
    const char* insert; // the name is the only parameter
};

const NameColumn kNameColumns[] = {
    {"CLIENT_NAME", "INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"},
    {"OWNER_NAME", "INSERT INTO TELVA_OWNERS (OWNER_NAME) VALUES (?)"},
    {"APP_NAME", "INSERT INTO TELVA_APPS (APP_NAME) VALUES (?)"},
    {"EXE_NAME", "INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME, EXE_DESCRIPTION) VALUES (1, ?, 'Setup')"},
};

// The save screens report class 23 as "general failure": a row left unfilled must give it.
TEST_P(SchemaTest, NameColumnsRefuseNullAndEmptyTextWithAConstraintViolation)
{
    for (const NameColumn& name : kNameColumns) {
        SCOPED_TRACE(name.column);
        const QString insert = QLatin1String(name.insert);
        // A null QVariant of string type is bound as a database null.
        const QString nullState = Run(insert, {QVariant(QMetaType::fromType<QString>())});
        EXPECT_TRUE(IsConstraintViolation(nullState)) << nullState.toStdString();
        // This QString is empty but not null, so it reaches the database as '' and tests a
        // different refusal from the null above.
        const QString emptyState = Run(insert, {QString(QLatin1String(""))});
        EXPECT_TRUE(IsConstraintViolation(emptyState)) << emptyState.toStdString();
        // The same statement passes with a real name, which shows that the refusals came from the
        // value and not from the statement.
        EXPECT_EQ(Run(insert, {QStringLiteral("O'Brien's SETUP.EXE")}), QString());
    }
    // The apostrophe must come back as it was written.
    EXPECT_EQ(Db().Value(QStringLiteral("SELECT CLIENT_NAME FROM TELVA_CLIENTS")).toString(),
              QStringLiteral("O'Brien's SETUP.EXE"));
}

TEST_P(SchemaTest, BooleansRoundTripAndSelect)
{
    struct Flags {
        const char* name;
        bool requiresLicense;
        bool perMedia;
    };
    // All four combinations occur. "Requires" and "PerMedia" mirror each other, so two swapped
    // columns would be noticed.
    const Flags applications[] = {{"Both", true, true}, {"Requires", true, false}, {"PerMedia", false, true},
                                  {"Neither", false, false}};
    for (const Flags& flags : applications) {
        ASSERT_EQ(Run(QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_REQUIRES_LICENSE, APP_LICENSE_PER_MEDIA) "
                                     "VALUES (?, ?, ?)"),
                      {QLatin1String(flags.name), BoolParameter(flags.requiresLicense), BoolParameter(flags.perMedia)}),
                  QString());
    }
    for (const Flags& flags : applications) {
        SCOPED_TRACE(flags.name);
        QSqlQuery query(DbConnection());
        ASSERT_TRUE(query.prepare(QStringLiteral(
            "SELECT APP_REQUIRES_LICENSE, APP_LICENSE_PER_MEDIA FROM TELVA_APPS WHERE APP_NAME = ?")));
        query.addBindValue(QLatin1String(flags.name));
        ASSERT_TRUE(query.exec());
        ASSERT_TRUE(query.next());
        // The value goes through ToBool in whatever form the driver returns it; the message shows
        // that form on failure.
        EXPECT_EQ(ToBool(query.value(0)), flags.requiresLicense) << query.value(0).toString().toStdString();
        EXPECT_EQ(ToBool(query.value(1)), flags.perMedia) << query.value(1).toString().toStdString();
    }
    // The licence entry's list: needs a licence, not licensed per product.
    QSqlQuery query(DbConnection());
    ASSERT_TRUE(query.prepare(QStringLiteral(
        "SELECT APP_NAME FROM TELVA_APPS WHERE APP_REQUIRES_LICENSE = ? AND APP_LICENSE_PER_MEDIA = ? ORDER BY APP_NAME")));
    // Booleans are compared in the condition here, so the bound form must match the stored one. Of
    // the four rows only "Requires" has true and false in this order.
    query.addBindValue(BoolParameter(true));
    query.addBindValue(BoolParameter(false));
    ASSERT_TRUE(query.exec());
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    EXPECT_EQ(names, QStringList{QStringLiteral("Requires")});
}

TEST_P(SchemaTest, DatesRoundTripAndEmptyValidityReadsAsEmptyText)
{
    // The three dates differ in day, month and year, so a mix-up between the columns cannot go
    // unnoticed; this one is a leap day.
    const QDate added(2024, 2, 29);
    const QDate from(1999, 12, 31);
    const QDate to(2038, 1, 19);
    const QString insert = QStringLiteral(
        "INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP, LICENSE_DATE_ADDED, LICENSE_VALID_FROM, "
        "LICENSE_VALID_TO, LICENSE_PERMINANT) VALUES (?, ?, ?, ?, ?, ?)");
    ASSERT_EQ(Run(insert, {QStringLiteral("1"), 1, DateParameter(added), DateParameter(from), DateParameter(to),
                           BoolParameter(false)}),
              QString());
    // A permanent licence: the validity dates are left out, as the licence entry does.
    ASSERT_EQ(Run(QStringLiteral("INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP, LICENSE_DATE_ADDED, "
                                 "LICENSE_PERMINANT) VALUES (?, ?, ?, ?)"),
                  {QStringLiteral("2"), 1, DateParameter(added), BoolParameter(true)}),
              QString());
    // And one written with empty dates bound.
    ASSERT_EQ(Run(insert, {QStringLiteral("3"), 1, DateParameter(added), DateParameter(QDate()),
                           DateParameter(QDate()), BoolParameter(true)}),
              QString());

    // The rows are visited once, with next() only, so the query can be forward-only.
    QSqlQuery query(DbConnection());
    query.setForwardOnly(true);
    // Ordering by the assigned key gives the order of insertion, which the reads below rely on:
    // client 1 first, then 2 and 3.
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT LICENSE_CLIENT, LICENSE_DATE_ADDED, LICENSE_VALID_FROM, "
                                          "LICENSE_VALID_TO, LICENSE_PERMINANT FROM TELVA_LICENSES ORDER BY LICENSE_ID")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(ToDate(query.value(1)), added);
    EXPECT_EQ(ToDate(query.value(2)), from);
    EXPECT_EQ(ToDate(query.value(3)), to);
    EXPECT_FALSE(ToBool(query.value(4)));
    // Client 2 had the validity columns left out and client 3 had invalid dates bound; both must
    // read back the same way.
    for (const char* client : {"2", "3"}) {
        SCOPED_TRACE(client);
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QLatin1String(client));
        EXPECT_EQ(ToDate(query.value(1)), added);
        // QString's == does not tell null from empty, so this only requires that no text is there.
        EXPECT_EQ(NullToEmpty(query.value(2)), QString());
        EXPECT_EQ(NullToEmpty(query.value(3)), QString());
        // Without a stored date, ToDate has to give an invalid QDate and not some default day.
        EXPECT_FALSE(ToDate(query.value(2)).isValid());
        EXPECT_TRUE(ToBool(query.value(4)));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SchemaTest, ::testing::ValuesIn(test::DatabaseEngines()), test::EngineParamName);

} // namespace
} // namespace telva::db
