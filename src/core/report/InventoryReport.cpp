/*
 * Writes an inventory as one JSON document or as a CSV table, to a stream or into memory. Both
 * writers take their rows from EachFile and send each on as it arrives, so neither gathers the
 * whole list. They share the names for kinds and verdicts and the UTC time text, but differ on
 * missing values: JSON mostly has null where CSV has an empty field. The writers leave the stream
 * unfinished; whoever made it must call Finish.
 */
#include "report/InventoryReport.h"

#include "report/JsonWriter.h"
#include "report/OutputStream.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>

namespace telva {

namespace {

// A default QJsonValue is null, so empty text and absent text look the same to the reader.
QJsonValue TextOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// The zone is converted, not just dropped: 12:30 at two hours ahead of UTC becomes 10:30 with a
// closing Z. Fractions of a second are left out, and an unset time gives empty text.
QString TimeText(const QDateTime& moment)
{
    return moment.isValid() ? moment.toUTC().toString(Qt::ISODate) : QString();
}

QJsonObject FileObject(const InventoryFile& file)
{
    // QJsonObject sorts its keys, so the output starts with "archive" and "bytes" whatever the
    // order here. A file without warnings gets an empty array, not null.
    return QJsonObject {
        {QStringLiteral("path"), file.Path},
        {QStringLiteral("kind"), InventoryKindName(file.Kind)},
        {QStringLiteral("bytes"), QJsonValue(file.Bytes)},
        {QStringLiteral("size_text"), file.SizeText},
        {QStringLiteral("archive"), TextOrNull(file.FromArchive)},
        {QStringLiteral("sha256"), TextOrNull(file.Sha256)},
        {QStringLiteral("checked"), file.Checked},
        {QStringLiteral("verdict"), TextOrNull(AuditVerdictName(file.Verdict))},
        {QStringLiteral("warnings"), QJsonArray::fromStringList(file.Warnings)},
    };
}

// Quoted when the field holds a separator, a quote or a line end; quotes doubled.
void AppendField(QString& line, const QString& field)
{
    const bool quote = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'))
        || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    if (!quote) {
        line += field;
        return;
    }
    QString doubled = field;
    // Doubled before the outer quotes are added, or those would be doubled too: 5" disc, A becomes
    // "5"" disc, A".
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    line += QLatin1Char('"') + doubled + QLatin1Char('"');
}

// Appends to out without clearing it. Empty fields keep their commas, so the columns stay aligned.
void AppendRecord(QString& out, const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        AppendField(out, fields.at(i));
    }
    out += QLatin1String("\r\n");
}

QString Flag(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

void InventoryInput::EachFile(const FileVisitor& visit) const
{
    // MakeFiles wins even when Files holds rows. The reference given to visit is good only during
    // that call, as the maker may reuse the object.
    if (MakeFiles) {
        MakeFiles(visit);
        return;
    }
    for (const InventoryFile& file : Files)
        visit(file);
}

QString InventoryKindName(InventoryKind kind)
{
    // There is no default case, so a compiler can warn when a new kind is left out. These names go
    // into both formats, and changing one changes the output for its readers.
    switch (kind) {
    case InventoryKind::Video:
        return QStringLiteral("video");
    case InventoryKind::Audio:
        return QStringLiteral("audio");
    case InventoryKind::Image:
        return QStringLiteral("image");
    case InventoryKind::Text:
        return QStringLiteral("text");
    case InventoryKind::External:
        return QStringLiteral("external");
    case InventoryKind::Executable:
        return QStringLiteral("executable");
    case InventoryKind::Archive:
        return QStringLiteral("archive");
    case InventoryKind::Unreviewed:
        break;
    }
    return QStringLiteral("unreviewed");
}

QString AuditVerdictName(AuditVerdict verdict)
{
    switch (verdict) {
    case AuditVerdict::Application:
        return QStringLiteral("application");
    case AuditVerdict::Licensed:
        return QStringLiteral("licensed");
    case AuditVerdict::Unlicensed:
        return QStringLiteral("unlicensed");
    case AuditVerdict::Unknown:
        return QStringLiteral("unknown");
    case AuditVerdict::FoundByContent:
        return QStringLiteral("found by content");
    case AuditVerdict::None:
        break;
    }
    // Empty text for None turns into null in JSON and an empty field in CSV.
    return {};
}

namespace {

// The whole document in memory, for callers that want its bytes rather than a file.
QByteArray InMemory(void (*write)(OutputStream&, const InventoryInput&), const InventoryInput& input)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    OutputStream out(buffer);
    write(out, input);
    // The result is dropped here, while WriteInventoryFile checks it because writing to a disk can
    // fail.
    out.Finish();
    return bytes;
}

} // namespace

void WriteInventoryJson(OutputStream& out, const InventoryInput& input)
{
    const InventoryHeader& header = input.Header;
    JsonMembers root;
    // The command line's schema describes the inventory too, as this definition of it.
    root.Set(QStringLiteral("schema"), QStringLiteral("telva-cli.schema.json#/$defs/inventory"));
    root.Set(QStringLiteral("client"), TextOrNull(header.Client));
    root.Set(QStringLiteral("catalogue"), TextOrNull(header.Catalogue));
    root.Set(QStringLiteral("drive"), TextOrNull(header.Drive));
    root.Set(QStringLiteral("volume_label"), TextOrNull(header.VolumeLabel));
    root.Set(QStringLiteral("started"), TextOrNull(TimeText(header.Started)));
    root.Set(QStringLiteral("finished"), TextOrNull(TimeText(header.Finished)));
    root.Set(QStringLiteral("telva_version"), header.Version);
    root.Set(QStringLiteral("complete"), header.Complete);
    // Stored now and run inside root.Write below, while input is still alive. Each file becomes an
    // object, is written and is then let go.
    root.Set(QStringLiteral("files"), [&input](JsonWriter& writer) {
        writer.BeginArray();
        input.EachFile([&writer](const InventoryFile& file) { writer.Value(FileObject(file)); });
        writer.EndArray();
    });
    root.Set(QStringLiteral("warnings"), [&input](JsonWriter& writer) {
        writer.BeginArray();
        // Path and reason may become null, but the text stays a string even when empty.
        for (const InventoryWarning& warning : input.Warnings)
            writer.Value(QJsonObject {{QStringLiteral("path"), TextOrNull(warning.Path)},
                                      {QStringLiteral("reason"), TextOrNull(warning.Reason)},
                                      {QStringLiteral("text"), warning.Text}});
        writer.EndArray();
    });
    JsonWriter writer(out, JsonWriter::Layout::Indented);
    // Members come out sorted by key, not in the order they were set: "catalogue" is first and
    // "warnings" last.
    root.Write(writer);
}

QByteArray InventoryJson(const InventoryInput& input) { return InMemory(WriteInventoryJson, input); }

// The order must match the fields built in WriteInventoryCsv: nine for the file, then eight for
// the scan. A column added here needs its value at the same place there.
QStringList InventoryCsvColumns()
{
    return {QStringLiteral("path"),          QStringLiteral("kind"),      QStringLiteral("bytes"),
            QStringLiteral("size_text"),     QStringLiteral("archive"),   QStringLiteral("sha256"),
            QStringLiteral("checked"),       QStringLiteral("verdict"),   QStringLiteral("warnings"),
            QStringLiteral("client"),        QStringLiteral("catalogue"), QStringLiteral("drive"),
            QStringLiteral("volume_label"),  QStringLiteral("started"),   QStringLiteral("finished"),
            QStringLiteral("telva_version"), QStringLiteral("complete")};
}

void WriteInventoryCsv(OutputStream& out, const InventoryInput& input)
{
    const InventoryHeader& header = input.Header;
    // Built once, since these eight values are the same in every record.
    const QStringList scanFields {header.Client,      header.Catalogue,         header.Drive,
                                  header.VolumeLabel, TimeText(header.Started), TimeText(header.Finished),
                                  header.Version,     Flag(header.Complete)};
    QString record;
    AppendRecord(record, InventoryCsvColumns());
    // Written before any file is asked for, so an inventory without files still has its column
    // line.
    out.WriteUtf8(record);
    input.EachFile([&](const InventoryFile& file) {
        // Only warnings attached to a file get into the table; the input's own warning list is not
        // written. Two or more are joined by a line feed, which makes AppendField quote the field.
        QStringList fields {file.Path,
                            InventoryKindName(file.Kind),
                            QString::number(file.Bytes),
                            file.SizeText,
                            file.FromArchive,
                            file.Sha256,
                            Flag(file.Checked),
                            AuditVerdictName(file.Verdict),
                            file.Warnings.join(QLatin1Char('\n'))};
        fields += scanFields;
        // Without this the record would still hold the previous row and write it again. The string
        // is reused to save an allocation for each file.
        record.resize(0);
        AppendRecord(record, fields);
        out.WriteUtf8(record);
    });
}

QByteArray InventoryCsv(const InventoryInput& input) { return InMemory(WriteInventoryCsv, input); }

} // namespace telva
