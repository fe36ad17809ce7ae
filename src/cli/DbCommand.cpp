#include "Commands.h"

#include "db/Database.h"
#include "db/ExampleData.h"
#include "db/Schema.h"

#include <QTextStream>

namespace telva::cli {
namespace {

int Usage()
{
    QTextStream(stderr) << "usage: telva-cli db init|check|example\n";
    return 64;
}

int Init(QTextStream& out, QTextStream& err)
{
    const QString error = db::CreateMissingTables(db::DbConnection());
    if (!error.isEmpty()) {
        err << "telva-cli db init: " << error << '\n';
        return 1;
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
    for (const QString& table : status.MissingTables)
        err << "telva-cli db check: missing table " << table << '\n';
    for (const QString& column : status.MissingColumns)
        err << "telva-cli db check: missing column " << column << '\n';
    if (!status.Error.isEmpty())
        err << "telva-cli db check: " << status.Error << '\n';
    return 1;
}

int Example(QTextStream& out, QTextStream& err)
{
    const db::ExampleResult result = db::AddExampleData(db::DbConnection());
    switch (result.Outcome) {
    case db::ExampleOutcome::Added:
        out << "Example data added to the TELVA database.\n";
        return 0;
    case db::ExampleOutcome::AlreadyHoldsData:
        out << "The TELVA database already holds data; no example data added.\n";
        return 0;
    case db::ExampleOutcome::Failed:
        break;
    }
    err << "telva-cli db example: " << result.Error << '\n';
    return 1;
}

} // namespace

int RunDbCommand(const QStringList& arguments)
{
    if (arguments.size() != 1)
        return Usage();
    const QString& action = arguments.first();
    int (*run)(QTextStream&, QTextStream&) = nullptr;
    if (action == QLatin1String("init"))
        run = Init;
    else if (action == QLatin1String("check"))
        run = Check;
    else if (action == QLatin1String("example"))
        run = Example;
    else
        return Usage();

    // A failure to connect shows the connect message on standard error and ends with 1.
    if (!db::OpenDatabase())
        return 1;
    int exitCode = 0;
    {
        QTextStream out(stdout);
        QTextStream err(stderr);
        exitCode = run(out, err);
    }
    if (!db::CloseDatabase())
        return 1;
    return exitCode;
}

} // namespace telva::cli
