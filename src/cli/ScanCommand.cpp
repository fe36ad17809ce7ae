#include "CommandLine.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "ScanProgress.h"
#include "db/Clients.h"
#include "db/Database.h"
#include "hash/ScanHashes.h"
#include "licence/EarlyAudit.h"
#include "licence/MatchExecutables.h"
#include "licence/ProgramFindings.h"
#include "licence/VersionIdentification.h"
#include "report/InventoryFromScan.h"
#include "report/JsonWriter.h"
#include "report/OutputStream.h"
#include "report/ReportWriter.h"
#include "report/SummaryLabels.h"
#include "scan/DiscImage.h"
#include "scan/ScanEngine.h"
#include "shell/AppPaths.h"
#include "shell/ApplicationFiles.h"
#include "shell/ExtractFolder.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include <array>
#include <cerrno>
#include <dirent.h>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace telva::cli {

namespace {

const QString Command = QStringLiteral("telva-cli scan");

// The six kinds of the scan set-up screen; they choose the later steps, not the files collected.
struct ScanKinds {
    // Exe decides whether the licence audit runs. Without --kinds all six keep these defaults, so
    // a plain scan with a client is audited.
    bool Exe = true;
    bool Video = true;
    bool Audio = true;
    bool Image = true;
    bool Text = true;
    bool Other = true;
};

// --report and --content: the report the summary's Full Report writes, for this scan.
struct ReportRequest {
    // When this is false the other fields keep their defaults and are not read.
    bool Wanted = false;
    ReportType Type = ReportType::Html;
    bool AllFiles = false;
    // When this is set, WriteScanReport takes the inventory branch and does not look at Type.
    std::optional<InventoryFormat> Inventory; // json or csv: the inventory instead of the report
};

// An empty text means the option was not given or was given without content; the later steps test
// for that, not for a separate flag.
struct ScanOptions {
    ReportRequest Report;
    QString Drive;
    QString ClientId;
    QString Catalogue;
    ScanKinds Kinds;
    bool Json = false;
    bool Quiet = false;
    bool KeepExtract = false;
    QString Manifest; // --manifest: the disc files' SHA-256 manifest, written here
};

// The report written for a scan: its file and the summary's counts.
struct ScanReport {
    QString Path;
    SummaryCounts Counts;
};

// Everything a later step (licence audit, report) may need to add its part of the output.
struct ScanRun {
    const ScanOptions& Options;
    ScanOutcome Outcome;
    // The licence audit, when a client was named and executables were chosen.
    std::optional<LicenceAuditResult> Audit = std::nullopt;
    std::optional<ScanReport> Report = std::nullopt;
    // What failed after the scan itself ran (the audit, the report, emptying the extract folder).
    std::optional<Failure> Error = std::nullopt;
    // The manifests written: the one asked for and the one beside the report.
    QStringList Manifests = {};
    // What the inventory report records of the scan's run.
    InventoryScan Inventory = {};
    const DiscImage* Image = nullptr; // when the drive was a disc image
    // The JSON members the walk alone decides, and those of the audit, formatted while the
    // audit's last statements ran.
    std::optional<JsonMembers> ScanMembers = std::nullopt;
    std::optional<JsonMembers> AuditMembers = std::nullopt;

    // Reads the warnings from the session at the time of the call. A walk that ended normally but
    // left one warning is not complete, and Finish then gives 3.
    [[nodiscard]] bool Complete() const { return Outcome == ScanOutcome::Completed && Session().ScanWarnings.empty(); }
};

// The size on disk of a listed file, by the exact bytes of its name; null when it cannot be read.
QJsonValue FileBytes(const QString& listedPath)
{
    // An empty file has the length 0 and stays 0 in the JSON; only a negative length, meaning the
    // file could not be measured, becomes null.
    const qint64 length = ListedFileLength(Session(), listedPath);
    if (length < 0)
        return {};
    return length;
}

// The JSON's name of the kind a found file is reviewed or audited as.
QString KindName(NameKind kind)
{
    switch (kind) {
    case NameKind::Program:
        return QStringLiteral("exe");
    case NameKind::Archive:
        return QStringLiteral("archive");
    case NameKind::Video:
        return QStringLiteral("video");
    case NameKind::Audio:
        return QStringLiteral("audio");
    case NameKind::Image:
        return QStringLiteral("image");
    case NameKind::Text:
        return QStringLiteral("text");
    case NameKind::Other:
        break;
    }
    return QStringLiteral("other");
}

// The same from the list's bytes when they decide it, without making the path's text.
QString FoundKind(const SessionList& list, qsizetype index)
{
    return KindName(NameKindAt(list, index));
}

// An executable the matching noted (found by content, identified by or disagreeing with its
// version information) says so in "note"; the others have no such member. Written member by
// member in the order of their names, as QJsonObject orders them. Its length is looked up unless
// the audit read it already.
void ExecutableToJson(JsonWriter& writer, const QString& name, const QString& path, const QString& sizeText,
                      const QHash<QString, NotedProgram>& noted, std::optional<qint64> knownLength = std::nullopt)
{
    writer.BeginObject();
    writer.Key(u"bytes");
    if (const qint64 length = knownLength ? *knownLength : ListedFileLength(Session(), path); length >= 0)
        writer.Integer(length);
    else
        writer.Null();
    writer.Key(u"name");
    writer.String(name);
    if (const auto found = noted.constFind(path); found != noted.cend()) {
        writer.Key(u"note");
        writer.String(FindingText(*found));
    }
    writer.Key(u"path");
    writer.String(path);
    writer.Key(u"size");
    writer.String(sizeText);
    writer.EndObject();
}

// The audit's groups, one executable at a time.
JsonMembers::Writer GroupsToJson(const QList<ApplicationGroup>& groups, const QHash<QString, NotedProgram>& noted)
{
    return [&groups, noted](JsonWriter& writer) {
        writer.BeginArray();
        for (const ApplicationGroup& group : groups) {
            writer.BeginObject();
            writer.Key(u"app");
            writer.String(group.AppName);
            writer.Key(u"executables");
            writer.BeginArray();
            for (const AuditedExecutable& executable : group.Executables)
                ExecutableToJson(writer, executable.ExeName, executable.ExePath, executable.SizeText, noted,
                                 executable.Length);
            writer.EndArray();
            writer.EndObject();
        }
        writer.EndArray();
    };
}

JsonMembers::Writer ListToJson(const SessionList& list)
{
    return [&list](JsonWriter& writer) {
        writer.BeginArray();
        for (qsizetype i = 0; i < list.Count(); ++i)
            writer.StringUtf8(list.FolderBytesAt(i), list.NameBytesAt(i));
        writer.EndArray();
    };
}

// One entry of "files", its members in the order of their names.
void FileToJson(JsonWriter& writer, const SessionList& list, qsizetype index, QStringView listName, QStringView kind)
{
    writer.BeginObject();
    writer.Key(u"bytes");
    // The size on disk by the exact bytes of the name; null when it cannot be read.
    if (const qint64 length = ListedFileLength(Session(), list, index); length >= 0)
        writer.Integer(length);
    else
        writer.Null();
    writer.Key(u"kind");
    writer.String(kind);
    writer.Key(u"list");
    writer.String(listName);
    writer.Key(u"path");
    writer.StringUtf8(list.FolderBytesAt(index), list.NameBytesAt(index));
    writer.EndObject();
}

// "files": every listed file once, found files first, with its list, kind and size in bytes.
void FilesToJson(JsonWriter& writer, const ScanSession& session)
{
    writer.BeginArray();
    for (qsizetype i = 0; i < session.FoundFiles.Count(); ++i)
        FileToJson(writer, session.FoundFiles, i, u"found", FoundKind(session.FoundFiles, i));
    for (qsizetype i = 0; i < session.ExternalFiles.Count(); ++i)
        FileToJson(writer, session.ExternalFiles, i, u"external", u"external");
    writer.EndArray();
}

// "report": the written file's path (null when it could not be written); "counts": the
// summary's sixteen count texts by label name.
void ReportSection(const ScanRun& run, JsonMembers& out)
{
    if (!run.Options.Report.Wanted)
        return;
    out.Set(QStringLiteral("report"), run.Report ? QJsonValue(run.Report->Path) : QJsonValue());
    if (!run.Report)
        return;
    QJsonObject counts;
    for (const SummaryLabel& label : SummaryLabels())
        counts.insert(QString(label.Name), SummaryLabelText(run.Report->Counts, label));
    out.Set(QStringLiteral("counts"), counts);
}

QJsonObject NotedProgramToJson(const NotedProgram& program)
{
    return QJsonObject {{QStringLiteral("path"), program.Path},
                        {QStringLiteral("size"), program.SizeText},
                        {QStringLiteral("bytes"), FileBytes(program.Path)},
                        {QStringLiteral("version_name"), program.VersionName},
                        {QStringLiteral("app"), program.AppName.isEmpty() ? QJsonValue() : program.AppName},
                        {QStringLiteral("licensed"), program.Licensed},
                        {QStringLiteral("identified_by_version_information"), program.IdentifiedByVersionInformation},
                        {QStringLiteral("note"), program.Note}};
}

// "programs_found_by_content", with how the audit classed each when it ran; the .EXEs the audit
// identified by their version information, and those it found disagreeing with it; the two counts
// the summary shows. Each member only when it has something, so that other discs keep their JSON.
void NotedProgramsSection(const ScanRun& run, JsonMembers& out)
{
    const LicenceAuditResult noAudit;
    const LicenceAuditResult& audit = run.Audit ? *run.Audit : noAudit;
    const SessionList& programs = Session().ProgramsByContent;
    if (!programs.IsEmpty()) {
        const QHash<QString, NotedProgram> noted = NotedProgramsByPath(audit);
        QJsonArray found;
        for (const QString& path : programs) {
            if (const auto program = noted.constFind(path); program != noted.cend()) {
                found.append(NotedProgramToJson(*program));
                continue;
            }
            found.append(QJsonObject {{QStringLiteral("path"), path},
                                      {QStringLiteral("size"), ListedFileSizeText(Session(), path)},
                                      {QStringLiteral("bytes"), FileBytes(path)},
                                      {QStringLiteral("version_name"), VersionNameOf(Session().FileBytesPath(path))}});
        }
        out.Set(QStringLiteral("programs_found_by_content"), found);
    }
    const auto insertKind = [&audit, &out](const QString& member, NotedKind kind) {
        QJsonArray array;
        for (const NotedProgram& program : NotedProgramsOf(audit, kind))
            array.append(NotedProgramToJson(program));
        if (!array.isEmpty())
            out.Set(member, array);
    };
    insertKind(QStringLiteral("programs_identified_by_version_information"), NotedKind::IdentifiedByVersionInformation);
    insertKind(QStringLiteral("version_information_disagreements"), NotedKind::VersionInformationDisagrees);
    ProgramFindingCounts counts = CountProgramFindings(audit);
    counts.FoundByContent = programs.Count();
    if (counts.Any())
        out.Set(
            QStringLiteral("program_findings"),
            QJsonObject {{QStringLiteral("found_by_content"), counts.FoundByContent},
                         {QStringLiteral("identified_by_version_information"), counts.IdentifiedByVersionInformation}});
}

// Each section sets its members of the JSON object: a small value whole, a list of the disc's
// files as a function that writes it when the object is written (never built whole in memory).
// A later step adds its own section here; the object's members come out in the order of their
// names, as QJsonObject orders them, whatever the order of the sections.
using JsonSection = std::function<void(const ScanRun&, JsonMembers&)>;

// The members nothing after the walk changes: the lists, their files and the walk's outcome.
void ScanSection(const ScanRun& run, JsonMembers& out)
{
    const ScanSession& session = Session();
    out.Set(QStringLiteral("complete"), run.Complete());
    out.Set(QStringLiteral("drive"), session.ScanDrive);
    out.Set(QStringLiteral("files_scanned"), session.FilesScanned);
    out.Set(QStringLiteral("found"), ListToJson(session.FoundFiles));
    out.Set(QStringLiteral("external"), ListToJson(session.ExternalFiles));
    out.Set(QStringLiteral("files"), [&session](JsonWriter& writer) { FilesToJson(writer, session); });
}

// The audit's groups, its unknown programs and their captions.
void AuditSection(const LicenceAuditResult& audit, JsonMembers& out)
{
    const QHash<QString, NotedProgram> noted = NotedProgramsByPath(audit);
    out.Set(QStringLiteral("unlicensed"), GroupsToJson(audit.UnlicensedGroups, noted));
    out.Set(QStringLiteral("licensed"), GroupsToJson(audit.LicensedGroups, noted));
    out.Set(QStringLiteral("unknown"), [&audit, noted](JsonWriter& writer) {
        writer.BeginArray();
        for (const UnknownProgram& program : audit.UnknownPrograms)
            ExecutableToJson(writer, program.FileName, program.Path, program.SizeText, noted);
        writer.EndArray();
    });
    out.Set(QStringLiteral("captions"),
            QJsonObject {{QStringLiteral("unlicensed"), audit.UnlicensedCaption},
                         {QStringLiteral("licensed"), audit.LicensedCaption},
                         {QStringLiteral("unknown"), audit.UnknownCaption}});
}

const std::vector<JsonSection>& JsonSections()
{
    static const std::vector<JsonSection> sections = {
        [](const ScanRun& run, JsonMembers& out) {
            if (run.ScanMembers)
                out.Set(*run.ScanMembers);
            else
                ScanSection(run, out);
        },
        [](const ScanRun&, JsonMembers& out) {
            out.Set(QStringLiteral("warnings"), [](JsonWriter& writer) {
                writer.BeginArray();
                for (const ScanWarning& warning : Session().ScanWarnings)
                    writer.Value(QJsonObject {{QStringLiteral("path"), warning.Path},
                                              {QStringLiteral("reason"), warning.Reason},
                                              {QStringLiteral("text"), warning.Text}});
                writer.EndArray();
            });
        },
        [](const ScanRun& run, JsonMembers& out) {
            if (!run.Audit)
                return;
            if (run.AuditMembers)
                out.Set(*run.AuditMembers);
            else
                AuditSection(*run.Audit, out);
        },
        &ReportSection,
        [](const ScanRun& run, JsonMembers& out) {
            if (!run.Manifests.isEmpty())
                out.Set(QStringLiteral("manifests"), QJsonArray::fromStringList(run.Manifests));
        },
        &NotedProgramsSection,
        [](const ScanRun& run, JsonMembers& out) {
            if (run.Image == nullptr)
                return;
            out.Set(QStringLiteral("image"),
                    QJsonObject {{QStringLiteral("path"), run.Options.Drive},
                                 {QStringLiteral("volume_label"), run.Image->VolumeLabel},
                                 {QStringLiteral("truncated"), run.Image->Truncated},
                                 {QStringLiteral("message"), run.Image->Message}});
        },
        [](const ScanRun& run, JsonMembers& out) {
            if (run.Error)
                AddError(*run.Error, out);
        },
    };
    return sections;
}

// A disc of at most this many files has the JSON of its lists made ahead (some 30 MB at most).
constexpr qsizetype kMostFilesFormattedAhead = 100000;

// Made ahead, the lists' JSON must be what it would be once the extract folder is emptied: every
// size already kept with its entry, none to be read from the disc then.
bool FormattedAhead(const ScanSession& session)
{
    if (session.FoundFiles.Count() + session.ExternalFiles.Count() > kMostFilesFormattedAhead)
        return false;
    for (const SessionList* list : {&session.FoundFiles, &session.ExternalFiles}) {
        for (qsizetype i = 0; i < list->Count(); ++i) {
            if (!list->StatusAt(i))
                return false;
        }
    }
    return true;
}

JsonMembers ScanMembersNow(const ScanRun& run)
{
    JsonMembers members;
    ScanSection(run, members);
    return members.Formatted();
}

JsonMembers AuditMembersNow(const LicenceAuditResult& audit)
{
    JsonMembers members;
    AuditSection(audit, members);
    return members.Formatted();
}

// Each word of --kinds on its own: an unknown one is named; none at all is what the set-up
// screen refuses.
std::optional<QString> ParseKinds(const QString& text, ScanKinds& kinds)
{
    // The defaults are all true, so they are cleared first; otherwise naming one kind would not
    // exclude the others. For example, "exe,,Audio " splits into "exe" and "Audio ", the empty
    // part is skipped, trimming and lower case give "audio", and only Exe and Audio end up true.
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
            return QStringLiteral("--kinds: unknown kind '%1' (exe, video, audio, image, text or other).")
                .arg(raw.trimmed());
    }
    // Reached with nothing set when the text had no words, as with an empty value or a lone comma.
    if (!(kinds.Exe || kinds.Video || kinds.Audio || kinds.Image || kinds.Text || kinds.Other))
        return QStringLiteral("You must select something to scan.");
    return std::nullopt;
}

// Holds the two options together so that ParseOptions can register them and ReadReportArguments
// can read them through the same objects.
struct ReportArguments {
    QCommandLineOption Report {QStringLiteral("report"), QStringLiteral("Write the scan report."),
                               QStringLiteral("html|text|json|csv")};
    QCommandLineOption Content {QStringLiteral("content"),
                                QStringLiteral("Report lists all files or the checked ones (default: telva.ini)."),
                                QStringLiteral("all|checked")};
};

// Gives the text of a usage error, or nothing when the request is valid. The client and catalogue
// must already be in the options, because the last check reads them from there.
std::optional<QString> ReadReportArguments(const QCommandLineParser& parser, const ReportArguments& arguments,
                                           ScanOptions& options)
{
    ReportRequest& request = options.Report;
    request.Wanted = parser.isSet(arguments.Report);
    if (!request.Wanted) {
        // Without a report the content choice would have no effect, so it is refused rather than
        // ignored.
        if (parser.isSet(arguments.Content))
            return QStringLiteral("--content needs --report.");
        return std::nullopt;
    }
    // Compared in lower case, so HTML and html are the same; the error messages quote the value as
    // it was typed.
    const QString type = parser.value(arguments.Report).toLower();
    if (type == QLatin1String("json") || type == QLatin1String("csv"))
        request.Inventory = type == QLatin1String("json") ? InventoryFormat::Json : InventoryFormat::Csv;
    else if (type != QLatin1String("html") && type != QLatin1String("text"))
        return QStringLiteral("--report: unknown type '%1' (html, text, json or csv).")
            .arg(parser.value(arguments.Report));
    // For json and csv this leaves Html, which has no effect because Inventory is set.
    request.Type = type == QLatin1String("text") ? ReportType::PlainText : ReportType::Html;
    // The configured mode is the starting value; --content replaces it just below when it is
    // given.
    request.AllFiles = ReportAllFilesMode();
    if (parser.isSet(arguments.Content)) {
        const QString content = parser.value(arguments.Content).toLower();
        if (content != QLatin1String("all") && content != QLatin1String("checked"))
            return QStringLiteral("--content: unknown content '%1' (all or checked).")
                .arg(parser.value(arguments.Content));
        request.AllFiles = content == QLatin1String("all");
    }
    // The report is named after the catalogue number and audits the executables for the
    // client, as the summary's report does; without either it would be no record of the disc.
    if (options.Catalogue.isEmpty() || options.ClientId.isEmpty())
        return QStringLiteral("--report needs --client-id and --catalogue.");
    return std::nullopt;
}

QString Synopsis()
{
    return QStringLiteral("usage: telva-cli scan --drive DIR|FILE.iso [--client-id ID] [--catalogue TEXT]\n"
                          "                      [--kinds exe,video,audio,image,text,other] [--json] [--quiet]\n"
                          "                      [--report html|text|json|csv] [--content all|checked] [--manifest FILE]\n"
                          "                      [--keep-extract]\n\n"
                          "Walks a drive or folder as the scan wizard does, expands its archives, audits the\n"
                          "executables for the client and prints the lists; --report writes the report into\n"
                          "the reports folder. Progress goes to standard error when it is a terminal.\n\n");
}

// Gives an exit status when the command ends here, through help or a usage error, and nothing when
// the options are filled and the scan can go on.
std::optional<int> ParseOptions(const QStringList& arguments, ScanOptions& options)
{
    QCommandLineParser parser;
    const QCommandLineOption drive(QStringLiteral("drive"), QStringLiteral("Drive, folder or ISO 9660 disc image to scan."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption clientId(QStringLiteral("client-id"), QStringLiteral("Client the disc is made for."),
                                      QStringLiteral("ID"));
    const QCommandLineOption catalogue(QStringLiteral("catalogue"), QStringLiteral("Catalogue number of the disc."),
                                       QStringLiteral("TEXT"));
    const QCommandLineOption kinds(QStringLiteral("kinds"), QStringLiteral("Kinds to review (default: all)."),
                                   QStringLiteral("exe,video,audio,image,text,other"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print one JSON object (schema/telva-cli.schema.json)."));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Show no progress on a terminal."));
    const QCommandLineOption keepExtract(QStringLiteral("keep-extract"),
                                         QStringLiteral("Keep the expanded archives in the extract folder."));
    const QCommandLineOption manifest(QStringLiteral("manifest"),
                                      QStringLiteral("Write the SHA-256 manifest of the disc files."),
                                      QStringLiteral("FILE"));
    parser.addOptions({drive, clientId, catalogue, kinds, json, manifest});
    const ReportArguments reportArguments;
    parser.addOptions({reportArguments.Report, reportArguments.Content, quiet, keepExtract});
    if (const std::optional<int> done = ParseCommand(parser, Command, arguments, Synopsis()))
        return done;
    // Read before the checks below, so that their usage errors can already be given in the form
    // the caller asked for.
    options.Json = parser.isSet(json);
    if (!parser.positionalArguments().isEmpty())
        return UsageError(Command,
                          QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()),
                          options.Json);
    // An empty value, as an unset shell variable would give, is refused like a missing option.
    if (!parser.isSet(drive) || parser.value(drive).isEmpty())
        return UsageError(Command, QStringLiteral("--drive is required."), options.Json);
    options.Drive = parser.value(drive);
    options.ClientId = parser.value(clientId);
    options.Catalogue = parser.value(catalogue);
    options.Quiet = parser.isSet(quiet);
    options.KeepExtract = parser.isSet(keepExtract);
    options.Manifest = parser.value(manifest);
    // Tests whether the option was given, not whether it has a value: --kinds with an empty text
    // reaches ParseKinds and is refused instead of meaning all kinds.
    if (parser.isSet(kinds)) {
        if (const std::optional<QString> error = ParseKinds(parser.value(kinds), options.Kinds))
            return UsageError(Command, *error, options.Json);
    }
    // Comes last because it needs ClientId and Catalogue, which are set above.
    if (const std::optional<QString> error = ReadReportArguments(parser, reportArguments, options))
        return UsageError(Command, *error, options.Json);
    return std::nullopt;
}

// The database's own message when it could not be reached, with the driver's reason.
Failure DatabaseFailure(const QString& reason)
{
    // Takes the message the core showed, if there was one; a failed statement may leave only its
    // reason, and then the general text stands in so that the failure is never without a message.
    QString message = Services().TakeMessage();
    if (message.isEmpty())
        message = QStringLiteral("The TELVA database refused a statement.");
    return {ExitUnavailable, message, db::DataSourceName(), reason};
}

Failure UnknownClientFailure(const QString& id)
{
    return {ExitDataError, QStringLiteral("No client has the id %1.").arg(id), {}, QStringLiteral("unknown client")};
}

// The client named with --client-id, as the set-up screen's list holds it.
std::optional<Failure> FindClient(const QString& id, QString& name)
{
    const db::ClientsReading clients = db::ReadClientsByName();
    if (!clients.Succeeded())
        return DatabaseFailure(clients.Error);
    const db::ClientRow* client = db::ClientWithId(clients.Rows, id);
    if (client == nullptr)
        return UnknownClientFailure(id);
    name = client->Name;
    return std::nullopt;
}

// The client as the audit begun beside the walk looked it up; when the database could not say,
// FindClient asks again for the reason the operator knows.
std::optional<Failure> ClientOf(EarlyAudit& audit, const QString& id, QString& name)
{
    const ClientLookup client = audit.Client();
    switch (client.Result) {
    case ClientLookup::Outcome::Found:
        name = client.Name;
        return std::nullopt;
    case ClientLookup::Outcome::Unknown:
        return UnknownClientFailure(id);
    case ClientLookup::Outcome::NotRead:
        break;
    }
    if (std::optional<Failure> failure = FindClient(id, name))
        return failure;
    // Readable again, but the walk was stopped for it: this scan has no result.
    return DatabaseFailure(client.Error.isEmpty() ? QStringLiteral("the client could not be read") : client.Error);
}

// Why the drive could not be read at its root: missing, not a folder, or not readable.
QString DriveReason(const QString& drive)
{
    const QByteArray path = QFile::encodeName(drive);
    // The word struct is needed here, because stat also names the function called below.
    struct stat status { };
    // errno is read at once, since a later library call could change it.
    if (::stat(path.constData(), &status) != 0)
        return ErrorText(errno);
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("not a folder");
    // A folder can exist and still refuse to be listed; only opening it shows that. An empty
    // result at the end means the drive can be read.
    DIR* folder = ::opendir(path.constData());
    if (folder == nullptr)
        return ErrorText(errno);
    ::closedir(folder);
    return {};
}

// The engine's outcome does not say which folder failed, so the drive is examined again
// afterwards. A reason found there gives 66 for the drive; none gives 73 for the extract folder.
Failure DriveFailure(const QString& drive)
{
    const QString message = QStringLiteral("Device is not available or media is not loaded.");
    const QString reason = DriveReason(drive);
    if (!reason.isEmpty())
        return {ExitNoInput, message, QDir::toNativeSeparators(drive), reason};
    // The drive is fine: the extract folder the archives pass went to walk was not.
    return {ExitCannotCreate, message, ExtractFolder(), DriveReason(ExtractFolder())};
}

// The caller chooses the status because the same failure means different things: 73 when the
// folder could not be prepared before the scan, 74 when it could not be emptied after it.
Failure ExtractFolderFailureOf(const ExtractFolderFailure& failure, int status)
{
    return {status, ExtractFolderMessage(failure.Error.value()), failure.Path, ErrorText(failure.Error.value())};
}

// The report of a scan nobody reviewed: every Checked count 0, the Found counts those the
// review screens would list. The application results are the scan's own audit when it ran;
// otherwise the matching runs for the report, as the summary's Full Report runs it when
// executables were not part of the scan.
// The manifest beside the report is written while the report is, once its folder is there, when
// it was not given to the writer already (besideGiven).
std::optional<Failure> WriteScanReport(const ReportRequest& request, ScanRun& run, ScanManifestWriter* manifests,
                                       bool besideGiven)
{
    ScanSession& session = Session();
    LicenceAuditOutcome audit;
    if (run.Audit)
        audit.Result = *run.Audit;
    else
        audit = MatchExecutables(session, session.CurrentClientCode);
    if (!audit.Succeeded())
        return DatabaseFailure(audit.Error);

    ScanReport report;
    // Each external file is looked at once, for the count and the report's list alike.
    const ExternalFileSizes externalSizes = MeasureExternalFiles(session);
    report.Counts = CountsFoundByScan(session, externalSizes);
    WriteSummaryCounts(audit.Result, report.Counts);
    InstallReportPictures();
    std::optional<ReportError> failure = MakeReportsFolder();
    if (manifests != nullptr && !besideGiven && !failure)
        manifests->WriteTo(ManifestFilePath(session.CatalogueNumber));
    if (request.Inventory && !failure) {
        // The inventory gives each file's hash.
        if (manifests != nullptr)
            manifests->WaitForHashes();
        InventoryScan inventory = run.Inventory;
        inventory.Audit = &audit.Result;
        report.Path = InventoryFilePath(session.CatalogueNumber, *request.Inventory);
        if (const std::optional<QString> written
            = WriteInventoryFile(report.Path, InventoryFromScan(session, inventory), *request.Inventory)) {
            return Failure {ExitCannotCreate, QStringLiteral("The inventory could not be written."),
                            QDir::toNativeSeparators(report.Path), *written};
        }
        run.Report = report;
        return std::nullopt;
    }
    report.Path = ReportFilePath(session.CatalogueNumber, request.Type);
    if (!failure)
        failure = WriteReportFile(report.Path, session, request.Type, request.AllFiles, report.Counts, audit.Result,
                                  &externalSizes);
    if (!failure) {
        run.Report = report;
        return std::nullopt;
    }
    // The writer's description is "cannot create PATH: reason"; the path and the reason stand apart.
    const QString path = failure->Number == ReportAccessError && !QFileInfo(ReportsFolder()).isDir()
        ? ReportsFolder()
        : QDir::toNativeSeparators(report.Path);
    const qsizetype at = failure->What.indexOf(path + QStringLiteral(": "));
    const QString reason = at < 0 ? QString() : failure->What.mid(at + path.size() + 2);
    return Failure {failure->Number == ReportWriteError ? ExitIoError : ExitCannotCreate,
                    QStringLiteral("The report could not be written."), path,
                    reason.isEmpty() ? failure->What : reason};
}

// The manifest asked for, and the one beside a report that was written: both were being written
// since the report's folder was there, and now take their places.
std::optional<Failure> WriteManifests(ScanRun& run, const ScanHashes& hashes, ScanManifestWriter& manifests)
{
    std::optional<Failure> failed;
    for (const auto& [file, failure] : manifests.Finish(true)) {
        if (failure) {
            if (!failed)
                failed = Failure {ExitCannotCreate, QStringLiteral("The manifest of the disc could not be written."),
                                  QDir::toNativeSeparators(file), failure->What};
        } else {
            run.Manifests.append(file);
        }
    }
    for (auto failure = hashes.Failures().cbegin(); failure != hashes.Failures().cend(); ++failure)
        QTextStream(stderr) << "warning: " << EscapeControlCharacters(QFile::decodeName(failure.key()))
                            << " could not be read for its SHA-256: " << SystemErrorText(failure.value()) << '\n';
    return failed;
}

// The lists as lines; like the JSON, a list cut short by a full disc is no result.
std::optional<Failure> PrintText(const ScanRun& run)
{
    const ScanSession& session = Session();
    std::optional<Failure> failure = PrintOutput([&run, &session](OutputStream& out) {
        const auto line = [&out](QLatin1StringView label, const QString& text) {
            out.Write(QByteArrayView(label.data(), label.size()));
            out.WriteUtf8(EscapeControlCharacters(text));
            out.Write('\n');
        };
        line(QLatin1StringView("Drive: "), session.ScanDrive);
        out.Write("Files Scanned: ");
        out.Write(QByteArray::number(session.FilesScanned));
        out.Write('\n');
        for (qsizetype i = 0; i < session.FoundFiles.Count(); ++i)
            line(QLatin1StringView("found\t"), session.FoundFiles.At(i));
        for (qsizetype i = 0; i < session.ExternalFiles.Count(); ++i)
            line(QLatin1StringView("external\t"), session.ExternalFiles.At(i));
        if (run.Report)
            line(QLatin1StringView("Report: "), run.Report->Path);
    });
    QTextStream err(stderr);
    for (const ScanWarning& warning : session.ScanWarnings)
        err << "warning: " << EscapeControlCharacters(warning.Text) << '\n';
    return failure;
}

// The command ends the process, and the system takes the process's memory back at once: the
// audit's result and the table of hashes (tens of thousands of small texts each on a large disc)
// are left to that rather than freed piece by piece first. They stay reachable, so that a leak
// check does not count them.
template<typename Result> void LeaveForTheProcessEnd(Result result)
{
    static auto* const kept = new std::vector<Result>();
    kept->push_back(std::move(result));
}

int Finish(ScanRun& run)
{
    if (!run.Options.KeepExtract) {
        const ExtractFolderFailure failure = ClearExtractFolder();
        if (failure.Error && !run.Error)
            run.Error = ExtractFolderFailureOf(failure, ExitIoError);
    }
    std::optional<Failure> outputFailure;
    if (run.Options.Json) {
        JsonMembers out;
        for (const JsonSection& section : JsonSections())
            section(run, out);
        outputFailure = PrintJson(std::move(out));
    } else {
        outputFailure = PrintText(run);
    }
    // A document cut short is no result, whatever the scan found.
    if (outputFailure) {
        if (run.Error)
            Report(Command, *run.Error);
        return Report(Command, *outputFailure);
    }
    if (run.Error)
        return Report(Command, *run.Error);
    if (!run.Complete()) {
        QTextStream(stderr) << Command << ": the scan is incomplete: " << Session().ScanWarnings.size()
                            << " warnings; part of the disc was not read.\n";
        return ExitIncomplete;
    }
    return ExitOk;
}

} // namespace

int RunScanCommand(const QStringList& arguments)
{
    ScanOptions options;
    if (const std::optional<int> done = ParseOptions(arguments, options))
        return *done;
    const auto fail = [&options](const Failure& failure) {
        return options.Json ? ReportJson(Command, failure) : Report(Command, failure);
    };
    ScanSession& session = Session();
    session.CurrentClientCode = options.ClientId;
    session.CatalogueNumber = options.Catalogue;
    session.CheckedFilesLog.Clear();

    ScanProgress progress(!options.Quiet && ::isatty(STDERR_FILENO) == 1);
    ScanEngine engine(session, &progress);
    // The client is looked up whenever the database takes part: an unknown one would give an
    // audit and a report for nobody. An audit looks it up, and reads the catalogue and the
    // client's licences, while the disc is walked, and stops the walk when there is no client;
    // a report alone looks it up before the walk.
    const bool audits = !options.ClientId.isEmpty() && options.Kinds.Exe;
    std::optional<EarlyAudit> earlyAudit;
    if (audits) {
        earlyAudit.emplace(session.CurrentClientCode, [&engine] { engine.StopWalk(); });
    } else if (options.Report.Wanted) {
        if (const std::optional<Failure> failure = FindClient(options.ClientId, session.CurrentClientName))
            return fail(*failure);
    }
    // Whatever else fails, a missing client is what the operator is told first.
    const auto clientFailure = [&]() -> std::optional<Failure> {
        return earlyAudit ? ClientOf(*earlyAudit, options.ClientId, session.CurrentClientName) : std::nullopt;
    };

    if (const ExtractFolderFailure failure = ClearExtractFolder(); failure.Error) {
        if (const std::optional<Failure> missing = clientFailure())
            return fail(*missing);
        return fail(ExtractFolderFailureOf(failure, ExitCannotCreate));
    }

    // A disc image is walked without mounting it; what is no readable image is refused first.
    std::optional<DiscImage> image;
    if (QFileInfo(options.Drive).isFile()) {
        image = ReadDiscImage(QFile::encodeName(options.Drive));
        if (!image->Readable) {
            // A plain file that is no image at all is simply not a drive.
            const QString reason = image->Message.endsWith(QLatin1String("is not an ISO 9660 disc image."))
                ? QStringLiteral("not a folder nor an ISO 9660 disc image")
                : image->Message;
            if (const std::optional<Failure> missing = clientFailure())
                return fail(*missing);
            return fail(Failure {ExitNoInput, QStringLiteral("Device is not available or media is not loaded."),
                                 QDir::toNativeSeparators(options.Drive), reason});
        }
    }

    engine.KeepVersionNames(audits);
    // The programs of a folder are audited as they are found; a disc image's are read out of it
    // only when its walk is done.
    if (earlyAudit && !image)
        engine.HandProgramsTo(&*earlyAudit);
    // Hashed during the walk when a manifest will be written: asked for, or beside the report.
    std::unique_ptr<ScanHashes> hashes;
    if (!options.Manifest.isEmpty() || options.Report.Wanted) {
        hashes = std::make_unique<ScanHashes>(HashWorkersFor(options.Drive));
        engine.HashFilesInto(hashes.get());
        progress.ShowHashing(hashes.get());
    }
    InventoryScan inventory;
    inventory.Started = QDateTime::currentDateTimeUtc();
    ScanRun run {options, engine.ScanFiles(options.Drive)};
    if (image)
        run.Image = &*image;
    // A progress line, or an inventory with its times, shows the hashing done when the scan ends;
    // otherwise the readers finish beside the audit, and the manifests' writer waits for them.
    if (hashes && (progress.Enabled() || options.Report.Inventory))
        hashes->FinishHashing();
    progress.Finish();
    inventory.Finished = QDateTime::currentDateTimeUtc();
    inventory.RanToEnd = run.Outcome == ScanOutcome::Completed;
    inventory.Hashes = hashes ? &*hashes : nullptr;
    run.Inventory = inventory;
    if (const std::optional<Failure> missing = clientFailure()) {
        if (!options.KeepExtract)
            ClearExtractFolder();
        return fail(*missing);
    }
    if (run.Outcome == ScanOutcome::DriveNotAvailable) {
        if (!options.KeepExtract)
            ClearExtractFolder();
        return fail(DriveFailure(options.Drive));
    }

    // The manifests are written beside the audit and the report; they stay unwritten if either
    // fails. The one beside the report is begun at once when the reports folder is there already.
    std::optional<ScanManifestWriter> manifests;
    bool besideGiven = false;
    if (hashes) {
        manifests.emplace(*hashes, session.ScanDrive);
        if (!options.Manifest.isEmpty())
            manifests->WriteTo(options.Manifest);
        besideGiven = options.Report.Wanted && QFileInfo(ReportsFolder()).isDir();
        if (besideGiven)
            manifests->WriteTo(ManifestFilePath(session.CatalogueNumber));
    }

    // As the applications screen does when it is created.
    if (audits) {
        earlyAudit->HandOver(session);
        // While the audit's last statements run, the JSON of what the walk found is made, when
        // it may be held in memory until the audit's outcome (whose members come first) is known.
        if (options.Json && FormattedAhead(session)) {
            run.ScanMembers = ScanMembersNow(run);
            // The audit's own, while its rows are deleted and its transaction committed.
            if (const std::optional<LicenceAuditResult> grouped = earlyAudit->Grouped())
                run.AuditMembers = AuditMembersNow(*grouped);
        }
        std::optional<LicenceAuditOutcome> early = earlyAudit->Outcome();
        // What the early audit grouped stands only when it succeeded.
        if (!early)
            run.AuditMembers.reset();
        LicenceAuditOutcome audit = early ? std::move(*early) : MatchExecutables(session, session.CurrentClientCode);
        if (audit.Succeeded())
            run.Audit = std::move(audit.Result);
        else
            run.Error = DatabaseFailure(audit.Error);
    }
    if (options.Report.Wanted && !run.Error)
        run.Error = WriteScanReport(options.Report, run, manifests ? &*manifests : nullptr, besideGiven);
    if (hashes && !run.Error)
        run.Error = WriteManifests(run, *hashes, *manifests);
    // Nothing looks at the hashes any more: the manifests' writer and the hasher's readers end while
    // the results are printed, and the table of every file's hash is left to the process's end.
    std::thread letGo;
    if (hashes)
        letGo = std::thread([&manifests, &hashes] {
            manifests.reset();
            hashes->StopHashing();
        });
    const int status = Finish(run);
    if (letGo.joinable())
        letGo.join();
    LeaveForTheProcessEnd(std::move(run.Audit));
    LeaveForTheProcessEnd(std::move(hashes));
    return status;
}

} // namespace telva::cli
