#pragma once

#include <QByteArray>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telva::test {

// A file below a chain of folders made through folder handles, so that its path may be longer
// than the system's limit. Gives the file's path, or an empty one when it could not be made.
inline QByteArray MakeDeepFile(const QByteArray& folder, int depth, const QByteArray& part, const QByteArray& fileName,
                               const QByteArray& contents)
{
    QByteArray path = folder;
    int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < depth && fd >= 0; ++level) {
        if (::mkdirat(fd, part.constData(), 0755) != 0 && errno != EEXIST)
            break;
        const int next = ::openat(fd, part.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        path += '/';
        path += part;
    }
    if (fd < 0)
        return {};
    const int file = ::openat(fd, fileName.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ::close(fd);
    if (file < 0)
        return {};
    const bool written = ::write(file, contents.constData(), contents.size()) == contents.size();
    ::close(file);
    if (!written)
        return {};
    path += '/';
    path += fileName;
    return path;
}

// Empties a folder through folder handles, whatever the depth below it: QDir cannot reach below
// the path limit, so a temporary folder holding such a tree would stay behind.
inline void RemoveBelow(int folder)
{
    DIR* listing = ::fdopendir(folder);
    if (listing == nullptr) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        struct stat status { };
        if (::fstatat(::dirfd(listing), name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
            const int child = ::openat(::dirfd(listing), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (child >= 0)
                RemoveBelow(child);
            ::unlinkat(::dirfd(listing), name, AT_REMOVEDIR);
        } else {
            ::unlinkat(::dirfd(listing), name, 0);
        }
    }
    ::closedir(listing);
}

inline void RemoveBelow(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0)
        RemoveBelow(fd);
}

} // namespace telva::test
