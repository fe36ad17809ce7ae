/*
 * Shows one picture over a whole screen in a black window that deletes itself on closing. The
 * order of calls matters: loading stores the natural size that placing and fitting calculate from,
 * and placing stores the screen size that fitting needs, so both come before the window is shown.
 * Activating the window then shrinks a picture that is too large.
 */
#include "review/frmFullScreenViewer.h"

#include "review/PictureFile.h"
#include "shell/Twips.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPalette>

namespace telva {
namespace {

constexpr int kCloseWidth = 1215;
constexpr int kCloseHeight = 375;

} // namespace

frmFullScreenViewer::frmFullScreenViewer(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmFullScreenViewer"));
    setWindowTitle(QStringLiteral("Full Screen Viewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Base, Qt::black);
    setPalette(black);

    picImage_ = new ScrollingPicture(this);
    picImage_->setObjectName(QStringLiteral("picImage"));
    picImage_->setFrameShape(QFrame::NoFrame);
    picImage_->setPalette(black);
    picImage_->viewport()->setPalette(black);
    picImage_->setBackgroundRole(QPalette::Window);
    // Input that lands on the picture goes to that widget and not to the handlers of this window,
    // so its signal has to close the window too.
    connect(picImage_, &ScrollingPicture::Input, this, &QWidget::close);

    cmdClose_ = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    cmdClose_->resize(PxSize(kCloseWidth, kCloseHeight));
    connect(cmdClose_, &QPushButton::clicked, this, &QWidget::close);
}

// On failure the former picture and natural size stay as they were; the caller decides what
// becomes of the window.
bool frmFullScreenViewer::LoadPicture(const QString& diskPath)
{
    const QImage image = ReadPictureFile(diskPath);
    if (image.isNull())
        return false;
    picImage_->SetPicture(QPixmap::fromImage(image));
    natural_ = picImage_->NaturalSizeHimetric();
    return true;
}

void frmFullScreenViewer::PlaceOnScreen(const QRect& screen)
{
    // The picture's HIMETRIC and the screen's twips are combined as they are: a picture of
    // up to about 0.57 of the screen opens at roughly its natural size.
    screenTwips_ = QSize(screen.width() * TwipsPerPixel, screen.height() * TwipsPerPixel);
    const int sw = screenTwips_.width();
    const int sh = screenTwips_.height();
    setGeometry(screen);
    // A natural width of 8000 gives a box 4300 wide that starts 2000 left of the screen's centre;
    // the extra 300 falls wholly on the right, and likewise at the bottom.
    picImage_->setGeometry(PxRect(sw / 2 - natural_.width() / 4, sh / 2 - natural_.height() / 4,
                                  natural_.width() / 2 + 300, natural_.height() / 2 + 300));
    picImage_->Fit();
    cmdClose_->move(Px(sw - 2 * kCloseWidth + 300), Px(sh - 2 * kCloseHeight));
}

// Runs again on each activation. It calculates from the stored natural size and not from the
// present geometry, so repeated runs give the same result and do not shrink the picture further.
void frmFullScreenViewer::FitImageToScreen()
{
    const int sw = screenTwips_.width();
    const int sh = screenTwips_.height();
    const int w = natural_.width();
    const int h = natural_.height();
    // A picture that fits stays where PlaceOnScreen() put it; the tests for zero also guard the
    // divisions below.
    if ((sh >= h && sw >= w) || w <= 0 || h <= 0)
        return;
    // Hidden until the final size is set, so that the steps in between are not seen.
    picImage_->hide();
    double width = 0;
    double height = 0;
    // On a screen of 16000 by 9000, a picture of 20000 by 16000 first becomes 16000 by 12800; that
    // is too high, so it ends as 11250 by 9000.
    if (w < h) {
        height = sh;
        width = static_cast<double>(sh) / h * w;
    } else {
        width = sw;
        height = static_cast<double>(sw) / w * h;
    }
    // A picture wider in proportion than the screen (or taller, for portraits) would run off
    // its edges: it is fitted to the other side instead.
    if (width > sw) {
        height = height * sw / width;
        width = sw;
    }
    if (height > sh) {
        width = width * sh / height;
        height = sh;
    }
    const int left = qRound(sw / 2.0 - width / 2);
    const int top = qRound(sh / 2.0 - height / 2);
    picImage_->setGeometry(PxRect(left, top, qRound(width), qRound(height)));
    QCoreApplication::processEvents();
    picImage_->Fit();
    QCoreApplication::processEvents();
    picImage_->show();
}

bool frmFullScreenViewer::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FitImageToScreen();
    return QWidget::event(event);
}

void frmFullScreenViewer::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    close();
}

// The key itself is not looked at, so a letter or a lone Shift closes the window alike.
void frmFullScreenViewer::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    close();
}

} // namespace telva
