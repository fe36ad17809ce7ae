#pragma once

#include "shell/SessionList.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QtGlobal>

#include <array>
#include <functional>

namespace telva {

// What a file holds, told by the signature of its content rather than by its name.
enum class ContentKind {
    Unknown,
    Executable, // "MZ" and a "PE\0\0" signature where the header says
    Zip,
    Cabinet,
    SevenZip,
    Rar4,
    Rar5,
    Gzip,
    Bzip2,
    Xz,
    Tar,
    Iso9660,
    UdfImage, // a disc image with a UDF file system and no ISO 9660 side
    WindowsInstaller, // MSI database, patch or transform: a compound file libarchive cannot read
    CompoundFile, // any other compound file (a Word document, say): no container
    InstallShieldCabinet, // InstallShield's own cabinet format, which libarchive cannot read
};

struct ContentProbeResult {
    bool Regular = false; // only plain files are probed; links, pipes and devices are never opened
    int FailureNumber = 0; // the system's error number when the file could not be opened or read
    qint64 Size = 0;
    ContentKind Kind = ContentKind::Unknown;
    bool ZipInside = false; // an executable ending with a ZIP directory: a ZIP self-extractor
    bool Library = false; // an executable whose header marks it as a library (DLL, OCX, CPL), not a program
};

// The first bytes a probe reads; every other read is a few bytes at an offset the header gives.
constexpr qint64 ProbeHeadSize = 4096;

// What a probe read from a file's start: the whole of a file no longer than ProbeHeadSize.
struct ProbeHead {
    // Only the first Length bytes are ever looked at: the rest is not cleared before each read.
    std::array<char, ProbeHeadSize> Bytes;
    qint64 Length = 0; // 0 when nothing was read

    [[nodiscard]] QByteArrayView View() const { return {Bytes.data(), Length}; }
};

// Probes an open file. Pipes and devices are recognised by their status and never read, so a
// probe never blocks. A file smaller than smallestRead is not read: its status alone is given.
// head, when given, receives what was read of the file's start.
ContentProbeResult ProbeContent(int fd, qint64 smallestRead = 0, ProbeHead* head = nullptr);
// Probes a file named inside an open folder (folderFd AT_FDCWD for a path), without following
// a symbolic link and without opening anything that is not a plain file.
ContentProbeResult ProbeContentAt(int folderFd, QByteArrayView name);
ContentProbeResult ProbeContentOfPath(const QByteArray& path);
// The same for a name the folder's listing already gave as a plain file, which spares a status
// call; what is opened is still checked to be a plain file before it is read.
ContentProbeResult ProbeListedFileAt(int folderFd, const char* name, qint64 smallestRead = 0);
// The same, giving `read` the open file, the result and what was read of its start before the
// file is closed, so that whoever wants more of a file just probed need not open it again.
using ProbedFileUse = std::function<void(int fd, const ContentProbeResult& result, QByteArrayView head)>;
ContentProbeResult ProbeListedFileAt(int folderFd, const char* name, qint64 smallestRead, const ProbedFileUse& read);

// What the listing does not tell of a name inside an open folder: whether it is there, and its
// size (a link's target's). Sizes are read once per scan, here or by the probe.
ListedStatus ListedStatusAt(int folderFd, const char* name, bool regular);

// A Windows program, as opposed to a library: what the audit takes whatever the file's name.
inline bool IsProgramByContent(const ContentProbeResult& probe)
{
    return probe.Kind == ContentKind::Executable && !probe.Library;
}

// An installer format that holds programs but cannot be opened: the scan names it in a warning.
inline bool IsUnopenableInstaller(ContentKind kind)
{
    return kind == ContentKind::WindowsInstaller || kind == ContentKind::InstallShieldCabinet;
}

// What the scan acts on of a file's content once the walk is done: a program found by its
// content, or an installer it cannot open.
inline bool IsNotedAtScanEnd(const ContentProbeResult& probe)
{
    return IsProgramByContent(probe) || IsUnopenableInstaller(probe.Kind);
}

// True for the kinds libarchive reads and the scan expands.
bool IsReadableContainer(ContentKind kind);
// The format's name for a warning about a container that cannot be opened ("MSI database").
QLatin1StringView ContentKindName(ContentKind kind);

} // namespace telva
