#include "CommandLine.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "licence/VersionInfo.h"

#include <QStringEncoder>
#include <QTextStream>

namespace telva::cli {

namespace {

const QString Command = QStringLiteral("telva-cli version-info");

QString Synopsis()
{
    return QStringLiteral("usage: telva-cli version-info FILE...\n\n"
                          "Prints one JSON object a line for each file: the version information of a Windows\n"
                          "program (company, description, versions), as the applications screen shows it.\n\n");
}

QString JsonString(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            quoted += QLatin1String("\\\"");
            break;
        case '\\':
            quoted += QLatin1String("\\\\");
            break;
        case '\n':
            quoted += QLatin1String("\\n");
            break;
        case '\r':
            quoted += QLatin1String("\\r");
            break;
        case '\t':
            quoted += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                quoted += c;
        }
    }
    return quoted + QLatin1Char('"');
}

QString JsonLine(const QString& file, const VersionInfoReading& reading)
{
    QString line = QLatin1String("{\"file\":") + JsonString(file) + QLatin1String(",\"has_version_info\":")
        + (reading.HasVersionInfo ? QLatin1String("true") : QLatin1String("false")) + QLatin1String(",\"translation\":")
        + JsonString(reading.Fields.TranslationKey);
    // The table supplies both the key and the pointer to the member holding its value, so a row
    // added there appears here without further change, in table order.
    for (const VersionInfoField& field : VersionInfoFieldTable())
        line += QLatin1Char(',') + JsonString(QString(field.Name)) + QLatin1Char(':')
            + JsonString(reading.Fields.*field.Member);
    return line + QLatin1Char('}');
}

} // namespace

// One JSON object per file, in the order given. Exit 0 when every file could be read (with or
// without version information), 66 when at least one could not be opened; its line still appears;
// 74 when standard output did not take every line.
int RunVersionInfoCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The programs to read."),
                                 QStringLiteral("FILE..."));
    if (const std::optional<int> done = ParseCommand(parser, Command, arguments, Synopsis()))
        return *done;
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return UsageError(Command, QStringLiteral("No file given."), false);
    QTextStream err(stderr);
    int exitCode = 0;
    // Lines cut short by a full disc are no answer: the output failure ends the command.
    const std::optional<Failure> failure = PrintOutput([&](OutputStream& out) {
        // Converted as a text stream converts: an unpaired surrogate in a value keeps the bytes
        // the command has always printed for it.
        QStringEncoder encoder(QStringConverter::Utf8);
        for (const QString& file : files) {
            const VersionInfoReading reading = ReadVersionInfoFromFile(file);
            if (!reading.FileReadable) {
                err << "telva-cli version-info: cannot read " << EscapeControlCharacters(file) << '\n';
                exitCode = ExitNoInput;
            }
            out.Write(QByteArray(encoder(JsonLine(file, reading))));
            out.Write('\n');
        }
    });
    if (failure)
        return Report(Command, *failure);
    return exitCode;
}

} // namespace telva::cli
