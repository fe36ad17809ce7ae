#include "shell/ExtractFolder.h"

#include "shell/AppPaths.h"
#include "shell/Services.h"
#include "shell/SideBySide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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

// Opens a folder for clearing; a read-only folder would keep its entries, and the folder is ours
// to clear, so it is made the owner's in full first.
int OpenToClear(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        ::chmod(path.c_str(), S_IRWXU);
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    struct stat own { };
    if (fd >= 0 && ::fstat(fd, &own) == 0 && (own.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(fd, (own.st_mode & 07777) | S_IRWXU);
    return fd;
}

// Clears a folder tree on a few threads: an extract folder holds whole discs, and removing their
// files one after the other takes about as long as writing them. A thread reads one folder at a
// time and hands on its subfolders and its files, these in one share for each thread (so that a
// few large files go at once too); the emptied folders are removed afterwards, deepest first.
// Links are removed, never followed.
class TreeRemoval {
public:
    explicit TreeRemoval(const std::string& root) : pending_ {{root, {}}} { }

    // The first failure met, after deleting all that could be.
    std::error_code Run()
    {
        SideBySide(threads_, [this](std::size_t) { Work(); });
        // A folder is found after the one holding it: backwards, every folder is empty when reached.
        std::reverse(folders_.begin(), folders_.end());
        for (const std::string& folder : folders_)
            Failed(RemoveName(AT_FDCWD, folder.c_str(), true));
        return first_;
    }

private:
    struct Job {
        std::string Folder;
        std::vector<std::string> Files; // to remove from the folder; none: the folder is to be read
    };

    void Work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !pending_.empty() || busy_ == 0; });
            if (pending_.empty())
                return;
            Job job = std::move(pending_.back());
            pending_.pop_back();
            const bool read = job.Files.empty();
            if (read)
                folders_.push_back(job.Folder);
            ++busy_;
            lock.unlock();
            std::vector<Job> found;
            const int failure = read ? ReadFolder(job.Folder, found) : RemoveFiles(job);
            lock.lock();
            Failed(failure);
            for (Job& next : found)
                pending_.push_back(std::move(next));
            --busy_;
            changed_.notify_all();
        }
    }

    // Lists the folder: a job for each subfolder, and its files shared out. The first failure, or 0.
    int ReadFolder(const std::string& path, std::vector<Job>& found) const
    {
        const int fd = OpenToClear(path);
        if (fd < 0)
            return errno;
        DIR* folder = ::fdopendir(fd);
        if (folder == nullptr) {
            const int number = errno;
            ::close(fd);
            return number;
        }
        int failure = 0;
        std::vector<std::string> files;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(folder);
            if (entry == nullptr) {
                failure = errno;
                break;
            }
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat status { };
                isFolder
                    = ::fstatat(::dirfd(folder), name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
            }
            if (isFolder)
                found.push_back({path + '/' + name, {}});
            else
                files.emplace_back(name);
        }
        ::closedir(folder);
        const std::size_t shares = std::min<std::size_t>(threads_, files.size());
        for (std::size_t share = 0; share < shares; ++share) {
            Job job {path, {}};
            for (std::size_t at = share; at < files.size(); at += shares)
                job.Files.push_back(std::move(files[at]));
            found.push_back(std::move(job));
        }
        return failure;
    }

    static int RemoveFiles(const Job& job)
    {
        const int fd = ::open(job.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno;
        int first = 0;
        for (const std::string& name : job.Files) {
            const int removed = RemoveName(fd, name.c_str(), false);
            if (first == 0)
                first = removed;
        }
        ::close(fd);
        return first;
    }

    void Failed(int number)
    {
        if (number != 0 && number != ENOENT && !first_)
            first_ = SystemError(number);
    }

    const unsigned threads_ = std::clamp(std::thread::hardware_concurrency(), 1U, 4U);
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Job> pending_;
    std::vector<std::string> folders_; // in the order they were found
    int busy_ = 0;
    std::error_code first_;
};

// Deletes the tree at path: the folder and all it holds, or the file or link it is.
std::error_code RemoveTree(const fs::path& path)
{
    const std::string& native = path.native();
    struct stat status { };
    if (::lstat(native.c_str(), &status) != 0)
        return SystemError(errno);
    if (S_ISDIR(status.st_mode))
        return TreeRemoval(native).Run();
    const int removed = RemoveName(AT_FDCWD, native.c_str(), false);
    return removed != 0 ? SystemError(removed) : std::error_code();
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
