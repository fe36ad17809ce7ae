#pragma once

#include <QString>

namespace telva {

class frmMainMenu;

// The program's start-up sequence, once the composition root has registered the screens;
// gives the process's exit code.
int Main(int argc, char* argv[]);

// The part of it after the services and screens are in place, which the journeys run too:
// report pictures and application files installed, the splash's steps, the main menu
// loaded, the extract folder emptied and the menu shown in the middle of the screen.
// Null when the menu could not be loaded.
frmMainMenu* StartUp();

// The folder given with --drive on the command line (empty when none): the scan set-up
// offers it in its drive list after the discs.
QString ExtraScanDrive();
void SetExtraScanDrive(const QString& path);

} // namespace telva
