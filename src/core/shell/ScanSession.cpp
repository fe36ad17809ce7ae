/*
 * Empties the shared scan record and turns a listed path into the exact bytes that file operations
 * and look-ups use. A path the disc image does not hold falls back to FileBytes, then to Qt's
 * encoding of the text.
 */
#include "shell/ScanSession.h"

#include "scan/ImageDrive.h"

namespace telva {

void ScanSession::ClearScan()
{
    FoundFiles.Clear();
    ExternalFiles.Clear();
    ProgramsByContent.Clear();
    FilesScanned = 0;
    CheckedFilesLog.Clear();
    ScanWarnings.clear();
    FileBytes.clear();
    VersionNamesRead.clear();
    Image.reset();
}

QByteArray ScanSession::ImageFileBytesPath(const QString& listed) const
{
    if (Image->Holds(listed)) {
        if (QByteArray copy = Image->Reach(listed); !copy.isEmpty())
            return copy;
        // What cannot be copied is reached by no path: below the image file, nothing is.
        return QFile::encodeName(listed);
    }
    const auto exact = FileBytes.constFind(listed);
    return exact != FileBytes.cend() ? *exact : QFile::encodeName(listed);
}

QByteArray ScanSession::HashedPath(const QString& listed) const
{
    // This test comes before FileBytesPath, which would copy the file out of the image just to
    // name it.
    if (Image && Image->Holds(listed))
        return QFile::encodeName(listed);
    return FileBytesPath(listed);
}

std::optional<ListedStatus> ScanSession::ListedStatusOf(const QString& listed) const
{
    const QByteArray bytes = FileBytesPath(listed);
    for (const SessionList* list : {&FoundFiles, &ExternalFiles}) {
        // The first list that holds the path decides, even when its entry has no status.
        if (const qsizetype at = list->IndexOf(bytes); at >= 0)
            return list->StatusAt(at);
    }
    return std::nullopt;
}

ScanSession& Session()
{
    static ScanSession session;
    return session;
}

} // namespace telva
