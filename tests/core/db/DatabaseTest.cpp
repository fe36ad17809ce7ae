/*
 * Tests opening and closing the program's one database connection, both when it works and when it
 * fails. Each test prepares a data source, sets up the recorders, calls OpenDatabase or
 * CloseDatabase, and then checks the return value, the message shown, the exit code and whether
 * DbConnection() is still valid. The failure cases come from a table whose entries each damage a
 * working data source in one way. The order matters: the damage is done after the database is
 * ready and before OpenDatabase is called.
 */
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Engine.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

namespace telva::db {
namespace {

using test::DataSourceAttributes;
using test::RecordingDesktop;
using test::RecordingMessages;
using test::TestDatabase;

// Both texts are compared whole, so the double spaces after the full stops count too.
const QString kConnectMessage = QStringLiteral(
    "Could not connect to the TELVA Database.  Database may be deleted or moved, network may be down or ODBC "
    "settings may be incorrect.  Can not continue.");
const QString kDisconnectMessage = QStringLiteral(
    "Could not disconnect to the TELVA Database.  Database may be deleted or moved, network may be down or ODBC "
    "settings may be incorrect.  Can not continue.");

// Adds nothing to the base; the separate name gives these tests their own suite, instantiated per
// engine below.
class ConnectionTest : public test::DatabaseTest {};

TEST_P(ConnectionTest, OpensOnTheDataSourceAndClosesAgain)
{
    RecordingMessages messages;
    RecordingDesktop desktop;
    ASSERT_TRUE(OpenDatabase());
    {
        // The inner block ends the life of the connection copy and the query before CloseDatabase
        // runs. Qt counts a connection as still in use while such objects exist, and removing it
        // then gives a warning and leaves the queries unusable.
        QSqlDatabase connection = DbConnection();
        ASSERT_TRUE(connection.isOpen());
        EXPECT_EQ(EngineOf(connection), GetParam());
        QSqlQuery query(connection);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM TELVA_CLIENTS")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 0);
    }
    EXPECT_TRUE(CloseDatabase());
    // An invalid connection, not merely a closed one, shows that it is no longer registered after
    // the close.
    EXPECT_FALSE(DbConnection().isValid());
    EXPECT_TRUE(messages.Shown().isEmpty());
    EXPECT_FALSE(desktop.Ended());
}

TEST_P(ConnectionTest, CloseWithATransactionLeftOpenRollsBackAndEnds)
{
    RecordingMessages messages;
    RecordingDesktop desktop;
    ASSERT_TRUE(OpenDatabase());
    {
        QSqlDatabase connection = DbConnection();
        // Neither committed nor rolled back here: the insert below stays pending, which is the
        // state CloseDatabase has to deal with.
        ASSERT_TRUE(connection.transaction());
        QSqlQuery insert(connection);
        ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)")));
        insert.addBindValue(QStringLiteral("Half Written"));
        ASSERT_TRUE(insert.exec());
    }
    // The open transaction makes the close report failure, although the connection is still
    // cleaned up, as the second half of the test shows.
    EXPECT_FALSE(CloseDatabase());
    ASSERT_EQ(messages.Shown().size(), 1);
    EXPECT_EQ(messages.LastText(), kDisconnectMessage);
    EXPECT_EQ(messages.Shown().first().icon, MessageIcon::Error);
    EXPECT_EQ(desktop.ExitCodes(), QList<int>{1});
    // Counted through Db() and not the closed connection. Zero means that the pending row was
    // rolled back and not committed by the close.
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_CLIENTS")), 0);

    // Nothing of the failed connection stays behind to lock the next one out.
    ASSERT_TRUE(OpenDatabase());
    {
        // No transaction is started this time, so the insert commits by itself and the close has
        // nothing pending to object to. The final count is 1, the "Written" row alone.
        QSqlQuery insert(DbConnection());
        ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)")));
        insert.addBindValue(QStringLiteral("Written"));
        ASSERT_TRUE(insert.exec());
    }
    EXPECT_TRUE(CloseDatabase());
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_CLIENTS")), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

// A loopback port nobody listens on: bound, read back and released.
QString ClosedPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialisation leaves sin_port at 0, which asks the system to choose a free port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // bind does not write the chosen port back into the address, so getsockname has to read it.
    // The conditions run left to right: a failed socket call stops the chain before its descriptor
    // is used.
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (socket >= 0)
            ::close(socket);
        // An empty text tells the caller that no port was found; the unreachable server case
        // asserts against it.
        return {};
    }
    ::close(socket);
    return QString::number(ntohs(address.sin_port));
}

// Works on its own copy of the list, so the caller's attributes stay as they were. Given Driver
// and Port, setting Port replaces that value in place, while setting a key that is not there adds
// a third pair at the end.
DataSourceAttributes With(DataSourceAttributes attributes, const QString& key, const QString& value)
{
    for (auto& [name, current] : attributes) {
        // The comparison is exact, including case: "port" would not match "Port" and would be
        // appended as a second attribute.
        if (name == key) {
            current = value;
            return attributes;
        }
    }
    attributes.append({key, value});
    return attributes;
}

// One way to make OpenDatabase fail. The name becomes the test's name, so it may hold only
// letters, digits and underscores; the engine decides which database is prepared before
// breakDataSource is applied to it.
struct ConnectFailure {
    const char* name;
    Engine engine;
    std::function<void(TestDatabase&)> breakDataSource;
};

// Only the name in use changes. The data source that was set up still exists, but nothing is
// registered under the new name.
void PointAtMissingDataSource(TestDatabase& database)
{
    database.UseDataSource(database.DataSourceName() + QStringLiteral("_MISSING"));
}

// The data source itself is found here, and the failure comes one step later, when its driver is
// looked up.
void PointAtUnknownDriver(TestDatabase& database)
{
    database.UseDataSource(database.AddDataSource(
        With(database.Attributes(), QStringLiteral("Driver"), QStringLiteral("No Such Driver"))));
}

// The cases fail at different depths: the data source name, the driver, the database file or
// server, the database on that server, and the login. All of them must end in the same message and
// exit code.
const ConnectFailure kConnectFailures[] = {
    {"SqliteDataSourceMissing", Engine::SQLite, PointAtMissingDataSource},
    {"SqliteDriverUnknown", Engine::SQLite, PointAtUnknownDriver},
    {"SqliteDatabaseFileMoved", Engine::SQLite,
     [](TestDatabase& database) { ASSERT_TRUE(QFile::rename(database.DatabaseName(), database.DatabaseName() + QStringLiteral(".moved"))); }},
    {"PostgresDataSourceMissing", Engine::PostgreSQL, PointAtMissingDataSource},
    {"PostgresDriverUnknown", Engine::PostgreSQL, PointAtUnknownDriver},
    {"PostgresServerUnreachable", Engine::PostgreSQL,
     [](TestDatabase& database) {
         const QString port = ClosedPort();
         ASSERT_FALSE(port.isEmpty());
         database.UseDataSource(database.AddDataSource(With(database.Attributes(), QStringLiteral("Port"), port)));
     }},
    {"PostgresDatabaseMissing", Engine::PostgreSQL,
     [](TestDatabase& database) {
         database.UseDataSource(database.AddDataSource(
             With(database.Attributes(), QStringLiteral("Database"), database.DatabaseName() + QStringLiteral("_gone"))));
     }},
    {"PostgresWrongPassword", Engine::PostgreSQL,
     [](TestDatabase&) { qputenv("TELVA_DB_PASSWORD", "not-the-password"); }},
};

// Not built on DatabaseTest, since the engine is part of each case. The test therefore has to
// check for itself that the engine is available and create its own TestDatabase.
class ConnectFailureTest : public ::testing::TestWithParam<ConnectFailure> {};

TEST_P(ConnectFailureTest, ShowsTheConnectMessageAndEndsWithOne)
{
    const QString reason = test::EngineUnavailableReason(GetParam().engine);
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    TestDatabase database(GetParam().engine);
    // Readiness is asserted before the damage, so a failure further down comes from
    // breakDataSource and not from a database that never worked.
    ASSERT_TRUE(database.IsReady()) << database.Error().toStdString();
    GetParam().breakDataSource(database);

    RecordingMessages messages;
    RecordingDesktop desktop;
    EXPECT_FALSE(OpenDatabase());
    ASSERT_EQ(messages.Shown().size(), 1);
    EXPECT_EQ(messages.LastText(), kConnectMessage);
    EXPECT_EQ(messages.Shown().first().icon, MessageIcon::Error);
    EXPECT_EQ(desktop.ExitCodes(), QList<int>{1});
    // A failed open must not leave a half made connection registered.
    EXPECT_FALSE(DbConnection().isValid());
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectFailureTest, ::testing::ValuesIn(kConnectFailures),
                         [](const ::testing::TestParamInfo<ConnectFailure>& info) { return std::string(info.param.name); });

// The password travels in the connection string, where ';' separates attributes.
TEST(DatabasePasswordTest, PasswordWithSeparatorsReachesTheServerWhole)
{
    const QString reason = test::EngineUnavailableReason(Engine::PostgreSQL);
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    TestDatabase database(Engine::PostgreSQL);
    ASSERT_TRUE(database.IsReady()) << database.Error().toStdString();
    // PostgreSQL roles belong to the whole server and not to one database. The process id keeps
    // runs side by side from creating the same role.
    const QString role = QStringLiteral("telva_pw_%1").arg(QCoreApplication::applicationPid());
    // Cut at the first separator, only two characters would arrive and the login would fail. The
    // closing brace matters as well, because ODBC encloses special values in braces and such a
    // brace inside has to be doubled.
    const QString password = QStringLiteral("se;cr}et{=x");
    const QString created =
        database.AdminExec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'se;cr}et{=x'").arg(role));
    if (!created.isEmpty())
        GTEST_SKIP() << "cannot create a role here (needs TELVA_TEST_PG_ADMIN_SOCKET): " << created.toStdString();

    // The new role logs in to the same database, so only the user and the password differ from a
    // connection known to work.
    database.UseDataSource(database.AddDataSource(With(database.Attributes(), QStringLiteral("Username"), role)));
    qputenv("TELVA_DB_PASSWORD", password.toUtf8());
    RecordingMessages messages;
    RecordingDesktop desktop;
    EXPECT_TRUE(OpenDatabase());
    EXPECT_TRUE(CloseDatabase());
    EXPECT_TRUE(messages.Shown().isEmpty()) << messages.LastText().toStdString();
    // Dropped by hand, because a role would outlive the test's database.
    EXPECT_EQ(database.AdminExec(QStringLiteral("DROP ROLE ") + role), QString());
}

} // namespace
} // namespace telva::db
