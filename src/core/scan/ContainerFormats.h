#pragma once

#include "scan/ContentProbe.h"
#include "scan/Utf8Names.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

struct archive;

namespace telva {

// Where the container of a file lies and what kind it is.
struct ContainerChoice {
    ContentKind Kind = ContentKind::Unknown; // for a self-extractor, the kind it carries
    qint64 Offset = 0; // where the container starts in the file
    bool SelfExtractor = false;

    [[nodiscard]] bool Readable() const { return IsReadableContainer(Kind); }
    // A format libarchive cannot read but that holds programs, to be named in a warning.
    [[nodiscard]] bool Unreadable() const
    {
        return IsUnopenableInstaller(Kind) || Kind == ContentKind::UdfImage;
    }
};

// How far into a program an embedded 7-Zip, RAR or Cabinet archive is looked for: self-extractors
// put theirs right after a stub of a few hundred kilobytes, or in the resources that follow it.
constexpr qint64 SelfExtractorSearchLimit = 8LL * 1024 * 1024;

// The first 7-Zip, RAR, RAR 5 or Cabinet archive inside a program, found by its signature and a
// check of the header that follows it (a CRC or the fields a real header has), within the search
// limit. Kind Unknown when there is none. `whole`, when given, is handed the program's bytes
// when the search read all of it in one call (most programs are shorter than its chunk).
using WholeProgramUse = std::function<void(QByteArrayView bytes)>;
ContainerChoice FindEmbeddedArchive(int fd, qint64 size, const WholeProgramUse& whole = {});

// Decides which reader opens the file: a container found at its start as the probe says, a
// ZIP self-extractor as ZIP (its directory is found from the end), another program by the
// archive it carries. For a self-extractor with a ZIP directory the embedded search is skipped.
ContainerChoice ChooseContainer(int fd, const ContentProbeResult& probe);

// The warning for a file that holds programs in a format libarchive cannot read (an MSI database,
// an InstallShield cabinet); empty for every other kind.
QString UnreadableContainerText(const QString& path, ContentKind kind);

// Enables the formats and filters that read containers of one kind on a fresh reader.
void ConfigureContainerReader(archive* reader, ContentKind kind);

// Opens a configured reader on an open file, from the container's offset: libarchive sees the
// container as a file of its own, and may seek in it (the 7-Zip reader has to). `fd` must stay
// open until the reader is freed. Gives libarchive's status.
int OpenContainer(archive* reader, int fd, const ContainerChoice& choice);

struct ContainerEntry {
    QByteArray Path; // as the container names it, UTF-8, '/' between folders, no leading "./"
    qint64 Size = 0;
    bool Folder = false;
    bool Regular = false; // a plain file; links and devices are neither this nor a folder
    bool Encrypted = false;
};

struct ContainerListing {
    ContainerChoice Choice;
    bool Opened = false;
    bool Damaged = false; // the reader stopped before the container's end
    QString Error; // libarchive's or the system's description when not opened or damaged
    std::vector<ContainerEntry> Entries; // in the container's own order
};

// Lists the entries of the container in a file, chosen by its content unless `choice` names it.
ContainerListing ListContainer(const QByteArray& path, const std::optional<ContainerChoice>& choice = std::nullopt);

struct ContainerExtractionRequest {
    QByteArray ContainerPath;
    QByteArray TargetFolder; // created if missing; nothing is written outside it
    qint64 ByteBudget = -1; // at most this many bytes are written; below 0: no limit
    // Which entries are written (their container path); all when empty.
    std::function<bool(const QByteArray& path)> Wanted;
    std::optional<ContainerChoice> Choice; // the container's kind and offset; by its content when unset
    // Called after each file is written, with its container path and where it was written; the
    // file is the callee's from then on (it may read and remove it).
    std::function<void(const QByteArray& path, const QByteArray& written)> Written;
};

struct ContainerExtraction {
    ContainerChoice Choice;
    bool Opened = false;
    qint64 FilesWritten = 0;
    qint64 BytesWritten = 0;
    qint64 RefusedEntries = 0; // links, devices and names reaching outside the target folder
    qint64 EncryptedEntries = 0; // skipped: no passphrase is ever given
    qint64 DamagedEntries = 0; // removed: data that could not be read or is shorter than declared
    bool OutOfSpace = false; // stopped because the byte budget ran out
    QString Error; // why the container could not be opened, or why writing stopped
};

// Writes the container's files below the target folder. A file whose writing fails (disk
// full, say) is removed and stops the extraction, so no copy ever differs from its entry.
ContainerExtraction ExtractContainer(const ContainerExtractionRequest& request);

} // namespace telva
