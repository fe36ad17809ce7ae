#include "Commands.h"

#include "licence/MatchExecutables.h"
#include "scan/ScanEngine.h"
#include "shell/ExtractFolder.h"
#include "shell/ScanSession.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <functional>
#include <optional>
#include <vector>

namespace telva::cli {

namespace {

constexpr int ExitDriveNotAvailable = 2;
constexpr int ExitUsage = 64;

// The six kinds of the scan set-up screen; they choose the later steps, not the files collected.
struct ScanKinds {
    bool Exe = true;
    bool Video = true;
    bool Audio = true;
    bool Image = true;
    bool Text = true;
    bool Other = true;
};

struct ScanOptions {
    QString Drive;
    QString ClientId;
    QString Catalogue;
    ScanKinds Kinds;
    bool Json = false;
};

// Everything a later step (licence audit, report) may need to add its part of the output.
struct ScanRun {
    const ScanOptions& Options;
    const ScanEngine& Engine;
    ScanOutcome Outcome;
    // The licence audit, when a client was named and executables were chosen.
    std::optional<LicenceAuditResult> Audit;
};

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

bool ParseOptions(const QStringList& arguments, ScanOptions& options, QString& error)
{
    QCommandLineParser parser;
    const QCommandLineOption drive(QStringLiteral("drive"), QStringLiteral("Drive or folder to scan."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption clientId(QStringLiteral("client-id"), QStringLiteral("Client the disc is made for."),
                                      QStringLiteral("ID"));
    const QCommandLineOption catalogue(QStringLiteral("catalogue"), QStringLiteral("Catalogue number of the disc."),
                                       QStringLiteral("TEXT"));
    const QCommandLineOption kinds(QStringLiteral("kinds"), QStringLiteral("Kinds to review."),
                                   QStringLiteral("exe,video,audio,image,text,other"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print one JSON object."));
    parser.addOptions({drive, clientId, catalogue, kinds, json});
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
    return true;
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

    ScanEngine engine;
    const ScanOutcome outcome = engine.ScanFiles(options.Drive);
    ScanRun run{options, engine, outcome, std::nullopt};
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

    if (options.Json) {
        QJsonObject out;
        for (const JsonSection& section : JsonSections())
            section(run, out);
        QTextStream(stdout) << QJsonDocument(out).toJson(QJsonDocument::Compact) << '\n';
    } else if (outcome != ScanOutcome::DriveNotAvailable) {
        PrintText(run);
    }
    return outcome == ScanOutcome::DriveNotAvailable ? ExitDriveNotAvailable : 0;
}

} // namespace telva::cli
