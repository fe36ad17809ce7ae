#pragma once

#include <QString>

namespace telva {

// The folder that holds telva.ini, extract, reports and documentation: TELVA_HOME when
// set, otherwise the folder of the running program. No trailing separator.
QString ApplicationFolder();
QString ExtractFolder();
QString ReportsFolder();
QString SettingsFile();
QString HelpIndexFile();
// Joins path parts with the platform's separator.
QString JoinPath(const QString& folder, const QString& name);

struct ProgramVersion {
    int Major;
    int Minor;
    int Revision;
};
ProgramVersion Version();
QString ProductName();

} // namespace telva
