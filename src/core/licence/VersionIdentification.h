#pragma once

#include "licence/ApplicationMatching.h"
#include "scan/ProgramVersionNames.h"

#include <QByteArray>
#include <QSet>
#include <QString>

namespace telva {

enum class VersionNameSource {
    None,
    OriginalFileName,
    InternalName,
};

// What an executable's version information says it is, looked up in the catalogue.
struct VersionIdentity {
    bool Readable = false; // the file could be opened and read
    QString OriginalFileName; // as the version information gives them, perhaps empty
    QString InternalName;
    QString CatalogueName; // upper case, the catalogue's executable name it matched; empty when none
    VersionNameSource Source = VersionNameSource::None;

    [[nodiscard]] bool Identified() const { return Source != VersionNameSource::None; }
    // What the version information calls the file: its original file name, else its internal name.
    [[nodiscard]] QString VersionName() const { return OriginalFileName.isEmpty() ? InternalName : OriginalFileName; }
};

// Reads the version information of the file at `path` (its exact bytes on disk; a name need not be
// valid text) with the bounded reader, and matches its original file name, else its internal name,
// against the catalogue's executable names without regard to case. An internal name without an
// extension is also tried with ".EXE", which is how most programs give it. Links, pipes and
// devices are never opened.
VersionIdentity IdentifyByVersionInfo(const QByteArray& path, const ComponentIndex& index);
// The same for a program whose names were read already, from the whole program's bytes.
VersionIdentity IdentifyByVersionNames(const ProgramVersionNames& names, const ComponentIndex& index);
// The names the two above match, read from a whole program's bytes.
ProgramVersionNames VersionNamesFromBytes(QByteArrayView bytes);

// What the version information of the file at `path` calls it: its original file name, else its
// internal name; empty when it has neither or is no program.
QString VersionNameOf(const QByteArray& path);

enum class ProgramBasis {
    None, // unknown by both
    FileName, // the catalogue names its file name: the rule that always wins
    VersionInformation, // unknown by its file name, known by its version information
};

// One executable classed by its name, else by its version information.
struct ProgramFinding {
    ExecutableMatch Match; // Path and FileName always the file's own
    ProgramBasis Basis = ProgramBasis::None;
    VersionIdentity Identity;
    // Known by its name, while its version information names a catalogue executable of another
    // application.
    bool NamesDisagree = false;
    QString VersionAppName; // the application its version information names, when it names one

    // "identified by version information" or the disagreement, for the screen, the report and the
    // JSON; empty for a plain name match.
    [[nodiscard]] QString Note() const;
};

// `read`, when given, holds the program's version names read by the walk: it is not opened again.
ProgramFinding ClassifyProgram(const QString& listedPath, const QByteArray& diskPath, const ComponentIndex& index,
                               const QSet<qint64>& licensedApps, const ProgramVersionNames* read = nullptr);

} // namespace telva
