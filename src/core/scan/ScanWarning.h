#pragma once

#include <QString>

namespace telva {

// One thing a scan could not do, kept for the summary, the report and the command line.
// Any warning means part of the disc may not have been read, so the scan is not complete.
struct ScanWarning {
    QString Path;   // the file, folder or archive it concerns, as listed (real path)
    QString Reason; // the cause in a few words ("disk full", "permission denied", ...)
    QString Text;   // the whole text as the operator sees it
};

} // namespace telva
