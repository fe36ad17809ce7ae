/*
 * Runs a program to its end and gathers what it wrote, and puts JSON output through the Python
 * validator. RunCli only picks the program named by TELVA_CLI and leaves the work to RunProgram.
 * The Out of a result can go on to SchemaErrors, which starts a process of its own and answers in
 * text.
 */
#include "CliRun.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

namespace telva::test {

CliResult RunCli(const QStringList& arguments, const QProcessEnvironment& environment)
{
    return RunProgram(qEnvironmentVariable("TELVA_CLI"), arguments, environment);
}

CliResult RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    CliResult result;
    // A program that cannot start, one that crashes and one still running after 120000 ms all give
    // the untouched result: Status -1 and no output.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.Status = process.exitCode();
    result.Out = process.readAllStandardOutput();
    result.Err = QString::fromUtf8(process.readAllStandardError());
    result.Json = QJsonDocument::fromJson(result.Out).object();
    return result;
}

QString SchemaErrors(const QByteArray& output)
{
    // cleanPath resolves the dots in the text: with the data in /src/tests/data, top is /src.
    const QString top = QDir::cleanPath(QStringLiteral(TELVA_TEST_DATA) + QStringLiteral("/../.."));
    // Debian's interpreter, where python3-jsonschema lives, rather than another one on the PATH.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    QProcess validator;
    validator.start(
        python, {top + QStringLiteral("/schema/validate.py"), top + QStringLiteral("/schema/telva-cli.schema.json")});
    if (!validator.waitForStarted())
        return QStringLiteral("the validator did not start: ") + validator.errorString();
    validator.write(output);
    // Gives the validator the end of its input; a reader that waits for it would otherwise run
    // into the time limit below.
    validator.closeWriteChannel();
    if (!validator.waitForFinished(60000))
        return QStringLiteral("the validator did not end");
    if (validator.exitStatus() == QProcess::NormalExit && validator.exitCode() == 0)
        return {};
    const QString errors = QString::fromUtf8(validator.readAllStandardError());
    return errors.isEmpty() ? QStringLiteral("the validator failed") : errors;
}

} // namespace telva::test
