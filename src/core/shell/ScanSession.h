#pragma once

#include "scan/ProgramVersionNames.h"
#include "scan/ScanWarning.h"
#include "shell/SessionList.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace telva {

class ImageDrive;
class ScanHashes;

struct CheckedFileEntry {
    QString Description; // the listed path, " (", its size text, ")"
    QString Kind; // "Video", "Audio", "Image", "Text" or "External"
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
    // Lists hold each file's real path as the file system spells it. A name that is not valid
    // text (Linux names are bytes) is shown with replacement characters; its exact bytes are
    // kept here too, so that the file can still be reached from the text a screen shows.
    QHash<QString, QByteArray> FileBytes;
    // The disc image scanned as the drive, when the drive was one: its files are listed below the
    // image's own path and copied out of it only when their bytes are read.
    std::shared_ptr<ImageDrive> Image;
    // The version names of the programs the walk read whole, by their exact paths, when the scan
    // was to be audited and its programs were not handed to an audit beside the walk (which takes
    // the names with them); a program not here is read by the audit itself.
    QHash<QByteArray, ProgramVersionNames> VersionNamesRead;
    // The SHA-256 of every file of the last scan, still being computed while the operator
    // reviews; the report's manifest is written from it. Null when the scan hashed nothing.
    std::shared_ptr<ScanHashes> Hashes;
    // When the last scan ran, and whether it ran to its end (not cancelled, the drive there).
    QDateTime ScanStarted;
    QDateTime ScanFinished;
    bool ScanRanToEnd = false;

    // The one way to reach a listed file: the exact bytes of its path, for every file operation.
    // A file of a disc image is copied out of it here, the first time it is asked for.
    [[nodiscard]] QByteArray FileBytesPath(const QString& listed) const
    {
        if (Image)
            return ImageFileBytesPath(listed);
        const auto exact = FileBytes.constFind(listed);
        return exact != FileBytes.cend() ? *exact : QFile::encodeName(listed);
    }
    // The path the scan's hashes know a listed file by: the one above, except for a file of a
    // disc image, which is hashed as the walk reads the image and known by its listed path.
    [[nodiscard]] QByteArray HashedPath(const QString& listed) const;

    // What the walk read of a listed file, found in FoundFiles or ExternalFiles; nothing for a
    // path the scan did not list, or one appended as text alone.
    [[nodiscard]] std::optional<ListedStatus> ListedStatusOf(const QString& listed) const;

    // Forgets everything a scan found and every file the operator ticked, before a new scan.
    void ClearScan();

private:
    [[nodiscard]] QByteArray ImageFileBytesPath(const QString& listed) const;
};

ScanSession& Session();

} // namespace telva
