#pragma once

#include <QByteArrayView>
#include <QString>

namespace telva {

// Where a scanned file goes, decided by the end of an upper-case copy of its name alone.
enum class FileClass {
    Found, // a kind the program reviews or audits
    ArchiveCandidate, // ".ZIP" or ".EXE": goes to FoundFiles and is tested as an archive
    External, // everything else
};

FileClass ClassifyPath(const QString& upperPath);
// The same for a name of ASCII bytes, in any case: the walk needs no upper-case copy of it.
FileClass ClassifyName(QByteArrayView asciiName);

// Whether a listed path names a program by its ending, as the audit takes it.
bool IsExecutablePath(const QString& path);

} // namespace telva
