#pragma once

#include "scan/ProgramVersionNames.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace telva {

// A file of FoundFiles that may be a program by its name (".EXE", ".ZIP"), as the walk lists it.
struct FoundProgram {
    QString Path; // as listed
    QByteArray DiskPath; // its exact bytes
    // The probe was asked for its version names: its answer (names, or none) comes in a later
    // hand-over, or earlier in the same one. Otherwise whoever classes the program reads it itself.
    bool NamesComing = false;
};

// Takes the disc's program candidates while the disc is still walked, in the order of FoundFiles,
// with the version names the probe has answered with since the last call, so that their audit can
// begin before the walk ends. Called on the walking thread; it hands everything over before the
// walk ends.
class FoundProgramsSink {
public:
    virtual ~FoundProgramsSink() = default;
    virtual void ProgramsFound(std::vector<FoundProgram> programs, std::vector<ProgramVersionNamesRead> answers) = 0;
};

} // namespace telva
