#pragma once

#include <QString>
#include <QtGlobal>

namespace telva {

// Limits on what one scan expands from archives, so that an archive built to fill the disk (a
// "zip bomb", nested or not) stops within seconds while no real master disc reaches them.
// Read from telva.ini, section Scan, once at the start of each scan; a missing key, or one that
// is no whole number, means the default; 0 turns that limit off.
struct ScanLimits {
    static constexpr qint64 DefaultExpansionRatio = 100;
    static constexpr qint64 DefaultExpandedMegabytes = 65536; // 64 GiB
    static constexpr qint64 DefaultExpandedFiles = 10'000'000;
    // Below this size an archive's contents are never held against its ratio: a small file of
    // blanks packs a thousand to one and harms no one.
    static constexpr qint64 RatioFloorBytes = qint64(16) << 20;

    static inline const QString Section = QStringLiteral("Scan");
    static inline const QString RatioKey = QStringLiteral("MaxExpansionRatio");
    static inline const QString MegabytesKey = QStringLiteral("MaxExpandedMegabytes");
    static inline const QString FilesKey = QStringLiteral("MaxExpandedFiles");

    // An archive from the disc, with the archives inside it, expands to at most this many times
    // its own size; 0: no limit.
    qint64 ExpansionRatio = DefaultExpansionRatio;
    qint64 ExpandedBytes = DefaultExpandedMegabytes << 20; // all archives of the scan; 0: no limit
    qint64 ExpandedFiles = DefaultExpandedFiles; // all archives of the scan; 0: no limit

    static ScanLimits FromSettings();
};

} // namespace telva
