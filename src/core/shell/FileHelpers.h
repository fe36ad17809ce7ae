#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <QVariant>

namespace telva {

struct ScanSession;
class SessionList;

// Path texts use the platform's separator; paths from the scan are real paths, as the file
// system spells them. The tests on their endings (IsVideoFile ...) take an upper-case copy.
QString FileNameFromPath(const QString& path);
// Sizes and tests by the exact bytes of a path, of any length: paths beyond the system's limit
// are reached folder by folder through open folder handles.
QString FileSizeText(const QByteArray& nativePath);
QString FileSizeText(const QString& path);
bool FileExists(const QByteArray& nativePath);
bool FileExists(const QString& path);
#ifdef Q_OS_UNIX
// Opens a file for reading by the exact bytes of its path, of any length, without blocking on a
// pipe or a device; the handle, or -1 with errno set.
int OpenFileBytes(const QByteArray& nativePath);
#endif
// "Error" aside, the size text of a length: whole kilobytes, "0 KB" only when empty.
QString SizeText(qint64 length);
// The number of kilobytes SizeText gives before " KB".
qint64 SizeKilobytes(qint64 length);
// The same for a file as the scan listed it (ScanSession::FileBytesPath), answered from what the
// walk read of it: a report or a screen of a large disc asks once per file. A path the scan did
// not list is looked at now.
QString ListedFileSizeText(const ScanSession& session, const QString& listed);
bool ListedFileExists(const ScanSession& session, const QString& listed);
// Length in bytes, or -1 when it is not there; a dangling link is there, empty.
qint64 ListedFileLength(const ScanSession& session, const QString& listed);
// ListedFileSizeText and ListedFileLength together, from one look-up of the listed entry.
struct ListedFileSize {
    QString Text;
    qint64 Length = -1;
};
ListedFileSize ListedFileSizeAndLength(const ScanSession& session, const QString& listed);
// The same for entry `index` of one of the session's lists, without a look-up by path.
QString ListedFileSizeText(const ScanSession& session, const SessionList& list, qsizetype index);
qint64 ListedFileLength(const ScanSession& session, const SessionList& list, qsizetype index);
bool ListedFileExists(const ScanSession& session, const SessionList& list, qsizetype index);
// The same as the file system has it now, for a screen that must see a file that went away.
qint64 PresentFileLength(const ScanSession& session, const QString& listed);
double FolderSize(const QString& folder);
QString FileExtension(const QString& path);
// "Zip" for a file expanded from an archive, "Hidden" for a hidden one, otherwise empty.
QString FileStatus(const ScanSession& session, const QString& path);
// "Archive file: " and the path below the extract folder for a file expanded from an
// archive; any other path unchanged. The one place that form is made.
QString ChangePathIfCompressed(const QString& path);
// True for a path below the extract folder, compared on upper-case copies.
bool IsExpandedFromArchive(const QString& path);
// A name as it may be shown or written on a line of its own: control characters (line ends,
// tabs, escape sequences) and line separators written as \n, \t, \x1b, \u2028 ..., so that no
// name can forge a line of a report or reach a terminal raw. Any other text is unchanged.
QString EscapeControlCharacters(const QString& text);

// A listed file opened for as long as this lives, by a path every Qt class and media player can
// open: the path itself when its text reaches the file, otherwise the process's own handle of it
// (a name not valid text, a path beyond the system's limit). An empty Path: it cannot be opened.
class ReachedFile final {
public:
    ReachedFile() = default;
    ReachedFile(const ScanSession& session, const QString& listed);
    ~ReachedFile();
    ReachedFile(ReachedFile&& other) noexcept;
    ReachedFile& operator=(ReachedFile&& other) noexcept;
    ReachedFile(const ReachedFile&) = delete;
    ReachedFile& operator=(const ReachedFile&) = delete;

    [[nodiscard]] const QString& Path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};
QString ShortenPath(const QString& path, int width);
QString SafeFileName(const QString& text);
QString StripQuotes(const QString& text);
QString NullToEmpty(const QVariant& value);
bool IsVideoFile(const QString& path);
bool IsAudioFile(const QString& path);
bool IsImageFile(const QString& path);
bool IsTextFile(const QString& path);
// What the end of a path makes it, as the tests above and the ".EXE" and ".ZIP" endings have it.
enum class NameKind { Program, Archive, Video, Audio, Image, Text, Other };
NameKind NameKindOf(const QString& path);
// The same for a path kept as the bytes of its folder and its name, when the bytes the tests
// reach are ASCII; nothing otherwise (the text's own upper case decides then).
std::optional<NameKind> NameKindOfAscii(QByteArrayView folder, QByteArrayView name);
// The kind of a list's entry, from its bytes where they decide it, without making its text.
NameKind NameKindAt(const SessionList& list, qsizetype index);
// IsExecutablePath of a list's entry, the same way.
bool IsExecutableAt(const SessionList& list, qsizetype index);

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
