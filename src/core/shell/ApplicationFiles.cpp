#include "shell/ApplicationFiles.h"

#include "shell/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// The build defines the source tree's documentation folder, so that a program started from
// its build tree finds the help pages without an installation.
#ifndef TELVA_SOURCE_DOCUMENTATION_DIR
#define TELVA_SOURCE_DOCUMENTATION_DIR ""
#endif

// Q_INIT_RESOURCE declares its function in the enclosing scope, so it must run outside the
// telva namespace; the core library is static, so its resources come in only through this.
static void RegisterReportPictures()
{
    Q_INIT_RESOURCE(report_pictures);
}

namespace telva {
namespace {

const QLatin1String HelpIndexName("help_index.htm");

bool HoldsHelp(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(HelpIndexName)).isFile();
}

bool SameFolder(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// The copy takes the source's modification time, so that any later change of the installed
// page (an update, older or newer) shows as a difference. Installed files may come read-only
// from the package; the copy must stay replaceable by the next update.
bool CopyReplacing(const QFileInfo& source, const QString& target)
{
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    if (!QFile::copy(source.filePath(), target))
        return false;
    QFile copy(target);
    copy.setPermissions(copy.permissions() | QFile::ReadOwner | QFile::WriteOwner);
    return copy.open(QIODevice::ReadWrite) && copy.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
}

} // namespace

bool InstallReportPictures()
{
    static const bool registered = [] {
        RegisterReportPictures();
        return true;
    }();
    (void)registered;
    const QString folder = ReportsFolder();
    if (!QDir().mkpath(folder))
        return false;
    bool installed = true;
    for (const QString& name : {QStringLiteral("htmlicon.jpg"), QStringLiteral("backdrop.jpg")}) {
        const QString target = JoinPath(folder, name);
        if (QFile::exists(target))
            continue;
        if (!QFile::copy(QStringLiteral(":/artwork/") + name, target)) {
            installed = false;
            continue;
        }
        // Resource files come out read-only; the reports folder is the operator's to tidy.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return installed;
}

QStringList DocumentationSources(const QString& programFolder)
{
    QStringList sources;
    if (!programFolder.isEmpty())
        sources.append(QDir::cleanPath(programFolder + QStringLiteral("/../share/telva/documentation")));
    const QString sourceTree = QStringLiteral(TELVA_SOURCE_DOCUMENTATION_DIR);
    if (!sourceTree.isEmpty())
        sources.append(QDir::cleanPath(sourceTree));
    return sources;
}

ApplicationFilesResult InstallApplicationFilesFrom(const QStringList& candidates, const QString& targetFolder)
{
    ApplicationFilesResult result;
    for (const QString& candidate : candidates) {
        if (HoldsHelp(candidate)) {
            result.Source = candidate;
            break;
        }
    }
    if (result.Source.isEmpty() || SameFolder(result.Source, targetFolder))
        return result;

    const QDir source(result.Source);
    QDirIterator files(result.Source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        if (file.isSymLink())
            continue;
        const QString relative = source.relativeFilePath(file.filePath());
        const QString target = QDir::toNativeSeparators(QDir(targetFolder).filePath(relative));
        const QFileInfo existing(target);
        if (existing.isFile() && existing.size() == file.size() && existing.lastModified() == file.lastModified())
            continue;
        if (!QDir().mkpath(QFileInfo(target).path()) || !CopyReplacing(file, target)) {
            result.Failures.append(target);
            continue;
        }
        ++result.FilesCopied;
    }
    return result;
}

ApplicationFilesResult InstallApplicationFiles(const QString& programFolder)
{
    return InstallApplicationFilesFrom(DocumentationSources(programFolder),
                                       JoinPath(ApplicationFolder(), QStringLiteral("documentation")));
}

ApplicationFilesResult InstallApplicationFiles()
{
    return InstallApplicationFiles(QCoreApplication::applicationDirPath());
}

} // namespace telva
