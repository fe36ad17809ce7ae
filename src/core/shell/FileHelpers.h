#pragma once

#include <QString>
#include <QVariant>

namespace telva {

// Path texts use the platform's separator; paths from the scan are upper case and the
// tests on their endings compare exactly.
QString FileNameFromPath(const QString& path);
QString FileSizeText(const QString& path);
bool FileExists(const QString& path);
double FolderSize(const QString& folder);
QString FileExtension(const QString& path);
QString FileStatus(const QString& path);
QString ShortenPath(const QString& path, int width);
QString SafeFileName(const QString& text);
QString StripQuotes(const QString& text);
QString NullToEmpty(const QVariant& value);
bool IsVideoFile(const QString& path);
bool IsAudioFile(const QString& path);
bool IsImageFile(const QString& path);
bool IsTextFile(const QString& path);

enum class ShowMode { Hidden, Normal, NormalNoActivate, Minimized, Maximized };

// How ShellOpen splits a command line into program and parameters, and the folder it
// starts the program in.
struct ShellCommand {
    QString Program;
    QString Parameters;
    QString WorkingFolder;
};
ShellCommand SplitCommandLine(const QString& commandLine, const QString& workingFolder = QString());

// Gives the result code of the open request: above 32 on success.
int ShellOpen(const QString& commandLine, ShowMode mode, const QString& workingFolder = QString());
void OpenWithDefaultProgram(const QString& target);
void OpenHelp();

} // namespace telva
