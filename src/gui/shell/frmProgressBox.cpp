/*
 * Shows a percentage bar over a line of text in a small frameless window. Callers push both values
 * through SetProgress, while the show and paint handlers take care of the position and the edge
 * line.
 */
#include "shell/frmProgressBox.h"

#include "shell/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace telva {

frmProgressBox::frmProgressBox(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmProgressBox"));
    setFixedSize(PxSize(5535, 855));
    setAutoFillBackground(true);

    ProgressBar_ = new QProgressBar(this);
    ProgressBar_->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar_->setRange(0, 100);
    ProgressBar_->setTextVisible(false);
    ProgressBar_->setGeometry(PxRect(120, 105, 5295, 300));

    lblStatus_ = new QLabel(QStringLiteral("Populating Something..."), this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setGeometry(PxRect(120, 465, 5295, 285));
}

// Values outside the bar's range are clamped, so -5 shows as 0 and 120 as 100. QProgressBar itself
// ignores a value out of range and would keep its old position.
void frmProgressBox::SetProgress(int value, const QString& text)
{
    lblStatus_->setText(text);
    ProgressBar_->setValue(qBound(0, value, 100));
}

void frmProgressBox::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Half of the space left over goes on either side: on a screen 1920 pixels wide, a box of
        // 400 starts at 760. Adding the left and top edges allows for a screen that does not begin
        // at zero.
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    QWidget::showEvent(event);
}

void frmProgressBox::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The thin rectangle along the edge stands in for the border the box does not have.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // A one-pixel outline covers one pixel more than the rectangle's width and height. Without the
    // -1 adjustments the right and bottom lines would fall outside the widget and be clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace telva
