#include "report/ReportList.h"

#include "shell/AppPaths.h"
#include "shell/GenericOrder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace telva {

QList<ReportFile> ListReports()
{
    const QString folder = ReportsFolder();
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Names equal in the generic order keep the name order, so the list never depends on the
    // order the file system hands them out in.
    QList<ReportFile> reports;
    for (const QString& name : names) {
        if (name.endsWith(QLatin1String(".html"), Qt::CaseSensitive)
            || name.endsWith(QLatin1String(".txt"), Qt::CaseSensitive))
            reports.append({JoinPath(folder, name), name});
    }
    std::stable_sort(reports.begin(), reports.end(),
                     [](const ReportFile& a, const ReportFile& b) { return GenericCompare(a.Name, b.Name) < 0; });
    return reports;
}

QString ManifestOfReport(const ReportFile& report)
{
    const qsizetype dot = report.Path.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QString manifest = report.Path.left(dot) + QStringLiteral(".sha256");
    return QFileInfo(manifest).isFile() ? manifest : QString();
}

} // namespace telva
