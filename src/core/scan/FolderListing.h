#pragma once

#include <QByteArray>

#include <vector>

namespace telva {

// One entry of a folder as the file system lists it. Names are the raw bytes on disk:
// a Linux file name need not be valid in the locale's encoding.
struct ListedEntry {
    QByteArray Name;
    bool Regular = false; // a plain file; links, devices, pipes and sockets are listed as files but are not regular
};

struct FolderListing {
    std::vector<ListedEntry> Files;   // everything that is not a folder, symbolic links included
    std::vector<QByteArray> Folders;  // subfolder names, hidden ones included
    int Failure = 0;                  // the system's error number when the folder could not be listed
};

// Lists one folder in the order the file system gives, without following symbolic links and
// without a per-entry status call where the listing already tells the entry's type.
FolderListing ListFolder(const QByteArray& folder);

} // namespace telva
