#pragma once

// Temporary databases behind a temporary ODBC data source, for every database test.
//
//   TestDatabase database(Engine::SQLite);            // or Engine::PostgreSQL
//   ASSERT_TRUE(database.IsReady()) << database.Error().toStdString();
//   database.Exec("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)", {"Client"});
//   telva::db::OpenDatabase();                          // reaches this database
//
// What it sets up, and undoes in its destructor:
// - a folder of its own holding odbc.ini; ODBCINI points at it (unixODBC reads user data
//   sources from the file ODBCINI names; the drivers stay those of /etc/odbcinst.ini);
// - SQLite: an empty database file in that folder behind the "SQLite3" driver, with
//   NoCreat=1 so that a missing file is a connect failure, as in the installed program;
// - PostgreSQL: a database of a unique name on the test server, owned by the test user,
//   created and dropped through the administrator's socket (TELVA_TEST_PG_ADMIN_SOCKET,
//   as postgres) or else as the test user over TCP. The server comes from
//   TELVA_TEST_PG_HOST/PORT/USER/PASSWORD; the data source holds no password:
//   TELVA_DB_PASSWORD carries it, as it does for the program;
// - the data source twice: as "TELVA", for child processes (ProcessEnvironment), and under
//   a name unique to the process, which TELVA_DSN names for code in this process. The
//   unixODBC driver manager caches data-source entries by name for 20 seconds and offers no
//   way to drop the cache, so a name is never reused within a process;
// - the six tables (Schema::Create, through the program's own CreateMissingTables).
//
// Exec/Select/Value/Count run SQL directly, each on a connection of its own that is closed
// before they return, so they never hold a lock while the code under test runs.
//
// Suites parameterised over both engines derive from DatabaseTest:
//   class ClientsTest : public telva::test::DatabaseTest {};
//   TEST_P(ClientsTest, ...) { Db().Exec(...); }
//   INSTANTIATE_TEST_SUITE_P(Engines, ClientsTest, ::testing::ValuesIn(telva::test::DatabaseEngines()),
//                            telva::test::EngineParamName);
// PostgreSQL cases are skipped, saying why, only when TELVA_TEST_PG_PORT is unset.

#include "db/Engine.h"

#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace telva::test {

using db::Engine;

std::vector<Engine> DatabaseEngines();
std::string EngineParamName(const ::testing::TestParamInfo<Engine>& info);
// "SQLite_<case>" for a table of cases run on every engine; a case has its name in `name`.
template <typename Case>
std::string EngineCaseParamName(const ::testing::TestParamInfo<std::tuple<Engine, Case>>& info)
{
    return db::EngineName(std::get<0>(info.param)).toStdString() + "_" + std::get<1>(info.param).name;
}
// Why an engine cannot be tested on this machine; empty when it can.
QString EngineUnavailableReason(Engine engine);

// Key=value lines of one data source, in order.
using DataSourceAttributes = QList<QPair<QString, QString>>;

class TestDatabase final {
public:
    enum class Schema { Create, Empty };

    explicit TestDatabase(Engine engine, Schema schema = Schema::Create);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // False with the reason in Error() when the database could not be set up.
    [[nodiscard]] bool IsReady() const { return error_.isEmpty(); }
    [[nodiscard]] const QString& Error() const { return error_; }

    [[nodiscard]] Engine DatabaseEngine() const { return engine_; }
    [[nodiscard]] QString Folder() const { return folder_.path(); }
    [[nodiscard]] QString OdbcIniPath() const;
    // The unique data-source name TELVA_DSN holds.
    [[nodiscard]] const QString& DataSourceName() const { return dataSourceName_; }
    // The SQLite file or the PostgreSQL database name.
    [[nodiscard]] const QString& DatabaseName() const { return databaseName_; }
    // What TELVA_DB_PASSWORD holds (empty for SQLite).
    [[nodiscard]] const QString& Password() const { return password_; }
    [[nodiscard]] const DataSourceAttributes& Attributes() const { return attributes_; }

    // Writes one more data source into the same odbc.ini and gives its unique name; for
    // failure cases start from Attributes() and change a value.
    QString AddDataSource(const DataSourceAttributes& attributes);
    // Points TELVA_DSN at a data source (or at a name that odbc.ini does not hold).
    void UseDataSource(const QString& name);
    // For child processes: this process's environment without TELVA_DSN, so that they use
    // the data source "TELVA" of the same odbc.ini.
    [[nodiscard]] QProcessEnvironment ProcessEnvironment() const;

    // Runs one statement with bound values; empty on success, otherwise the driver's text.
    QString Exec(const QString& statement, const QVariantList& values = {}) const;
    // Every row of a query; a failing query fails the test and gives no rows.
    [[nodiscard]] QList<QVariantList> Select(const QString& query, const QVariantList& values = {}) const;
    // The first column of the first row; invalid when there is none.
    [[nodiscard]] QVariant Value(const QString& query, const QVariantList& values = {}) const;
    [[nodiscard]] qint64 Count(const QString& table) const;
    // A trigger run for each row of table at timing ("BEFORE DELETE"), the same on both engines:
    // sqlite is what follows FOR EACH ROW on SQLite (an optional WHEN, then BEGIN ... END),
    // plpgsql the body of PostgreSQL's trigger function. Empty on success, else the driver's text.
    QString CreateRowTrigger(const QString& name, const QString& table, const QString& timing, const QString& sqlite,
                             const QString& plpgsql) const;
    QString DropTrigger(const QString& name, const QString& table) const;

    // PostgreSQL only: a statement as administrator on the server's maintenance database.
    QString AdminExec(const QString& statement) const;

private:
    class EnvironmentValue;

    bool SetUpSqlite();
    bool SetUpPostgres();
    bool AddTelvaDataSource();
    bool WriteOdbcIni();
    QString UniqueName() const;
    template <typename Work>
    QString WithConnection(const QString& dataSource, const QString& password, Work work) const;

    Engine engine_;
    QTemporaryDir folder_;
    QString error_;
    QString dataSourceName_;
    QString databaseName_;
    QString password_;
    QString adminDataSource_;
    QString adminPassword_;
    DataSourceAttributes attributes_;
    QList<QPair<QString, DataSourceAttributes>> sections_;
    std::vector<std::unique_ptr<EnvironmentValue>> environment_;
    bool createdPostgresDatabase_ = false;
};

// A fresh database for one test (skipped for PostgreSQL without a test server) and TELVA_HOME
// set to a temporary folder, set back afterwards. Call from a fixture's SetUp and TearDown.
class FreshDatabase final {
public:
    void SetUp(Engine engine, TestDatabase::Schema schema);
    void TearDown();

    TestDatabase& Db() { return *database_; }
    [[nodiscard]] QString HomeFolder() const { return home_.path(); }

private:
    std::unique_ptr<TestDatabase> database_;
    QTemporaryDir home_;
    std::optional<QByteArray> previousHome_;
};

// A fixture parameterised over the engines: a fresh database per test.
class DatabaseTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override { fresh_.SetUp(GetParam(), InitialSchema()); }
    void TearDown() override { fresh_.TearDown(); }
    // Suites that test the creation of the tables themselves start without them.
    [[nodiscard]] virtual TestDatabase::Schema InitialSchema() const { return TestDatabase::Schema::Create; }

    TestDatabase& Db() { return fresh_.Db(); }
    [[nodiscard]] QString HomeFolder() const { return fresh_.HomeFolder(); }

private:
    FreshDatabase fresh_;
};

// The same over engines and a table of cases: a fresh database per engine and case.
template <typename Case>
class DatabaseCaseTest : public ::testing::TestWithParam<std::tuple<Engine, Case>> {
protected:
    void SetUp() override { fresh_.SetUp(std::get<0>(this->GetParam()), TestDatabase::Schema::Create); }
    void TearDown() override { fresh_.TearDown(); }

    TestDatabase& Db() { return fresh_.Db(); }
    [[nodiscard]] const Case& TestCase() const { return std::get<1>(this->GetParam()); }

private:
    FreshDatabase fresh_;
};

} // namespace telva::test
