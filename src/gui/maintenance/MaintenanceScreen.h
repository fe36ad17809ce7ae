#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

namespace telva {

// What every maintenance screen shares: the fixed 9435 x 5910 twips window with its caption
// and the common menu bar (File > Exit ends the program at once; Scan Engine and Database
// are present and disabled).
void SetUpMaintenanceScreen(QWidget* screen, const QString& caption);

// Closes a screen on the way to another one; its closeEvent sees IsClosingForSwitch and does
// not end the program, which only the operator's close box does.
void CloseForSwitchTo(QWidget* screen);
[[nodiscard]] bool IsClosingForSwitch(const QWidget* screen);
// The main menu at the screen's position; the screen then closes itself.
void ReturnToMainMenu(QWidget* screen);

// How ReturnToMainMenu shows the main menu at a position; set by the program's screen set-up.
std::function<void(const QPoint&)>& MainMenuOpener();

// Puts `next` where `screen` stands and shows it.
void ShowInPlaceOf(QWidget* screen, QWidget* next);

} // namespace telva
