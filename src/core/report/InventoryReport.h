#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace telva {

class OutputStream;

// What a file of the scan is in the inventory: the review screen it belongs to, or why none.
enum class InventoryKind { Video, Audio, Image, Text, External, Executable, Archive, Unreviewed };

// What the licence audit made of an executable; None for a file that is not one.
enum class AuditVerdict { None, Application, Licensed, Unlicensed, Unknown, FoundByContent };

struct InventoryFile {
    QString Path; // the real path, as the scan listed it
    InventoryKind Kind = InventoryKind::Unreviewed;
    qint64 Bytes = 0;
    QString SizeText; // as the review screens and the report show it
    QString FromArchive; // the archive it was expanded from; empty for a file of the disc itself
    QString Sha256; // empty when it was not hashed
    bool Checked = false;
    AuditVerdict Verdict = AuditVerdict::None;
    QStringList Warnings; // the scan's warnings about this file
};

struct InventoryHeader {
    QString Client;
    QString Catalogue;
    QString Drive;
    QString VolumeLabel;
    QDateTime Started;
    QDateTime Finished;
    QString Version; // TELVA's, "1.0.0"
    bool Complete = false;
};

struct InventoryWarning {
    QString Path;
    QString Reason;
    QString Text;
};

// Everything the inventory holds, gathered by the caller; the writers read nothing else.
struct InventoryInput {
    using FileVisitor = std::function<void(const InventoryFile&)>;

    InventoryHeader Header;
    std::vector<InventoryFile> Files;
    // Made one after the other as the writer asks, when set (then Files is not used): a disc of a
    // million files is never held whole.
    std::function<void(const FileVisitor&)> MakeFiles;
    std::vector<InventoryWarning> Warnings; // every warning of the scan, in the order they arose

    void EachFile(const FileVisitor& visit) const;
};

QString InventoryKindName(InventoryKind kind);
// Empty for AuditVerdict::None.
QString AuditVerdictName(AuditVerdict verdict);

// One JSON object: the header's fields, "files" (one object per file) and "warnings".
// Times are ISO 8601 in UTC; fields without a value are null.
QByteArray InventoryJson(const InventoryInput& input);
// The same written into out as it is made.
void WriteInventoryJson(OutputStream& out, const InventoryInput& input);

// RFC 4180: a header line, then one record per file, CRLF line ends, fields quoted where they
// hold a comma, a quote or a line end. Each record carries the scan's header fields too, so
// that the rows of many discs can be loaded into one table; a file's warnings are one field,
// separated by line feeds.
QByteArray InventoryCsv(const InventoryInput& input);
void WriteInventoryCsv(OutputStream& out, const InventoryInput& input);
QStringList InventoryCsvColumns();

} // namespace telva
