/*
 * Paints a push button entirely by itself, with a face at the left and a wrapped caption beside
 * it. Mouse and focus events only switch a hover flag and ask for a repaint; paintEvent picks face
 * and colours from that flag and the button's state. A button made without a hover face has a null
 * hover picture, so its flag is never set.
 */
#include "maintenance/PictureButton.h"

#include "shell/Artwork.h"

#include <QEnterEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace telva {
namespace {

const QColor kCaption(0xe4, 0xe9, 0xef);
const QColor kCaptionHover(0x3f, 0xc1, 0xe0);
const QColor kCaptionDisabled(0x7d, 0x8b, 0x9c);
constexpr int kMargin = 3; // pixels around the face

} // namespace

PictureButton::PictureButton(const QString& caption, const QString& face, Hover hover, QWidget* parent)
    : QPushButton(caption, parent)
{
    LoadResources();
    normal_ = Artwork(face + QStringLiteral("-normal.png"));
    if (hover == Hover::Face)
        hover_ = Artwork(face + QStringLiteral("-hover.png"));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
}

void PictureButton::ShowNormalFace()
{
    if (!showsHover_)
        return;
    showsHover_ = false;
    update();
}

QFont PictureButton::CaptionFont(int width) const
{
    // Bold, and small enough for every word of the caption to fit on a line of its own.
    QFont font = this->font();
    font.setBold(true);
    const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // QFontInfo gives the real pixel size even for a font set in points. The size falls until the
    // widest word fits; if none does, it ends at 9. A font of 8 pixels or less is left as it is.
    for (int size = QFontInfo(font).pixelSize(); size > 8; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const QString& word : words)
            fits = fits && metrics.horizontalAdvance(word) <= width;
        if (fits)
            break;
    }
    return font;
}

void PictureButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap& shown = showsHover_ && !hover_.isNull() ? hover_ : normal_;
    // QIcon derives the greyed picture, so no separate artwork is needed for a disabled button.
    const QPixmap face = isEnabled() ? shown : QIcon(shown).pixmap(shown.size(), QIcon::Disabled);
    const QRect faceRect(kMargin, (height() - face.height()) / 2, face.width(), face.height());
    // Moves all that is drawn afterwards by one pixel, so the button looks pressed.
    if (isDown())
        painter.translate(1, 1);
    painter.drawPixmap(faceRect, face);

    // QRect::right() is the last pixel inside, hence the + 1. With a face 32 wide on a button 99
    // wide, right() is 34, the caption starts at 38 and is 58 wide, which leaves 3 pixels at the
    // edge.
    const QRect captionRect(faceRect.right() + 1 + kMargin, 0, width() - faceRect.right() - 1 - 2 * kMargin, height());
    painter.setFont(CaptionFont(captionRect.width()));
    painter.setPen(!isEnabled() ? kCaptionDisabled : (showsHover_ ? kCaptionHover : kCaption));
    painter.drawText(captionRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());

    if (hasFocus()) {
        // The focus mark the operator follows with Tab: a light frame round the whole button.
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(kCaptionHover, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // drawRect's outline reaches one pixel beyond the rectangle's size, so -2 leaves the same
        // one-pixel gap at the right and bottom as at the left and top.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    if (!hover_.isNull() && !showsHover_) {
        showsHover_ = true;
        update();
    }
}

void PictureButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    ShowNormalFace();
}

void PictureButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    // The normal face returns even if the mouse is still over the button; the hover face comes
    // back at the next enter event.
    ShowNormalFace();
}

} // namespace telva
