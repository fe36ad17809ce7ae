#include "report/ReportWriter.h"

#include "hash/ScanHashes.h"
#include "licence/ProgramFindings.h"
#include "licence/VersionIdentification.h"
#include "report/OutputStream.h"
#include "scan/ImageDrive.h"
#include "shell/FileHelpers.h"
#include "shell/Services.h"
#include "shell/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace telva {
namespace {

// The fixed texts of one kind section and where its files and counts come from.
struct KindTexts {
    QLatin1String Word;
    QLatin1String Heading;
    QLatin1String TotalPrefix;
    QLatin1String CheckedPrefix;
    QLatin1String AllHeader;
    QLatin1String CheckedHeader;
    QLatin1String HtmlCheckedHeader; // the video one alone has a blank before <BR>
    std::optional<NameKind> Kind; // none: every entry of ExternalFiles
    QString SummaryCounts::*Found;
    QString SummaryCounts::*Checked;
};

const KindTexts kKinds[] = {
    {QLatin1String("Video"), QLatin1String("VIDEO RESULTS"), QLatin1String("Total Video Files - "),
     QLatin1String("Video Files Checked - "), QLatin1String("List of All Video Files:"),
     QLatin1String("List of Checked Video Files:"), QLatin1String("<I>List of Checked Video Files:</I> <BR>"),
     NameKind::Video, &SummaryCounts::lblVideoTotal, &SummaryCounts::lblVideoChecked},
    {QLatin1String("Audio"), QLatin1String("AUDIO RESULTS"), QLatin1String("Total Audio Files - "),
     QLatin1String("Audio Files Checked - "), QLatin1String("List of All Audio Files:"),
     QLatin1String("List of Checked Audio Files:"), QLatin1String("<I>List of Checked Audio Files:</I><BR>"),
     NameKind::Audio, &SummaryCounts::lblAudioTotal, &SummaryCounts::lblAudioChecked},
    {QLatin1String("Image"), QLatin1String("IMAGE RESULTS"), QLatin1String("Total Image Files - "),
     QLatin1String("Image Files Checked - "), QLatin1String("List of All Image Files:"),
     QLatin1String("List of Checked Image Files:"), QLatin1String("<I>List of Checked Image Files:</I><BR>"),
     NameKind::Image, &SummaryCounts::lblImagesTotal, &SummaryCounts::lblImagesChecked},
    {QLatin1String("Text"), QLatin1String("TEXT RESULTS"), QLatin1String("Total Text Files - "),
     QLatin1String("Text Files Checked - "), QLatin1String("List of All Text Files:"),
     QLatin1String("List of Checked Text Files:"), QLatin1String("<I>List of Checked Text Files:</I><BR>"),
     NameKind::Text, &SummaryCounts::lblTextTotal, &SummaryCounts::lblTextChecked},
    {QLatin1String("External"), QLatin1String("EXTERNAL FILE RESULTS"), QLatin1String("Total External Files - "),
     QLatin1String("External Files Checked - "), QLatin1String("List of All External Files:"),
     QLatin1String("List of Checked External Files:"), QLatin1String("<I>List of Checked External Files:</I><BR>"),
     std::nullopt, &SummaryCounts::lblExternalTotal, &SummaryCounts::lblExternalChecked},
};

// Names come from a client's disc and the reference data; written unescaped, a file
// name could put markup or script into the report the operator opens.
QString Escaped(const QString& value, ReportType type)
{
    // Plain text has to stay as it is; otherwise a name such as "A&B" would be printed as
    // "A&amp;B".
    if (type != ReportType::Html)
        return value;
    // Most names need nothing; skip the copy for them (a large disc lists every file).
    const bool plain = std::none_of(value.cbegin(), value.cend(), [](QChar c) {
        // These are the characters toHtmlEscaped replaces, and the two sets must stay equal: one
        // missing here would pass through unescaped. The single quote is not among them, so an
        // escaped value belongs between tags and not inside the report's single-quoted attributes.
        return c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"');
    });
    return plain ? value : value.toHtmlEscaped();
}

// A name from the disc on a line of its own: no control character can break or forge a line.
QString Shown(const QString& name)
{
    // Where both apply, this runs before Escaped, so that whatever it puts in place of a control
    // character is escaped for HTML as well.
    return EscapeControlCharacters(name);
}

// A character that Shown and Escaped leave as it is, and that is the same byte in UTF-8.
bool ShownAsItIs(char c, ReportType type)
{
    if (c < 0x20 || c > 0x7e)
        return false;
    return type != ReportType::Html || (c != '&' && c != '<' && c != '>' && c != '"');
}

bool ShownAsItIs(QChar c, ReportType type)
{
    return c.unicode() < 0x80 && ShownAsItIs(char(c.unicode()), type);
}

bool ShownAsItIs(QByteArrayView bytes, ReportType type)
{
    return std::all_of(bytes.begin(), bytes.end(), [type](char c) { return ShownAsItIs(c, type); });
}

// A listed file's size text: SizeText of a length kept with the entry, made only where it is
// needed as text, or a text measured (or failed) otherwise.
struct ListedSize {
    qint64 Kilobytes = -1; // none: Text
    QString Text;

    [[nodiscard]] QString Shown() const
    {
        return Kilobytes >= 0 ? QString::number(Kilobytes) + QStringLiteral(" KB") : Text;
    }
};

// Where the lines of a report go: a list for ReportLines, or straight into the file as they
// are made, so that the report of a million files is never held whole.
class ReportSink {
public:
    ReportSink() = default;
    virtual ~ReportSink() = default;
    ReportSink(const ReportSink&) = delete;
    ReportSink& operator=(const ReportSink&) = delete;

    virtual void Add(const QString& line) = 0;
    ReportSink& operator<<(const QString& line)
    {
        Add(line);
        return *this;
    }
    // The line of a listed file in a list of all files: its path as shown and its size text.
    virtual void AddListedFile(const SessionList& list, qsizetype index, const ListedSize& size, ReportType type,
                               const QString& lineEnd)
    {
        Add(Escaped(Shown(list.At(index)) + QStringLiteral(" (") + size.Shown() + QStringLiteral(")"), type)
            + lineEnd);
    }
};

class ListSink final : public ReportSink {
public:
    explicit ListSink(QStringList& lines) : lines_(lines) { }
    void Add(const QString& line) override { lines_.append(line); }

private:
    QStringList& lines_;
};

// Each line in UTF-8 with CRLF, as the whole text of the report joined and converted would be.
class FileSink final : public ReportSink {
public:
    explicit FileSink(OutputStream& out) : out_(out) { }
    void Add(const QString& line) override
    {
        out_.WriteUtf8(line);
        out_.Write(QByteArrayView("\r\n", 2));
    }
    // A path of printable ASCII that the report's markup leaves alone is its own text: its bytes go
    // straight into the file, without being made into text and back.
    void AddListedFile(const SessionList& list, qsizetype index, const ListedSize& size, ReportType type,
                       const QString& lineEnd) override
    {
        const QByteArrayView folder = list.FolderBytesAt(index);
        const QByteArrayView name = list.NameBytesAt(index);
        const QStringView text = size.Text;
        // The line is put together here and handed on at once; what does not fit goes the long way.
        std::array<char, LineBytes>& line = line_;
        char* at = line.data();
        const qsizetype room = qsizetype(line.size()) - 32 - text.size() - lineEnd.size();
        if (folder.size() + name.size() > room || !ShownAsItIs(folder, type) || !ShownAsItIs(name, type)
            || !std::all_of(text.begin(), text.end(), [type](QChar c) { return ShownAsItIs(c, type); })) {
            ReportSink::AddListedFile(list, index, size, type, lineEnd);
            return;
        }
        const auto put = [&at](QByteArrayView bytes) { at = std::copy(bytes.begin(), bytes.end(), at); };
        const auto putText = [&at](QStringView ascii) {
            at = std::transform(ascii.begin(), ascii.end(), at, [](QChar c) { return char(c.unicode()); });
        };
        put(folder);
        put(name);
        put(" (");
        if (size.Kilobytes >= 0) {
            at = std::to_chars(at, line.data() + line.size(), size.Kilobytes).ptr;
            put(" KB");
        } else {
            putText(text);
        }
        put(")");
        putText(lineEnd);
        put("\r\n");
        out_.Write(QByteArrayView(line.data(), at - line.data()));
    }

private:
    static constexpr std::size_t LineBytes = 1024;
    OutputStream& out_;
    std::array<char, LineBytes> line_ {};
};

// The summary's count text read as a number; a text that is no number counts 0.
qlonglong CountValue(const QString& text)
{
    // " 12 " gives 12; an empty text or "12 files" fails the conversion and gives 0, which makes
    // WriteKindSection leave out the checked list.
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// The disc image the scan read as its drive, and its volume label; only a scan of an image has it.
QString DiscImageText(const ScanSession& session)
{
    return QStringLiteral("Disc Image: ")
        + Shown(QDir::toNativeSeparators(QFile::decodeName(session.Image->ImagePath())))
        + QStringLiteral(" Volume Label: ") + Shown(session.Image->Image().VolumeLabel);
}

// Two selectors, because the headings are written both with and without the "#", and an attribute
// selector compares the value as it is written, not the colour it means.
const QString kHeadingStyle = QStringLiteral(
    "<style>font[color='#FFFFFF'],font[color='FFFFFF']{background-color:#003399;padding:0 4px}</style>");

void WriteHtmlHeader(ReportSink& lines, const ReportContent& content, const ScanSession& session)
{
    const auto html = ReportType::Html;
    // Current browsers drop the colour of the heading rows (<TR> outside any table cell), so
    // the white headings would stand on the light backdrop; the style gives them their band.
    lines << QStringLiteral("<html>") << QStringLiteral("<head>") << kHeadingStyle
          << QStringLiteral("<body text='#000000' bgcolor='#FFFFFF' link='#0000EE' vlink='#551A8B' alink='#0000EE' "
                            "background='backdrop.jpg'>")
          << QStringLiteral("<font size=2 face=arial>")
          << QStringLiteral("<table width='90%' border=0 cellpadding='3' cellspacing=2 align='center'>")
          << QStringLiteral("<TR>") << QStringLiteral("<IMG src='htmlicon.jpg'> <BR>")
          << QStringLiteral("<B><FONT color='#000000' face=arial size=3>") + ReportTitle(html, content.Version)
            + QStringLiteral("</FONT></B>")
          << QStringLiteral("<BR><B><FONT face=arial size=2>Catalogue Code: ") + Escaped(session.CatalogueNumber, html)
            + QStringLiteral(" Client: ") + Escaped(session.CurrentClientName, html)
            + QStringLiteral("</FONT></B><BR>");
    if (session.Image)
        lines << QStringLiteral("<B><FONT face=arial size=2>") + Escaped(DiscImageText(session), html)
                + QStringLiteral("</FONT></B><BR>");
    lines << QStringLiteral("<hr noshade color='000000'>") << QStringLiteral("</TR>") << QStringLiteral("<TR>")
          << QStringLiteral("<FONT size=1>") + Escaped(content.WrittenAt, html) + QStringLiteral("</FONT><BR><BR>")
          << QStringLiteral("</TR>");
}

void WriteHtmlApplications(ReportSink& lines, const LicenceAuditResult& audit)
{
    const auto html = ReportType::Html;
    lines << QStringLiteral("<FONT size=2 face=arial>") << QStringLiteral("<TR BGCOLOR='003399'>")
          << QStringLiteral("<B><FONT color='#FFFFFF'>APPLICATION RESULTS</FONT></B><BR>") << QStringLiteral("</TR>");
    lines << QStringLiteral("<B><FONT color='#FF0000'>") + Escaped(audit.UnlicensedCaption, html)
            + QStringLiteral("</FONT></B><BR>");
    for (const ApplicationGroup& group : audit.UnlicensedGroups)
        lines << Escaped(group.AppName, html) + QStringLiteral("<BR>");
    lines << QStringLiteral("<B><BR><FONT color='#0000FF'>") + Escaped(audit.LicensedCaption, html)
            + QStringLiteral("</FONT></B><BR>");
    for (const ApplicationGroup& group : audit.LicensedGroups)
        lines << Escaped(group.AppName, html) + QStringLiteral("<BR>");
    lines << QStringLiteral("<BR><B>") + Escaped(audit.UnknownCaption, html) + QStringLiteral("</B><BR>");
    for (const UnknownProgram& program : audit.UnknownPrograms)
        lines << Escaped(Shown(ChangePathIfCompressed(program.Path)) + QStringLiteral(" (") + program.SizeText
                             + QStringLiteral(")"),
                         html)
                + QStringLiteral("<BR>");
}

void WriteTextHeaderAndApplications(ReportSink& lines, const ReportContent& content, const ScanSession& session,
                                    const LicenceAuditResult& audit)
{
    const QString title = ReportTitle(ReportType::PlainText, content.Version);
    const QString plusRow = RepeatText(title, QStringLiteral("+"));
    lines << plusRow << title << plusRow
          << QStringLiteral("Catalogue Number: ") + Shown(session.CatalogueNumber) + QStringLiteral(" Client: ")
            + Shown(session.CurrentClientName);
    if (session.Image)
        lines << DiscImageText(session);
    lines << QString() << content.WrittenAt << QStringLiteral("APPLICATION RESULTS")
          << QStringLiteral("-------------------");
    lines << audit.UnlicensedCaption;
    for (const ApplicationGroup& group : audit.UnlicensedGroups)
        lines << group.AppName;
    lines << QString() << audit.LicensedCaption;
    for (const ApplicationGroup& group : audit.LicensedGroups)
        lines << group.AppName;
    lines << QString() << audit.UnknownCaption;
    for (const UnknownProgram& program : audit.UnknownPrograms)
        lines << Shown(ChangePathIfCompressed(program.Path)) + QStringLiteral(" (") + program.SizeText
                + QStringLiteral(")");
}

void WriteCheckedLines(ReportSink& lines, const CheckedFilesList& log, const QString& kindWord, ReportType type)
{
    if (log.IsEmpty())
        return;
    for (const CheckedFileEntry& entry : log.Entries()) {
        if (entry.Kind != kindWord)
            continue;
        if (type == ReportType::Html)
            lines << Escaped(Shown(ChangePathIfCompressed(entry.Description)), type) + QStringLiteral("<BR>");
        else
            lines << Shown(ChangePathIfCompressed(entry.Description));
    }
}

// foundKinds: the kind of each entry of FoundFiles, when the lists of all files are written.
void WriteKindSection(ReportSink& lines, const KindTexts& kind, const ReportContent& content,
                      const ScanSession& session, const SummaryCounts& counts, const std::vector<NameKind>& foundKinds)
{
    const bool html = content.Type == ReportType::Html;
    const QString lineEnd = html ? QStringLiteral("<BR>") : QString();
    const QString& found = counts.*kind.Found;
    const QString& checked = counts.*kind.Checked;

    if (html) {
        lines << QStringLiteral("<BR>") << QStringLiteral("<TR BGCOLOR='003399'>")
              << QStringLiteral("<B><FONT color='FFFFFF'>") + kind.Heading + QStringLiteral("</FONT></B><BR>")
              << QStringLiteral("</TR>");
    } else {
        const QString heading = kind.Heading;
        lines << QString() << heading << RepeatText(heading, QStringLiteral("-"));
    }
    lines << kind.TotalPrefix + Escaped(found, content.Type) + lineEnd
          << kind.CheckedPrefix + Escaped(checked, content.Type) + lineEnd;

    const SessionList& source = kind.Kind ? session.FoundFiles : session.ExternalFiles;
    if (content.AllFiles && !source.IsEmpty()) {
        if (html)
            lines << QStringLiteral("<BR>") << QStringLiteral("<I>") + kind.AllHeader + QStringLiteral("</I> <BR>");
        else
            lines << QString() << QString(kind.AllHeader);
        // The external files' sizes may have been measured once for the summary's count already.
        const QStringList* measured
            = !kind.Kind && content.ExternalSizes != nullptr ? &content.ExternalSizes->Texts : nullptr;
        for (qsizetype i = 0; i < source.EntryCount(); ++i) {
            if ((source.FolderBytesAt(i).isEmpty() && source.NameBytesAt(i).isEmpty())
                || (kind.Kind && foundKinds[std::size_t(i)] != *kind.Kind))
                continue;
            ListedSize size;
            if (measured != nullptr && i < measured->size()) {
                size.Text = measured->at(i);
            } else if (const std::optional<ListedStatus> kept = source.StatusAt(i);
                       kept && kept->Reached && !kept->Folder) {
                size.Kilobytes = SizeKilobytes(kept->Size); // as ListedFileSizeText gives it
            } else {
                size.Text = ListedFileSizeText(session, source, i);
            }
            lines.AddListedFile(source, i, size, content.Type, lineEnd);
        }
    }

    if (CountValue(checked) > 0) {
        if (html)
            lines << QStringLiteral("<BR>") << QString(kind.HtmlCheckedHeader);
        else
            lines << QString() << QString(kind.CheckedHeader);
        WriteCheckedLines(lines, session.CheckedFilesLog, kind.Word, content.Type);
    }
}

// After the last section, and only when the scan had warnings: a complete scan's report is
// as it always was.
void WriteScanWarnings(ReportSink& lines, ReportType type, const std::vector<ScanWarning>& warnings)
{
    if (warnings.empty())
        return;
    const QString heading = QStringLiteral("SCAN WARNINGS");
    const QString countLine = ScanIncompleteText(warnings.size());
    if (type == ReportType::Html) {
        lines << QStringLiteral("<BR>") << QStringLiteral("<TR BGCOLOR='003399'>")
              << QStringLiteral("<B><FONT color='FFFFFF'>") + heading + QStringLiteral("</FONT></B><BR>")
              << QStringLiteral("</TR>") << countLine + QStringLiteral("<BR>");
        for (const ScanWarning& warning : warnings)
            lines << Escaped(Shown(ScanWarningLine(warning)), type) + QStringLiteral("<BR>");
    } else {
        lines << QString() << heading << RepeatText(heading, QStringLiteral("-")) << countLine;
        for (const ScanWarning& warning : warnings)
            lines << Shown(ScanWarningLine(warning));
    }
}

// Only the number reaches the operator; What is not part of this message.
QString FailureMessage(const ReportError& error, bool fromWriteReport)
{
    // WriteReport's own message has no blank between the number and "occured".
    return QStringLiteral("Error ") + QString::number(error.Number)
        + (fromWriteReport ? QStringLiteral("occured") : QStringLiteral(" occured"))
        + QStringLiteral(" while saving report.  Can not display report.");
}

// One section of noted programs after the application results, only when it has any, so a
// disc without such programs keeps its report as it was.
void WriteNotedSection(ReportSink& lines, const QString& title, const QStringList& programLines, ReportType type)
{
    if (programLines.isEmpty())
        return;
    const bool html = type == ReportType::Html;
    const QString caption = title + QStringLiteral(" - ") + QString::number(programLines.size());
    if (html)
        lines << QStringLiteral("<BR><B>") + caption + QStringLiteral("</B><BR>");
    else
        lines << QString() << caption;
    for (const QString& line : programLines)
        lines << Escaped(line, type) + (html ? QStringLiteral("<BR>") : QString());
}

// Programs not named ".EXE" that the walk found by their content, with what their version information
// calls them and how the matching classed them; then the .EXEs known by their version information
// alone, and those whose version information names another application than their name does.
void WriteNotedPrograms(ReportSink& lines, const ScanSession& session, const LicenceAuditResult& audit,
                        ReportType type)
{
    if (!session.ProgramsByContent.IsEmpty()) {
        const QHash<QString, NotedProgram> noted = NotedProgramsByPath(audit);
        QStringList found;
        for (const QString& path : session.ProgramsByContent) {
            NotedProgram program = noted.value(path);
            if (program.Path.isEmpty()) {
                program.Path = path;
                program.SizeText = ListedFileSizeText(session, path);
                program.VersionName = VersionNameOf(session.FileBytesPath(path));
            }
            found << NotedProgramLine(program);
        }
        WriteNotedSection(lines, QStringLiteral("PROGRAMS FOUND BY CONTENT"), found, type);
    }
    const auto linesOf = [&audit](NotedKind kind) {
        QStringList programLines;
        for (const NotedProgram& program : NotedProgramsOf(audit, kind))
            programLines << NotedProgramLine(program);
        return programLines;
    };
    WriteNotedSection(lines, QStringLiteral("PROGRAMS IDENTIFIED BY VERSION INFORMATION"),
                      linesOf(NotedKind::IdentifiedByVersionInformation), type);
    WriteNotedSection(lines, QStringLiteral("PROGRAMS WHOSE VERSION INFORMATION NAMES ANOTHER APPLICATION"),
                      linesOf(NotedKind::VersionInformationDisagrees), type);
}

void WriteReportTo(ReportSink& lines, const ReportContent& content, const ScanSession& session,
                   const SummaryCounts& counts, const LicenceAuditResult& audit)
{
    if (content.Type == ReportType::Html) {
        WriteHtmlHeader(lines, content, session);
        WriteHtmlApplications(lines, audit);
    } else {
        WriteTextHeaderAndApplications(lines, content, session, audit);
    }
    WriteNotedPrograms(lines, session, audit, content.Type);
    std::vector<NameKind> foundKinds;
    if (content.AllFiles) {
        foundKinds.reserve(std::size_t(session.FoundFiles.EntryCount()));
        for (qsizetype i = 0; i < session.FoundFiles.EntryCount(); ++i)
            foundKinds.push_back(NameKindAt(session.FoundFiles, i));
    }
    for (const KindTexts& kind : kKinds)
        WriteKindSection(lines, kind, content, session, counts, foundKinds);
    WriteScanWarnings(lines, content.Type, session.ScanWarnings);
}

std::optional<ReportError> WriteReportStream(const QString& path, const ReportContent& content,
                                             const ScanSession& session, const SummaryCounts& counts,
                                             const LicenceAuditResult& audit)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ReportError {ReportAccessError,
                            QStringLiteral("cannot create ") + QDir::toNativeSeparators(path) + QStringLiteral(": ")
                                + file.errorString()};
    OutputStream out(file);
    // UTF-8 keeps every file name as it is on the disc; the byte-order mark tells a
    // browser so without a line that the report does not have.
    if (content.Type == ReportType::Html)
        out.Write(QByteArrayView("\xEF\xBB\xBF", 3));
    FileSink lines(out);
    WriteReportTo(lines, content, session, counts, audit);
    if (!out.Finish())
        return ReportError {ReportWriteError,
                            QStringLiteral("cannot write ") + QDir::toNativeSeparators(path) + QStringLiteral(": ")
                                + out.ErrorString()};
    file.close();
    return std::nullopt;
}

} // namespace

// Captures a reference and copies nothing. The source can be asked repeatedly and gives the same
// pointer each time, with an Error whose number stays 0.
AuditSource FixedAudit(const LicenceAuditResult& result)
{
    return [&result] { return AuditForReport {&result, {}}; };
}

// An empty text gives an empty result. The length matches that of text only when piece is one
// character long.
QString RepeatText(const QString& text, const QString& piece)
{
    return piece.repeated(text.size());
}

void WriteCheckedFiles(QStringList& lines, const CheckedFilesList& log, const QString& kindWord, ReportType type)
{
    ListSink sink(lines);
    WriteCheckedLines(sink, log, kindWord, type);
}

// Minor and revision stand together without a point: version 1.2.3 becomes "TELVA v1.23 Full Scan
// Report". The HTML title carries no version.
QString ReportTitle(ReportType type, const ProgramVersion& version)
{
    if (type == ReportType::Html)
        return QStringLiteral("Full Scan Report");
    return QStringLiteral("TELVA v") + QString::number(version.Major) + QStringLiteral(".")
        + QString::number(version.Minor) + QString::number(version.Revision) + QStringLiteral(" Full Scan Report");
}

// Follows the regional settings of the machine, so the same moment can read differently elsewhere;
// the text is for people and not for parsing.
QString ReportDateTimeText(const QDateTime& moment)
{
    const QLocale locale = QLocale::system();
    return locale.toString(moment.date(), QLocale::ShortFormat) + QStringLiteral(" ")
        + locale.toString(moment.time(), QLocale::LongFormat);
}

bool ReportAllFilesMode()
{
    // Looked up with a trailing blank, as every reader of telva.ini does.
    const QString value
        = ReadSetting(QStringLiteral("Reports"), QStringLiteral("DefaultReportContent "), QStringLiteral("Nowt"));
    // "All files" is cut to "All" and matches; the fallback "Nowt" becomes "NOW" and does not, so
    // without the key the lists of all files are left out.
    return value.left(3).toUpper() == QLatin1String("ALL");
}

QStringList ReportLines(const ReportContent& content, const ScanSession& session, const SummaryCounts& counts,
                        const LicenceAuditResult& audit)
{
    QStringList lines;
    ListSink sink(lines);
    WriteReportTo(sink, content, session, counts, audit);
    return lines;
}

QString ReportFilePath(const QString& catalogueNumber, ReportType type)
{
    const QString extension = type == ReportType::Html ? QStringLiteral(".html") : QStringLiteral(".txt");
    // The extension is joined on before the name is made safe, so SafeFileName sees the whole file
    // name. An HTML and a plain-text report of one catalogue number are separate files and do not
    // overwrite each other.
    return JoinPath(ReportsFolder(), SafeFileName(catalogueNumber + extension));
}

std::optional<ReportError> MakeReportsFolder()
{
    const QString folder = ReportsFolder();
    // mkpath also creates missing parent folders. If a file already has the folder's name, neither
    // test succeeds and the error is returned.
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return std::nullopt;
    return ReportError {ReportAccessError,
                        QStringLiteral("cannot create the reports folder ") + QDir::toNativeSeparators(folder)};
}

std::optional<ReportError> WriteReportFile(const QString& path, const ScanSession& session, ReportType type,
                                           bool allFiles, const SummaryCounts& counts, const LicenceAuditResult& audit,
                                           const ExternalFileSizes* externalSizes)
{
    ReportContent content;
    content.Type = type;
    content.AllFiles = allFiles;
    content.ExternalSizes = externalSizes;
    content.WrittenAt = ReportDateTimeText(QDateTime::currentDateTime());
    return WriteReportStream(path, content, session, counts, audit);
}

// Overwrites without asking; the question belongs to SaveReport. False means that the failure
// message has already been shown.
bool WriteReport(const QString& path, const ScanSession& session, ReportType type, const SummaryCounts& counts,
                 const AuditSource& audit)
{
    const bool allFiles = ReportAllFilesMode();
    // The matching may have to run first; it runs before the file is touched, so a
    // failing match leaves an earlier report whole.
    const AuditForReport found = audit ? audit() : AuditForReport {};
    std::optional<ReportError> failure;
    // A source that is empty, or gives neither a result nor an error number, is reported as
    // ReportAccessError, so the operator does not see an error 0.
    if (found.Result == nullptr)
        failure = found.Error.Number != 0 ? found.Error
                                          : ReportError {ReportAccessError, QStringLiteral("no application results")};
    else
        failure = WriteReportFile(path, session, type, allFiles, counts, *found.Result);
    if (failure) {
        ShowMessage(FailureMessage(*failure, true), MessageIcon::Error);
        return false;
    }
    // Reached only once the report is written. A manifest that fails gives a warning of its own,
    // and the report still opens and counts as written.
    WriteManifestBesideReport(session);
    OpenWithDefaultProgram(path);
    return true;
}

void WriteManifestBesideReport(const ScanSession& session)
{
    // Without hashes there is nothing to put in a manifest, and no message is shown.
    if (!session.Hashes)
        return;
    // Has to come before the manifest is written: files may still be in the middle of hashing, and
    // their hashes would not be ready for it.
    session.Hashes->Finish();
    const QString manifest = ManifestFilePath(session.CatalogueNumber);
    if (const std::optional<ManifestError> failed = WriteScanManifest(manifest, *session.Hashes, session.ScanDrive))
        ShowMessage(QStringLiteral("The manifest of the disc could not be written: ") + failed->What,
                    MessageIcon::Warning);
}

// The order matters: folder first, then the question, then the audit and the writing. An operator
// who refuses the overwrite therefore does not wait for the matching.
SaveOutcome SaveReport(const ScanSession& session, ReportType type, const SummaryCounts& counts,
                       const AuditSource& audit)
{
    if (const auto failure = MakeReportsFolder()) {
        ShowMessage(FailureMessage(*failure, false), MessageIcon::Error);
        return SaveOutcome::Failed;
    }
    const QString path = ReportFilePath(session.CatalogueNumber, type);
    if (FileExists(path)) {
        const MessageAnswer answer = ShowMessage(
            QStringLiteral("A report for this media already exists. Are you sure you want to overwrite this file?"),
            MessageIcon::Warning, MessageButtons::YesNo);
        // Anything but a clear Yes keeps the existing report. The outcome differs from Failed, so
        // the caller can tell a refusal from an error.
        if (answer != MessageAnswer::Yes)
            return SaveOutcome::OverwriteRefused;
    }
    // WriteReport has already shown its own message on failure, so none is added here.
    return WriteReport(path, session, type, counts, audit) ? SaveOutcome::Written : SaveOutcome::Failed;
}

} // namespace telva
