#pragma once

#include "shell/Services.h"

#include <QString>

#include <optional>

class QWidget;

namespace telva {

// Gives a control the name the screen's code and its tests find it by.
template <typename Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// What every maintenance screen shares: the fixed 9435 x 5910 twips window with its caption
// and the common menu bar, whose File > Exit ends the program at once.
void SetUpMaintenanceScreen(QWidget* screen, const QString& caption);

// The main menu at the screen's position; the screen then closes itself.
void ReturnToMainMenu(QWidget* screen);

// Shows the message a failed database operation gives, if it gave one.
void ShowFailure(const std::optional<Message>& message);

// Puts `next` where `screen` stands and shows it.
void ShowInPlaceOf(QWidget* screen, QWidget* next);

} // namespace telva
