/*
 * Turns a scan session into an inventory and saves it as JSON or CSV in the reports folder.
 * SaveInventory drives the work: it settles the overwrite question, gets the audit, finishes the
 * hashes, then hands what InventoryFromScan gives to WriteInventoryFile. Header and warnings are
 * copied at once, but the file rows are made only while the writer runs, from prepared look-ups
 * and from the session itself. The session and its hashes must therefore stay alive until the
 * writing has ended.
 */
#include "report/InventoryFromScan.h"

#include "hash/ScanHashes.h"
#include "report/OutputStream.h"
#include "scan/ImageDrive.h"
#include "shell/AppPaths.h"
#include "shell/FileHelpers.h"
#include "shell/Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>


namespace telva {

namespace {

// The first test that matches decides, so the order matters for an ending that two of them accept.
// External is not among the answers: InventoryFromScan gives that kind to a whole list without
// looking at endings.
InventoryKind KindOfFound(const QString& listed)
{
    // Lists hold real paths; the kinds are told by their endings in upper case.
    const QString upper = listed.toUpper();
    if (IsVideoFile(upper))
        return InventoryKind::Video;
    if (IsAudioFile(upper))
        return InventoryKind::Audio;
    if (IsImageFile(upper))
        return InventoryKind::Image;
    if (IsTextFile(upper))
        return InventoryKind::Text;
    if (upper.endsWith(QLatin1String(".EXE")))
        return InventoryKind::Executable;
    if (upper.endsWith(QLatin1String(".ZIP")))
        return InventoryKind::Archive;
    // A kind the walk recognises but no review screen shows (.VOB and the like).
    return InventoryKind::Unreviewed;
}

// Keyed by executable path. A later insert replaces an earlier one, so a path in several lists
// ends as Unknown rather than Unlicensed, and as Unlicensed rather than Licensed. A path in none
// of them is absent and gets the caller's default, None.
QHash<QString, AuditVerdict> Verdicts(const LicenceAuditResult* audit)
{
    QHash<QString, AuditVerdict> verdicts;
    if (audit == nullptr)
        return verdicts;
    // A licensed group holds the applications that need no licence too; the audit result
    // does not tell them apart.
    for (const ApplicationGroup& group : audit->LicensedGroups) {
        for (const AuditedExecutable& executable : group.Executables)
            verdicts.insert(executable.ExePath, AuditVerdict::Licensed);
    }
    for (const ApplicationGroup& group : audit->UnlicensedGroups) {
        for (const AuditedExecutable& executable : group.Executables)
            verdicts.insert(executable.ExePath, AuditVerdict::Unlicensed);
    }
    for (const UnknownProgram& program : audit->UnknownPrograms)
        verdicts.insert(program.Path, AuditVerdict::Unknown);
    return verdicts;
}

// The operator ticks a file in a review screen; the log keeps its listed path and size text.
QSet<QString> CheckedPaths(const CheckedFilesList& log)
{
    QSet<QString> checked;
    if (log.IsEmpty())
        return checked;
    for (const CheckedFileEntry& entry : log.Entries()) {
        // The last " (" is the one that starts the size, since a name may hold its own: "/d/a
        // (1).jpg (12 KB)" is cut to "/d/a (1).jpg". Text without one is kept whole.
        const qsizetype open = entry.Description.lastIndexOf(QLatin1String(" ("));
        checked.insert(open < 0 ? entry.Description : entry.Description.left(open));
    }
    return checked;
}

// Archives are expanded below the extract folder into a folder named after their own path: from
// the drive root for an archive of the disc, from the root of the file system for one found in
// the extract folder. The nearest such folder above a file names the archive it came from.
class ArchiveOrigins {
public:
    // Refers to the session's found files without copying them, so the session must outlive this
    // object. The extract folder gets a closing separator so that a sibling whose name merely
    // starts the same does not match; the drive gets one so that a folder can be appended
    // directly.
    explicit ArchiveOrigins(const ScanSession& session)
        : found_(session.FoundFiles),
          extract_(QDir::cleanPath(QFileInfo(ExtractFolder()).absoluteFilePath()) + QDir::separator()),
          drive_(session.ScanDrive.endsWith(QDir::separator()) ? session.ScanDrive
                                                               : session.ScanDrive + QDir::separator())
    {
    }

    // Empty for a file outside the extract folder, and for one below it when no folder above it
    // matches a found file.
    [[nodiscard]] QString ArchiveOf(const QString& real) const
    {
        if (!real.startsWith(extract_))
            return {};
        QString below = real.mid(extract_.size());
        // Goes from the innermost folder outwards, so an archive inside an archive wins over the
        // outer one. With drive "/disc/", "a/b.zip/c/d.txt" tries "a/b.zip/c", then "a/b.zip",
        // which gives "/disc/a/b.zip" if that was found. Stopping at 0 also keeps the next start
        // from becoming -1, which Qt takes as the last character.
        for (qsizetype end = below.lastIndexOf(QDir::separator()); end > 0;
             end = below.lastIndexOf(QDir::separator(), end - 1)) {
            const QString folder = below.left(end);
            QString onDrive = drive_ + folder;
            if (IsFound(onDrive))
                return onDrive;
            QString inExtract = QDir::separator() + folder;
            if (IsFound(inExtract))
                return inExtract;
        }
        return {};
    }

private:
    // The found files' texts by their hashes, made on the first look-up: a hash and an index a
    // file rather than a second copy of every path.
    [[nodiscard]] bool IsFound(const QString& text) const
    {
        // Built once, at the first look-up, and not refreshed: files added to the list afterwards
        // would not be seen. The members are mutable because this happens inside a const method.
        if (!indexed_) {
            byHash_.reserve(std::size_t(found_.Count()));
            for (qsizetype i = 0; i < found_.Count(); ++i)
                byHash_.emplace_back(qHash(found_.At(i)), i);
            std::sort(byHash_.begin(), byHash_.end());
            indexed_ = true;
        }
        const std::size_t hash = qHash(text);
        // Index -1 sorts before every real index, so the search lands on the first entry with this
        // hash.
        auto at = std::lower_bound(byHash_.begin(), byHash_.end(), std::pair<std::size_t, qsizetype>(hash, -1));
        // Different texts can share a hash, so each candidate is compared with the listed text
        // before it counts.
        for (; at != byHash_.end() && at->first == hash; ++at) {
            if (found_.At(at->second) == text)
                return true;
        }
        return false;
    }

    const SessionList& found_;
    QString extract_;
    QString drive_;
    mutable bool indexed_ = false;
    mutable std::vector<std::pair<std::size_t, qsizetype>> byHash_;
};

QHash<QString, QStringList> WarningsByPath(const std::vector<ScanWarning>& warnings)
{
    // One path can have several warnings; they stay in the order they arose.
    QHash<QString, QStringList> byPath;
    for (const ScanWarning& warning : warnings)
        byPath[warning.Path].append(warning.Text);
    return byPath;
}

QString VersionText()
{
    const ProgramVersion version = Version();
    return QStringLiteral("%1.%2.%3").arg(version.Major).arg(version.Minor).arg(version.Revision);
}

} // namespace

InventoryInput InventoryFromScan(const ScanSession& session, const InventoryScan& scan)
{
    InventoryInput input;
    InventoryHeader& header = input.Header;
    header.Client = session.CurrentClientName.isEmpty() ? session.CurrentClientCode : session.CurrentClientName;
    header.Catalogue = session.CatalogueNumber;
    header.Drive = session.ScanDrive;
    // A disc image carries its own label; otherwise the label is asked of the mounted volume.
    header.VolumeLabel = session.Image ? session.Image->Image().VolumeLabel : QStorageInfo(session.ScanDrive).name();
    header.Started = scan.Started;
    header.Finished = scan.Finished;
    header.Version = VersionText();
    // A single warning is enough to make the inventory incomplete, even when the scan ran to its
    // end.
    header.Complete = scan.RanToEnd && session.ScanWarnings.empty();
    for (const ScanWarning& warning : session.ScanWarnings)
        input.Warnings.push_back({warning.Path, warning.Reason, warning.Text});

    // The lists are read again, one file at a time, as the writer asks for the files.
    struct Lookups {
        QHash<QString, AuditVerdict> Verdicts;
        QSet<QString> Checked;
        QHash<QString, QStringList> Warnings;
        ArchiveOrigins Origins;
    };
    // Shared, because std::function copies what it captures: copies of MakeFiles then use the same
    // tables and the same archive index.
    auto lookups = std::make_shared<const Lookups>(Lookups {Verdicts(scan.Audit), CheckedPaths(session.CheckedFilesLog),
                                                            WarningsByPath(session.ScanWarnings),
                                                            ArchiveOrigins(session)});
    const ScanHashes* hashes = scan.Hashes;
    input.MakeFiles = [&session, lookups, hashes](const InventoryInput::FileVisitor& visit) {
        // One object serves every row, with each field set anew in add. A visitor that wants to
        // keep a row must copy it.
        InventoryFile file;
        const auto add = [&](const QString& listed, InventoryKind kind) {
            file.Path = listed;
            file.Kind = kind;
            // A negative length is written as 0 bytes, so the number alone does not tell an
            // unknown length from an empty file.
            const qint64 length = ListedFileLength(session, listed);
            file.Bytes = length >= 0 ? length : 0;
            file.SizeText = ListedFileSizeText(session, listed);
            file.FromArchive = lookups->Origins.ArchiveOf(file.Path);
            // Hashes are looked up by the session's hashed path, while the other look-ups use the
            // listed path.
            file.Sha256 = hashes != nullptr ? QString::fromLatin1(hashes->Sha256(session.HashedPath(listed))) : QString();
            file.Checked = lookups->Checked.contains(listed);
            file.Verdict = lookups->Verdicts.value(listed, AuditVerdict::None);
            file.Warnings = lookups->Warnings.value(listed);
            visit(file);
        };
        for (qsizetype i = 0; i < session.FoundFiles.Count(); ++i) {
            const QString listed = session.FoundFiles.At(i);
            add(listed, KindOfFound(listed));
        }
        // External files follow the found ones and keep their kind whatever their ending. A path
        // in both lists gets two rows.
        for (qsizetype i = 0; i < session.ExternalFiles.Count(); ++i)
            add(session.ExternalFiles.At(i), InventoryKind::External);
    };
    return input;
}

QString InventoryFilePath(const QString& catalogueNumber, InventoryFormat format)
{
    const QString extension = format == InventoryFormat::Json ? QStringLiteral(".json") : QStringLiteral(".csv");
    return JoinPath(ReportsFolder(), SafeFileName(catalogueNumber + extension));
}

std::optional<QString> WriteInventoryFile(const QString& path, const InventoryInput& input, InventoryFormat format)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an existing
    // inventory survives a failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot create ") + path + QStringLiteral(": ") + file.errorString();
    OutputStream out(file);
    if (format == InventoryFormat::Json)
        WriteInventoryJson(out, input);
    else
        WriteInventoryCsv(out, input);
    // A write that failed part-way leaves the file as it was: nothing is committed.
    if (!out.Finish()) {
        // After cancelWriting, commit discards the temporary file instead of putting it in place.
        file.cancelWriting();
        file.commit();
        return QStringLiteral("cannot write ") + path + QStringLiteral(": ") + out.ErrorString();
    }
    // Committing can fail by itself, for instance when the target cannot be replaced, so success
    // is known only here.
    if (!file.commit())
        return QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString();
    return std::nullopt;
}

SaveOutcome SaveInventory(const ScanSession& session, InventoryFormat format, const AuditSource& audit)
{
    const auto failed = [](const QString& what) {
        ShowMessage(QStringLiteral("The inventory could not be written: ") + what, MessageIcon::Error);
        return SaveOutcome::Failed;
    };
    if (const std::optional<ReportError> failure = MakeReportsFolder())
        return failed(failure->What);
    const QString path = InventoryFilePath(session.CatalogueNumber, format);
    // Asked before the audit is fetched, so a refusal costs no further work. Any answer but Yes, a
    // closed box included, leaves the file alone.
    if (FileExists(path)
        && ShowMessage(QStringLiteral("A report for this media already exists. Are you sure you want to overwrite "
                                      "this file?"),
                       MessageIcon::Warning, MessageButtons::YesNo)
               != MessageAnswer::Yes)
        return SaveOutcome::OverwriteRefused;
    const AuditForReport found = audit ? audit() : AuditForReport{};
    // An inventory is not written without audit results, although InventoryFromScan would accept a
    // null audit.
    if (found.Result == nullptr)
        return failed(found.Error.What.isEmpty() ? QStringLiteral("no application results") : found.Error.What);
    // Must come before the writing, which reads a hash for each row.
    if (session.Hashes)
        session.Hashes->Finish();
    InventoryScan scan;
    scan.Started = session.ScanStarted;
    scan.Finished = session.ScanFinished;
    scan.RanToEnd = session.ScanRanToEnd;
    scan.Audit = found.Result;
    scan.Hashes = session.Hashes.get();
    if (const std::optional<QString> failure = WriteInventoryFile(path, InventoryFromScan(session, scan), format))
        return failed(*failure);
    // Reached only once the inventory is in place. Neither this step nor the opening changes the
    // outcome.
    WriteManifestBesideReport(session);
    OpenWithDefaultProgram(path);
    return SaveOutcome::Written;
}

} // namespace telva
