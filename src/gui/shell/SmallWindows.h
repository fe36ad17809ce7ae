#pragma once

#include <QString>

class QWidget;

namespace telva {

// The shared small windows, placed relative to the calling screen.
// About: centred over the caller (over the screen without one), not modal.
void ShowAbout(QWidget* caller);
void ShowOptions(QWidget* caller);
// Updates and shows the borderless progress box; the caller closes it with CloseProgress.
void ShowProgress(int value, const QString& text);
void CloseProgress();
// Waits while letting pending user-interface events run.
void Pause(int milliseconds);

// The About window and the progress box while they exist (for tests), else nullptr.
QWidget* AboutWindow();
QWidget* ProgressBox();
// Deletes the small windows; the program calls it on the way out.
void DeleteSmallWindows();

} // namespace telva
