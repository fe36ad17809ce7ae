#include "report/ReportSettings.h"

#include "shell/AppPaths.h"
#include "shell/Settings.h"

#include <QFile>
#include <QFileInfo>

namespace telva {

std::optional<ReportType> DefaultReportType()
{
    // The profile reader takes an unreadable file for a missing key; here that is a failure.
    const QString file = SettingsFile();
    if (QFileInfo::exists(file)) {
        QFile settings(file);
        if (!settings.open(QIODevice::ReadOnly))
            return std::nullopt;
    }
    // Looked up with a trailing blank, as every reader of telva.ini does.
    const QString value
        = ReadSetting(QStringLiteral("Reports"), QStringLiteral("DefaultReportType "), QStringLiteral("Nowt"));
    return value.left(4).toUpper() == QLatin1String("TEXT") ? ReportType::PlainText : ReportType::Html;
}

} // namespace telva
