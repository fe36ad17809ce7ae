#include "shell/ScanSession.h"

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
}

std::optional<ListedStatus> ScanSession::ListedStatusOf(const QString& listed) const
{
    const QByteArray bytes = FileBytesPath(listed);
    for (const SessionList* list : {&FoundFiles, &ExternalFiles}) {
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
