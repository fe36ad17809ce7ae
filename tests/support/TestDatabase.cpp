/*
 * Gives a test a fresh database on SQLite or PostgreSQL, reached through ODBC, and takes it away
 * afterwards. The constructor points ODBCINI at a file in a temporary folder, makes the database,
 * writes its data sources there and then sets the variables that name it. Statements go through
 * WithConnection, which opens a connection for one piece of work and closes it. Failures in set-up
 * land in error_, so readiness has to be checked before use. The destructor drops a PostgreSQL
 * database while the ODBC settings still hold, then restores the environment.
 */
#include "TestDatabase.h"

#include "TestMain.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace telva::test {
namespace {

// One counter serves databases, data sources and connections. It is atomic, so two threads cannot
// draw the same number.
std::atomic<int> nextNumber{1};

// A variable that is set but empty counts as unset and gives the fallback.
QString PgSetting(const char* name, const char* fallback = "")
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QLatin1String(fallback) : value;
}

// Doubles the quotes inside, so a"b becomes "a""b". Quoting also makes PostgreSQL keep the case of
// the name.
QString QuotedIdentifier(QString name)
{
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

// Sets an environment variable for the life of the database and puts back what was there.
class TestDatabase::EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QString& value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            previous_ = qgetenv(name);
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvironmentValue()
    {
        if (previous_)
            qputenv(name_, *previous_);
        else
            qunsetenv(name_);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name_;
    // No value means the variable was unset, which is not the same as set to nothing, and the
    // destructor treats the two differently.
    std::optional<QByteArray> previous_;
};

std::vector<Engine> DatabaseEngines() { return {Engine::SQLite, Engine::PostgreSQL}; }

// The result becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
std::string EngineParamName(const ::testing::TestParamInfo<Engine>& info)
{
    return db::EngineName(info.param).toStdString();
}

// An empty text means that the engine can be tested. Only the port is required for PostgreSQL,
// since SetUpPostgres has defaults for host and user and takes an empty password.
QString EngineUnavailableReason(Engine engine)
{
    if (engine == Engine::PostgreSQL && qEnvironmentVariableIsEmpty("TELVA_TEST_PG_PORT"))
        return QStringLiteral("PostgreSQL not tested: TELVA_TEST_PG_PORT is unset (scripts/test starts a server "
                              "and sets TELVA_TEST_PG_HOST/PORT/USER/PASSWORD)");
    if (engine == Engine::Other)
        return QStringLiteral("no test database for other engines");
    return {};
}

TestDatabase::TestDatabase(Engine engine, Schema schema) : engine_(engine)
{
    EnsureApplication();
    if (!folder_.isValid()) {
        error_ = QStringLiteral("no temporary folder: ") + folder_.errorString();
        return;
    }
    error_ = EngineUnavailableReason(engine);
    if (!error_.isEmpty())
        return;
    // Must come before the set-up: creating the PostgreSQL database already connects through a
    // data source in this file.
    environment_.push_back(std::make_unique<EnvironmentValue>("ODBCINI", OdbcIniPath()));
    const bool ready = engine == Engine::SQLite ? SetUpSqlite() : SetUpPostgres();
    if (!ready)
        return;
    environment_.push_back(std::make_unique<EnvironmentValue>("TELVA_DB_PASSWORD", password_));
    environment_.push_back(std::make_unique<EnvironmentValue>("TELVA_DSN", dataSourceName_));
    // Without Schema::Create the database stays without tables, for tests that begin from nothing.
    if (schema == Schema::Create) {
        const QString failure = WithConnection(dataSourceName_, password_, [](QSqlDatabase& connection) {
            return db::CreateMissingTables(connection);
        });
        if (!failure.isEmpty())
            error_ = QStringLiteral("creating the tables: ") + failure;
    }
}

TestDatabase::~TestDatabase()
{
    // Set only once CREATE DATABASE has succeeded, so a failed set-up drops nothing. FORCE ends
    // sessions still open on the database, which would otherwise make the drop fail.
    if (createdPostgresDatabase_) {
        const QString failure = AdminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + QuotedIdentifier(databaseName_)
                                          + QStringLiteral(" WITH (FORCE)"));
        if (!failure.isEmpty())
            ADD_FAILURE() << "could not drop " << databaseName_.toStdString() << ": " << failure.toStdString();
    }
    // Comes after the drop, which needs ODBCINI to find the administrator's data source. Values
    // are put back in the reverse order of setting, so a name set twice would end with its first
    // value.
    while (!environment_.empty())
        environment_.pop_back();
}

QString TestDatabase::OdbcIniPath() const { return QDir(folder_.path()).filePath(QStringLiteral("odbc.ini")); }

// The process number keeps test programs that run side by side apart on one server. In process
// 4711 the first PostgreSQL database is number 1, its administrator source TELVA_TEST_4711_2, the
// connection that creates it takes 3, and its own source is TELVA_TEST_4711_4.
QString TestDatabase::UniqueName() const
{
    return QStringLiteral("TELVA_TEST_%1_%2").arg(QCoreApplication::applicationPid()).arg(nextNumber++);
}

bool TestDatabase::SetUpSqlite()
{
    databaseName_ = QDir(folder_.path()).filePath(QStringLiteral("telva.db"));
    // An empty file is an empty SQLite database; NoCreat=1 then makes a missing one an error.
    QFile file(databaseName_);
    if (!file.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot create ") + databaseName_;
        return false;
    }
    file.close();
    attributes_ = {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                   {QStringLiteral("Database"), databaseName_},
                   {QStringLiteral("NoCreat"), QStringLiteral("1")}};
    dataSourceName_ = AddDataSource(attributes_);
    return AddTelvaDataSource();
}

// Works with two roles: the administrator's source creates and later drops the database, while the
// tests connect as the ordinary user, who is made its owner.
bool TestDatabase::SetUpPostgres()
{
    const QString host = PgSetting("TELVA_TEST_PG_HOST", "127.0.0.1");
    const QString port = PgSetting("TELVA_TEST_PG_PORT");
    const QString user = PgSetting("TELVA_TEST_PG_USER", "telva");
    password_ = PgSetting("TELVA_TEST_PG_PASSWORD");
    const QString adminSocket = PgSetting("TELVA_TEST_PG_ADMIN_SOCKET");

    // PostgreSQL folds unquoted names to lower case, so a lower-case name means the same database
    // with or without quotes.
    databaseName_ = UniqueName().toLower();
    // The socket folder as server name makes libpq use the local socket, where postgres is trusted.
    const bool viaSocket = !adminSocket.isEmpty();
    adminPassword_ = viaSocket ? QString() : password_;
    // CREATE DATABASE needs a connection to some database that exists already, hence "postgres".
    // The port matters for a socket too, as it is part of the socket file's name.
    adminDataSource_ = AddDataSource({{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
                                      {QStringLiteral("Servername"), viaSocket ? adminSocket : host},
                                      {QStringLiteral("Port"), port},
                                      {QStringLiteral("Database"), QStringLiteral("postgres")},
                                      {QStringLiteral("Username"), viaSocket ? QStringLiteral("postgres") : user}});
    if (!error_.isEmpty())
        return false;
    const QString failure = AdminExec(QStringLiteral("CREATE DATABASE ") + QuotedIdentifier(databaseName_)
                                      + QStringLiteral(" OWNER ") + QuotedIdentifier(user));
    if (!failure.isEmpty()) {
        error_ = QStringLiteral("cannot create the PostgreSQL database ") + databaseName_ + QStringLiteral(": ")
                 + failure;
        return false;
    }
    createdPostgresDatabase_ = true;
    attributes_ = {{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
                   {QStringLiteral("Servername"), host},
                   {QStringLiteral("Port"), port},
                   {QStringLiteral("Database"), databaseName_},
                   {QStringLiteral("Username"), user}};
    dataSourceName_ = AddDataSource(attributes_);
    return AddTelvaDataSource();
}

bool TestDatabase::AddTelvaDataSource()
{
    // Child processes find the same database under the program's own data-source name.
    sections_.append({QStringLiteral("TELVA"), attributes_});
    if (!WriteOdbcIni())
        error_ = QStringLiteral("cannot write ") + OdbcIniPath();
    // Looks at error_ rather than at this write alone, so a failure in the AddDataSource call
    // before it also stops the set-up.
    return error_.isEmpty();
}

// The name comes back even when the file could not be written; error_ tells the difference.
QString TestDatabase::AddDataSource(const DataSourceAttributes& attributes)
{
    const QString name = UniqueName();
    sections_.append({name, attributes});
    if (!WriteOdbcIni())
        error_ = QStringLiteral("cannot write ") + OdbcIniPath();
    return name;
}

// Writes the whole file anew from sections_, so earlier data sources stay in it. Each becomes a
// block such as [TELVA] followed by lines like Driver=SQLite3.
bool TestDatabase::WriteOdbcIni()
{
    QFile file(OdbcIniPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QByteArray text;
    for (const auto& [name, attributes] : sections_) {
        text += '[' + name.toUtf8() + "]\n";
        for (const auto& [key, value] : attributes)
            text += key.toUtf8() + '=' + value.toUtf8() + '\n';
        text += '\n';
    }
    return file.write(text) == text.size();
}

// After a completed set-up the destructor still restores the value from before the constructor,
// which was saved then.
void TestDatabase::UseDataSource(const QString& name) { qputenv("TELVA_DSN", name.toLocal8Bit()); }

// For child processes: without TELVA_DSN they fall back on the TELVA section, while ODBCINI and
// the password are inherited. Valid only while this object lives.
QProcessEnvironment TestDatabase::ProcessEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TELVA_DSN"));
    return environment;
}

// Gives an empty text on success, otherwise the error from connecting or from work, which must
// itself return a QString.
template <typename Work>
QString TestDatabase::WithConnection(const QString& dataSource, const QString& password, Work work) const
{
    const QString connectionName = QStringLiteral("telva-test-") + UniqueName();
    QString failure;
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        db::SetDataSource(connection, dataSource, password);
        if (connection.open())
            failure = work(connection);
        else
            failure = QStringLiteral("cannot connect to ") + dataSource + QStringLiteral(": ")
                      + connection.lastError().text();
        connection.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return failure;
}

namespace {

// Binds the values by position, the first to the first question mark, and returns the error text,
// or an empty one on success.
QString Run(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return query.lastError().text();
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        return query.lastError().text();
    return {};
}

} // namespace

// Each call has a connection of its own, so a transaction or a temporary table does not carry over
// to the next call.
QString TestDatabase::Exec(const QString& statement, const QVariantList& values) const
{
    return WithConnection(dataSourceName_, password_, [&](QSqlDatabase& connection) {
        QSqlQuery query(connection);
        return Run(query, statement, values);
    });
}

// A failure to connect, prepare or run is added as a test failure and gives an empty list, so
// callers need no check of their own.
QList<QVariantList> TestDatabase::Select(const QString& query, const QVariantList& values) const
{
    QList<QVariantList> rows;
    const QString failure = WithConnection(dataSourceName_, password_, [&](QSqlDatabase& connection) {
        QSqlQuery select(connection);
        const QString error = Run(select, query, values);
        if (!error.isEmpty())
            return error;
        while (select.next()) {
            QVariantList row;
            for (int i = 0; i < select.record().count(); ++i)
                row.append(select.value(i));
            rows.append(row);
        }
        return QString();
    });
    if (!failure.isEmpty())
        ADD_FAILURE() << query.toStdString() << ": " << failure.toStdString();
    return rows;
}

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant TestDatabase::Value(const QString& query, const QVariantList& values) const
{
    const QList<QVariantList> rows = Select(query, values);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

// A count that fails reads as 0, with the failure recorded by Select. The table name goes into the
// statement as it stands.
qint64 TestDatabase::Count(const QString& table) const
{
    return Value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

// SQLite takes the trigger's body in the statement itself; PostgreSQL needs a function first,
// which gets the trigger's name. That function stays until the database is dropped, so a later
// trigger there needs another name.
QString TestDatabase::CreateRowTrigger(const QString& name, const QString& table, const QString& timing,
                                       const QString& sqlite, const QString& plpgsql) const
{
    const QString trigger = QStringLiteral("CREATE TRIGGER %1 %2 ON %3 FOR EACH ROW ").arg(name, timing, table);
    if (engine_ == Engine::SQLite)
        return Exec(trigger + sqlite);
    // Giving arg both texts at once replaces them in one pass, so a %1 inside plpgsql is left
    // alone. The body must not contain $$, which would end it early.
    if (QString error = Exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ %2 $$")
                                 .arg(name, plpgsql));
        !error.isEmpty())
        return error;
    return Exec(trigger + QStringLiteral("EXECUTE FUNCTION %1()").arg(name));
}

// PostgreSQL trigger names belong to their table, so it has to be named; in SQLite the trigger's
// name is enough.
QString TestDatabase::DropTrigger(const QString& name, const QString& table) const
{
    return Exec(engine_ == Engine::SQLite ? QStringLiteral("DROP TRIGGER %1").arg(name)
                                          : QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
}

QString TestDatabase::AdminExec(const QString& statement) const
{
    if (adminDataSource_.isEmpty())
        return QStringLiteral("no administrator data source for this engine");
    return WithConnection(adminDataSource_, adminPassword_, [&](QSqlDatabase& connection) {
        QSqlQuery query(connection);
        // Run on its own, with no transaction opened here, because PostgreSQL refuses CREATE and
        // DROP DATABASE inside one.
        return query.exec(statement) ? QString() : query.lastError().text();
    });
}

// The skip and the assertions leave only this function, so a fixture that calls it must check for
// a skip or failure before it uses the database.
void FreshDatabase::SetUp(Engine engine, TestDatabase::Schema schema)
{
    const QString reason = EngineUnavailableReason(engine);
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    ASSERT_TRUE(home_.isValid());
    if (qEnvironmentVariableIsSet("TELVA_HOME"))
        previousHome_ = qgetenv("TELVA_HOME");
    qputenv("TELVA_HOME", home_.path().toLocal8Bit());
    database_ = std::make_unique<TestDatabase>(engine, schema);
    ASSERT_TRUE(database_->IsReady()) << database_->Error().toStdString();
}

void FreshDatabase::TearDown()
{
    // Drops the database and restores its variables first, while TELVA_HOME is still as the test
    // had it. Does nothing when SetUp made no database.
    database_.reset();
    if (previousHome_)
        qputenv("TELVA_HOME", *previousHome_);
    else
        qunsetenv("TELVA_HOME");
}

} // namespace telva::test
