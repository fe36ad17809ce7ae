#pragma once

#include <QString>

namespace telva {

// telva.ini is read and written one key at a time, as the profile functions of the
// original platform did: a value arrives through a 50-character buffer (49 characters
// at most; Devices/DefaultDevice, a mount point here, arrives whole), section and key names
// compare without regard to case and to blanks around them, and a write leaves every other
// byte of the file as it was. Only a regular file of at most 1 MiB is read; anything else
// (a FIFO, a device, a larger file) reads as a file without the key, and is not written.
QString ReadProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue);
// Creates the file, the section or the key when missing. False when the file cannot be written.
bool WriteProfileString(const QString& file, const QString& section, const QString& key, const QString& value);

// The same on the program's own telva.ini.
QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue);
bool WriteSetting(const QString& section, const QString& key, const QString& value);

// DefaultDevice holds the drive's identifying text: the lower-case letter on Windows, the
// mount point elsewhere. These turn the stored value into the drive list's text and back.
QString DefaultDeviceDrive(const QString& storedValue);
QString DefaultDeviceValue(const QString& driveText);

} // namespace telva
