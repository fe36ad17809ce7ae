/*
 * Shows a pixmap in a scroll area at a changeable scale and signals clicks and key presses.
 * SetPicture, Clear, Fit and the zoom methods only change picture_ or scale_ and then call Redraw,
 * the one place that draws. The canvas holds the scaled copy, never the source for the next
 * scaling.
 */
#include "review/ScrollingPicture.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

namespace telva {
namespace {

constexpr int kHimetricPerInch = 2540;
constexpr int kPixelsPerInch = 96;
// A zoomed picture is drawn as one pixmap; beyond this edge it would cost too much memory.
constexpr int kLargestDrawnEdge = 16384;

} // namespace

ScrollingPicture::ScrollingPicture(QWidget* parent) : QScrollArea(parent)
{
    canvas_ = new QLabel;
    canvas_->setAlignment(Qt::AlignCenter);
    // The canvas covers only the picture, so the viewport is watched too for clicks beside it.
    canvas_->installEventFilter(this);
    viewport()->installEventFilter(this);
    setWidget(canvas_);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
}

void ScrollingPicture::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    scale_ = 1.0;
    Redraw();
}

QSize ScrollingPicture::NaturalSizeHimetric() const
{
    // Multiplying before dividing keeps the precision: 960 pixels give 960 * 2540 / 96 = 25400, or
    // 254 mm. Fractions are cut off.
    return { picture_.width() * kHimetricPerInch / kPixelsPerInch,
             picture_.height() * kHimetricPerInch / kPixelsPerInch };
}

QSize ScrollingPicture::DrawnSize() const
{
    return canvas_->pixmap().size();
}

void ScrollingPicture::ZoomIn()
{
    if (!HasPicture())
        return;
    const double next = std::min(MaxScale, scale_ * ZoomStep);
    // Refuses the step and keeps the old scale. A picture 4000 pixels wide stops at about 3.81,
    // since the next step would need some 19073 pixels.
    if (std::max(picture_.width(), picture_.height()) * next > kLargestDrawnEdge)
        return;
    scale_ = next;
    Redraw();
}

void ScrollingPicture::ZoomOut()
{
    if (!HasPicture())
        return;
    scale_ = std::max(MinScale, scale_ / ZoomStep);
    Redraw();
}

void ScrollingPicture::Clear()
{
    picture_ = QPixmap();
    scale_ = 1.0;
    Redraw();
}

void ScrollingPicture::Fit()
{
    if (!HasPicture())
        return;
    const QSize area = size() - QSize(2 * frameWidth(), 2 * frameWidth());
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // The smaller ratio lets both sides fit: 800 x 400 in an area of 400 x 300 gives min(0.5,
    // 0.75), drawn as 400 x 200.
    scale_ = std::min(static_cast<double>(area.width()) / picture_.width(),
                      static_cast<double>(area.height()) / picture_.height());
    Redraw();
}

void ScrollingPicture::Redraw()
{
    if (picture_.isNull()) {
        canvas_->setPixmap(QPixmap());
        canvas_->resize(0, 0);
        return;
    }
    // At least one pixel per side, as a thin picture could otherwise round to 0: 4 pixels at 1/16
    // are 0.25.
    const QSize drawn(std::max(1, qRound(picture_.width() * scale_)), std::max(1, qRound(picture_.height() * scale_)));
    canvas_->setPixmap(
        drawn == picture_.size() ? picture_ : picture_.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    canvas_->resize(drawn);
}

bool ScrollingPicture::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == canvas_ || watched == viewport()) && event->type() == QEvent::MouseButtonPress)
        Q_EMIT Input();
    return QScrollArea::eventFilter(watched, event);
}

void ScrollingPicture::keyPressEvent(QKeyEvent* event)
{
    Q_EMIT Input();
    QScrollArea::keyPressEvent(event);
}

} // namespace telva
