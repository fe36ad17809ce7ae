#include "report/ScreenParts.h"

#include "shell/Artwork.h"
#include "shell/Twips.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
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
    // Squeezed to a strip the artwork would distort; it keeps its shape and the strip
    // continues its background colours instead.
    const QPixmap scaled = artwork.scaledToHeight(place.height(), Qt::SmoothTransformation);
    const QImage image = scaled.toImage();
    const QImage original = artwork.toImage();
    QPixmap strip(place.size());
    QPainter painter(&strip);
    QLinearGradient gradient(QPointF(scaled.width(), 0), QPointF(place.width(), 0));
    gradient.setColorAt(0, image.pixelColor(image.width() - 1, image.height() / 2));
    gradient.setColorAt(1, original.pixelColor(original.width() - 1, original.height() / 2));
    painter.fillRect(strip.rect(), gradient);
    painter.drawPixmap(0, 0, scaled);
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
