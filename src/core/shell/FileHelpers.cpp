#include "shell/FileHelpers.h"

#include "scan/FileClass.h"
#include "scan/ImageDrive.h"
#include "shell/AppPaths.h"
#include "shell/ScanSession.h"
#include "shell/Services.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <optional>
#include <string_view>
#include <utility>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace telva {
namespace {

QChar Separator()
{
    return QDir::separator();
}

#ifdef Q_OS_UNIX
// The folder that holds the last part of a path too long for one system call, opened part by
// part; gives the handle (or -1, errno set) and the last part's offset in the path.
int OpenContainingFolder(const QByteArray& path, qsizetype& nameAt)
{
    int folder = ::open(path.startsWith('/') ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    qsizetype at = path.startsWith('/') ? 1 : 0;
    for (;;) {
        const qsizetype slash = path.indexOf('/', at);
        if (slash < 0 || folder < 0)
            break;
        if (slash > at) {
            const QByteArray part = path.mid(at, slash - at);
            const int next = ::openat(folder, part.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const int error = errno;
            ::close(folder);
            folder = next;
            errno = error;
        }
        at = slash + 1;
    }
    nameAt = at;
    return folder;
}

// stat or lstat of a path of any length; 0 on success, otherwise the error number.
int PathStatus(const QByteArray& path, struct stat& status, bool followLinks)
{
    // PATH_MAX counts the ending null byte, so a path of exactly PATH_MAX bytes is already too
    // long for a direct call.
    if (path.size() < PATH_MAX) {
        const int result = followLinks ? ::stat(path.constData(), &status) : ::lstat(path.constData(), &status);
        return result == 0 ? 0 : errno;
    }
    qsizetype nameAt = 0;
    const int folder = OpenContainingFolder(path, nameAt);
    if (folder < 0)
        return errno;
    const QByteArray name = path.mid(nameAt);
    // An empty name means the path ended in a separator; "." then asks for the status of the
    // opened folder itself.
    const int result
        = ::fstatat(folder, name.isEmpty() ? "." : name.constData(), &status, followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
    const int error = result == 0 ? 0 : errno;
    ::close(folder);
    return error;
}

int OpenPath(const QByteArray& path)
{
    // O_NONBLOCK keeps the open from waiting when the path is a named pipe with no writer. The
    // caller owns the handle, or gets -1 on failure.
    if (path.size() < PATH_MAX)
        return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    qsizetype nameAt = 0;
    const int folder = OpenContainingFolder(path, nameAt);
    if (folder < 0)
        return -1;
    const int fd = ::openat(folder, path.mid(nameAt).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    ::close(folder);
    return fd;
}
#endif

QString ExtractPrefix()
{
    return ExtractFolder() + Separator();
}

// A file of the disc image scanned as the drive: its size from the image's directory records,
// so that sizes and tests never copy a file out of the image; null for any other file.
const ImageDrive* ImageHolding(const ScanSession& session, const QString& listed)
{
    return session.Image && session.Image->Holds(listed) ? session.Image.get() : nullptr;
}

// The size text and the length of a file from what the walk kept of it.
QString KeptSizeText(const ListedStatus& kept)
{
    return kept.Reached && !kept.Folder ? SizeText(kept.Size) : QStringLiteral("Error");
}

qint64 KeptLength(const ListedStatus& kept)
{
    return kept.Reached ? kept.Size : (kept.Present ? 0 : -1);
}

} // namespace

#ifdef Q_OS_UNIX
int OpenFileBytes(const QByteArray& nativePath)
{
    return OpenPath(nativePath);
}
#endif

QString FileNameFromPath(const QString& path)
{
    const qsizetype last = path.lastIndexOf(Separator());
    return last < 0 ? path : path.mid(last + 1);
}

QString FileSizeText(const QString& path)
{
    return FileSizeText(QFile::encodeName(path));
}

QString ListedFileSizeText(const ScanSession& session, const QString& listed)
{
    if (listed.isEmpty())
        return QStringLiteral("Error");
    if (const ImageDrive* image = ImageHolding(session, listed))
        return SizeText(image->Length(listed));
    if (const std::optional<ListedStatus> kept = session.ListedStatusOf(listed))
        return KeptSizeText(*kept);
    return FileSizeText(session.FileBytesPath(listed));
}

QString FileSizeText(const QByteArray& nativePath)
{
    if (nativePath.isEmpty())
        return QStringLiteral("Error");
#ifdef Q_OS_UNIX
    // One stat per file: review grids and reports ask for tens of thousands of sizes.
    struct stat status { };
    if (PathStatus(nativePath, status, true) != 0 || S_ISDIR(status.st_mode))
        return QStringLiteral("Error");
    const qint64 length = status.st_size;
#else
    const QFileInfo info(QFile::decodeName(nativePath));
    if (!info.exists() || info.isDir())
        return QStringLiteral("Error");
    const qint64 length = info.size();
#endif
    return SizeText(length);
}

QString SizeText(qint64 length)
{
    return QString::number(SizeKilobytes(length)) + QStringLiteral(" KB");
}

qint64 SizeKilobytes(qint64 length)
{
    if (length == 0)
        return 0;
    // Nearest whole kilobyte, halves to the even neighbour.
    qint64 kilobytes = length / 1024;
    const qint64 rest = length % 1024;
    if (rest > 512 || (rest == 512 && kilobytes % 2 == 1))
        ++kilobytes;
    return kilobytes == 0 ? 1 : kilobytes;
}

bool FileExists(const QString& path)
{
    return FileExists(QFile::encodeName(path));
}

bool FileExists(const QByteArray& nativePath)
{
    if (nativePath.isEmpty())
        return false;
        // A dangling link is an entry of its folder too.
#ifdef Q_OS_UNIX
    struct stat status { };
    return PathStatus(nativePath, status, false) == 0;
#else
    const QFileInfo info(QFile::decodeName(nativePath));
    return info.exists() || info.isSymLink();
#endif
}

qint64 ListedFileLength(const ScanSession& session, const QString& listed)
{
    if (listed.isEmpty())
        return -1;
    if (const ImageDrive* image = ImageHolding(session, listed))
        return image->Length(listed);
    if (const std::optional<ListedStatus> kept = session.ListedStatusOf(listed))
        return KeptLength(*kept);
    return PresentFileLength(session, listed);
}

ListedFileSize ListedFileSizeAndLength(const ScanSession& session, const QString& listed)
{
    if (listed.isEmpty())
        return {QStringLiteral("Error"), -1};
    if (const ImageDrive* image = ImageHolding(session, listed)) {
        const qint64 length = image->Length(listed);
        return {SizeText(length), length};
    }
    if (const std::optional<ListedStatus> kept = session.ListedStatusOf(listed))
        return {KeptSizeText(*kept), KeptLength(*kept)};
    return {FileSizeText(session.FileBytesPath(listed)), PresentFileLength(session, listed)};
}

QString ListedFileSizeText(const ScanSession& session, const SessionList& list, qsizetype index)
{
    if (const std::optional<ListedStatus> kept = list.StatusAt(index))
        return KeptSizeText(*kept);
    return ListedFileSizeText(session, list.At(index));
}

qint64 ListedFileLength(const ScanSession& session, const SessionList& list, qsizetype index)
{
    if (const std::optional<ListedStatus> kept = list.StatusAt(index))
        return KeptLength(*kept);
    return ListedFileLength(session, list.At(index));
}

bool ListedFileExists(const ScanSession& session, const SessionList& list, qsizetype index)
{
    if (const std::optional<ListedStatus> kept = list.StatusAt(index))
        return kept->Present;
    return ListedFileExists(session, list.At(index));
}

qint64 PresentFileLength(const ScanSession& session, const QString& listed)
{
    if (listed.isEmpty())
        return -1;
    if (const ImageDrive* image = ImageHolding(session, listed))
        return image->Length(listed);
    const QByteArray path = session.FileBytesPath(listed);
#ifdef Q_OS_UNIX
    // One status call per file: the external screen lists tens of thousands.
    struct stat status { };
    if (PathStatus(path, status, true) == 0)
        return status.st_size;
    return PathStatus(path, status, false) == 0 ? 0 : -1;
#else
    const QFileInfo info(QFile::decodeName(path));
    return info.exists() || info.isSymLink() ? info.size() : -1;
#endif
}

bool ListedFileExists(const ScanSession& session, const QString& listed)
{
    if (listed.isEmpty())
        return false;
    if (ImageHolding(session, listed) != nullptr)
        return true;
    if (const std::optional<ListedStatus> kept = session.ListedStatusOf(listed))
        return kept->Present;
    return FileExists(session.FileBytesPath(listed));
}

namespace {

// 64-bit sizes: a disc image or video of 2 GiB and more counts in full. Links are not
// followed (a disc may carry link loops) and count as empty entries; a folder that
// cannot be listed counts nothing.
#ifdef Q_OS_UNIX
// Walks through open folder handles: one status call per entry, none per path built.
qint64 FolderBytesAt(int folderFd)
{
    // fdopendir takes over folderFd and closedir closes it at the end; only when fdopendir fails
    // must it be closed here. The caller must not close it in either case. One handle stays open
    // for each level of nesting while the walk is below it.
    DIR* listing = ::fdopendir(folderFd);
    if (listing == nullptr) {
        ::close(folderFd);
        return 0;
    }
    qint64 total = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        struct stat status { };
        if (::fstatat(::dirfd(listing), name, &status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(status.st_mode))
            continue;
        if (S_ISDIR(status.st_mode)) {
            // O_NOFOLLOW holds to the rule on links even if the entry is replaced by one after its
            // status was read.
            const int child = ::openat(::dirfd(listing), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                total += FolderBytesAt(child);
        } else {
            total += status.st_size;
        }
    }
    ::closedir(listing);
    return total;
}
#endif

qint64 FolderBytes(const QString& folder)
{
#ifdef Q_OS_UNIX
    // The folder asked about may itself be a link and is then followed; only links below it are
    // left out.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? 0 : FolderBytesAt(fd);
#else
    qint64 total = 0;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        if (info.isSymLink())
            continue;
        total += info.isDir() ? FolderBytes(info.filePath()) : info.size();
    }
    return total;
#endif
}

} // namespace

double FolderSize(const QString& folder)
{
    return static_cast<double>(FolderBytes(folder));
}

QString FileExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator belongs to a folder: "disc.v1/readme" has no extension. A
    // leading dot counts, so ".profile" gives "profile".
    if (dot < 0 || dot < path.lastIndexOf(Separator()))
        return {};
    return path.mid(dot + 1);
}

bool IsExpandedFromArchive(const QString& path)
{
    // Case is ignored because listed paths can be in upper case. The test is on the text alone, so
    // the file need not exist.
    return path.startsWith(ExtractPrefix(), Qt::CaseInsensitive);
}

// Cuts off the extract folder but keeps the separator after it: with the folder "/t/extract",
// "/t/extract/a/b.txt" becomes "Archive file: /a/b.txt".
QString ChangePathIfCompressed(const QString& path)
{
    // Only below the folder: a sibling such as "extracted" is no archive member.
    if (IsExpandedFromArchive(path))
        return QStringLiteral("Archive file: ") + path.mid(ExtractFolder().size());
    return path;
}

QString EscapeControlCharacters(const QString& text)
{
    const auto needsEscape = [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0x2028 || u == 0x2029;
    };
    // Nearly every name needs nothing; no copy for them.
    if (std::none_of(text.cbegin(), text.cend(), needsEscape))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!needsEscape(c)) {
            escaped += c;
            continue;
        }
        switch (c.unicode()) {
        case u'\a':
            escaped += QLatin1String("\\a");
            break;
        case u'\b':
            escaped += QLatin1String("\\b");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\v':
            escaped += QLatin1String("\\v");
            break;
        case u'\f':
            escaped += QLatin1String("\\f");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        default:
            // Other controls take two hex digits, so 0x1b gives "\x1b"; only U+2028 and U+2029 lie
            // above 0xff and take four.
            if (c.unicode() < 0x100)
                escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return escaped;
}

QString FileStatus(const ScanSession& session, const QString& path)
{
    if (IsExpandedFromArchive(path))
        return QStringLiteral("Zip");
    if (path.isEmpty())
        return {};
    if (ImageHolding(session, path) != nullptr)
        return FileNameFromPath(path).startsWith(QLatin1Char('.')) ? QStringLiteral("Hidden") : QString();
    const QByteArray diskPath = session.FileBytesPath(path);
#ifdef Q_OS_UNIX
    struct stat status { };
    if (const int error = PathStatus(diskPath, status, false); error != 0) {
        if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == EINVAL)
            return {};
        ShowMessage(QStringLiteral("Error ") + QString::number(error) + QStringLiteral(" occured."),
                    MessageIcon::Warning);
        return {};
    }
    // Hidden on Linux means a name that starts with a dot.
    return FileNameFromPath(path).startsWith(QLatin1Char('.')) ? QStringLiteral("Hidden") : QString();
#else
    if (!FileExists(diskPath))
        return {};
    return QFileInfo(QFile::decodeName(diskPath)).isHidden() ? QStringLiteral("Hidden") : QString();
#endif
}

QString ShortenPath(const QString& path, int width)
{
    if (path.size() <= width)
        return path;
    const QString name = FileNameFromPath(path);
    // Room is what the three dots leave. At width 40 it is 37: a name of 12 characters keeps the
    // first 25 of the path in front of the dots, while a name of 37 or more loses its beginning
    // instead. Both results are 40 long.
    const qsizetype room = qMax(0, width - 3);
    if (name.size() < room)
        return path.left(room - name.size()) + QStringLiteral("...") + name;
    return QStringLiteral("...") + name.right(room);
}

// Each unsafe character becomes one underscore, so the length stays the same, but different texts
// can give the same name: "a:b" and "a?b" both become "a_b".
QString SafeFileName(const QString& text)
{
    static constexpr std::array<char, 9> unsafe {'\\', '/', ':', '<', '>', '?', '|', '"', '*'};
    QString safe = text;
    for (const char c : unsafe)
        safe.replace(QLatin1Char(c), QLatin1Char('_'));
    return safe;
}

QString StripQuotes(const QString& text)
{
    QString stripped = text;
    return stripped.remove(QLatin1Char('\''));
}

QString NullToEmpty(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

namespace {

// An upper-case copy of a path's end, long enough for every test on it.
// The tests of the endings reach this far back: a Video CD track's "MPEGAV/" and its name.
constexpr qsizetype KindTailLength = 18;

char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The last bytes, at most as many as tail holds, of a path kept as the bytes of its folder and its
// name, upper-cased into tail; nothing when one of them is not ASCII (the text decides then).
template<std::size_t Length>
std::optional<std::string_view> UpperAsciiEnd(QByteArrayView folder, QByteArrayView name,
                                              std::array<char, Length>& tail)
{
    const qsizetype fromName = std::min(name.size(), qsizetype(Length));
    const qsizetype fromFolder = std::min(folder.size(), qsizetype(Length) - fromName);
    std::transform(folder.end() - fromFolder, folder.end(), tail.begin(), UpperAscii);
    std::transform(name.end() - fromName, name.end(), tail.begin() + fromFolder, UpperAscii);
    const std::string_view end(tail.data(), std::size_t(fromFolder + fromName));
    if (std::any_of(end.begin(), end.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return std::nullopt;
    return end;
}

// The kind by the upper-case end of a path, at most its last KindTailLength characters.
NameKind KindOfUpperEnd(std::string_view end)
{
    const auto endsWithAny = [end](std::initializer_list<std::string_view> endings) {
        return std::any_of(endings.begin(), endings.end(),
                           [end](std::string_view ending) { return end.ends_with(ending); });
    };
    if (end.ends_with(".EXE"))
        return NameKind::Program;
    if (end.ends_with(".ZIP"))
        return NameKind::Archive;
    // Video CD tracks: an eleven-character name ending in .DAT right inside MPEGAV.
    if (endsWithAny({".AVI", ".MPG", ".MPE", ".ASF", ".WMV", ".MOV", ".MPEG"})
        || (end.ends_with(".DAT") && end.size() == std::size_t(KindTailLength) && end.starts_with("MPEGAV/")))
        return NameKind::Video;
    if (endsWithAny({".WAV", ".AIF", ".MP3"}))
        return NameKind::Audio;
    if (endsWithAny({".JPG", ".BMP", ".GIF", ".JPEG"}))
        return NameKind::Image;
    if (endsWithAny({".ME", ".TXT", ".NFO", ".INI", ".README"}))
        return NameKind::Text;
    return NameKind::Other;
}

} // namespace

NameKind NameKindOf(const QString& path)
{
    // An ASCII end is upper-cased in place; any other takes the text's own upper case, which
    // can turn a letter outside ASCII into one inside (and change the length).
    QString upper;
    QStringView end = QStringView(path).right(KindTailLength);
    if (std::any_of(end.begin(), end.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
        upper = end.toString().toUpper();
        end = QStringView(upper).right(KindTailLength);
    }
    std::array<char, KindTailLength> bytes {};
    std::transform(end.begin(), end.end(), bytes.begin(),
                   [](QChar c) { return c.unicode() < 0x80 ? UpperAscii(char(c.unicode())) : '\x80'; });
    return KindOfUpperEnd(std::string_view(bytes.data(), std::size_t(end.size())));
}

std::optional<NameKind> NameKindOfAscii(QByteArrayView folder, QByteArrayView name)
{
    std::array<char, KindTailLength> bytes {};
    const std::optional<std::string_view> end = UpperAsciiEnd(folder, name, bytes);
    return end ? std::optional(KindOfUpperEnd(*end)) : std::nullopt;
}

NameKind NameKindAt(const SessionList& list, qsizetype index)
{
    const std::optional<NameKind> kind = NameKindOfAscii(list.FolderBytesAt(index), list.NameBytesAt(index));
    return kind ? *kind : NameKindOf(list.At(index));
}

bool IsExecutableAt(const SessionList& list, qsizetype index)
{
    std::array<char, 4> bytes {};
    const std::optional<std::string_view> end = UpperAsciiEnd(list.FolderBytesAt(index), list.NameBytesAt(index), bytes);
    return end ? *end == ".EXE" : IsExecutablePath(list.At(index));
}

bool IsVideoFile(const QString& path)
{
    return NameKindOf(path) == NameKind::Video;
}

bool IsAudioFile(const QString& path)
{
    return NameKindOf(path) == NameKind::Audio;
}

bool IsImageFile(const QString& path)
{
    return NameKindOf(path) == NameKind::Image;
}

bool IsTextFile(const QString& path)
{
    return NameKindOf(path) == NameKind::Text;
}

ShellCommand SplitCommandLine(const QString& commandLine, const QString& workingFolder)
{
    QString line = commandLine;
    qsizetype split = 0;
    const QChar quote = QLatin1Char('"');
    if (line.startsWith(quote)) {
        const qsizetype closing = line.indexOf(quote, 1);
        if (closing > 0) {
            // The closing quote goes first, as removing the opening one would shift it. In
            // "/opt/my app/run" -v, quotes included, it stands at 16, so split is 15, the length
            // of the bare program path.
            line.remove(closing, 1);
            line.remove(0, 1);
            split = closing - 1;
        } else {
            // Without a closing quote the whole line, opening quote included, is the program, and
            // no parameters are left.
            split = line.size();
        }
    } else {
        split = line.indexOf(QLatin1Char(' '));
        if (split < 0)
            split = line.size();
    }

    ShellCommand command;
    command.Program = line.left(split);
    command.Parameters = line.mid(split);
    while (command.Parameters.startsWith(QLatin1Char(' ')))
        command.Parameters.remove(0, 1);

    command.WorkingFolder = workingFolder;
    if (command.WorkingFolder.isEmpty()) {
        // With no folder given, the program's own is used: "/opt/run" works in "/opt", "/run" in
        // "/", and a bare "run" in the current folder.
        const qsizetype last = command.Program.lastIndexOf(Separator());
        if (last < 0)
            command.WorkingFolder = QDir::toNativeSeparators(QDir::currentPath());
        else if (last == 0 || command.Program.at(last - 1) == QLatin1Char(':'))
            command.WorkingFolder = command.Program.left(last + 1); // a root keeps its separator
        else
            command.WorkingFolder = command.Program.left(last);
    }
    return command;
}

// Tries the split line first, then the whole line as one program. An unquoted "/opt/my app/run"
// splits into "/opt/my" and "app/run"; when that does not start, the second try takes the full
// path. The show mode has no effect here.
int ShellOpen(const QString& commandLine, ShowMode, const QString& workingFolder)
{
    // Result codes as the desktop shell gives them: above 32 for success, 2 (file not found) otherwise.
    constexpr int started = 33;
    constexpr int notFound = 2;
    const ShellCommand command = SplitCommandLine(commandLine, workingFolder);
    if (command.Program.isEmpty())
        return notFound;
    // The program gets its parameters as an argument list; no shell ever reads them.
    if (Desktop().StartProgram(command.Program, QProcess::splitCommand(command.Parameters), command.WorkingFolder))
        return started;
    // The whole line, quotes taken off, may itself name a program with blanks in its path.
    QString unquoted = commandLine;
    if (unquoted.startsWith(QLatin1Char('"')) && unquoted.indexOf(QLatin1Char('"'), 1) > 0) {
        unquoted.remove(unquoted.indexOf(QLatin1Char('"'), 1), 1);
        unquoted.remove(0, 1);
    }
    if (unquoted != command.Program && Desktop().StartProgram(unquoted, {}, QString()))
        return started;
    return notFound;
}

namespace {

bool IsWebAddress(const QString& target)
{
    return target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

} // namespace

void OpenWithDefaultProgram(const QString& target)
{
    bool opened = false;
    if (IsWebAddress(target)) {
        const QUrl url(target, QUrl::TolerantMode);
        opened = url.isValid() && Desktop().OpenUrl(url);
    } else if (!target.isEmpty()) {
        // A file of a disc image is handed over as its copy.
        const ScanSession& session = Session();
        const QString file
            = ImageHolding(session, target) != nullptr ? QFile::decodeName(session.FileBytesPath(target)) : target;
        // Only a file that is there is handed over; the desktop's opener would report
        // success for a missing one and then show nothing.
        opened = QFileInfo::exists(file) && Desktop().OpenUrl(QUrl::fromLocalFile(file));
    }
    if (!opened)
        ShowMessage(QStringLiteral("No program is associated with this file-extension."), MessageIcon::Warning);
}

ReachedFile::ReachedFile(const ScanSession& session, const QString& listed)
{
    if (listed.isEmpty())
        return;
    const QByteArray bytes = session.FileBytesPath(listed);
#ifdef Q_OS_UNIX
    // The listed path serves directly only if encoding it gives exactly the bytes on disk and one
    // system call can take it. Otherwise the file is opened and named through /proc/self/fd, which
    // works only while the handle is open, so this object must outlive each use of that path. If
    // the open fails, path_ stays empty.
    if (bytes == QFile::encodeName(listed) && bytes.size() < PATH_MAX) {
        path_ = listed;
        return;
    }
    fd_ = OpenPath(bytes);
    if (fd_ >= 0)
        path_ = QStringLiteral("/proc/self/fd/") + QString::number(fd_);
#else
    path_ = QFile::decodeName(bytes);
#endif
}

ReachedFile::~ReachedFile()
{
#ifdef Q_OS_UNIX
    if (fd_ >= 0)
        ::close(fd_);
#endif
}

// The source is left with -1 and an empty path, so its destructor closes nothing and the handle
// keeps a single owner.
ReachedFile::ReachedFile(ReachedFile&& other) noexcept
    : path_(std::exchange(other.path_, QString())), fd_(std::exchange(other.fd_, -1))
{
}

ReachedFile& ReachedFile::operator=(ReachedFile&& other) noexcept
{
    if (this != &other) {
        // The old handle moves into gone, whose destructor closes it at the end of this block. On
        // self-assignment that would lose the file, hence the check above.
        ReachedFile gone(std::move(*this));
        path_ = std::exchange(other.path_, QString());
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void OpenHelp()
{
    const QString index = HelpIndexFile();
    // Checked here so that missing help pages get their own message, not the one about no
    // associated program.
    if (!QFileInfo::exists(index)) {
        ShowMessage(QStringLiteral("Could not open help file, error: ") + QString::number(ENOENT), MessageIcon::None);
        return;
    }
    OpenWithDefaultProgram(index);
}

} // namespace telva
