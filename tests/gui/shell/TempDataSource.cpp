/*
 * Builds a SQLite file from a client list, describes it in an odbc.ini and points the process
 * environment at both. The constructor returns early when a step fails, which leaves the object
 * not valid and the environment untouched. The destructor puts back the three variables saved at
 * the start.
 */
#include "TempDataSource.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace telva::test {
namespace {

// Keeps "not set" apart from "set but empty", so that restoring can unset a variable again.
std::optional<QByteArray> Environment(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

} // namespace

TempDataSource::TempDataSource(const QList<QPair<int, QString>>& clients)
    : oldHome_(Environment("HOME")), oldOdbcIni_(Environment("ODBCINI")), oldTelvaHome_(Environment("TELVA_HOME"))
{
    if (!dir_.isValid())
        return;
    QDir().mkpath(Home());
    const QString databaseFile = dir_.filePath(QStringLiteral("telva.db"));
    // Made with the sqlite3 program: the Qt SQLite plugin is no dependency of the program.
    QString script = QStringLiteral("CREATE TABLE TELVA_CLIENTS (CLIENT_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "CLIENT_NAME TEXT NOT NULL);\n");
    for (const auto& [id, name] : clients) {
        // The number is filled in first and the name last, so a name that contains %1 stays as it
        // is. Quotes are doubled for SQL: O'Neil becomes 'O''Neil'.
        script += QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_ID, CLIENT_NAME) VALUES (%1, '%2');\n")
                      .arg(id)
                      .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''")));
    }
    QProcess sqlite;
    // With -bail sqlite3 stops at the first failing statement, and the exit code below shows it.
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), databaseFile});
    sqlite.write(script.toUtf8());
    // sqlite3 reads until its input ends, so without this it would wait for more until the
    // time-out.
    sqlite.closeWriteChannel();
    // waitForFinished also returns false when sqlite3 could not be started.
    if (!sqlite.waitForFinished(30000) || sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0)
        return;
    QFile ini(OdbcIni());
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    ini.write("[TELVA]\nDriver=SQLite3\nDatabase=" + QFile::encodeName(databaseFile) + "\n");
    ini.close();

    // Changed last, when the database and the ini file are both in place.
    qputenv("ODBCINI", QFile::encodeName(OdbcIni()));
    qputenv("HOME", QFile::encodeName(dir_.path()));
    qputenv("TELVA_HOME", QFile::encodeName(Home()));
    valid_ = true;
}

TempDataSource::~TempDataSource()
{
    auto restore = [](const char* name, const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    };
    // Also runs for an object that is not valid, where it writes back the values already there.
    restore("HOME", oldHome_);
    restore("ODBCINI", oldOdbcIni_);
    restore("TELVA_HOME", oldTelvaHome_);
}

QString TempDataSource::Home() const { return dir_.filePath(QStringLiteral("home")); }
QString TempDataSource::OdbcIni() const { return dir_.filePath(QStringLiteral("odbc.ini")); }

} // namespace telva::test
