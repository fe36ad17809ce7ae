#pragma once

#include <QString>

namespace telva {

// Where a scanned file goes, decided by the end of an upper-case copy of its name alone.
enum class FileClass {
    Found, // a kind the program reviews or audits
    ArchiveCandidate, // ".ZIP" or ".EXE": goes to FoundFiles and is tested as an archive
    External, // everything else
};

FileClass ClassifyPath(const QString& upperPath);

} // namespace telva
