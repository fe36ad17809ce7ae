#pragma once

#include <QString>

namespace telva {

// The folder that holds telva.ini, extract, reports and documentation: TELVA_HOME when
// set, otherwise the folder of the running program. No trailing separator.
// Absolute, even when TELVA_HOME is given relative to the working folder.
QString ApplicationFolder();
// At start-up: a relative TELVA_HOME is made absolute against the working folder of that moment,
// once, so that every folder derived from it stays the same for the life of the process.
void FixApplicationFolder();
// At start-up, before any thread: without TZ the C library checks /etc/localtime again at every
// local-time conversion, and archive readers make one for each entry; TZ naming that same file
// keeps the zone the system's while it is read once.
void FixTimeZone();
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
