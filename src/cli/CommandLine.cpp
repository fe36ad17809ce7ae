/*
 * Turns what a command found or failed at into output and an exit status. A failure's text goes to
 * standard error and JSON to standard output, either from a complete QJsonObject or written
 * through an OutputStream that can report a short write. Argument parsing hands back a status when
 * the command is already finished and nothing when it should go on. While a CommandLineServices
 * object lives, it stands in for the message and desktop services and collects message texts,
 * which a command can take to explain a failure.
 */
#include "CommandLine.h"

#include "ExitStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstring>
#include <unistd.h>

namespace telva::cli {
namespace {

// Set by the constructor of CommandLineServices and cleared by its destructor; it does not own the
// object.
CommandLineServices* installed = nullptr;

// The version of the output's layout, raised on every change a reader would notice.
constexpr int JsonSchemaVersion = 1;

QJsonValue TextOrNull(const QString& text)
{
    // A default QJsonValue is JSON null, so an absent path or reason keeps its key in the error
    // object.
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

} // namespace

QString ExitStatusHelp()
{
    return QStringLiteral("Exit status:\n"
                          "  0   success; a scan read the whole disc\n"
                          "  3   the scan was incomplete: part of the disc could not be read (its warnings\n"
                          "      say what and why; the JSON says \"complete\": false)\n"
                          "  64  the command line is wrong (unknown command, option or value)\n"
                          "  65  bad data: an unknown client, a database without its tables or columns\n"
                          "  66  missing input: the drive or a file cannot be read\n"
                          "  69  the database cannot be reached or refuses a statement\n"
                          "  73  the report or the extract folder cannot be created\n"
                          "  74  input or output failed: the extract folder cannot be emptied\n");
}

int Report(const QString& command, const Failure& failure)
{
    QTextStream err(stderr);
    // Either line can be missing. PrintOutput's failures carry no message, so they give just
    // "<command>: standard output: <reason>".
    if (!failure.Message.isEmpty())
        err << command << ": " << EscapeControlCharacters(failure.Message) << '\n';
    QStringList detail;
    if (!failure.Path.isEmpty())
        detail.append(EscapeControlCharacters(failure.Path));
    if (!failure.Reason.isEmpty())
        detail.append(EscapeControlCharacters(failure.Reason));
    if (!detail.isEmpty())
        err << command << ": " << detail.join(QStringLiteral(": ")) << '\n';
    return failure.Status;
}

namespace {

QJsonObject ErrorObject(const Failure& failure)
{
    return QJsonObject {{QStringLiteral("message"), failure.Message},
                        {QStringLiteral("path"), TextOrNull(failure.Path)},
                        {QStringLiteral("reason"), TextOrNull(failure.Reason)},
                        {QStringLiteral("status"), failure.Status}};
}

} // namespace

void AddError(const Failure& failure, QJsonObject& out)
{
    out.insert(QStringLiteral("error"), ErrorObject(failure));
}

void AddError(const Failure& failure, JsonMembers& out)
{
    out.Set(QStringLiteral("error"), ErrorObject(failure));
}

// Taken by value, so the schema member is added to a copy and the caller's object stays as it was.
void PrintJson(QJsonObject out)
{
    out.insert(QStringLiteral("schema"), JsonSchemaVersion);
    QTextStream stream(stdout);
    stream.setEncoding(QStringConverter::Utf8);
    stream << QJsonDocument(out).toJson(QJsonDocument::Compact) << '\n';
}

std::optional<Failure> PrintJson(JsonMembers out)
{
    out.Set(QStringLiteral("schema"), JsonSchemaVersion);
    return PrintJsonObject(out);
}

std::optional<Failure> PrintJsonObject(const JsonMembers& out)
{
    return PrintOutput([&out](OutputStream& stream) {
        JsonWriter writer(stream, JsonWriter::Layout::Compact);
        out.Write(writer);
        stream.Write('\n');
    });
}

std::optional<Failure> PrintOutput(const std::function<void(OutputStream&)>& write)
{
    // Through the same stdio stream as every other line of standard output, in order.
    QFile output;
    // A QFile opened on a FILE* leaves it open when destroyed, so standard output can still be
    // used afterwards.
    if (!output.open(stdout, QIODevice::WriteOnly))
        return Failure {ExitIoError, {}, QStringLiteral("standard output"), output.errorString()};
    OutputStream stream(output);
    write(stream);
    // The callback returns nothing, so a failed write shows up only here, once it has run.
    if (!stream.Finish())
        return Failure {ExitIoError, {}, QStringLiteral("standard output"), stream.ErrorString()};
    return std::nullopt;
}

int ReportJson(const QString& command, const Failure& failure)
{
    QJsonObject out;
    AddError(failure, out);
    PrintJson(out);
    return Report(command, failure);
}

int UsageError(const QString& command, const QString& error, bool json)
{
    const Failure failure {ExitUsage, error, {}, {}};
    if (json) {
        QJsonObject out;
        AddError(failure, out);
        PrintJson(out);
    }
    QTextStream(stderr) << command << ": " << EscapeControlCharacters(error) << '\n'
                        << "Try '" << command << " --help' for more information.\n";
    return ExitUsage;
}

QString HelpText(const QCommandLineParser& parser, const QString& synopsis)
{
    // Qt's own first line names the program by the path it was started with; the synopsis
    // says it better, so the options start after it.
    QString options = parser.helpText();
    // With "Usage: a\nb" the break is at 8 and mid(9) keeps "b"; text without a break leaves no
    // options part.
    const qsizetype firstBreak = options.indexOf(QLatin1Char('\n'));
    options = firstBreak < 0 ? QString() : options.mid(firstBreak + 1);
    return synopsis + options + QLatin1Char('\n') + ExitStatusHelp();
}

std::optional<int> ParseCommand(QCommandLineParser& parser, const QString& command, const QStringList& arguments,
                                const QString& synopsis)
{
    const QCommandLineOption help = parser.addHelpOption();
    // Looked up in the raw arguments because the parse below may fail, and that error must also
    // come out as JSON.
    const bool json = arguments.contains(QStringLiteral("--json"));
    // QCommandLineParser skips the first element as the program name; without the command in
    // front, the first real argument would be lost.
    if (!parser.parse(QStringList {command} + arguments))
        return UsageError(command, parser.errorText(), json);
    // parse() does not act on help itself, unlike process(). Answering it here lets --help work
    // before the caller checks its required options.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        QTextStream(stdout) << HelpText(parser, synopsis);
        return ExitOk;
    }
    return std::nullopt;
}

// Needs a QCoreApplication to exist, since applicationDirPath depends on it. A TELVA_HOME that is
// already set wins, and a writable program folder leaves it unset.
void UseWritableApplicationFolder()
{
    if (!qEnvironmentVariableIsEmpty("TELVA_HOME"))
        return;
    const QByteArray programFolder = QFile::encodeName(QCoreApplication::applicationDirPath());
    if (::access(programFolder.constData(), W_OK) == 0)
        return;
    // As the launcher does; a relative XDG_DATA_HOME is no data directory.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    // A trailing slash is tidied: "/srv/data/" gives "/srv/data//telva", cleaned to
    // "/srv/data/telva".
    const QString home = QDir::cleanPath(data + QStringLiteral("/telva"));
    QDir().mkpath(home);
    qputenv("TELVA_HOME", QFile::encodeName(home));
}

QString ErrorText(int errorNumber)
{
    // strerrordesc_np ignores the locale; its English text is what a log reader searches for.
    const char* text = ::strerrordesc_np(errorNumber);
    // The description is null for a number the C library does not know, which then reads like
    // "error 9999".
    return text != nullptr ? QString::fromLatin1(text) : QStringLiteral("error %1").arg(errorNumber);
}

CommandLineServices::CommandLineServices()
{
    installed = this;
    InstallMessageService(this);
    InstallDesktopService(this);
}

CommandLineServices::~CommandLineServices()
{
    // What no failure took is still worth reading.
    for (const QString& message : std::as_const(messages_))
        QTextStream(stderr) << EscapeControlCharacters(message) << '\n';
    InstallMessageService(nullptr);
    InstallDesktopService(nullptr);
    installed = nullptr;
}

MessageAnswer CommandLineServices::Show(const Message& message)
{
    // Nobody is asked: the text is kept and the default answer for the buttons returns at once.
    messages_.append(message.text);
    return DefaultAnswer(message.buttons);
}

QString CommandLineServices::TakeMessage()
{
    // Taking empties the whole list: after "A" and "B" the caller gets "B", and the destructor
    // prints neither.
    QString message = messages_.isEmpty() ? QString() : messages_.last();
    messages_.clear();
    return message;
}

CommandLineServices& Services()
{
    // Valid only while a CommandLineServices object exists; the pointer is null before and after.
    return *installed;
}

} // namespace telva::cli
