/*
 * Runs the command-line program's db command as a child process and compares its exit codes, its
 * output and the rows it leaves with what is expected. The fixture supplies a database that starts
 * without tables, and the environment that leads the child to it. Cli starts the child and returns
 * a CliRun, after which a test looks into the same database through Db(). The parameterised tests
 * run for the engines the test database offers, while the usage test needs no database. TELVA_CLI
 * must hold the path of the program.
 */
#include "TestDatabase.h"
#include "db/Values.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace telva::cli {
namespace {

using db::Engine;

// Searched for in stderr character for character, so the double space and "Can not" count. A
// change of wording in the program has to be repeated here.
const QString kConnectMessage = QStringLiteral(
    "Could not connect to the TELVA Database.  Database may be deleted or moved, network may be down or ODBC "
    "settings may be incorrect.  Can not continue.");

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The command runs as its own process on the data source named TELVA.
class DbCommandTest : public test::DatabaseTest {
protected:
    // Without tables at the start, check has something to report and init has something to create.
    [[nodiscard]] test::TestDatabase::Schema InitialSchema() const override { return test::TestDatabase::Schema::Empty; }

    // The environment is a parameter so that a test can spoil a single variable and keep the rest
    // of the connection settings.
    CliRun Cli(const QStringList& arguments, const QProcessEnvironment& environment)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("TELVA_CLI"), QStringList{QStringLiteral("db")} + arguments);
        // An expectation, not an assertion, because ASSERT macros can't be used in a function that
        // returns a value.
        EXPECT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString();
        // A crashed child gets -1, which differs from the codes expected in these tests: 0, 64, 65
        // and 69.
        CliRun run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                   QString::fromLocal8Bit(process.readAllStandardOutput()),
                   QString::fromLocal8Bit(process.readAllStandardError())};
        // The password never shows, whatever the command does.
        if (!Db().Password().isEmpty()) {
            // Every string contains the empty string, so without the guard an engine with no
            // password would fail here on each run.
            EXPECT_FALSE(run.out.contains(Db().Password()));
            EXPECT_FALSE(run.err.contains(Db().Password()));
        }
        return run;
    }
    CliRun Cli(const QStringList& arguments) { return Cli(arguments, Db().ProcessEnvironment()); }
};

TEST_P(DbCommandTest, InitCreatesTheMissingTablesAndKeepsExistingRows)
{
    CliRun check = Cli({QStringLiteral("check")});
    // 65 says that the database was reached but its schema is incomplete; a database that can't be
    // reached gives 69.
    EXPECT_EQ(check.exitCode, 65);
    for (const char* table : {"TELVA_CLIENTS", "TELVA_OWNERS", "TELVA_APPS", "TELVA_APP_COMPONENTS", "TELVA_LICENSES",
                              "TELVA_APP_RESULTS"})
        EXPECT_TRUE(check.err.contains(QStringLiteral("missing table ") + QLatin1String(table))) << check.err.toStdString();

    CliRun init = Cli({QStringLiteral("init")});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    check = Cli({QStringLiteral("check")});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();

    // The row goes in between two runs of init. Had the second run dropped and recreated the
    // table, the count below would be 0.
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"), {QStringLiteral("Kept")}),
              QString());
    init = Cli({QStringLiteral("init")});
    EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_CLIENTS")), 1);
}

TEST_P(DbCommandTest, CheckNamesAMissingColumn)
{
    ASSERT_EQ(Cli({QStringLiteral("init")}).exitCode, 0);
    // The table itself stays, so check can only notice this by comparing columns and not just
    // table names.
    ASSERT_EQ(Db().Exec(QStringLiteral("ALTER TABLE TELVA_LICENSES DROP COLUMN LICENSE_VALID_TO")), QString());
    const CliRun check = Cli({QStringLiteral("check")});
    EXPECT_EQ(check.exitCode, 65);
    EXPECT_TRUE(check.err.contains(QStringLiteral("missing column TELVA_LICENSES.LICENSE_VALID_TO")))
        << check.err.toStdString();
    EXPECT_FALSE(check.err.contains(QStringLiteral("missing table")));
}

TEST_P(DbCommandTest, ExampleFillsAnEmptyDatabaseOnce)
{
    ASSERT_EQ(Cli({QStringLiteral("init")}).exitCode, 0);
    const CliRun example = Cli({QStringLiteral("example")});
    ASSERT_EQ(example.exitCode, 0) << example.err.toStdString();

    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_CLIENTS")), 2);
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_OWNERS")), 2);
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APPS")), 3);
    for (const char* names : {"SELECT CLIENT_NAME FROM TELVA_CLIENTS", "SELECT OWNER_NAME FROM TELVA_OWNERS",
                              "SELECT APP_NAME FROM TELVA_APPS"}) {
        for (const QVariantList& row : Db().Select(QLatin1String(names)))
            EXPECT_TRUE(row[0].toString().startsWith(QLatin1String("Example "))) << row[0].toString().toStdString();
    }

    // Per application: does it need a licence, how many licences name it, for whom, its executables.
    int licensedToClientA = 0;
    // Three applications and three counters that must each end at 1: every case has to occur
    // exactly once.
    int licenceHeldByNobody = 0;
    int noLicenceNeeded = 0;
    // The id is compared as text further down, so the two columns need not have the same type.
    const QVariant clientA = Db().Value(QStringLiteral("SELECT CLIENT_ID FROM TELVA_CLIENTS WHERE CLIENT_NAME = ?"),
                                        {QStringLiteral("Example Client A")});
    for (const QVariantList& app : Db().Select(QStringLiteral("SELECT APP_ID, APP_REQUIRES_LICENSE, APP_OWNER, "
                                                              "APP_DATE_EDITED FROM TELVA_APPS"))) {
        const QVariant appId = app[0];
        EXPECT_TRUE(db::ToDate(app[3]).isValid());
        // A count of 1 shows that the owner id points to an existing row.
        EXPECT_EQ(Db().Value(QStringLiteral("SELECT COUNT(*) FROM TELVA_OWNERS WHERE OWNER_ID = ?"), {app[2]}).toInt(), 1);
        const QList<QVariantList> executables =
            Db().Select(QStringLiteral("SELECT EXE_NAME FROM TELVA_APP_COMPONENTS WHERE EXE_APP = ?"), {appId});
        EXPECT_FALSE(executables.isEmpty());
        for (const QVariantList& exe : executables)
            EXPECT_TRUE(exe[0].toString().endsWith(QLatin1String(".EXE")));
        const QList<QVariantList> licences =
            Db().Select(QStringLiteral("SELECT LICENSE_CLIENT FROM TELVA_LICENSES WHERE LICENSE_APP = ?"), {appId});
        // A licence-free application that has licences all the same adds 100, which no later step
        // can bring back to the expected 1. An application with two licences, or with one for
        // another client, raises no counter and so fails the totals too.
        if (!db::ToBool(app[1]))
            noLicenceNeeded += licences.isEmpty() ? 1 : 100;
        else if (licences.isEmpty())
            ++licenceHeldByNobody;
        else if (licences.size() == 1 && licences[0][0].toString() == clientA.toString())
            ++licensedToClientA;
    }
    EXPECT_EQ(licensedToClientA, 1);
    EXPECT_EQ(licenceHeldByNobody, 1);
    EXPECT_EQ(noLicenceNeeded, 1);

    // On a filled database the command still succeeds but adds nothing; a second fill would double
    // the counts, for example 5 components to 10.
    const CliRun again = Cli({QStringLiteral("example")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_CLIENTS")), 2);
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APP_COMPONENTS")), 5);
}

TEST_P(DbCommandTest, EveryCommandEndsWithTheConnectMessageWhenTheDataSourceIsMissing)
{
    QProcessEnvironment environment = Db().ProcessEnvironment();
    // Only the data source name is wrong; the other settings stay valid, so the failure comes from
    // the name alone.
    environment.insert(QStringLiteral("TELVA_DSN"), Db().DataSourceName() + QStringLiteral("_MISSING"));
    for (const char* command : {"init", "check", "example"}) {
        SCOPED_TRACE(command);
        const CliRun run = Cli({QLatin1String(command)}, environment);
        EXPECT_EQ(run.exitCode, 69);
        EXPECT_TRUE(run.err.contains(kConnectMessage)) << run.err.toStdString();
    }
}

TEST_P(DbCommandTest, AWrongPasswordIsNeverShown)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "the SQLite driver takes no password";
    QProcessEnvironment environment = Db().ProcessEnvironment();
    const QString wrong = QStringLiteral("wrong-secret-4711");
    environment.insert(QStringLiteral("TELVA_DB_PASSWORD"), wrong);
    const CliRun run = Cli({QStringLiteral("check")}, environment);
    EXPECT_EQ(run.exitCode, 69);
    EXPECT_TRUE(run.err.contains(kConnectMessage)) << run.err.toStdString();
    // Cli searches the output for the real password only, so the wrong one needs its own checks.
    EXPECT_FALSE(run.err.contains(wrong));
    EXPECT_FALSE(run.out.contains(wrong));
}

INSTANTIATE_TEST_SUITE_P(Engines, DbCommandTest, ::testing::ValuesIn(test::DatabaseEngines()), test::EngineParamName);

TEST(DbCommandUsageTest, AnUnknownActionGivesTheUsage)
{
    QProcess process;
    // No environment is set, so the child inherits that of the test and the action is refused
    // without a prepared database.
    process.start(qEnvironmentVariable("TELVA_CLI"), {QStringLiteral("db"), QStringLiteral("drop")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 64);
    EXPECT_TRUE(QString::fromLocal8Bit(process.readAllStandardError()).contains(QLatin1String("init|check|example")));
}

} // namespace
} // namespace telva::cli
