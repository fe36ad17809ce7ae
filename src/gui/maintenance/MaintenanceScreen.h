#pragma once

#include "maintenance/PictureButton.h"
#include "shell/Services.h"

#include <QString>

#include <optional>

class QLabel;
class QMainWindow;
class QWidget;

namespace telva {

// Gives a control the name the screen's code and its tests find it by.
template<typename Widget> Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// What every maintenance screen shares: the window of the common size with its caption, the
// maintenance menu bar, whose File > Exit ends the program at once, and the banner across the
// top. Returns the 9435 x 5910 twips area under the menu bar, on which the screen places its
// controls in twips.
QWidget* SetUpMaintenanceScreen(QMainWindow* screen, const QString& caption);

// The bold heading under the banner (lblResultComment).
QLabel* MakeHeading(QWidget* area, const QString& text, int leftTwips, int topTwips, int widthTwips);

// The dark strip the image buttons stand on, at twips inside `area`.
QWidget* MakeButtonStrip(QWidget* area, int leftTwips, int topTwips, int widthTwips, int heightTwips);

// The `index`th image button down the strip.
PictureButton* MakePictureButton(QWidget* strip, const char* name, const QString& caption, const QString& face,
                                 PictureButton::Hover hover, int index);

// The etched line above the bottom buttons.
void MakeBottomSeparator(QWidget* area);

// The main menu at the screen's position; the screen then closes itself.
void ReturnToMainMenu(QWidget* screen);

// Shows the message a failed database operation gives, if it gave one.
void ShowFailure(const std::optional<Message>& message);

// Puts `next` where `screen` stands and shows it.
void ShowInPlaceOf(QWidget* screen, QWidget* next);

// Where the bottom buttons stand, in twips: "< &Back" at the left, the screen's own command at
// the right.
inline constexpr int BottomButtonTop = 5340;
inline constexpr int BottomButtonWidth = 1215;
inline constexpr int BottomButtonHeight = 375;
inline constexpr int BackButtonLeft = 120;
inline constexpr int RightButtonLeft = 9315 - BottomButtonWidth;

} // namespace telva
