#pragma once

#include "licence/LicenceAudit.h"
#include "report/SummaryCounts.h"
#include "report/SummaryLabels.h"
#include "shell/AppPaths.h"
#include "shell/ScanSession.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace telva {

enum class ReportType { Html, PlainText };

enum class SaveOutcome {
    Written, // written and handed to the default program
    OverwriteRefused, // the operator kept the existing report; nothing written
    Failed // the failure's message has been shown
};

// Why a report could not be written: the number the operator's message carries and a
// description for the command line.
struct ReportError {
    int Number = 0;
    QString What;
};

// Failure numbers of the report writer's own steps.
inline constexpr int ReportAccessError = 75; // folder or file cannot be created
inline constexpr int ReportWriteError = 61; // the file took less than was written (disc full)

// The application results the report reads. The source is asked only when a report is
// actually written; when executables were not part of the scan it runs the matching
// first (the screen creates the applications screen hidden, the command line matches).
struct AuditForReport {
    const LicenceAuditResult* Result = nullptr; // not owned; must outlive the write
    ReportError Error; // why the matching failed, when Result is null
};
using AuditSource = std::function<AuditForReport()>;
// A source that gives a result the caller already holds; the result must outlive it.
AuditSource FixedAudit(const LicenceAuditResult& result);
AuditSource FixedAudit(LicenceAuditResult&&) = delete;

// What SaveReport and WriteReport do for the summary's Full Report: ask before
// overwriting, write, open with the default program, and show the failure messages.
SaveOutcome SaveReport(const ScanSession& session, ReportType type, const SummaryCounts& counts,
                       const AuditSource& audit);
bool WriteReport(const QString& path, const ScanSession& session, ReportType type, const SummaryCounts& counts,
                 const AuditSource& audit);
// The manifest the plant verifies the replicas against, beside the report, when the scan hashed
// its files; waits for the files still being hashed. A failure is shown as a warning.
void WriteManifestBesideReport(const ScanSession& session);

// The same work without messages or opening, for the command line.
std::optional<ReportError> MakeReportsFolder();
// ReportsFolder, the separator and the catalogue number made safe, with the type's extension.
QString ReportFilePath(const QString& catalogueNumber, ReportType type);
// externalSizes: the external files' size texts when the caller measured them for the counts.
std::optional<ReportError> WriteReportFile(const QString& path, const ScanSession& session, ReportType type,
                                           bool allFiles, const SummaryCounts& counts, const LicenceAuditResult& audit,
                                           const ExternalFileSizes* externalSizes = nullptr);

// True when DefaultReportContent asks for the lists of all files; read afresh each time.
bool ReportAllFilesMode();

// The lines of a report, without line ends; writtenAt is the header's date-and-time text.
struct ReportContent {
    ReportType Type = ReportType::Html;
    bool AllFiles = false;
    QString WrittenAt;
    ProgramVersion Version = telva::Version();
    // The external files' size texts already measured (not owned); null: each is looked at here.
    const ExternalFileSizes* ExternalSizes = nullptr;
};
QStringList ReportLines(const ReportContent& content, const ScanSession& session, const SummaryCounts& counts,
                        const LicenceAuditResult& audit);
QString ReportTitle(ReportType type, const ProgramVersion& version);
QString ReportDateTimeText(const QDateTime& moment);

// Appends the checked-file lines of one kind word, in ticking order.
void WriteCheckedFiles(QStringList& lines, const CheckedFilesList& log, const QString& kindWord, ReportType type);
// piece repeated as many times as text has characters.
QString RepeatText(const QString& text, const QString& piece);

} // namespace telva
