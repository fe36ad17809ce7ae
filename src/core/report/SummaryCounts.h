#pragma once

#include <QString>

namespace telva {

// The summary's sixteen count texts, kept as deposited by the matching and the review
// screens: the summary never recounts, and the report reads the same texts.
struct SummaryCounts {
    QString lblUnlicensedTotal = QStringLiteral("0");
    QString lblLicensedTotal = QStringLiteral("0");
    QString lblUnknownTotal = QStringLiteral("0");
    QString lblVideoTotal = QStringLiteral("0");
    QString lblAudioTotal = QStringLiteral("0");
    QString lblImagesTotal = QStringLiteral("0");
    QString lblTextTotal = QStringLiteral("0");
    QString lblExternalTotal = QStringLiteral("0");
    QString lblVideoChecked = QStringLiteral("0");
    QString lblAudioChecked = QStringLiteral("0");
    QString lblImagesChecked = QStringLiteral("0");
    QString lblTextChecked = QStringLiteral("0");
    QString lblExternalChecked = QStringLiteral("0");
};

} // namespace telva
