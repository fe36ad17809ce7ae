#pragma once

#include <QList>
#include <QString>

namespace telva {

struct ReportFile {
    QString Path; // ReportsFolder, the separator and the name
    QString Name;
};

// The reports in ReportsFolder: files directly in it whose names end in ".html" or
// ".txt" exactly as written (case counts), in generic ascending order of the name.
// Empty when the folder is missing or holds none; the viewer then shows its message.
QList<ReportFile> ListReports();

// The SHA-256 manifest written beside a report (its name with ".sha256" for the extension),
// when it is there; otherwise empty.
QString ManifestOfReport(const ReportFile& report);

} // namespace telva
