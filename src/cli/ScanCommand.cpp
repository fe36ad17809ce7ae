#include "Commands.h"

#include "db/Clients.h"
#include "licence/MatchExecutables.h"
#include "licence/VersionIdentification.h"
#include "report/ReportWriter.h"
#include "report/SummaryLabels.h"
#include "scan/DiscImage.h"
#include "scan/ScanEngine.h"
#include "shell/ExtractFolder.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace telva::cli {

namespace {

constexpr int ExitDriveNotAvailable = 2;
constexpr int ExitUsage = 64;
constexpr int ExitReportNotWritten = 1;

// The six kinds of the scan set-up screen; they choose the later steps, not the files collected.
struct ScanKinds {
    bool Exe = true;
    bool Video = true;
    bool Audio = true;
    bool Image = true;
    bool Text = true;
    bool Other = true;
};

// --report and --content: the report the summary's Full Report writes, for this scan.
struct ReportRequest {
    bool Wanted = false;
    ReportType Type = ReportType::Html;
    bool AllFiles = false;
};

struct ScanOptions {
    ReportRequest Report;
    QString Drive;
    QString ClientId;
    QString Catalogue;
    ScanKinds Kinds;
    bool Json = false;
};

// The report written for a scan: its file and the summary's counts, or why it was not written.
struct ScanReport {
    QString Path;
    SummaryCounts Counts;
    QString Error;
};

// Everything a later step (licence audit, report) may need to add its part of the output.
struct ScanRun {
    const ScanOptions& Options;
    const ScanEngine& Engine;
    ScanOutcome Outcome;
    // The licence audit, when a client was named and executables were chosen.
    std::optional<LicenceAuditResult> Audit = std::nullopt;
    std::optional<ScanReport> Report = std::nullopt;
    const DiscImage* Image = nullptr; // when the drive was a disc image
};

// A disc image given as the drive is read without mounting it: its files are written below a
// folder named after the image, which is then scanned as the disc.
struct ImageDrive {
    QTemporaryDir Holder {QDir::tempPath() + QStringLiteral("/telva-image-XXXXXX")};
    DiscImage Image;
    QString Root;
    QString Error;
};

void OpenImageAsDrive(const QString& imagePath, ImageDrive& drive)
{
    const QByteArray image = QFile::encodeName(imagePath);
    drive.Image = ReadDiscImage(image);
    if (!drive.Image.Readable) {
        drive.Error = drive.Image.Message;
        return;
    }
    if (!drive.Holder.isValid()) {
        drive.Error = drive.Holder.errorString();
        return;
    }
    drive.Root = drive.Holder.filePath(QFileInfo(imagePath).fileName());
    ContainerExtractionRequest request;
    request.ContainerPath = image;
    request.TargetFolder = QFile::encodeName(drive.Root);
    request.Choice = ContainerChoice {ContentKind::Iso9660, 0, false};
    const ContainerExtraction extraction = ExtractContainer(request);
    if (!extraction.Error.isEmpty())
        drive.Error = QStringLiteral("%1: %2").arg(imagePath, extraction.Error);
}

QJsonArray GroupsToJson(const QList<ApplicationGroup>& groups)
{
    QJsonArray array;
    for (const ApplicationGroup& group : groups) {
        QJsonArray executables;
        for (const AuditedExecutable& executable : group.Executables)
            executables.append(QJsonObject{{QStringLiteral("name"), executable.ExeName},
                                           {QStringLiteral("path"), executable.ExePath},
                                           {QStringLiteral("size"), executable.SizeText}});
        array.append(QJsonObject{{QStringLiteral("app"), group.AppName},
                                 {QStringLiteral("executables"), executables}});
    }
    return array;
}

QJsonArray ListToJson(const SessionList& list)
{
    QJsonArray array;
    for (qsizetype i = 0; i < list.Count(); ++i)
        array.append(list.At(i));
    return array;
}

// "report": the written file's path (null when it could not be written); "counts": the
// summary's sixteen count texts by label name.
void ReportSection(const ScanRun& run, QJsonObject& out)
{
    if (!run.Report)
        return;
    out.insert(QStringLiteral("report"), run.Report->Error.isEmpty() ? QJsonValue(run.Report->Path) : QJsonValue());
    QJsonObject counts;
    for (const SummaryLabel& label : SummaryLabels())
        counts.insert(QString(label.Name), SummaryLabelText(run.Report->Counts, label));
    out.insert(QStringLiteral("counts"), counts);
}

// Each section writes its fields of the JSON object; a later step adds its own section here.
using JsonSection = std::function<void(const ScanRun&, QJsonObject&)>;

const std::vector<JsonSection>& JsonSections()
{
    static const std::vector<JsonSection> sections = {
        [](const ScanRun&, QJsonObject& out) {
            const ScanSession& session = Session();
            out.insert(QStringLiteral("drive"), session.ScanDrive);
            out.insert(QStringLiteral("files_scanned"), session.FilesScanned);
            out.insert(QStringLiteral("found"), ListToJson(session.FoundFiles));
            out.insert(QStringLiteral("external"), ListToJson(session.ExternalFiles));
        },
        [](const ScanRun& run, QJsonObject& out) {
            out.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(run.Engine.Warnings()));
        },
        [](const ScanRun& run, QJsonObject& out) {
            if (!run.Audit)
                return;
            const LicenceAuditResult& audit = *run.Audit;
            out.insert(QStringLiteral("unlicensed"), GroupsToJson(audit.UnlicensedGroups));
            out.insert(QStringLiteral("licensed"), GroupsToJson(audit.LicensedGroups));
            QJsonArray unknown;
            for (const UnknownProgram& program : audit.UnknownPrograms)
                unknown.append(QJsonObject{{QStringLiteral("path"), program.Path},
                                           {QStringLiteral("name"), program.FileName},
                                           {QStringLiteral("size"), program.SizeText}});
            out.insert(QStringLiteral("unknown"), unknown);
            out.insert(QStringLiteral("captions"),
                       QJsonObject{{QStringLiteral("unlicensed"), audit.UnlicensedCaption},
                                   {QStringLiteral("licensed"), audit.LicensedCaption},
                                   {QStringLiteral("unknown"), audit.UnknownCaption}});
        },
        &ReportSection,
        [](const ScanRun&, QJsonObject& out) {
            const SessionList& programs = Session().ProgramsByContent;
            if (programs.IsEmpty())
                return;
            QJsonArray found;
            for (const QString& path : programs.Entries())
                found.append(QJsonObject {
                    {QStringLiteral("path"), path},
                    {QStringLiteral("size"), FileSizeText(Session().DiskPath(path))},
                    {QStringLiteral("version_name"), VersionNameOf(Session().DiskPathBytes(path))}});
            out.insert(QStringLiteral("programs_found_by_content"), found);
        },
        [](const ScanRun& run, QJsonObject& out) {
            if (run.Image == nullptr)
                return;
            out.insert(QStringLiteral("image"),
                       QJsonObject {{QStringLiteral("path"), run.Options.Drive},
                                    {QStringLiteral("volume_label"), run.Image->VolumeLabel},
                                    {QStringLiteral("truncated"), run.Image->Truncated},
                                    {QStringLiteral("message"), run.Image->Message}});
        },
    };
    return sections;
}

bool ParseKinds(const QString& text, ScanKinds& kinds)
{
    kinds = {false, false, false, false, false, false};
    const QStringList names = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& raw : names) {
        const QString name = raw.trimmed().toLower();
        if (name == QLatin1String("exe"))
            kinds.Exe = true;
        else if (name == QLatin1String("video"))
            kinds.Video = true;
        else if (name == QLatin1String("audio"))
            kinds.Audio = true;
        else if (name == QLatin1String("image"))
            kinds.Image = true;
        else if (name == QLatin1String("text"))
            kinds.Text = true;
        else if (name == QLatin1String("other"))
            kinds.Other = true;
        else
            return false;
    }
    // The set-up screen refuses to scan with nothing chosen.
    return kinds.Exe || kinds.Video || kinds.Audio || kinds.Image || kinds.Text || kinds.Other;
}

struct ReportArguments {
    QCommandLineOption Report{QStringLiteral("report"), QStringLiteral("Write the scan report."),
                              QStringLiteral("html|text")};
    QCommandLineOption Content{QStringLiteral("content"),
                               QStringLiteral("Report lists all files or the checked ones (default: telva.ini)."),
                               QStringLiteral("all|checked")};
};

bool ReadReportArguments(const QCommandLineParser& parser, const ReportArguments& arguments, ScanOptions& options,
                         QString& error)
{
    ReportRequest& request = options.Report;
    request.Wanted = parser.isSet(arguments.Report);
    if (!request.Wanted) {
        if (parser.isSet(arguments.Content))
            error = QStringLiteral("--content needs --report");
        return error.isEmpty();
    }
    const QString type = parser.value(arguments.Report).toLower();
    if (type != QLatin1String("html") && type != QLatin1String("text")) {
        error = QStringLiteral("--report takes html or text");
        return false;
    }
    request.Type = type == QLatin1String("text") ? ReportType::PlainText : ReportType::Html;
    request.AllFiles = ReportAllFilesMode();
    if (parser.isSet(arguments.Content)) {
        const QString content = parser.value(arguments.Content).toLower();
        if (content != QLatin1String("all") && content != QLatin1String("checked")) {
            error = QStringLiteral("--content takes all or checked");
            return false;
        }
        request.AllFiles = content == QLatin1String("all");
    }
    // The report is named after the catalogue number and audits the executables for the
    // client, as the summary's report does; without either it would be no record of the disc.
    if (options.Catalogue.isEmpty() || options.ClientId.isEmpty()) {
        error = QStringLiteral("--report needs --client-id and --catalogue");
        return false;
    }
    return true;
}

bool ParseOptions(const QStringList& arguments, ScanOptions& options, QString& error)
{
    QCommandLineParser parser;
    const QCommandLineOption drive(QStringLiteral("drive"), QStringLiteral("Drive, folder or ISO 9660 disc image to scan."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption clientId(QStringLiteral("client-id"), QStringLiteral("Client the disc is made for."),
                                      QStringLiteral("ID"));
    const QCommandLineOption catalogue(QStringLiteral("catalogue"), QStringLiteral("Catalogue number of the disc."),
                                       QStringLiteral("TEXT"));
    const QCommandLineOption kinds(QStringLiteral("kinds"), QStringLiteral("Kinds to review."),
                                   QStringLiteral("exe,video,audio,image,text,other"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print one JSON object."));
    parser.addOptions({drive, clientId, catalogue, kinds, json});
    const ReportArguments reportArguments;
    parser.addOptions({reportArguments.Report, reportArguments.Content});
    if (!parser.parse(QStringList{QStringLiteral("telva-cli scan")} + arguments)) {
        error = parser.errorText();
        return false;
    }
    if (!parser.isSet(drive) || parser.value(drive).isEmpty()) {
        error = QStringLiteral("--drive is required");
        return false;
    }
    options.Drive = parser.value(drive);
    options.ClientId = parser.value(clientId);
    options.Catalogue = parser.value(catalogue);
    options.Json = parser.isSet(json);
    if (parser.isSet(kinds) && !ParseKinds(parser.value(kinds), options.Kinds)) {
        error = QStringLiteral("You must select something to scan.");
        return false;
    }
    return ReadReportArguments(parser, reportArguments, options, error);
}

// The report of a scan nobody reviewed: every Checked count 0, the Found counts those the
// review screens would list. The application results are the scan's own audit when it ran;
// otherwise the matching runs for the report, as the summary's Full Report runs it when
// executables were not part of the scan.
ScanReport WriteScanReport(const ReportRequest& request, const LicenceAuditResult* scanAudit)
{
    ScanReport report;
    ScanSession& session = Session();
    LicenceAuditOutcome audit;
    if (scanAudit != nullptr)
        audit.Result = *scanAudit;
    else
        audit = MatchExecutables();
    if (!audit.Succeeded()) {
        report.Error = audit.Error;
        return report;
    }
    const QList<db::ClientRow> clients = db::ListClientsByName();
    const auto client = std::find_if(clients.cbegin(), clients.cend(), [&session](const db::ClientRow& row) {
        return row.Id == session.CurrentClientCode;
    });
    if (client == clients.cend()) {
        report.Error = QStringLiteral("no client has the id ") + session.CurrentClientCode;
        return report;
    }
    session.CurrentClientName = client->Name;

    report.Counts = CountsFoundByScan(session);
    WriteSummaryCounts(audit.Result, report.Counts);
    if (const std::optional<ReportError> failure = MakeReportsFolder()) {
        report.Error = failure->What;
        return report;
    }
    report.Path = ReportFilePath(session.CatalogueNumber, request.Type);
    if (const std::optional<ReportError> failure
        = WriteReportFile(report.Path, session, request.Type, request.AllFiles, report.Counts, audit.Result))
        report.Error = failure->What;
    return report;
}

// Text output: the report's path; a failure goes to standard error either way.
void PrintReport(const ScanRun& run, bool withPath)
{
    if (!run.Report)
        return;
    if (!run.Report->Error.isEmpty())
        QTextStream(stderr) << "report not written: " << run.Report->Error << '\n';
    else if (withPath)
        QTextStream(stdout) << "Report: " << run.Report->Path << '\n';
}

void PrintText(const ScanRun& run)
{
    QTextStream out(stdout);
    const ScanSession& session = Session();
    out << "Drive: " << session.ScanDrive << '\n' << "Files Scanned: " << session.FilesScanned << '\n';
    for (qsizetype i = 0; i < session.FoundFiles.Count(); ++i)
        out << "found\t" << session.FoundFiles.At(i) << '\n';
    for (qsizetype i = 0; i < session.ExternalFiles.Count(); ++i)
        out << "external\t" << session.ExternalFiles.At(i) << '\n';
    QTextStream err(stderr);
    for (const QString& warning : run.Engine.Warnings())
        err << "warning: " << warning << '\n';
}

} // namespace

int RunScanCommand(const QStringList& arguments)
{
    ScanOptions options;
    QString error;
    if (!ParseOptions(arguments, options, error)) {
        QTextStream(stderr) << "telva-cli scan: " << error << '\n';
        return ExitUsage;
    }
    ScanSession& session = Session();
    session.CurrentClientCode = options.ClientId;
    session.CatalogueNumber = options.Catalogue;
    session.CheckedFilesLog.Clear();

    if (!ResetExtractFolder())
        return 1;

    std::optional<ImageDrive> image;
    QString drive = options.Drive;
    if (QFileInfo(drive).isFile()) {
        image.emplace();
        OpenImageAsDrive(drive, *image);
        if (!image->Error.isEmpty()) {
            QTextStream(stderr) << "telva-cli scan: " << image->Error << '\n';
            return ExitDriveNotAvailable;
        }
        if (!image->Image.Message.isEmpty())
            QTextStream(stderr) << image->Image.Message << '\n';
        drive = image->Root;
    }

    ScanEngine engine;
    const ScanOutcome outcome = engine.ScanFiles(drive);
    ScanRun run{options, engine, outcome};
    if (image)
        run.Image = &image->Image;
    if (outcome == ScanOutcome::DriveNotAvailable)
        QTextStream(stderr) << "Device is not available or media is not loaded.\n";

    // As the applications screen does when it is created; a database that cannot be reached
    // has already said so and ended the process.
    if (!options.ClientId.isEmpty() && options.Kinds.Exe && outcome != ScanOutcome::DriveNotAvailable) {
        LicenceAuditOutcome audit = MatchExecutables();
        if (!audit.Succeeded()) {
            QTextStream(stderr) << "telva-cli scan: " << audit.Error << '\n';
            return 1;
        }
        run.Audit = std::move(audit.Result);
    }
    if (options.Report.Wanted && outcome != ScanOutcome::DriveNotAvailable)
        run.Report = WriteScanReport(options.Report, run.Audit ? &*run.Audit : nullptr);

    if (options.Json) {
        QJsonObject out;
        for (const JsonSection& section : JsonSections())
            section(run, out);
        QTextStream(stdout) << QJsonDocument(out).toJson(QJsonDocument::Compact) << '\n';
    } else if (outcome != ScanOutcome::DriveNotAvailable) {
        PrintText(run);
    }
    PrintReport(run, !options.Json);
    if (outcome == ScanOutcome::DriveNotAvailable)
        return ExitDriveNotAvailable;
    return run.Report && !run.Report->Error.isEmpty() ? ExitReportNotWritten : 0;
}

} // namespace telva::cli
