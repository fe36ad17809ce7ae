#pragma once

class QLabel;
class QRect;
class QWidget;

namespace telva {

// The banner across the top of the reporting screens: the program's banner at the height of
// the strip, its gradient carried on to the right edge.
QLabel* MakeBanner(QWidget* parent, const QRect& place);
// The etched line above the bottom buttons: dark grey from 120 to 9240 twips at `top`, white
// one pixel below.
void MakeSeparator(QWidget* parent, int topTwips);

} // namespace telva
