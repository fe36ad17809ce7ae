#pragma once

#include <QString>

namespace telva {

// The program's start-up sequence, once the composition root has registered the screens;
// gives the process's exit code.
int Main(int argc, char* argv[]);

// The folder given with --drive on the command line (empty when none): the scan set-up
// offers it in its drive list after the discs.
QString ExtraScanDrive();
void SetExtraScanDrive(const QString& path);

} // namespace telva
