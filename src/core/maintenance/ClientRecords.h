#pragma once

#include "maintenance/NameRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace telva::maintenance {

// The statements of the clients screen on TELVA_CLIENTS.

// CLIENT_ID and CLIENT_NAME of every client, ordered by name.
LoadResult<NameRecord> LoadClients();
// On the open connection: a new client keeps its name exactly as typed but may not hold an
// apostrophe; a renamed client loses its apostrophes.
std::unique_ptr<NameWriter> ClientWriter();
// Deletes one client at once; the licences naming it stay.
std::optional<DbFailure> DeleteClient(const QString& id);

enum class ImportMode { Append, Replace };

struct ImportOutcome {
    bool FileMissing = false;
    int LinesStored = 0;
    // 1-based number of the line the database refused, with why.
    std::optional<int> FailedLine;
    std::optional<DbFailure> Failure;
};

// The lines of an import file, each without its line ending (CR LF, LF or CR); a last line
// without one counts, nothing is trimmed and empty lines stay. The file is UTF-8 when its
// bytes are valid UTF-8, otherwise Windows-1252, the ANSI code page the lists were written in.
QStringList ImportLines(const QByteArray& contents);

// Adds one client per line of the file, after deleting every client when replacing (an empty
// file then leaves the table empty). Stops at the first line the database refuses. Appending
// keeps the lines before it; replacing is one transaction and leaves the clients as they were.
ImportOutcome ImportClients(const QString& path, ImportMode mode);

} // namespace telva::maintenance
