#include "shell/Settings.h"

#include "shell/AppPaths.h"

namespace telva {

// Placeholder until the reader and writer land.
QString ReadProfileString(const QString&, const QString&, const QString&, const QString& defaultValue)
{
    return defaultValue.left(49);
}

bool WriteProfileString(const QString&, const QString&, const QString&, const QString&) { return false; }

QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    return ReadProfileString(SettingsFile(), section, key, defaultValue);
}

bool WriteSetting(const QString& section, const QString& key, const QString& value)
{
    return WriteProfileString(SettingsFile(), section, key, value);
}

} // namespace telva
