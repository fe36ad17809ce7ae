#include "report/ReportSettings.h"

#include "shell/AppPaths.h"
#include "shell/Settings.h"

#include <QFile>
#include <QFileInfo>

namespace telva {

ReportChoice ReportChoiceOfSetting(const QString& value)
{
    const QString upper = value.left(4).toUpper();
    if (upper == QLatin1String("TEXT"))
        return ReportChoice::PlainText;
    if (upper == QLatin1String("JSON"))
        return ReportChoice::Json;
    if (upper.left(3) == QLatin1String("CSV"))
        return ReportChoice::Csv;
    return ReportChoice::Html;
}

QString SettingOfReportChoice(ReportChoice choice)
{
    switch (choice) {
    case ReportChoice::PlainText:
        return QStringLiteral("TEXT");
    case ReportChoice::Json:
        return QStringLiteral("JSON");
    case ReportChoice::Csv:
        return QStringLiteral("CSV");
    case ReportChoice::Html:
        break;
    }
    return QStringLiteral("HTML");
}

std::optional<ReportChoice> DefaultReportType()
{
    // The profile reader takes an unreadable file for a missing key; here that is a failure.
    const QString file = SettingsFile();
    if (QFileInfo::exists(file)) {
        QFile settings(file);
        if (!settings.open(QIODevice::ReadOnly))
            return std::nullopt;
    }
    // Looked up with a trailing blank, as every reader of telva.ini does.
    return ReportChoiceOfSetting(
        ReadSetting(QStringLiteral("Reports"), QStringLiteral("DefaultReportType "), QStringLiteral("Nowt")));
}

} // namespace telva
