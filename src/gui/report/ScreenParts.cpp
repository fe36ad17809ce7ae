#include "report/ScreenParts.h"

#include "shell/Artwork.h"
#include "shell/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace telva {

QLabel* MakeBanner(QWidget* parent, const QRect& place)
{
    auto* banner = new QLabel(parent);
    banner->setObjectName(QStringLiteral("picBanner"));
    banner->setGeometry(place);
    const QPixmap artwork = Artwork(QStringLiteral("banner.png"));
    if (artwork.isNull() || place.isEmpty())
        return banner;
    // Squeezed to a strip the artwork would distort; it keeps its shape and its last column
    // (the background and the line along its foot) runs on to the right edge.
    const QPixmap scaled = artwork.scaledToHeight(place.height(), Qt::SmoothTransformation);
    QPixmap strip(place.size());
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.drawPixmap(0, 0, scaled);
    if (scaled.width() < place.width()) {
        const QPixmap edge = scaled.copy(scaled.width() - 1, 0, 1, scaled.height());
        painter.drawPixmap(QRect(scaled.width(), 0, place.width() - scaled.width(), scaled.height()), edge);
    }
    painter.end();
    banner->setPixmap(strip);
    return banner;
}

void MakeSeparator(QWidget* parent, int topTwips)
{
    const auto line = [parent](const char* name, int left, int top, const char* colour) {
        auto* frame = new QFrame(parent);
        frame->setObjectName(QLatin1String(name));
        frame->setGeometry(Px(left), Px(top), Px(9240 - 120), 1);
        frame->setStyleSheet(QStringLiteral("background-color: ") + QLatin1String(colour) + QLatin1Char(';'));
    };
    line("linSeparatorDark", 120, topTwips, "#808080");
    line("linSeparatorLight", 135, topTwips + TwipsPerPixel, "#ffffff");
}

} // namespace telva
