/*
 * Holds the one session the process shares, built on first use, and empties its lists before a
 * scan.
 */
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

ScanSession& Session()
{
    static ScanSession session;
    return session;
}

} // namespace telva
