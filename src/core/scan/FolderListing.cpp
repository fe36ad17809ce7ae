/*
 * Lists a folder's entries, split into subfolders and everything else, and on Unix keeps the
 * folder open so that later calls can work relative to it. ListFolder and ListFolderAt only differ
 * in how they open the folder; ListOpenFolder does the reading and passes the open stream to the
 * listing, which closes it in CloseFolder or on destruction. The other build uses Qt's iterator
 * and holds no handle.
 */
#include "scan/FolderListing.h"

#include <QList>
#include <QtGlobal>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#endif

namespace telva {

namespace {

// Names are packed without separators: "a.txt" and then "b" get offsets 0 and 5. The offset must
// be taken before the append, and a name is not null-terminated in the buffer.
void AddFile(FolderListing& listing, QByteArrayView name, bool regular)
{
    listing.Files.push_back({listing.Names.size(), name.size(), regular});
    listing.Names.append(name);
}

} // namespace

#ifdef Q_OS_UNIX

namespace {

// Takes ownership of fd. When fd is negative, errno must still be the one the failed open set.
FolderListing ListOpenFolder(int fd)
{
    FolderListing listing;
    if (fd < 0) {
        listing.Failure = errno;
        return listing;
    }
    // From here on the stream owns fd and closedir closes it; only when this call fails must fd be
    // closed by hand, after errno is saved.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        listing.Failure = errno;
        ::close(fd);
        return listing;
    }
    const int dirFd = ::dirfd(dir);
    for (;;) {
        // readdir returns null both at the end and on an error, and only a changed errno tells
        // them apart, so it is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            // A read error in the middle (a disc pulled out) counts as a failed listing.
            if (errno != 0)
                listing.Failure = errno;
            break;
        }
        const char* name = entry->d_name;
        // Skips just "." and ".."; names such as ".config" or "..." are kept.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        unsigned char type = entry->d_type;
        // Some file systems leave the type out. The status call does not follow links, so a link
        // to a folder is not taken for a folder; DT_LNK then stands for anything neither folder
        // nor plain file.
        if (type == DT_UNKNOWN) {
            struct stat status { };
            if (::fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone between the listing and the look
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_DIR)
            listing.Folders.emplace_back(name);
        else
            AddFile(listing, QByteArrayView(name), type == DT_REG);
    }
    listing.Handle = dir;
    return listing;
}

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

FolderListing ListFolder(const QByteArray& folder)
{
    // PATH_MAX counts the terminating null, hence the strict comparison. Dropping O_NOFOLLOW lets
    // the given path itself be a link to a folder.
    if (folder.size() < PATH_MAX)
        return ListOpenFolder(::open(folder.constData(), FolderFlags & ~O_NOFOLLOW));
    // Opened part by part from the root: each part is a folder name the walk met.
    int fd = ::open(folder.startsWith('/') ? "/" : ".", FolderFlags);
    // "/a/b" splits into "", "a" and "b", and the empty part is skipped. After a failure fd is
    // negative and the remaining parts are passed over.
    for (const QByteArray& part : folder.split('/')) {
        if (part.isEmpty() || fd < 0)
            continue;
        const int next = ::openat(fd, part.constData(), FolderFlags);
        // close may overwrite errno, which ListOpenFolder reports as the Failure.
        const int error = errno;
        ::close(fd);
        fd = next;
        errno = error;
    }
    return ListOpenFolder(fd);
}

// parentFd is only borrowed and stays open.
FolderListing ListFolderAt(int parentFd, const QByteArray& name)
{
    return ListOpenFolder(::openat(parentFd, name.constData(), FolderFlags));
}

// The folder is duplicated first because closedir closes the stream's own descriptor. The result
// is -1 if no folder is open or the duplication fails.
int FolderListing::KeepFolderFd()
{
    const int kept = Handle != nullptr ? ::fcntl(FolderFd(), F_DUPFD_CLOEXEC, 0) : -1;
    CloseFolder();
    return kept;
}

FolderHandle::~FolderHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Clearing the source's handle keeps its destructor from closing the stream a second time.
FolderListing::FolderListing(FolderListing&& other) noexcept
    : Handle(std::exchange(other.Handle, nullptr)), Names(std::move(other.Names)), Files(std::move(other.Files)),
      Folders(std::move(other.Folders)), Failure(other.Failure)
{
}

// Can be called repeatedly, as the handle is null after the first time; descriptors obtained from
// FolderFd are invalid afterwards.
void FolderListing::CloseFolder()
{
    if (Handle != nullptr)
        ::closedir(static_cast<DIR*>(std::exchange(Handle, nullptr)));
}

int FolderListing::FolderFd() const
{
    return Handle != nullptr ? ::dirfd(static_cast<DIR*>(Handle)) : -1;
}

#else

FolderListing ListFolder(const QByteArray& folder)
{
    FolderListing listing;
    const QString path = QFile::decodeName(folder);
    if (!QFileInfo(path).isDir()) {
        listing.Failure = 2;
        return listing;
    }
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QByteArray name = QFile::encodeName(info.fileName());
        // isDir follows links, so the extra test puts a link to a folder among the files, as not
        // regular.
        if (info.isDir() && !info.isSymLink())
            listing.Folders.push_back(name);
        else
            AddFile(listing, name, info.isFile() && !info.isSymLink());
    }
    return listing;
}

FolderListing::FolderListing(FolderListing&& other) noexcept
    : Names(std::move(other.Names)), Files(std::move(other.Files)), Folders(std::move(other.Folders)),
      Failure(other.Failure)
{
}

void FolderListing::CloseFolder() { }

// No handle exists in this build, so there is never a descriptor to give.
int FolderListing::FolderFd() const
{
    return -1;
}

int FolderListing::KeepFolderFd()
{
    return -1;
}

FolderListing ListFolderAt(int, const QByteArray&)
{
    return {};
}

FolderHandle::~FolderHandle() = default;

#endif

} // namespace telva
