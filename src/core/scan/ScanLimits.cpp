/*
 * Reads the limits on what one scan may expand, giving the default for a negative number too, and
 * turns megabytes into bytes.
 */
#include "scan/ScanLimits.h"

#include "shell/Settings.h"

#include <limits>

namespace telva {

namespace {

qint64 ReadLimit(const QString& key, qint64 defaultValue)
{
    bool ok = false;
    const qint64 value = ReadSetting(ScanLimits::Section, key, QString()).trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : defaultValue;
}

} // namespace

ScanLimits ScanLimits::FromSettings()
{
    ScanLimits limits;
    limits.ExpansionRatio = ReadLimit(RatioKey, DefaultExpansionRatio);
    const qint64 megabytes = ReadLimit(MegabytesKey, DefaultExpandedMegabytes);
    constexpr qint64 largest = std::numeric_limits<qint64>::max() >> 20;
    // Above 2^43 - 1 megabytes the shift would overflow qint64, so such a setting becomes the
    // largest byte count.
    limits.ExpandedBytes = megabytes > largest ? std::numeric_limits<qint64>::max() : megabytes << 20;
    limits.ExpandedFiles = ReadLimit(FilesKey, DefaultExpandedFiles);
    return limits;
}

} // namespace telva
