#pragma once

#include <QByteArray>
#include <QString>

namespace telva {

// The two names of a program's version information the audit matches, trimmed, perhaps empty.
// The walk's probe reads them from the bytes it already holds of a whole program, so that an
// audit need not open the program again; a program it holds them for could be opened and read.
struct ProgramVersionNames {
    QString OriginalFileName;
    QString InternalName;
};

// The names of the program at Path (its exact bytes, as the walk reached it).
struct ProgramVersionNamesRead {
    QByteArray Path;
    ProgramVersionNames Names;
};

} // namespace telva
