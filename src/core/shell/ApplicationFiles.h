#pragma once

#include <QString>
#include <QStringList>

namespace telva {

// What InstallApplicationFiles did. A missing source only means Help -> Contents finds no
// pages; the program starts all the same.
struct ApplicationFilesResult {
    QString Source;        // the documentation folder copied from; empty when none was found
    int FilesCopied = 0;   // pages, style sheet and pictures written into the application folder
    QStringList Failures;  // target paths that could not be written
    bool Succeeded() const { return !Source.isEmpty() && Failures.isEmpty(); }
};

// Where the help pages are looked for, first match wins: the installed data folder beside
// the program (<prefix>/bin/../share/telva/documentation), then the source tree's
// documentation folder when the program runs from its build tree.
QStringList DocumentationSources(const QString& programFolder);

// Brings ApplicationFolder()/documentation up to date at start-up: every page, style sheet
// and picture of the first usable source that is missing there, or differs from it in size
// or modification time (an updated installation), is copied. An installation whose program
// folder is read-only runs with TELVA_HOME, so the help lands in the operator's folder.
ApplicationFilesResult InstallApplicationFiles();
// The same for a program living in programFolder (tests, and the installation check).
ApplicationFilesResult InstallApplicationFiles(const QString& programFolder);
// Copies the pictures the HTML reports refer to (htmlicon.jpg, backdrop.jpg), compiled into
// the core, into ReportsFolder when they are missing there, creating the folder. The program
// does it at start-up and the command line before it writes a report, so every HTML report
// finds them. False when it cannot.
bool InstallReportPictures();
// The copy itself, from the first of the candidate folders that holds help_index.htm.
ApplicationFilesResult InstallApplicationFilesFrom(const QStringList& candidates, const QString& targetFolder);

} // namespace telva
