#include "shell/FileHelpers.h"

// Placeholder until the helpers land.
namespace telva {

QString FileNameFromPath(const QString& path) { return path; }
QString FileSizeText(const QString&) { return QStringLiteral("Error"); }
bool FileExists(const QString&) { return false; }
double FolderSize(const QString&) { return 0; }
QString FileExtension(const QString&) { return {}; }
QString FileStatus(const QString&) { return {}; }
QString ShortenPath(const QString& path, int) { return path; }
QString SafeFileName(const QString& text) { return text; }
QString StripQuotes(const QString& text) { return text; }
QString NullToEmpty(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }
bool IsVideoFile(const QString&) { return false; }
bool IsAudioFile(const QString&) { return false; }
bool IsImageFile(const QString&) { return false; }
bool IsTextFile(const QString&) { return false; }
ShellCommand SplitCommandLine(const QString& commandLine, const QString& workingFolder)
{
    return {commandLine, {}, workingFolder};
}
int ShellOpen(const QString&, ShowMode, const QString&) { return 0; }
void OpenWithDefaultProgram(const QString&) {}
void OpenHelp() {}

} // namespace telva
