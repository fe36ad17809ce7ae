#pragma once

#include "PeVersionReader.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

#include <array>

namespace telva {

// The version texts of one executable, as the applications screen shows them.
struct VersionInfoFields {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    // Language and code page of the first translation, eight upper-case hexadecimal digits
    // (040904B0); empty when the file has no translation table.
    QString TranslationKey;

    bool operator==(const VersionInfoFields&) const = default;
};

struct VersionInfoField {
    QLatin1StringView Name; // the value's name in the string table, compared without regard to case
    QString VersionInfoFields::*Member;
};

// The eight values in the order they are read and shown.
const std::array<VersionInfoField, 8>& VersionInfoFieldTable();

struct VersionInfoReading {
    bool FileReadable = false; // false when the file could not be opened or read at all
    bool HasVersionInfo = false; // a version resource with a product version that is not blank
    VersionInfoFields Fields; // filled as far as the resource gave them, even without a product version
};

// The longest value kept, in UTF-16 code units.
constexpr qsizetype MaxVersionValueLength = qsizetype(MaxPeVersionValueLength);

VersionInfoReading ReadVersionInfoFromFile(const QString& path);
VersionInfoReading ReadVersionInfoFromBytes(QByteArrayView bytes);
VersionInfoReading ReadVersionInfoFromSource(const PeByteSource& source);

// Refreshes `fields` from the file; true when the file has version information with a
// product version that is not blank.
bool ReadVersionInfo(const QString& path, VersionInfoFields& fields);

inline const QString NoVersionInformationText = QStringLiteral("(No version information for this file)");

// A line break when the text is not empty, else the empty text.
QString AddReturnIfNonEmptyString(const QString& text);

// The text of the information panel for one file; refreshes `fields` on the way.
QString FileVersionInfoText(const QString& path, VersionInfoFields& fields);
// The panel text for fields already read.
QString VersionInfoText(const VersionInfoFields& fields);

} // namespace telva
