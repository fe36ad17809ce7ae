#pragma once

#include "scan/ScanWarning.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace telva {

// An ordered list that always holds at least one entry; a first entry that is empty
// means the list is empty. Appending fills that first entry, then adds at the end.
class SessionList {
public:
    SessionList() { Clear(); }

    void Clear()
    {
        entries_.clear();
        entries_.append(QString());
    }
    void Append(const QString& path)
    {
        if (IsEmpty())
            entries_.first() = path;
        else
            entries_.append(path);
    }
    [[nodiscard]] bool IsEmpty() const { return entries_.first().isEmpty(); }
    // Number of files held: 0 for an empty list.
    [[nodiscard]] qsizetype Count() const { return IsEmpty() ? 0 : entries_.size(); }
    // Number of entries as stored, never less than 1.
    [[nodiscard]] qsizetype EntryCount() const { return entries_.size(); }
    [[nodiscard]] const QString& At(qsizetype index) const { return entries_.at(index); }
    [[nodiscard]] const QStringList& Entries() const { return entries_; }

private:
    QStringList entries_;
};

struct CheckedFileEntry {
    QString Description; // the listed path, " (", its size text, ")"
    QString Kind;        // "Video", "Audio", "Image", "Text" or "External"
};

class CheckedFilesList {
public:
    CheckedFilesList() { Clear(); }
    void Clear()
    {
        entries_.clear();
        entries_.push_back({});
    }
    void Append(const CheckedFileEntry& entry)
    {
        if (IsEmpty())
            entries_.front() = entry;
        else
            entries_.push_back(entry);
    }
    [[nodiscard]] bool IsEmpty() const { return entries_.front().Description.isEmpty(); }
    [[nodiscard]] std::size_t Count() const { return IsEmpty() ? 0 : entries_.size(); }
    [[nodiscard]] const std::vector<CheckedFileEntry>& Entries() const { return entries_; }

private:
    std::vector<CheckedFileEntry> entries_;
};

// The one record every screen shares for the life of the process.
struct ScanSession {
    QString CurrentClientCode;
    QString CurrentClientName;
    QString CatalogueNumber;
    QString ScanDrive;
    SessionList FoundFiles;
    SessionList ExternalFiles;
    // Files not named ".EXE" whose content is a Windows program: listed in FoundFiles or
    // ExternalFiles as their names say, and audited beside the executables of FoundFiles.
    SessionList ProgramsByContent;
    std::int32_t FilesScanned = 0;
    CheckedFilesList CheckedFilesLog;
    // What the last scan could not read; empty after a complete scan.
    std::vector<ScanWarning> ScanWarnings;
    // Lists hold upper-case paths; file systems here are case-sensitive, so every
    // listed path maps to the real path on disk. File operations go through DiskPath.
    QHash<QString, QString> DiskPaths;

    // Linux file names are bytes: for a name not valid in the locale's encoding DiskPaths holds
    // a lossy decoded form and RawDiskPaths the exact bytes, so the file can still be opened.
    QHash<QString, QByteArray> RawDiskPaths;

    [[nodiscard]] QString DiskPath(const QString& listedPath) const { return DiskPaths.value(listedPath, listedPath); }
    [[nodiscard]] QByteArray DiskPathBytes(const QString& listedPath) const
    {
        const auto raw = RawDiskPaths.constFind(listedPath);
        return raw != RawDiskPaths.cend() ? *raw : QFile::encodeName(DiskPath(listedPath));
    }
};

ScanSession& Session();

} // namespace telva
