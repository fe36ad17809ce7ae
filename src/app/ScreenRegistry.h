#pragma once

namespace telva {

// The program's composition root: which screen each opener of the main menu makes, which
// screen each step of the scan wizard is, and how the Options dialog reaches the summary.
// The screens themselves know only the navigator and the wizard, never each other.
void RegisterScreens();

} // namespace telva
