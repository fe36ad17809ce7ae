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

} // namespace telva
