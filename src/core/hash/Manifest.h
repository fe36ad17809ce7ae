#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace telva {

// One line of a manifest: a disc file's path relative to the drive root ('/' between folders,
// the exact bytes of its names) and the SHA-256 of its bytes in lower-case hexadecimal.
struct ManifestEntry {
    QByteArray Path;
    QByteArray Sha256;

    friend bool operator==(const ManifestEntry&, const ManifestEntry&) = default;
};

// The manifest is in the form sha256sum writes and `sha256sum -c` reads, so that a replica can
// be checked on any machine without TELVA: hash, two blanks, path. A path holding a backslash,
// a line feed or a carriage return is escaped as sha256sum escapes it: the line starts with a
// backslash and those characters are written as \\, \n and \r.
QByteArray ManifestLine(const ManifestEntry& entry);
// The same line and its line feed, added to out: a manifest of many files is written without a
// string per line.
void AppendManifestLine(QByteArray& out, QByteArrayView sha256, QByteArrayView path);

struct ManifestError {
    QString What;
    int Line = 0; // the line that could not be read; 0 when the file itself could not be
    int Number = 0; // the system's error number, when the file could not be opened or written
};

using ManifestLineViews = std::vector<std::pair<QByteArrayView, QByteArrayView>>; // path and hash

// A manifest being written: what was there before stays until it is committed, and stays for
// good when it never is.
class ManifestFile final {
public:
    explicit ManifestFile(QString file);
    ~ManifestFile();
    ManifestFile(const ManifestFile&) = delete;
    ManifestFile& operator=(const ManifestFile&) = delete;

    std::optional<ManifestError> Open();
    // Adds lines, each a path and its hash, in the order given.
    void Write(const ManifestLineViews& lines);
    void Write(const std::vector<ManifestEntry>& entries);
    // Puts what was written on the disc now, so that Commit finds little left to do.
    void Sync();
    std::optional<ManifestError> Commit();

private:
    QString file_;
    std::unique_ptr<QSaveFile> out_;
};

// Writes the lines in the order given.
std::optional<ManifestError> WriteManifest(const QString& file, const std::vector<ManifestEntry>& entries);
// The same for lines held elsewhere, each a path and its hash.
std::optional<ManifestError> WriteManifestLines(const QString& file, const ManifestLineViews& lines);

struct ManifestContents {
    std::vector<ManifestEntry> Entries;
    std::optional<ManifestError> Error;
};
// Reads a manifest written by TELVA or by sha256sum (text or binary marker). A line that is no
// manifest line, or whose path leaves the drive (absolute, or through ".."), makes it unreadable.
ManifestContents ReadManifest(const QString& file);
// One line, without its line end; nullopt when it is no manifest line.
std::optional<ManifestEntry> ParseManifestLine(QByteArrayView line);

// The manifest of a report: beside it, named after the catalogue number.
QString ManifestFilePath(const QString& catalogueNumber);

} // namespace telva
