#include "Commands.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

int Usage()
{
    QTextStream(stderr) << "usage: telva-cli db init|check\n"
                           "       telva-cli scan --drive DIR|FILE.iso [--client-id ID] [--catalogue TEXT]"
                           " [--kinds exe,video,audio,image,text,other] [--report html|text]"
                           " [--content all|checked] [--json]\n"
                           "       telva-cli version-info FILE...\n";
    return 64;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("telva-cli"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return Usage();
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("db"))
        return telva::cli::RunDbCommand(arguments);
    if (command == QLatin1String("scan"))
        return telva::cli::RunScanCommand(arguments);
    if (command == QLatin1String("version-info"))
        return telva::cli::RunVersionInfoCommand(arguments);
    return Usage();
}
