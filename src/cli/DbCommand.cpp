/*
 * Runs one database action, named by a single word on the command line, and turns its result into
 * an exit status. RunDbCommand parses the arguments, picks the function for that word, opens the
 * database, runs the function with two text streams and closes the database again. The three
 * actions use the connection from db::DbConnection(), so they work only between the open and the
 * close.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "db/Database.h"
#include "db/ExampleData.h"
#include "db/Schema.h"

#include <QTextStream>

namespace telva::cli {
namespace {

const QString Command = QStringLiteral("telva-cli db");

QString Synopsis()
{
    return QStringLiteral("usage: telva-cli db init|check|example\n\n"
                          "  init     create the tables that are missing\n"
                          "  check    say which tables and columns are missing (65 when any is)\n"
                          "  example  fill an empty database with example data\n\n");
}

int Init(QTextStream& out, QTextStream& err)
{
    // An empty text means success; anything else is the reason and gives 69.
    const QString error = db::CreateMissingTables(db::DbConnection());
    if (!error.isEmpty()) {
        err << "telva-cli db init: " << EscapeControlCharacters(error) << '\n';
        return ExitUnavailable;
    }
    out << "The TELVA database holds its six tables.\n";
    return 0;
}

int Check(QTextStream& out, QTextStream& err)
{
    const db::SchemaStatus status = db::CheckSchema(db::DbConnection());
    if (status.IsComplete()) {
        out << "The TELVA database holds all its tables and columns.\n";
        return 0;
    }
    // Missing parts are listed before the error is looked at, so a check that broke off still
    // names what it found. The error then decides the status: 69 instead of 65.
    for (const QString& table : status.MissingTables)
        err << "telva-cli db check: missing table " << table << '\n';
    for (const QString& column : status.MissingColumns)
        err << "telva-cli db check: missing column " << column << '\n';
    if (!status.Error.isEmpty()) {
        err << "telva-cli db check: " << EscapeControlCharacters(status.Error) << '\n';
        return ExitUnavailable;
    }
    return ExitDataError;
}

int Example(QTextStream& out, QTextStream& err)
{
    const db::ExampleResult result = db::AddExampleData(db::DbConnection());
    switch (result.Outcome) {
    case db::ExampleOutcome::Added:
        out << "Example data added to the TELVA database.\n";
        return 0;
    // Data already present counts as success, so a second run also ends with 0.
    case db::ExampleOutcome::AlreadyHoldsData:
        out << "The TELVA database already holds data; no example data added.\n";
        return 0;
    case db::ExampleOutcome::Failed:
        break;
    }
    err << "telva-cli db example: " << EscapeControlCharacters(result.Error) << '\n';
    return ExitUnavailable;
}

} // namespace

int RunDbCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("action"), QStringLiteral("init, check or example"));
    if (const std::optional<int> done = ParseCommand(parser, Command, arguments, Synopsis()))
        return *done;
    if (parser.positionalArguments().size() != 1)
        return UsageError(Command, QStringLiteral("One action is needed (init|check|example)."), false);
    const QString action = parser.positionalArguments().first();
    // The action is chosen before the database is opened, so a mistyped word ends with 64 without
    // a connection.
    int (*run)(QTextStream&, QTextStream&) = nullptr;
    if (action == QLatin1String("init"))
        run = Init;
    else if (action == QLatin1String("check"))
        run = Check;
    else if (action == QLatin1String("example"))
        run = Example;
    else
        return UsageError(Command, QStringLiteral("Unknown action '%1' (init|check|example).").arg(action), false);

    if (!db::OpenDatabase())
        return Report(Command, {ExitUnavailable, Services().TakeMessage(), db::DataSourceName(), db::LastOpenError()});
    int exitCode = 0;
    {
        // The inner block destroys both streams, which flushes them, before closing can report a
        // failure of its own.
        QTextStream out(stdout);
        QTextStream err(stderr);
        exitCode = run(out, err);
    }
    // A failed close replaces the action's status: a check that gave 65 then ends with 69.
    if (!db::CloseDatabase())
        return Report(Command, {ExitUnavailable, Services().TakeMessage(), db::DataSourceName(), {}});
    return exitCode;
}

} // namespace telva::cli
