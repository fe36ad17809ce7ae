#pragma once

#include <QString>

class QWidget;

namespace telva {

// The shared small windows, placed relative to the calling screen.
void ShowAbout(QWidget* caller);
void ShowOptions(QWidget* caller);
// Updates and shows the borderless progress box; the caller closes it with CloseProgress.
void ShowProgress(int value, const QString& text);
void CloseProgress();
// Waits while letting pending user-interface events run.
void Pause(int milliseconds);

} // namespace telva
