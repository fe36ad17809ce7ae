#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace telva {

// Screen designs are measured in twips, 1/1440 inch; at 96 dots per inch a pixel is 15 twips.
inline constexpr int TwipsPerPixel = 15;

constexpr int Px(int twips)
{
    // Rounded to the nearest pixel, halves away from zero, so that negative positions
    // (windows' labels parked outside on the left) convert like positive ones.
    return twips >= 0 ? (twips + TwipsPerPixel / 2) / TwipsPerPixel : -((-twips + TwipsPerPixel / 2) / TwipsPerPixel);
}

// Pixels back to twips, for positions read from the screen.
constexpr int TwipsOf(int pixels)
{
    return pixels * TwipsPerPixel;
}

constexpr QSize PxSize(int widthTwips, int heightTwips)
{
    return {Px(widthTwips), Px(heightTwips)};
}
constexpr QRect PxRect(int leftTwips, int topTwips, int widthTwips, int heightTwips)
{
    return {Px(leftTwips), Px(topTwips), Px(widthTwips), Px(heightTwips)};
}

} // namespace telva
