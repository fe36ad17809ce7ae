#pragma once

#include <QString>

namespace telva {

// The program's start-up sequence; gives the process's exit code.
int Main(int argc, char* argv[]);

// The folder given with --drive on the command line (empty when none): the scan set-up
// offers it in its drive list beside the mounted volumes.
QString ExtraScanDrive();
void SetExtraScanDrive(const QString& path);

} // namespace telva
