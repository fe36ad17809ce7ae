/*
 * Prepares the process, reads the options that stand before the command word and passes the
 * remaining arguments to that command's function. The folder and time zone calls run before the
 * application object exists, and the parser comes after it because it reads the arguments from
 * there. Help and version are answered before a command is asked for, so they work alone. Whatever
 * the chosen command returns becomes the exit status.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "ProgramEntry.h"
#include "shell/AppPaths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

using namespace telva::cli;

const QString Program = QStringLiteral("telva-cli");

// Printed by --help and also when no command is given. It is plain text, so a new command needs
// its line here and in Help as well as its branch in TelvaCliMain.
QString Synopsis()
{
    return QStringLiteral("usage: telva-cli scan --drive DIR|FILE.iso [--client-id ID] [--catalogue TEXT]\n"
                          "                      [--kinds exe,video,audio,image,text,other] [--json] [--quiet]\n"
                          "                      [--report html|text|json|csv] [--content all|checked] [--manifest FILE]\n"
                          "                      [--keep-extract]\n"
                          "       telva-cli verify --drive REPLICA --manifest FILE [--json]\n"
                          "       telva-cli version-info FILE...\n"
                          "       telva-cli db init|check|example\n"
                          "       telva-cli --help | --version | COMMAND --help\n");
}

QString Help(const QCommandLineParser& parser)
{
    return HelpText(parser,
                    Synopsis()
                        + QStringLiteral("\nChecks a client's master disc from the command line, with the "
                                         "program's data source\nand application folder.\n\n"
                                         "Commands:\n"
                                         "  scan          walk a drive or folder, audit it, print the lists, "
                                         "write the report\n"
                                         "  verify        compare a replica with the manifest of its master\n"
                                         "  version-info  print the version information of Windows programs\n"
                                         "  db            create, check or fill the TELVA database\n\n"));
}

} // namespace

// The program's main, called by telva-cli with its own arguments (ProgramEntry.h).
int TelvaCliMain(int argc, char* argv[])
{
    telva::FixApplicationFolder();
    telva::FixTimeZone();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(Program);
    const telva::ProgramVersion version = telva::Version();
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(version.Major).arg(version.Minor).arg(version.Revision));
    UseWritableApplicationFolder();
    // A named local, so that it lives until the command has returned.
    CommandLineServices services;

    // Options before the command belong to the program; the rest is the command's own.
    QCommandLineParser parser;
    // Without this mode the parser would take --drive in "scan --drive DIR" for an unknown option
    // of its own and fail. With it, all three words come back as positional arguments.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    // Serves the help text only; parse() does not check that a command is there or known.
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("scan, verify, version-info or db"));
    // parse() only reports a problem, where process() would print and end the program itself, so
    // each exit status is returned from here.
    if (!parser.parse(QCoreApplication::arguments()))
        return UsageError(Program, parser.errorText(), false);
    // addHelpOption() registers --help-all too, and both print the same text. Help wins when
    // --version is given as well.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        QTextStream(stdout) << Help(parser);
        return ExitOk;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << Program << ' ' << QCoreApplication::applicationVersion() << '\n';
        return ExitOk;
    }
    QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty()) {
        QTextStream(stderr) << Synopsis() << "Try 'telva-cli --help' for more information.\n";
        return ExitUsage;
    }
    // Takes the command word off the list, so "verify --drive D" passes on just "--drive" and "D".
    // The verify command puts a program name back in front, because its parser skips the first
    // element.
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("db"))
        return RunDbCommand(arguments);
    if (command == QLatin1String("scan"))
        return RunScanCommand(arguments);
    if (command == QLatin1String("verify"))
        return RunVerifyCommand(arguments);
    if (command == QLatin1String("version-info"))
        return RunVersionInfoCommand(arguments);
    return UsageError(Program, QStringLiteral("Unknown command '%1'.").arg(command), false);
}
