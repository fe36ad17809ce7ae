#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace telva {

// The two names of a program's version information the audit matches, trimmed, perhaps empty.
// The walk's probe reads them from the bytes it already holds of a whole program, so that an
// audit need not open the program again; a program it holds them for could be opened and read.
struct ProgramVersionNames {
    QString OriginalFileName;
    QString InternalName;
};

// The names of the program at Path (its exact bytes, as the walk reached it); none when the probe
// passed over a program named as one (too large to read whole, not a program, unreadable).
struct ProgramVersionNamesRead {
    QByteArray Path;
    std::optional<ProgramVersionNames> Names;
};

} // namespace telva
