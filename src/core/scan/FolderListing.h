#pragma once

#include <QByteArray>

#include <vector>

namespace telva {

// One entry of a folder as the file system lists it. Names are the raw bytes on disk (a Linux
// file name need not be valid in the locale's encoding), kept in one buffer per folder.
struct ListedEntry {
    qsizetype Offset = 0;
    qsizetype Length = 0;
    bool Regular = false; // a plain file; links, devices, pipes and sockets are listed as files but are not regular
};

struct FolderListing {
    FolderListing() = default;
    ~FolderListing() { CloseFolder(); }
    FolderListing(FolderListing&& other) noexcept;
    FolderListing& operator=(FolderListing&&) = delete;
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // The folder stays open after listing so that its files can be looked at by name alone;
    // the walk closes it before it goes deeper, so open folders never pile up.
    void CloseFolder();
    [[nodiscard]] int FolderFd() const;
    // Closes the listing but keeps a handle of the folder, so that its subfolders can be opened
    // below it whatever the length of their paths; the caller closes it (FolderHandle).
    [[nodiscard]] int KeepFolderFd();

    void* Handle = nullptr;
    QByteArray Names;
    std::vector<ListedEntry> Files; // everything that is not a folder, symbolic links included
    std::vector<QByteArray> Folders; // subfolder names, hidden ones included
    int Failure = 0; // the system's error number when the folder could not be listed

    [[nodiscard]] QByteArrayView Name(const ListedEntry& entry) const
    {
        return QByteArrayView(Names.constData() + entry.Offset, entry.Length);
    }
};

// Lists one folder in the order the file system gives, without following symbolic links and
// without a per-entry status call where the listing already tells the entry's type.
// A path of any length: beyond the system's limit it is opened folder by folder.
FolderListing ListFolder(const QByteArray& folder);
// The subfolder name of the folder open as parentFd, never through a link.
FolderListing ListFolderAt(int parentFd, const QByteArray& name);

// An open folder handle, closed when it goes.
class FolderHandle final {
public:
    explicit FolderHandle(int fd = -1) : fd_(fd) { }
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    [[nodiscard]] int Fd() const { return fd_; }

private:
    int fd_;
};

} // namespace telva
