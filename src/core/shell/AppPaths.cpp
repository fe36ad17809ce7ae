/*
 * Builds the program's own paths by joining fixed names to one base folder, which is worked out
 * afresh from the environment on each call, so the environment has to be settled before the first
 * path is asked for.
 */
#include "shell/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace telva {

void FixApplicationFolder()
{
    const QString home = qEnvironmentVariable("TELVA_HOME");
    // An empty TELVA_HOME counts as unset and stays untouched.
    if (!home.isEmpty())
        qputenv("TELVA_HOME", QFile::encodeName(QDir(home).absolutePath()));
}

void FixTimeZone()
{
    // A TZ that is set, even to an empty value, is kept.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

QString ApplicationFolder()
{
    const QString home = qEnvironmentVariable("TELVA_HOME");
    // Absolute always: the listed paths it is compared with are, and the process may change
    // its working folder after start-up.
    QString folder = !home.isEmpty() ? QDir(home).absolutePath() : QCoreApplication::applicationDirPath();
    folder = QDir::toNativeSeparators(QDir::cleanPath(folder));
    // Stops at one character, so a root folder "/" survives.
    while (folder.size() > 1 && folder.endsWith(QDir::separator()))
        folder.chop(1);
    return folder;
}

QString JoinPath(const QString& folder, const QString& name)
{
    // A root folder already ends in the separator: "/" and "extract" give "/extract", not
    // "//extract".
    if (folder.endsWith(QDir::separator()))
        return folder + name;
    return folder + QDir::separator() + name;
}

QString ExtractFolder()
{
    return JoinPath(ApplicationFolder(), QStringLiteral("extract"));
}
QString ReportsFolder()
{
    return JoinPath(ApplicationFolder(), QStringLiteral("reports"));
}
QString SettingsFile()
{
    return JoinPath(ApplicationFolder(), QStringLiteral("telva.ini"));
}

QString HelpIndexFile()
{
    return JoinPath(JoinPath(ApplicationFolder(), QStringLiteral("documentation")), QStringLiteral("help_index.htm"));
}

ProgramVersion Version()
{
    return {TELVA_VERSION_MAJOR, TELVA_VERSION_MINOR, TELVA_VERSION_REVISION};
}

QString ProductName()
{
    return QStringLiteral("TELVA");
}

} // namespace telva
