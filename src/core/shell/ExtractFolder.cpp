#include "shell/ExtractFolder.h"

#include "shell/AppPaths.h"
#include "shell/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace telva {
namespace {

namespace fs = std::filesystem;

// An entry that is already gone is what the delete wants, so "not found" is no failure.
bool IsFailure(const std::error_code& error)
{
    return error && error != std::errc::no_such_file_or_directory;
}

std::error_code SystemError(int number)
{
    return {number, std::generic_category()};
}

// Removes one name inside an open folder; a read-only file, as on Windows, goes once it is writable.
int RemoveName(int parentFd, const char* name, bool folder)
{
    const int flags = folder ? AT_REMOVEDIR : 0;
    if (::unlinkat(parentFd, name, flags) == 0 || errno == ENOENT)
        return 0;
    const int first = errno;
    struct stat status { };
    if (folder || ::fstatat(parentFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(status.st_mode))
        return first;
    ::fchmodat(parentFd, name, (status.st_mode & 07777) | S_IWUSR, 0);
    return ::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT ? 0 : errno;
}

// Deletes the entries of the folder open as `fd` (which it closes), read-only files and folders
// included; links are removed, never followed. Works through folder handles, one per level, so
// that each file costs one call however deep it lies (an extract folder holds whole discs).
// Gives the first failure met, after deleting all it could.
std::error_code RemoveEntries(int fd)
{
    // A read-only folder would keep its entries; the folder is ours to clear.
    struct stat own { };
    if (::fstat(fd, &own) == 0 && (own.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(fd, (own.st_mode & 07777) | S_IRWXU);
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        const int number = errno;
        ::close(fd);
        return SystemError(number);
    }
    std::error_code first;
    const auto failed = [&first](int number) {
        if (number != 0 && number != ENOENT && !first)
            first = SystemError(number);
    };
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) {
            failed(errno);
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status { };
            isFolder = ::fstatat(::dirfd(folder), name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
        }
        if (isFolder) {
            const int child = ::openat(::dirfd(folder), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                const std::error_code inner = RemoveEntries(child);
                if (inner && !first)
                    first = inner;
            } else if (errno == EACCES) {
                // A folder without read permission is opened once it has it.
                ::fchmodat(::dirfd(folder), name, S_IRWXU, 0);
                const int retried = ::openat(::dirfd(folder), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (retried >= 0) {
                    const std::error_code inner = RemoveEntries(retried);
                    if (inner && !first)
                        first = inner;
                } else {
                    failed(errno);
                }
            } else {
                failed(errno);
            }
        }
        failed(RemoveName(::dirfd(folder), name, isFolder));
    }
    ::closedir(folder);
    return first;
}

// Deletes the tree at path: the folder and all it holds, or the file or link it is.
std::error_code RemoveTree(const fs::path& path)
{
    const std::string& native = path.native();
    struct stat status { };
    if (::lstat(native.c_str(), &status) != 0)
        return SystemError(errno);
    std::error_code first;
    if (S_ISDIR(status.st_mode)) {
        int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == EACCES) {
            ::chmod(native.c_str(), (status.st_mode & 07777) | S_IRWXU);
            fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        first = fd >= 0 ? RemoveEntries(fd) : SystemError(errno);
    }
    const int removed = RemoveName(AT_FDCWD, native.c_str(), S_ISDIR(status.st_mode));
    if (removed != 0 && !first)
        first = SystemError(removed);
    return first;
}

void ProcessEvents()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();
}

bool Fail(const std::error_code& error)
{
    ShowMessage(ExtractFolderMessage(error.value()), MessageIcon::Error);
    Desktop().EndProcess(1);
    return false;
}

} // namespace

QString ExtractFolderMessage(int errorNumber)
{
    return QStringLiteral("Error deleting and creating temp extract folder. Error #") + QString::number(errorNumber)
        + QStringLiteral(" Make sure all files in ") + ApplicationFolder() + QDir::separator()
        + QStringLiteral("extract are deleted before running TELVA again.  Can not continue.");
}

ExtractFolderFailure ClearExtractFolder()
{
    const QString path = ExtractFolder();
    const fs::path folder = QFileInfo(path).filesystemFilePath();
    if (const std::error_code error = RemoveTree(folder); IsFailure(error))
        return {error, path};
    std::error_code error;
    fs::create_directories(folder, error);
    if (IsFailure(error))
        return {error, path};
    return {};
}

bool ResetExtractFolder(const std::function<void(int, const QString&)>& progress)
{
    const QString text = QStringLiteral("Removing de-archived files...");
    const fs::path folder = QFileInfo(ExtractFolder()).filesystemFilePath();
    if (progress)
        progress(1, text);
    ProcessEvents();
    if (progress)
        progress(50, text);

    // Every failure the file system reports names its cause (errno on Linux, shown in the
    // message), so each stops the program; only a missing folder (a fresh installation,
    // or deleted by hand) is no failure, as it leaves nothing to delete.
    if (const std::error_code error = RemoveTree(folder); IsFailure(error))
        return Fail(error);

    if (progress)
        progress(99, text);
    std::error_code error;
    fs::create_directories(folder, error);
    if (IsFailure(error))
        return Fail(error);
    return true;
}

} // namespace telva
