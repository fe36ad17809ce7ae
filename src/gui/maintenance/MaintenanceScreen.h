#pragma once

#include <QString>

class QWidget;

namespace telva {

// What every maintenance screen shares: the fixed 9435 x 5910 twips window with its caption
// and the common menu bar, whose File > Exit ends the program at once.
void SetUpMaintenanceScreen(QWidget* screen, const QString& caption);

// The main menu at the screen's position; the screen then closes itself.
void ReturnToMainMenu(QWidget* screen);

// Puts `next` where `screen` stands and shows it.
void ShowInPlaceOf(QWidget* screen, QWidget* next);

} // namespace telva
