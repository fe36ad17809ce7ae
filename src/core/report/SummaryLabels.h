#pragma once

#include "report/SummaryCounts.h"
#include "shell/ScanSession.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <array>

namespace telva {

// One count label of the scan summary: its objectName and the count it shows. The three
// application rows have no Checked count; their label shows a fixed "-" (Count is null).
struct SummaryLabel {
    QLatin1String Name;
    QString SummaryCounts::*Count = nullptr;
};

// The sixteen count labels in screen order, row by row: Found, then Checked.
const std::array<SummaryLabel, 16>& SummaryLabels();

// The text a label shows for these counts ("-" for the application rows' Checked).
QString SummaryLabelText(const SummaryCounts& counts, const SummaryLabel& label);
inline const QString NotCheckedText = QStringLiteral("-");

// The size text of each entry of ExternalFiles (by index; empty for an empty entry) and how many
// of their files are there, each file looked at once: the count and the report's list of all
// external files read the same answers.
struct ExternalFileSizes {
    QStringList Texts;
    qsizetype Present = 0;
};
ExternalFileSizes MeasureExternalFiles(const ScanSession& session);

// The Found counts the review screens would list for this scan, without a review: entries of
// FoundFiles of each kind, and the entries of ExternalFiles whose file is there. Every Checked
// count and the three application counts stay "0" (the matching writes those).
SummaryCounts CountsFoundByScan(const ScanSession& session);
SummaryCounts CountsFoundByScan(const ScanSession& session, const ExternalFileSizes& external);

} // namespace telva
