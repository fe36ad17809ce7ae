#pragma once

namespace telva {

// The keyboard conventions of every screen and dialog: Enter (either key) presses the focused
// command button, as Space does. Installed once for the application; later calls do nothing.
void InstallKeyboardConventions();

} // namespace telva
